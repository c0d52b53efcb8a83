// The GROUND_MISSILE kind on a drawn navigation map: its keys, the cast on a path, the ground
// missile each execution sends with the cast's record, and the failures that keep the path.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "characters/companions/ground_missile.h"
#include "game/session/game_session.h"
#include "level/dynamic_object_factory.h"
#include "level/nav_route_fixture.h"
#include "magic/missiles/ground_missile_hit.h"
#include "magic/kinds/ground_missile_magic.h"
#include "magic/spells/magic_sweep.h"
#include "magic/strike_world.h"
#include "platform/path_resolver.h"
#include "support/scoped_value.h"

namespace {

using strike_world::Creature;
using strike_world::StrikeWorld;

// A ground missile whose copies cannot be made.
class UncloneableGroundMissile : public GroundMissile {
public:
    // Returning null makes the copying step of an execution fail although a prototype is present,
    // which the test of failed executions relies on.
    GameObject* Clone() override { return nullptr; }
};

// All eight value groups are given. Where a value has two numbers, the second is added for each
// level above the first, so "damage 10 1" is 10 at level 1, 14 at level 5 and 29 at level 20.
constexpr char kGroundSpellDefinition[] =
    "(type SPELL GROUND_MISSILE (missile data\\magic\\t.groundmissile) (damage 10 1) (damageRange 1 0.1)"
    " (motion (speed 0.5 0.01) (motion 0.4 0.01) (time 2 0.1)) (layer (layer cracked) (time 1 0.1))"
    " (recoil 3 0.1) (life 4 0.1) (fxs [data\\fx\\t\\mark.glow]) (away yes))\n(magic_energy FIRE)\n";

// The tests share a one-row map with the nodes a to h and a caster standing on a. They build paths
// from node letters, execute the kind and look for the missiles in the location's object list.
class GroundMissileMagicTest : public StrikeWorld {
protected:
    void SetUp() override {
        StrikeWorld::SetUp();
        BuildHitHandlerTables();
        RegisterCharacterKinds();
        // The file must exist before a spell is loaded, since the definition names it by path. The
        // speed of 300 shows later that it was really read.
        data.Write("data/magic/t.groundmissile", "(speed 300)\n");
        caster = AddCreature("caster", map.Centre('a'), strike_world::kHeroSide);
    }
    void TearDown() override {
        // The order matters: the spell goes first with the missile and effects it holds, then the
        // cached prototypes, and the world last.
        spell.reset();
        PrototypeCache::ClearAll();
        StrikeWorld::TearDown();
    }
    // One node for each letter, in order, and a letter may repeat. The caller owns the path until
    // an execution takes it.
    std::unique_ptr<SpellPath> Path(const std::string& names) {
        auto nodes = std::make_unique<SpellPath>();
        for (char c : names) nodes->Append(map[c]);
        return nodes;
    }
    // The ground missiles registered in the location.
    std::vector<GroundMissile*> Sent() {
        std::vector<GroundMissile*> out;
        // The list also holds the caster, so everything that is not a ground missile is passed
        // over. The order of the list is kept.
        for (DynamicObject* object : location.dynamicObjects->objects)
            if (auto* missile = AsGroundMissile(object)) out.push_back(missile);
        return out;
    }

    route_test::RouteMap map{location, {"abcdefgh"}};
    // As a member it is in force before SetUp runs and for the whole test.
    ScopedValue<int32_t> noTemplates{gameSession.useDynTemplates, 0};
    Creature* caster = nullptr;
};

TEST_F(GroundMissileMagicTest, DefinitionAimsAtAPathAndReadsItsKeys) {
    auto* kind = LoadSpell<GroundMissileMagic>(kGroundSpellDefinition);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(spell->targetKind, kTargetPath);
    EXPECT_EQ(spell->repeatFlag, 1);
    ASSERT_NE(kind->prototype, nullptr);
    EXPECT_EQ(kind->prototype->speed, 300.0f);
    // Eight keys set eight bits, one for each group. The missile itself has none, as the inline
    // definition below shows with 0.
    EXPECT_EQ(kind->paramFlags, 0xFF);
    EXPECT_EQ(kind->layerName, "cracked");
    EXPECT_EQ(kind->motionValue.ValueAt(1), 0.4f);
    EXPECT_EQ(kind->effects.size(), 1u);
    // Only these two bits are compared; the others may have any value.
    EXPECT_EQ(kind->effects[0]->stateFlags & 0x05, 0x05);
    EXPECT_EQ(kind->awayDistance.ValueAt(1), 0.0f) << "away values come only from item magic";

    // An inline definition; a path that is no ground missile leaves none.
    kind = LoadSpell<GroundMissileMagic>("(type SPELL GROUND_MISSILE (missile (speed 120)))\n");
    ASSERT_NE(kind, nullptr);
    ASSERT_NE(kind->prototype, nullptr);
    EXPECT_EQ(kind->prototype->speed, 120.0f);
    EXPECT_EQ(kind->paramFlags, 0);
    kind = LoadSpell<GroundMissileMagic>("(type SPELL GROUND_MISSILE (missile data\\magic\\none.groundmissile))\n");
    ASSERT_NE(kind, nullptr);
    // The spell still loads without its missile, so an execution has to check for one.
    EXPECT_EQ(kind->prototype, nullptr);

    // A copy owns its own missile and effects.
    kind = LoadSpell<GroundMissileMagic>(kGroundSpellDefinition);
    auto copy = kind->Clone();
    auto* same = dynamic_cast<GroundMissileMagic*>(copy.get());
    ASSERT_NE(same, nullptr);
    ASSERT_NE(same->prototype, nullptr);
    EXPECT_NE(same->prototype.get(), kind->prototype.get());
    EXPECT_EQ(same->paramFlags, kind->paramFlags);
    EXPECT_EQ(same->effects.size(), 1u);
    // Comparing at level 5 covers the step as well as the base: 4 + 4 x 0.1 = 4.4.
    EXPECT_EQ(same->life.ValueAt(5), kind->life.ValueAt(5));
}

TEST_F(GroundMissileMagicTest, ACastTurnsTowardTheSecondNodeUnlessAttacking) {
    auto* kind = LoadSpell<GroundMissileMagic>(kGroundSpellDefinition);
    ASSERT_NE(kind, nullptr);
    auto path = Path("aaf");
    // A marker value: if it is still there after the cast, the caster was not turned.
    caster->wantedYaw = 123.0f;
    caster->actionState |= Actor::kActionAttacking;
    // The attack alone causes the refusal, and it comes before any turning, so the yaw is
    // untouched.
    EXPECT_EQ(kind->CastOnPath(caster, path.get()), kCastRefused);
    EXPECT_EQ(caster->wantedYaw, 123.0f);
    caster->actionState &= ~Actor::kActionAttacking;
    auto toward = Path("ae");
    EXPECT_EQ(kind->CastOnPath(caster, toward.get()), kCastAnimGround);
    EXPECT_NE(caster->wantedYaw, 123.0f) << "turned toward the second node";
    // With one node there is nothing to turn toward, yet the cast is accepted. It is the execution
    // that refuses so short a path.
    auto single = Path("a");
    caster->wantedYaw = 123.0f;
    EXPECT_EQ(kind->CastOnPath(caster, single.get()), kCastAnimGround);
    EXPECT_EQ(caster->wantedYaw, 123.0f);
}

// The bonus (k = 1.5 here) raises the motion time, the life, the damage and the layer time, at the
// spell's level; the rest is taken at the cast level without it.
TEST_F(GroundMissileMagicTest, ExecutionSendsTheMissileWithTheCastsRecord) {
    auto* kind = LoadSpell<GroundMissileMagic>(kGroundSpellDefinition);
    ASSERT_NE(kind, nullptr);
    // The definition's away key sets only the flag, so the distance has to come in the way item
    // magic gives it.
    const LevelScaledValue away = LevelScaledValue::Constant(40.0f);
    kind->SetParameter(ParameterTag("ADIS"), &away);
    GiveFireBonus(caster, 50);
    // The two levels are set apart so that each value in the record shows which one it was taken
    // at: the damage range is 1.4 at level 5 and 2.9 at level 20.
    spell->level = 20;
    spell->castLevel = 5;
    auto path = Path("adg");
    ASSERT_TRUE(kind->ExecuteOnPath(caster, path));
    EXPECT_EQ(path, nullptr) << "the missile took the path";
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    GroundMissile* missile = sent[0];
    // A copy is sent and the prototype stays with the kind, ready for the next execution.
    EXPECT_NE(missile, kind->prototype.get());
    EXPECT_EQ(missile->location, &location);
    ASSERT_TRUE(missile->path.has_value());
    EXPECT_EQ(missile->path->size(), 3u);
    ASSERT_NE(missile->hitCallback, nullptr);
    GroundMissileHit& hit = *missile->hitCallback;
    EXPECT_EQ(hit.handler, &GroundMissileHitEffects);
    EXPECT_EQ(hit.ownerId, caster->id);
    ASSERT_NE(hit.record, nullptr);
    const MagicHitRecord& record = *hit.record;
    const float k = BonusFactor(*kind, caster);
    // Checked before it is used: with a factor of 1 the products below would hold even if the
    // bonus were left out.
    ASSERT_FLOAT_EQ(k, 1.5f);
    // The life and the damage range have no hit flag; they are carried in the record as plain
    // values.
    EXPECT_EQ(record.flags, kHitDamage | kHitMotion | kHitEffects | kHitLayer | kHitAway | kHitRecoil | kHitElement);
    EXPECT_EQ(record.element, 1);
    EXPECT_EQ(record.ownerId, caster->id);
    // 10 + 19 x 1 = 29 at level 20, and with the bonus 43.5.
    EXPECT_FLOAT_EQ(record.damage, kind->damage.ValueAt(20) * k);
    EXPECT_FLOAT_EQ(record.motionTime, kind->motionTime.ValueAt(20) * k);
    // 4 + 19 x 0.1 = 5.9, and with the bonus 8.85.
    EXPECT_FLOAT_EQ(record.life, kind->life.ValueAt(20) * k);
    EXPECT_FLOAT_EQ(record.layerTime, kind->layerTime.ValueAt(20) * k);
    EXPECT_EQ(record.layerName, "cracked");
    // 0.5 + 4 x 0.01 = 0.54 at the cast level, without the bonus.
    EXPECT_FLOAT_EQ(record.motionSpeed, kind->motionSpeed.ValueAt(5));
    EXPECT_FLOAT_EQ(record.motionValue, kind->motionValue.ValueAt(5));
    EXPECT_FLOAT_EQ(record.recoil, kind->recoil.ValueAt(5));
    EXPECT_FLOAT_EQ(record.damageRange, kind->damageRange.ValueAt(5));
    EXPECT_NE(kind->damageRange.ValueAt(5), kind->damageRange.ValueAt(20)) << "the levels must differ here";
    // The distance is the same at every level, and the bonus would have made it 60.
    EXPECT_EQ(record.awayDistance, 40.0f);
    EXPECT_EQ(record.awayRange, 0.0f);
    EXPECT_EQ(record.effects.size(), 1u);
    EXPECT_EQ(hit.AreaLifetime(), record.life);
}

TEST_F(GroundMissileMagicTest, OnlyAMissileSendsItWithoutRecordOrHandler) {
    auto* kind = LoadSpell<GroundMissileMagic>("(type SPELL GROUND_MISSILE (missile data\\magic\\t.groundmissile))\n");
    ASSERT_NE(kind, nullptr);
    auto path = Path("ab");
    ASSERT_TRUE(kind->ExecuteOnPath(caster, path));
    ASSERT_EQ(Sent().size(), 1u);
    // With no value group set there is nothing to do on a hit, so the missile has no callback at
    // all. Code that reads it must allow for null.
    EXPECT_EQ(Sent()[0]->hitCallback, nullptr);

    // "away" alone sets its group with values 0; a layer without a name adds no layer group.
    kind = LoadSpell<GroundMissileMagic>(
        "(type SPELL GROUND_MISSILE (missile data\\magic\\t.groundmissile) (away yes) (layer (time 2)))\n");
    ASSERT_NE(kind, nullptr);
    // The first path went away with its missile, so a new one is needed.
    auto again = Path("ab");
    ASSERT_TRUE(kind->ExecuteOnPath(caster, again));
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    GroundMissile* second = sent.back();  // the objects go by id
    ASSERT_NE(second->hitCallback, nullptr);
    ASSERT_NE(second->hitCallback->record, nullptr);
    const MagicHitRecord& record = *second->hitCallback->record;
    // The element flag is set even though this definition names no energy. The layer's time alone
    // does not set the layer flag.
    EXPECT_EQ(record.flags, kHitAway | kHitElement);
    EXPECT_EQ(record.awayRange + record.awayDistance + record.awayTime, 0.0f);
}

// Nothing is sent and the path stays with the spell: no missile, a path too short to follow, or a
// missile that cannot be copied.
TEST_F(GroundMissileMagicTest, AFailedExecutionSendsNothingAndKeepsThePath) {
    auto* kind = LoadSpell<GroundMissileMagic>(kGroundSpellDefinition);
    ASSERT_NE(kind, nullptr);
    // The whole object list is counted and not only the missiles, so anything left behind by a
    // failed execution shows up at the end.
    const size_t before = location.dynamicObjects->objects.size();

    auto single = Path("a");
    EXPECT_FALSE(kind->ExecuteOnPath(caster, single));
    EXPECT_NE(single, nullptr);

    // The path is long enough this time, so only the failed copy can be the cause.
    kind->prototype = std::make_unique<UncloneableGroundMissile>();
    auto path = Path("abc");
    EXPECT_FALSE(kind->ExecuteOnPath(caster, path));
    EXPECT_NE(path, nullptr);

    // The same path serves again, since the failure above left it with the caller.
    kind->prototype.reset();
    EXPECT_FALSE(kind->ExecuteOnPath(caster, path));
    EXPECT_NE(path, nullptr);
    std::unique_ptr<SpellPath> none;
    // With a usable missile in place, the missing path alone must cause the refusal.
    kind->prototype = std::make_unique<GroundMissile>();
    EXPECT_FALSE(kind->ExecuteOnPath(caster, none));
    EXPECT_EQ(location.dynamicObjects->objects.size(), before);
}

TEST_F(GroundMissileMagicTest, ItemMagicReplacesItsValuesAndTooltipsReadThem) {
    auto* kind = LoadSpell<GroundMissileMagic>("(type SPELL GROUND_MISSILE)\n");
    ASSERT_NE(kind, nullptr);
    // Each row pairs a tag with the group flag it must raise and the member it must fill. The
    // three away tags share one flag, so any of them turns the away group on.
    const struct {
        const char tag[5];
        uint16_t flag;
        LevelScaledValue GroundMissileMagic::*value;
    } cases[] = {{"DAMA", kGroundDamage, &GroundMissileMagic::damage},
                 {"LIFE", kGroundLife, &GroundMissileMagic::life},
                 {"ATIM", kGroundAway, &GroundMissileMagic::awayTime},
                 {"ARAN", kGroundAway, &GroundMissileMagic::awayRange},
                 {"ADIS", kGroundAway, &GroundMissileMagic::awayDistance}};
    float number = 1.0f;
    for (const auto& c : cases) {
        // Cleared for each tag, so the flag found afterwards comes from this tag alone.
        kind->paramFlags = 0;
        // Every tag gets its own number, from 2 for DAMA and 3 for LIFE up to 6 for ADIS, so a
        // value stored in the wrong member is noticed. The parameter checks below read the 2 and
        // the 3 again.
        const LevelScaledValue value = LevelScaledValue::Constant(++number);
        kind->SetParameter(ParameterTag(c.tag), &value);
        EXPECT_EQ(kind->paramFlags, c.flag) << c.tag;
        EXPECT_EQ((kind->*c.value).ValueAt(3), number) << c.tag;
    }
    const LevelScaledValue ignored = LevelScaledValue::Constant(99.0f);
    kind->SetParameter(ParameterTag("RANG"), &ignored);
    // Set directly in the member, because none of the tags above fills the motion time.
    kind->motionTime = LevelScaledValue::Constant(7.0f);
    EXPECT_EQ(kind->GetParameter(kParamDamagePerSecond, 3), 2.0f);
    EXPECT_EQ(kind->GetParameter(kParamTime, 3), 3.0f);
    EXPECT_EQ(kind->GetParameter(kParamSlowTime, 3), 7.0f);
    EXPECT_EQ(kind->GetParameter(kParamDamage, 3), 0.0f);
    // The 99 given for RANG must not turn up here.
    EXPECT_EQ(kind->GetParameter(kParamRange, 3), 0.0f);
}

// The demo earth crack aims at a path, repeats, and runs its own ground missile.
TEST(DemoEarthCrack, LoadsAsAGroundMissileSpell) {
    // The data root is shared by the whole program, so it is kept and put back at the end. The
    // path cache is cleared after each change, or paths found under the other root would still be
    // used.
    const std::string previous = DataRoot();
    SetDataRoot(std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path().string());
    ClearPathCache();
    RegisterCharacterKinds();
    {
        // The inner block ends the spell and the scoped setting while the demo data root is still
        // in force.
        ScopedValue<int32_t> noTemplates{gameSession.useDynTemplates, 0};
        std::unique_ptr<Spell> spell(Spell::CreateFromFile("data\\magic\\spell_earthcrack.spell"));
        ASSERT_NE(spell, nullptr);
        auto* kind = dynamic_cast<GroundMissileMagic*>(spell->effect.get());
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(spell->targetKind, 16);
        EXPECT_EQ(spell->repeatFlag, 1);
        ASSERT_NE(kind->prototype, nullptr);
        EXPECT_EQ(kind->prototype->speed, 250.0f);
        EXPECT_EQ(kind->prototype->fxs.size(), 1u) << "the glint left at each node";
        // This spell has no recoil, layer or away group, so those three bits must stay clear.
        EXPECT_EQ(kind->paramFlags, kGroundDamage | kGroundMotion | kGroundEffects | kGroundLife | kGroundDamageRange);
        spell.reset();
        PrototypeCache::ClearAll();
    }
    SetDataRoot(previous);
    ClearPathCache();
}

}  // namespace
