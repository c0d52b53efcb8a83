// The wall magic on a small world: the field laid at the point with the bonus on its own values
// only, the spark and missile emitters beside it, a point that a field claims, the enemies driven
// away at the cast, the effect prototype, the thickness on the effects and the tooltip numbers.

#include <gtest/gtest.h>

#include <string>

#include "events/fields/damage_fields.h"
#include "events/fields/field_effect_manager.h"
#include "events/fields/wall_emitters.h"
#include "fx/core/attached_fx.h"
#include "fx/core/effect.h"
#include "magic/spells/magic_sweep.h"
#include "magic/missiles/missile.h"
#include "magic/strike_world.h"
#include "magic/kinds/wall_magic.h"
#include "models/objects/dev_fx.h"
#include "support/log_capture.h"

namespace {

using strike_world::Creature;
using strike_world::SamePoint;
using strike_world::StrikeWorld;

// The keys inside the type list belong to the wall, those after it to the spell. The missile
// generator has a nested definition instead of a file name, which makes its missile an inline one.
// The expected numbers in the first test all start from this text.
constexpr const char* kWallFullSpell =
    "(type SPELL WALL (type fmd) (action FREEZE)"
    " (effect FX data\\fx\\t\\mark.glow data\\fx\\t\\flash.glow data\\fx\\t\\bolt.shot2)"
    " (width 100) (dist 25) (thick 20) (hp 3) (belief 4) (damage 10) (damageRange 30) (life 8) (time 2)"
    " (updateTime 0.5) (motion 0.4) (fxs [data\\fx\\t\\mark.glow]) (layer burning) (sound data\\sfx\\wall.wav)"
    " (shotGenerator (shotfxs [data\\fx\\t\\bolt.shot2]) (other 1)) (missileGenerator (damage 5)))\n"
    "(magic_energy FIRE)\n(fxScale 2)\n";

// The hero stands at the origin on the hero side, so a wall's direction from him equals its point,
// and creatures added without a side are his enemies.
class WallMagicTest : public StrikeWorld {
protected:
    void SetUp() override {
        StrikeWorld::SetUp();
        hero = AddCreature("hero", {0.0f, 0.0f, 0.0f}, strike_world::kHeroSide);
    }
    // Relies on new items entering at the front of the list. A missing or empty list gives null,
    // which the callers assert on. Item is named by the caller and List is deduced; for damage
    // fields the result is the base type and has to be cast down.
    template <class Item, class List>
    static Item* Newest(List* list) {
        return list && !list->items.empty() ? list->items[0] : nullptr;
    }

    Creature* hero = nullptr;
};

// With a bonus of 50 the field's width, damage, heal, belief, effect time and life are multiplied
// by 1.5. Spacing, thickness and motion are not, and neither are the values of the two emitters,
// which come from the same keys.
TEST_F(WallMagicTest, TheWallAndItsEmittersTakeTheirValuesAndOnlyTheFieldGrowsWithTheBonus) {
    auto* kind = LoadSpell<WallMagic>(kWallFullSpell);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(spell->targetKind, kTargetPathPoint);
    EXPECT_EQ(kind->thicknessValue, 20.0f) << "read at the cast level at once";
    EXPECT_EQ(kind->shotFxs.size(), 1u);
    ASSERT_NE(kind->missile, nullptr) << "an inline missile";
    GiveFireBonus(hero, 50);
    const Vec3 point{200.0f, 0.0f, 0.0f};

    // Cast answers with the animation and must not claim the point, or the Execute after it would
    // be refused.
    EXPECT_EQ(kind->Cast(hero, nullptr, &point), kCastAnimGround);
    ASSERT_TRUE(kind->Execute(hero, nullptr, &point));
    auto* field = dynamic_cast<DamageField*>(Newest<FieldEffect>(location.damageFields));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(SamePoint(field->position, point));
    // The direction is the plain difference, not brought to length 1: (200, 0, 0) minus the hero's
    // origin.
    EXPECT_TRUE(SamePoint(field->direction, point)) << "from the caster to the point";
    // 100 x 1.5. The number of pieces follows from this grown length: the plain 100 would give 100
    // / 25 + 1 = 5 copies instead of 7.
    EXPECT_EQ(field->length, 150.0f);
    EXPECT_EQ(field->spacing, 25.0f);
    EXPECT_EQ(field->halfWidth, 20.0f) << "no bonus on the thickness";
    EXPECT_EQ(field->pieces.size(), 7u) << "150 / 25 + 1 copies";
    // 10 x 1.5; likewise heal 3 becomes 4.5, belief 4 becomes 6, time 2 becomes 3 and life 8
    // becomes 12.
    EXPECT_EQ(field->damage, 15.0f);
    EXPECT_EQ(field->healPercent, 4.5f);
    EXPECT_EQ(field->beliefPercent, 6.0f);
    EXPECT_EQ(field->effectTime, 3.0f);
    EXPECT_EQ(field->life, 12.0f);
    EXPECT_EQ(field->moti, 0.4f) << "no bonus on the motion";
    EXPECT_EQ(field->fxScale, 2.0f);
    EXPECT_EQ(field->damageKind, kSchoolFire);
    EXPECT_EQ(field->immunityBits, kActionFreeze);
    EXPECT_EQ(field->ownerId, hero->id);
    EXPECT_EQ(field->layer, "burning");
    EXPECT_EQ(field->fxList.size(), 1u);
    EXPECT_EQ(field->soundFile, "data\\sfx\\wall.wav");
    // The spell text names just the sound file; volume, reach and priority are not among its keys.
    EXPECT_EQ(field->soundVolume, 1.0f);
    EXPECT_EQ(field->soundReach, 200.0f);
    EXPECT_EQ(field->soundPriority, 3);

    WallSparkEmitter* sparks = Newest<WallSparkEmitter>(location.electricFields);
    ASSERT_NE(sparks, nullptr);
    EXPECT_TRUE(SamePoint(sparks->position, point));
    // 2 x 30. Damage 10 and life 8 below are the plain key values, so with a bonus the field
    // outlives its emitters: 12 against 8.
    EXPECT_EQ(sparks->radius, 60.0f) << "twice the damage range, no bonus";
    EXPECT_EQ(sparks->height, 60.0f);
    EXPECT_EQ(sparks->damage, 10.0f);
    EXPECT_EQ(sparks->life, 8.0f);
    EXPECT_EQ(sparks->fxList.size(), 1u);
    EXPECT_EQ(sparks->ownerId, hero->id);
    EXPECT_EQ(sparks->damageKind, kSchoolFire);

    WallMissileEmitter* launcher = Newest<WallMissileEmitter>(location.thunderFields);
    ASSERT_NE(launcher, nullptr);
    // The launcher takes the damage range once, where the spark emitter takes it twice. Its
    // interval is the updateTime key.
    EXPECT_EQ(launcher->radius, 30.0f);
    EXPECT_EQ(launcher->height, 30.0f);
    EXPECT_EQ(launcher->interval, 0.5f);
    EXPECT_EQ(launcher->life, 8.0f);
    EXPECT_NE(launcher->prototype, nullptr);
    // A separate copy means that the emitter does not depend on the missile held by the spell.
    EXPECT_NE(launcher->prototype.get(), kind->missile.get()) << "the emitter keeps its own clone";
    EXPECT_EQ(launcher->ownerId, hero->id);

    // The wall claims its point: a second one there is refused and makes nothing.
    EXPECT_FALSE(kind->Execute(hero, nullptr, &point));
    EXPECT_EQ(location.damageFields->items.size(), 1u);
    EXPECT_EQ(location.electricFields->items.size(), 1u);
    EXPECT_EQ(location.thunderFields->items.size(), 1u);
}

// A piece or missile that cannot be made is no reason to refuse the cast. The two loads cover an
// unknown kind word, a model file and a missile file that do not load.
TEST_F(WallMagicTest, AWallWithoutGeneratorsOrPieceStillEntersTheFieldList) {
    auto* kind = LoadSpell<WallMagic>("(type SPELL WALL (effect PLANK data\\fx\\t\\mark.glow) (width 50) (life 3))\n");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->effect, nullptr) << "an unknown kind word leaves no piece";
    const Vec3 point{100.0f, 0.0f, 0.0f};
    EXPECT_TRUE(kind->Execute(hero, nullptr, &point));
    EXPECT_EQ(location.damageFields->items.size(), 1u);
    EXPECT_TRUE(location.electricFields->items.empty());
    EXPECT_TRUE(location.thunderFields->items.empty());

    kind = LoadSpell<WallMagic>("(type SPELL WALL (effect MODEL data\\models\\none.model) (missileGenerator data\\x.missile))\n");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->effect, nullptr) << "a model that does not load";
    EXPECT_EQ(kind->missile, nullptr) << "a missile that does not load";
    // The first wall still stands, so the second needs a point away from it; this one is 400 off.
    const Vec3 elsewhere{-300.0f, 0.0f, 0.0f};
    EXPECT_TRUE(kind->Execute(hero, nullptr, &elsewhere));
    // The first wall had no generator key and added nothing here, so this one item belongs to the
    // second. The key alone decides whether an emitter is made, not whether its missile loaded.
    EXPECT_EQ(location.thunderFields->items.size(), 1u) << "the emitter comes without a missile";
}

// A missile generator needs a period above 0: without one (or with 0 or less) the emitter keeps its
// own short period instead of firing every frame, and the designer is warned at the key's line.
TEST_F(WallMagicTest, AMissileGeneratorWithoutAPeriodKeepsItsOwnAndIsReported) {
    const struct {
        const char* what;
        const char* period;  // the updateTime key, or ""
        float interval;      // 0: the emitter's own, 0.2 .. 0.3
    } cases[] = {
        {"a period", "(updateTime 0.5)", 0.5f},
        {"no period", "", 0.0f},
        {"a period of 0", "(updateTime 0)", 0.0f},
        {"a negative period", "(updateTime -2)", 0.0f},
    };
    // Each case moves 300 further on, because the walls of earlier cases still stand and would
    // claim a shared point.
    float x = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew in each pass, so that the text searched below belongs to this case.
        LogCapture log;
        auto* kind = LoadSpell<WallMagic>(std::string("(type SPELL WALL (width 50) (life 3) ") + c.period +
                                          "\n (missileGenerator (damage 5)))\n");
        ASSERT_NE(kind, nullptr);
        const bool warned = LogCapture::Text().find("test.spell, line 2: the missile generator's updateTime") !=
                            std::string::npos;
        // Checks both directions: the three cases without a usable period must warn, and the one
        // with 0.5 must not.
        EXPECT_EQ(warned, c.interval == 0.0f) << LogCapture::Text();
        x += 300.0f;
        const Vec3 point{x, 0.0f, 0.0f};
        ASSERT_TRUE(kind->Execute(hero, nullptr, &point));
        // Emitters of earlier cases are still in the list, so the check has to take the newest
        // one.
        WallMissileEmitter* emitter = Newest<WallMissileEmitter>(location.thunderFields);
        ASSERT_NE(emitter, nullptr);
        if (c.interval != 0.0f) {
            EXPECT_EQ(emitter->interval, c.interval);
        } else {
            EXPECT_GE(emitter->interval, 0.2f);
            EXPECT_LE(emitter->interval, 0.3f);
        }
    }
}

// The away range is 80. From the first point near is 40 away, half 60, the friend 10 and far 150;
// from the second point byWall is 50 away and half 140. The friend is well within range, so it is
// his side that spares him.
TEST_F(WallMagicTest, OnlyEnemiesWithinTheAwayRangeGetTheEffectsAndAreDrivenByTheirScale) {
    auto* kind = LoadSpell<WallMagic>(
        "(type SPELL WALL (effect FX data\\fx\\t\\mark.glow) (width 40) (dist 20) (life 6)"
        " (fxs [data\\fx\\t\\mark.glow]))\n(magic_energy FIRE)\n");
    ASSERT_NE(kind, nullptr);
    GiveFireBonus(hero, 50);
    // The spell text has no away keys, so these three values are set by tag, and only after a
    // first cast without them.
    const LevelScaledValue range = LevelScaledValue::Constant(80.0f), distance = LevelScaledValue::Constant(50.0f),
                           stun = LevelScaledValue::Constant(2.0f);
    const Vec3 point{300.0f, 0.0f, 0.0f};
    Creature* near = AddCreature("near", {340.0f, 0.0f, 0.0f});
    Creature* half = AddCreature("half", {300.0f, 0.0f, 60.0f});
    half->resistances[0] = 50;
    Creature* far = AddCreature("far", {450.0f, 0.0f, 0.0f});
    Creature* buddy = AddCreature("friend", {310.0f, 0.0f, 0.0f}, strike_world::kHeroSide);

    // Without an away range nobody near the point gets anything from the cast.
    ASSERT_TRUE(kind->Execute(hero, nullptr, &point));
    // An effect on a creature may be kept in either of two lists, so both must be empty to show
    // that it got none.
    EXPECT_TRUE(near->ownedFx.empty() && near->levelFx.empty());
    EXPECT_TRUE(near->walks.empty());

    kind->SetParameter(ParameterTag("ARAN"), &range);
    kind->SetParameter(ParameterTag("ADIS"), &distance);
    kind->SetParameter(ParameterTag("ATIM"), &stun);
    // The first wall still claims its point, so the cast with the away values goes to a new one.
    const Vec3 second{300.0f, 0.0f, 200.0f};
    Creature* byWall = AddCreature("by the second wall", {300.0f, 0.0f, 250.0f});
    ASSERT_TRUE(kind->Execute(hero, nullptr, &second));
    ASSERT_EQ(byWall->walks.size(), 1u);
    EXPECT_TRUE(SamePoint(byWall->walks[0].from, second));
    // The hero's bonus is still on: with it the distance would be 75 and the time 3.
    EXPECT_EQ(byWall->walks[0].distance, 50.0f) << "no bonus on the away values";
    EXPECT_EQ(byWall->ai.offTime, 2.0f);
    EXPECT_FALSE(byWall->ownedFx.empty() && byWall->levelFx.empty()) << "the wall's effects start on it";
    EXPECT_TRUE(half->walks.empty()) << "60 from the first point, 140 from the second";

    // Clearing the fields frees the first point, which would otherwise refuse this cast. The walks
    // recorded so far stay, so near's single walk shows that the second wall did not reach it.
    location.damageFields->Destroy();
    ASSERT_TRUE(kind->Execute(hero, nullptr, &point));
    ASSERT_EQ(near->walks.size(), 1u);
    ASSERT_EQ(half->walks.size(), 1u);
    // 50 x 0.5, from half's resistance of 50; the off time is 2 x 0.5 = 1 in the same way.
    EXPECT_EQ(half->walks[0].distance, 25.0f) << "times the effect scale";
    EXPECT_EQ(half->ai.offTime, 1.0f);
    EXPECT_TRUE(far->walks.empty());
    EXPECT_TRUE(buddy->walks.empty());
    EXPECT_TRUE(buddy->ownedFx.empty() && buddy->levelFx.empty());

    // The dead get the effects but stay where they lie.
    Creature* dead = AddCreature("dead", {300.0f, 0.0f, -40.0f});
    // He lies 40 from the point, within range and on the enemy side, so the dead state is what
    // keeps him from being driven.
    dead->actionState |= Actor::kActionDead;
    location.damageFields->Destroy();
    ASSERT_TRUE(kind->Execute(hero, nullptr, &point));
    EXPECT_TRUE(dead->walks.empty());
}

// An FX piece is a holder with one effect per file named. The thickness is passed on as modifier 0
// of those effects, and a clone must bring its own holder and missile along.
TEST_F(WallMagicTest, ThePieceCopiesAndTheThicknessReachesItsEffects) {
    auto* kind = LoadSpell<WallMagic>(
        "(type SPELL WALL (effect FX data\\fx\\t\\mark.glow data\\fx\\t\\flash.glow data\\fx\\t\\mark.glow)"
        " (thick 12 2) (missileGenerator (damage 5)) (layer a) (sound b) (fxs [data\\fx\\t\\mark.glow]))\n");
    ASSERT_NE(kind, nullptr);
    auto* holder = dynamic_cast<DevFx*>(kind->effect.get());
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->effects.size(), 3u);
    EXPECT_EQ(holder->startEffects, 0) << "the pieces start their own clones";

    Effect spellEffect;
    // The effect passed in is not the one tuned: the call sets the thickness on the holder's
    // effects and leaves its argument at 0.
    kind->TuneEffects(kFxPos, &spellEffect);
    EXPECT_EQ(spellEffect.ModifierValue(0), 0.0f) << "the spell's own effects are left alone";
    // 12 is the first number of (thick 12 2), the value at the cast level used here.
    for (const auto& effect : holder->effects) EXPECT_EQ(effect->ModifierValue(0), 12.0f);

    std::unique_ptr<MagicEffect> copy = kind->Clone();
    auto* wall = dynamic_cast<WallMagic*>(copy.get());
    ASSERT_NE(wall, nullptr);
    EXPECT_NE(wall->effect, nullptr);
    // A different pointer shows a deep copy, so changing or deleting one wall leaves the piece of
    // the other alone; the missile below follows the same rule.
    EXPECT_NE(wall->effect, kind->effect);
    EXPECT_NE(wall->missile, nullptr);
    EXPECT_NE(wall->missile, kind->missile);
    EXPECT_EQ(wall->missileGenerator, 1);
    EXPECT_EQ(wall->layer, "a");
    EXPECT_EQ(wall->sound, "b");
    EXPECT_EQ(wall->fxs.size(), 1u);
    // The thickness already read is copied too, so the clone has it before any cast of its own.
    EXPECT_EQ(wall->thicknessValue, 12.0f);
}

// All the cases share the same numbers and differ in the type code alone. The slow time (4) is
// reported for imd, and the thickness (20) as the range for imd, fmd and fir. A code followed by a
// second word, as in the last case, counts as none of these.
TEST_F(WallMagicTest, TheTooltipNumbersDependOnTheSpellCode) {
    const struct {
        const char* code;
        float slowTime, range;
    } kCases[] = {{"imd", 4.0f, 20.0f}, {"fmd", 0.0f, 20.0f}, {"fir", 0.0f, 20.0f}, {"wal", 0.0f, 0.0f},
                  {"imd 2", 0.0f, 0.0f}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.code);
        auto* kind = LoadSpell<WallMagic>(std::string("(type SPELL WALL (type ") + c.code +
                                          ") (damage 10 1) (life 6) (time 4) (thick 20))\n");
        ASSERT_NE(kind, nullptr);
        // (damage 10 1) grows by 1 for each level above the first: at level 3 it is 10 + 2 x 1 =
        // 12.
        EXPECT_EQ(kind->GetParameter(kParamDamagePerSecond, 3), 12.0f);
        // The wall reports its life as the time; the time key itself appears just as the slow time
        // of imd.
        EXPECT_EQ(kind->GetParameter(kParamTime, 1), 6.0f);
        EXPECT_EQ(kind->GetParameter(kParamSlowTime, 1), c.slowTime);
        EXPECT_EQ(kind->GetParameter(kParamRange, 1), c.range);
        // The damage of a wall is reported per second, so the plain damage number stays 0 although
        // the key is set.
        EXPECT_EQ(kind->GetParameter(kParamDamage, 1), 0.0f);
    }
}

}  // namespace
