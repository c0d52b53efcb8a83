// The four flash kinds on a small world: who the sweep strikes, how far and how long the struck are
// thrown, driven or called and stunned, the fields made at the point, and the bonus on each value.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "events/fields/damage_fields.h"
#include "events/fields/electric_fields.h"
#include "events/fields/field_effect_manager.h"
#include "fx/core/attached_fx.h"
#include "fx/core/effect.h"
#include "fx/core/effect_instance.h"
#include "fx/kinds/glow_effect.h"
#include "items/item_magic_table.h"
#include "level/nav_route_fixture.h"
#include "level/navigation_map.h"
#include "magic/kinds/flash_magic.h"
#include "magic/spells/magic_sweep.h"
#include "models/objects/dev_fx.h"
#include "magic/strike_world.h"
#include "support/item_magic_text.h"

namespace {

using strike_world::Creature;
using strike_world::SamePoint;
using strike_world::StrikeWorld;

// The effect records started on the object, whichever list keeps them.
std::vector<AttachedFx*> Attached(DynamicObject* object) {
    // The pointers of both lists go into a new vector, ownedFx first, so a count taken here covers
    // every record while the object's own lists stay unchanged.
    std::vector<AttachedFx*> all(object->ownedFx);
    all.insert(all.end(), object->levelFx.begin(), object->levelFx.end());
    return all;
}

// The prototype effect behind the list's first attachment.
Effect* PrototypeEffect(const FxAttachmentList& list) {
    // Only the first attachment is looked at. An empty list or an attachment without a library
    // entry gives null, so callers assert the result before they read through it.
    return list.empty() || !list[0]->libraryEntry ? nullptr : list[0]->libraryEntry->prototype->effect.get();
}

// Each test loads one kind from definition text, executes it with the hero as caster, then reads
// the outcome from the creatures' state and from the location's fields and effects.
class FlashMagicTest : public StrikeWorld {
protected:
    void SetUp() override {
        StrikeWorld::SetUp();
        // At the origin a creature's coordinates give its distance from the caster directly, so
        // {60, 0, 0} is 60 away.
        hero = AddCreature("hero", {0.0f, 0.0f, 0.0f}, strike_world::kHeroSide);
    }
    // The fields the location's manager holds, newest first.
    std::vector<FieldEffect*> Fields() { return location.damageFields->items; }

    Creature* hero = nullptr;
};

// Each spared creature has a single reason to be left out. One stands at 200, outside the radius
// of 100. The others are well inside it, at 50 to 57, and differ only by side, full resistance or
// freeze immunity, so the trace name tells which check failed.
TEST_F(FlashMagicTest, TheSweepLeavesOutFriendsTheFarTheImmuneAndTheFullyResisting) {
    auto* kind = LoadSpell<FlashMagic>(
        "(type SPELL FLASH (damageRange 100) (action FREEZE) (fxsFlash [data\\fx\\t\\flash.glow]))\n(magic_energy FIRE)\n");
    ASSERT_NE(kind, nullptr);
    Creature* struck = AddCreature("struck", {60.0f, 0.0f, 0.0f});
    Creature* stunnedLong = AddCreature("stunned long", {0.0f, 0.0f, 70.0f});
    // Set longer than the 1.65 this flash gives, to show that the stun raises the off time to the
    // larger value and does not overwrite it.
    stunnedLong->ai.offTime = 10.0f;
    Creature* far = AddCreature("far", {200.0f, 0.0f, 0.0f});
    Creature* buddy = AddCreature("friend", {-50.0f, 0.0f, 0.0f}, strike_world::kHeroSide);
    Creature* resisting = AddCreature("resisting", {0.0f, 0.0f, -50.0f});
    // Slot 0 is the one a FIRE spell reads, and 100 there takes the whole effect away. The ice
    // flash test uses 50 for half.
    resisting->resistances[0] = 100;
    Creature* immune = AddCreature("immune", {-40.0f, 0.0f, 40.0f});
    immune->immunities = Actor::kImmuneFreeze;
    GiveFireBonus(hero, 50);

    EXPECT_TRUE(spell->effect->Execute(hero, nullptr, nullptr));
    EXPECT_TRUE(struck->IsKeepingAttackDistance()) << "thrown back from the caster";
    // 1.2 x 100 = 120. Had the hero's bonus of 50 reached the radius, the throw would be 180.
    EXPECT_FLOAT_EQ(struck->order.distance, 120.0f) << "1.2 times the radius, which has no bonus";
    EXPECT_FLOAT_EQ(struck->ai.offTime, 1.65f) << "1.3 and the throw's 0.35";
    EXPECT_EQ(stunnedLong->ai.offTime, 10.0f) << "a longer stun stays";
    for (Creature* spared : {far, buddy, resisting, immune}) {
        SCOPED_TRACE(spared->ownName);
        EXPECT_FALSE(spared->IsKeepingAttackDistance());
        EXPECT_EQ(spared->ai.offTime, 0.0f);
    }
    ASSERT_NE(PrototypeEffect(kind->fxsFlash), nullptr);
    // The bare radius again: 100, where the bonus would have made it 150.
    EXPECT_EQ(PrototypeEffect(kind->fxsFlash)->ModifierValue(0), 100.0f) << "the effects take the radius";
    EXPECT_EQ(Attached(hero).size(), 1u);
    // Without a caster the execution reports failure, and the null is not followed.
    EXPECT_FALSE(spell->effect->Execute(nullptr, nullptr, nullptr));
}

// The hero's bonus of 50 makes a factor of 1.5. It raises the damage from 10 to 15 and the effect
// time from 4 to 6, while the radius, field life, motion speed and recoil keep the definition's
// values.
TEST_F(FlashMagicTest, IceFlashMakesItsFieldAndDrivesTheEnemiesAwayByTheirScale) {
    auto* kind = LoadSpell<IceFlashMagic>(
        "(type SPELL ICEFLASH (type icf) (damageRange 80) (flashTime 2) (magicTime 4) (motionSpeed 0.5) (damage 10)"
        " (recoil 3) (awayDistance 50) (awayTime 2) (layer frozen) (fxsMagic [data\\fx\\t\\mark.glow]))\n"
        "(magic_energy FIRE)\n");
    ASSERT_NE(kind, nullptr);
    kind->SetParameter(ParameterTag("ADIS"), nullptr);  // none changes nothing
    GiveFireBonus(hero, 50);
    const Vec3 point{200.0f, 0.0f, 0.0f};
    // 50 from the point but 250 from the hero, so with a radius of 80 it is reached only if the
    // area is measured from the point.
    Creature* half = AddCreature("half", {250.0f, 0.0f, 0.0f});
    // Half resistance gives an effect scale of 0.5, which halves both the distance driven and the
    // stun.
    half->resistances[0] = 50;
    // It stands 10 from the point and has an enemy side bit as well, so sharing the hero's side is
    // enough to be left alone.
    Creature* heroSide = AddCreature("hero side", {210.0f, 0.0f, 0.0f}, strike_world::kHeroSide | kSideEnemy1);
    Creature* dead = AddCreature("dead", {190.0f, 0.0f, 0.0f});
    dead->actionState |= Actor::kActionDead;

    // The definition's away keys are none of this kind's: nobody is driven until the item magic's
    // tags give the distance and the stun.
    EXPECT_TRUE(spell->effect->Execute(hero, nullptr, &point));
    EXPECT_TRUE(half->walks.empty());
    EXPECT_EQ(half->ai.offTime, 0.0f);
    ASSERT_TRUE(LoadItemMagicText("name\tcode\tprice\tADIS\tATIM\ntest\tic\t0\t50\t2\n"));
    // The link must be made while the table is loaded. Afterwards the kind holds the values
    // itself, which is why the next execution still drives the enemy after the table is cleared.
    spell->LinkItemMagic(true);
    ItemMagicTable::Clear();

    EXPECT_TRUE(spell->effect->Execute(hero, nullptr, &point));
    // Both executions aimed at the same point and both left a field, so an ice flash is not
    // refused where a field already lies, unlike the damage flash. The newest comes first, so
    // index 0 is the field of the second execution.
    ASSERT_EQ(Fields().size(), 2u) << "a field each time";
    auto* field = dynamic_cast<AreaField*>(Fields()[0]);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(SamePoint(field->position, point));
    EXPECT_EQ(field->maxRadius, 80.0f) << "no bonus on the radius";
    EXPECT_EQ(field->life, 2.0f);
    EXPECT_EQ(field->damage, 15.0f);
    EXPECT_EQ(field->effectTime, 6.0f);
    EXPECT_EQ(field->moti, 0.5f);
    EXPECT_EQ(field->hitParam, 3);
    EXPECT_EQ(field->layer, "frozen");
    EXPECT_EQ(field->fxList.size(), 1u);
    EXPECT_EQ(field->ownerId, hero->id);
    EXPECT_EQ(static_cast<uint32_t>(field->targetMask), hero->EnemyMask());

    ASSERT_EQ(half->walks.size(), 1u);
    // The walk leads away from the point of the flash and not from the caster.
    EXPECT_TRUE(SamePoint(half->walks[0].from, point));
    // 50 x 0.5 = 25. The bonus does not count here, or it would be 37.5.
    EXPECT_EQ(half->walks[0].distance, 25.0f) << "away distance times the effect scale";
    // 2 x 0.5 = 1, again without the bonus.
    EXPECT_EQ(half->ai.offTime, 1.0f);
    EXPECT_TRUE(heroSide->walks.empty()) << "a creature of the hero's side is not driven";
    EXPECT_TRUE(dead->walks.empty());

    // Without an away distance nobody is driven, but the field comes all the same.
    const LevelScaledValue none;
    // A default value replaces the 50 from the item magic, whereas the null passed at the start
    // left the setting as it was.
    kind->SetParameter(ParameterTag("ADIS"), &none);
    // The walk recorded by the second execution has to go first, so that an empty list speaks for
    // the third alone.
    half->walks.clear();
    EXPECT_TRUE(spell->effect->Execute(hero, nullptr, &point));
    EXPECT_EQ(Fields().size(), 3u);
    EXPECT_TRUE(half->walks.empty());
}

TEST_F(FlashMagicTest, IceFlashParameters) {
    const struct {
        const char* code;
        // The magic time of 4 is reported as a slow time only for the type code "icf" alone;
        // another code, or "icf" followed by a number, reports 0.
        float slowTime;
    } kCases[] = {{"icf", 4.0f}, {"fir", 0.0f}, {"icf 2", 0.0f}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.code);
        auto* kind = LoadSpell<IceFlashMagic>(std::string("(type SPELL ICEFLASH (type ") + c.code +
                                              ") (magicTime 4) (damage 10 1) (damageRange 80))\n");
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->GetParameter(kParamSlowTime, 1), c.slowTime);
        // The second number is added for each level above the first: 10 + 2 x 1 = 12 at level 3.
        EXPECT_EQ(kind->GetParameter(kParamDamagePerSecond, 3), 12.0f);
        EXPECT_EQ(kind->GetParameter(kParamRange, 1), 80.0f);
        // The damage is reported per second only, so the plain damage parameter stays 0.
        EXPECT_EQ(kind->GetParameter(kParamDamage, 1), 0.0f);
        kind->SetFixedDamage(1.0f, 7.0f);
        EXPECT_EQ(kind->GetParameter(kParamDamagePerSecond, 9), 7.0f) << "the second value at every level";
    }
}

TEST_F(FlashMagicTest, DamFlashPutsAnElectricFieldWhereNoFieldIs) {
    auto* kind = LoadSpell<DamFlashMagic>(
        "(type SPELL DAM_FLASH (effect FX data\\fx\\t\\mark.glow data\\fx\\t\\bolt.shot2) (damageRange 40)"
        " (damage 10) (life 4) (magicTime 2) (motionSpeed 0.3) (fxsMagic [data\\fx\\t\\mark.glow]))\n"
        "(magic_energy FIRE)\n");
    ASSERT_NE(kind, nullptr);
    auto* holder = dynamic_cast<DevFx*>(kind->effect.get());
    ASSERT_NE(holder, nullptr);
    // One effect for each path after FX, all kept in a single holder object.
    EXPECT_EQ(holder->effects.size(), 2u);
    EXPECT_EQ(holder->startEffects, 0);
    std::unique_ptr<MagicEffect> copy = kind->Clone();
    EXPECT_NE(static_cast<DamFlashMagic*>(copy.get())->effect, nullptr) << "the copy has its own effect object";
    EXPECT_NE(static_cast<DamFlashMagic*>(copy.get())->effect, kind->effect);

    // With the factor of 1.5 the damage goes from 10 to 15, the life from 4 to 6 and the effect
    // time from 2 to 3. Here the field's life does take the bonus, which the ice flash leaves out;
    // the radius does not.
    GiveFireBonus(hero, 50);
    const Vec3 point{100.0f, 0.0f, 100.0f};
    EXPECT_TRUE(kind->Execute(hero, nullptr, &point));
    ASSERT_EQ(Fields().size(), 1u);
    auto* field = dynamic_cast<ElectricField*>(Fields()[0]);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->discRadius, 40.0f);
    EXPECT_EQ(field->damage, 15.0f);
    EXPECT_EQ(field->life, 6.0f);
    EXPECT_EQ(field->effectTime, 3.0f);
    EXPECT_EQ(field->moti, 0.3f) << "no bonus on the motion speed";
    EXPECT_EQ(static_cast<uint32_t>(field->targetMask), hero->EnemyMask());
    EXPECT_EQ(field->fxList.size(), 1u);
    EXPECT_NE(field->prototype, nullptr);

    // A refusal is reported as false and adds no field, so the count below stays at 1.
    EXPECT_FALSE(kind->Execute(hero, nullptr, &point)) << "the first field claims the point";
    EXPECT_EQ(Fields().size(), 1u);

    // A model that does not load leaves the kind without an effect object; the field still comes.
    kind = LoadSpell<DamFlashMagic>("(type SPELL DAM_FLASH (effect MODEL data\\models\\none.model) (damageRange 10))\n");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->effect, nullptr);
    // The first field is still in the location and would refuse its own point, so this one has to
    // lie well away from it.
    const Vec3 elsewhere{-200.0f, 0.0f, -200.0f};
    EXPECT_TRUE(kind->Execute(hero, nullptr, &elsewhere));
    EXPECT_EQ(Fields().size(), 2u);
}

// A designer's damage flash names its effects as any definition names paths: beside the definition
// (".\name") or in the language's folder ("LOCAL_PATH\name"); each gives the flash's fields their look.
TEST_F(FlashMagicTest, DamFlashEffectPathsBesideTheDefinitionOrInTheLanguagesFolder) {
    // The glows have different sizes, 2 and 5 here and 3 in mark.glow, so the size read tells
    // which file a path led to.
    data.Write("data/magic/spark.glow", "(size 2)\n");
    data.Write("data/local/fx/ember.glow", "(size 5)\n");
    const struct {
        const char* effect;
        std::vector<float> sizes;  // of the glows read, in order
    } cases[] = {
        {"FX .\\spark.glow", {2.0f}},
        {"FX LOCAL_PATH\\fx\\ember.glow", {5.0f}},
        {"FX data\\fx\\t\\mark.glow .\\spark.glow LOCAL_PATH\\fx\\ember.glow", {3.0f, 2.0f, 5.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect);
        auto* kind = LoadSpell<DamFlashMagic>(std::string("(type SPELL DAM_FLASH (effect ") + c.effect +
                                              ") (damageRange 40) (damage 10) (life 4))\n(magic_energy FIRE)\n");
        ASSERT_NE(kind, nullptr);
        auto* holder = dynamic_cast<DevFx*>(kind->effect.get());
        ASSERT_NE(holder, nullptr);
        std::vector<float> sizes;
        // The effects keep the order of the paths in the definition, so the sizes can be compared
        // as a sequence.
        for (const auto& effect : holder->effects)
            if (auto* glow = dynamic_cast<GlowEffect*>(effect.get())) sizes.push_back(glow->size);
        EXPECT_EQ(sizes, c.sizes) << "a glow read nothing of its file";
    }
}

class CallMagicTest : public FlashMagicTest {
protected:
    void SetUp() override {
        // The base of the base is called on purpose: FlashMagicTest::SetUp would add another hero
        // at the origin. The map is a member and already exists here, so its quads can be used.
        StrikeWorld::SetUp();
        hero = AddCreature("hero", ground.Centre('h'), strike_world::kHeroSide);
    }
    // A creature standing on the walk network at the quad.
    Creature* Stand(const char* name, char quad) {
        Creature* creature = AddCreature(name, ground.Centre(quad));
        // A position alone is not enough to be called: the creature needs its walker and its place
        // on the network before it can walk to the point.
        creature->EnsureWalker();
        creature->PlaceAt(nullptr, ground.A(quad), ground.Centre(quad));
        return creature;
    }

    // Quads of 25 units over 0 .. 200: the caster at h, the call point at p.
    route_test::RouteMap ground{location, {"h.......", "........", "........", "........", "....p..w",
                                           "........", "....r...", "........"}};
};

// On the drawing w lies three quads from p, 75 units, and r two quads, 50 units. The range of 60
// reaches only r; with the bonus it is 90 and reaches both.
TEST_F(CallMagicTest, TheCalledWalkToThePointAndStandStunnedUntilTheyArrive) {
    auto* kind = LoadSpell<CallMagic>(
        "(type SPELL CALL (range 60) (fxsActor [data\\fx\\t\\mark.glow]) (fxsPoint [data\\fx\\t\\flash.glow]))\n"
        "(magic_energy FIRE)\n");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(spell->targetKind, kTargetPathPoint);
    EXPECT_EQ(kind->currentRange, 60.0f);
    GiveFireBonus(hero, 50);  // range 90
    const Vec3 point = ground.Centre('p');
    Creature* walker = Stand("walker", 'w');  // 75 away: called only thanks to the bonus
    walker->moveSpeeds[0] = 90.0f;
    Creature* rooted = Stand("rooted", 'r');
    // With no speed there is no walking time to work out, so the division by the speed must be
    // left out.
    rooted->moveSpeeds[0] = 0.0f;

    EXPECT_TRUE(kind->Execute(hero, nullptr, &point));
    EXPECT_EQ(kind->currentRange, 90.0f) << "the range grows with the bonus";
    // The walking time is the range over the speed, 90 / 90 = 1, and not the real 75 units over
    // 90. The random part comes on top, so the stun is 1.575.
    EXPECT_FLOAT_EQ(walker->ai.offTime, 1.575f) << "90 / 90 and the random 0.575";
    EXPECT_TRUE(walker->actionState & Actor::kActionWalking) << "walks to the point";
    EXPECT_FLOAT_EQ(rooted->ai.offTime, 0.575f) << "who cannot walk is stunned for the random part alone";
    ASSERT_EQ(Attached(walker).size(), 1u);
    EXPECT_EQ(Attached(walker)[0]->groupFlags, 1) << "started with the period flag";
    EXPECT_EQ(Attached(walker)[0]->instance->life, walker->ai.offTime) << "the longest walk so far";
    const float longest = std::max(walker->ai.offTime, rooted->ai.offTime);
    ASSERT_EQ(PrototypeEffect(kind->fxsPoint) != nullptr, true);
    // The length is written to the prototype in the library entry, so it is read there: 1.575, the
    // larger of the two stuns.
    EXPECT_EQ(kind->fxsPoint[0]->libraryEntry->prototype->life, longest) << "the point's effects last the longest walk";
}

TEST_F(CallMagicTest, NoEnemyStillShowsThePointForHalfASecondAndAnUnwalkablePointRefuses) {
    auto* kind = LoadSpell<CallMagic>("(type SPELL CALL (range 60) (fxsPoint [data\\fx\\t\\flash.glow]))\n");
    ASSERT_NE(kind, nullptr);
    const Vec3 point = ground.Centre('p');
    EXPECT_TRUE(kind->Execute(hero, nullptr, &point));
    ASSERT_EQ(RunningEffects(), 1u);
    // With nobody called there is no walk to take the length from, so the effect gets a fixed half
    // second.
    EXPECT_EQ(location.effects->instances[0]->life, 0.5f);
    Vec3 at;
    EXPECT_NEAR(location.effects->instances[0]->GetPosition(at).x, point.x, 0.1f) << "at the walkable point";

    // The map covers 0 to 200, so no walkable place is found here. The cast fails before it starts
    // an effect, and the count stays at 1.
    const Vec3 outside{5000.0f, 0.0f, 5000.0f};
    EXPECT_FALSE(kind->Execute(hero, nullptr, &outside));
    EXPECT_EQ(RunningEffects(), 1u);
}

TEST_F(CallMagicTest, ThePointEffectsOfTheSpellTakeTheRange) {
    auto* kind = LoadSpell<CallMagic>("(type SPELL CALL (range 50))\n");
    ASSERT_NE(kind, nullptr);
    Effect effect;
    // The owner's effects are tuned first because the same effect object is used again: its
    // modifier must still be 0 here, and only the point's tuning may set it.
    kind->TuneEffects(kFxOwner, &effect);
    EXPECT_EQ(effect.ModifierValue(0), 0.0f);
    kind->TuneEffects(kFxPos, &effect);
    // The effects get 70 for a range of 50, so they are tuned wider than the range itself.
    EXPECT_EQ(effect.ModifierValue(0), 70.0f);
}

}  // namespace
