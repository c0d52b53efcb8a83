// The missile kind on a small world: where the ring, the fan and the single missile go over a fixed
// random sequence, what their hit records carry with and without a weapon bonus, the keys, and the
// hit routine on the enemies around a hit.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "magic/spells/magic_hit_record.h"
#include "magic/spells/magic_sweep.h"
#include "magic/missiles/missile.h"
#include "magic/kinds/missile_magic.h"
#include "magic/skills/skill.h"
#include "magic/skills/skill_logic.h"
#include "magic/strike_world.h"
#include "support/log_capture.h"

namespace {

using strike_world::Creature;
using strike_world::StrikeWorld;

// What a launched copy carried at its launch.
struct MissileLaunchNote {
    Vec3 from, to;
    // Holds 0 when the launch was given no creature, so a test can tell an aimed creature from a
    // bare point.
    int32_t targetId;
    float damage, damageRange, maxLife, fxScale, launchAngle, speedMin;
    uint32_t targetMask;
    bool generator;  // a copy of the generator prototype
    // Cloned at launch, so the note owns its record and stays readable whatever later becomes of
    // the missile or its parameter.
    std::unique_ptr<MagicHitRecord> record;  // a copy of its record; none without one
};
// Filled in launch order by the noting missiles, originals and copies alike. The tests read that
// order, so a test that counts launches per case has to clear the list between cases.
std::vector<MissileLaunchNote> missileLaunches;
// What a noting missile answers to Launch. False stands for a missile that could not leave; the
// note is taken all the same.
bool missileLaunchAnswer = true;

// A missile that notes its launches instead of flying.
class NotingMissile : public Missile {
public:
    explicit NotingMissile(bool generator_) : generator(generator_) {}
    // CopyFrom takes a Missile's fields, and the generator mark is not one of them, so it goes
    // through the constructor. Without this override the spell's copies would be plain missiles
    // and their launches would never reach the list.
    GameObject* Clone() override {
        auto* copy = new NotingMissile(generator);
        copy->CopyFrom(*this);
        return copy;
    }
    bool Launch(const Vec3& from, const Vec3& to, DynamicObject* target, Actor*) override {
        // Gives null both for a missile without a parameter and for a parameter of another class,
        // so either case is noted as having no record.
        auto* record = dynamic_cast<MagicHitRecord*>(hitParameter);
        // The values are matched to the fields by position. Several neighbours are floats, so a
        // swap here or in the struct would compile and only show as wrong expectations.
        missileLaunches.push_back({from, to, target ? target->id : 0, damage, damageRange, maxLife, fxScale,
                                   launchAngle, speedMin, targetMask, generator,
                                   record ? record->Clone() : nullptr});
        return missileLaunchAnswer;
    }
    bool generator;
};

// A creature whose element factor and its duration share the test sets.
class MissileVictim : public Creature {
public:
    using Creature::Creature;
    // Answers the same for any school and any source. The returned factor decides resistance, 0
    // being full resistance, while the duration goes out through the optional pointer.
    float DamageTypeFactor(int32_t, DynamicObject*, float* outScaled) override {
        if (outScaled) *outScaled = duration;
        return factor;
    }
    float factor = 1.0f, duration = 1.0f;
};

// The height is left out of the comparison. The tolerance absorbs the rounding of the ring's sines
// and cosines, for example 70 * 0.8660254 = 60.62.
bool NearPoint(const Vec3& a, float x, float z) { return std::fabs(a.x - x) < 0.01f && std::fabs(a.z - z) < 0.01f; }

class MissileMagicTest : public StrikeWorld {
protected:
    // The launch list and the answer are globals that outlive a single test, so they are reset
    // here before anything can launch.
    void SetUp() override {
        StrikeWorld::SetUp();
        missileLaunches.clear();
        missileLaunchAnswer = true;
        hero = AddCreature("hero", {0.0f, 0.0f, 0.0f}, strike_world::kHeroSide);
    }
    // The spell of the keys (inside its "type" list), of the fire school; both prototypes noting.
    MissileMagic* Load(const std::string& keys) {
        // The school and the effect scale stand outside the "type" list. The scale of 2 is the
        // base of the sizes expected later: 2 for an aimed missile, 2 * 0.6 = 1.2 for one of the
        // ring.
        auto* kind = LoadSpell<MissileMagic>("(type SPELL MISSILE (type FIR 1) (missile (speed 300)) " + keys +
                                             ")\n(magic_energy FIRE)\n(fxScale 2)\n");
        if (!kind) return nullptr;
        Watch(kind);
        return kind;
    }
    // Swaps a prototype only where the keys produced one, so a spell without "MissGen" still has
    // no generator. The replacement starts from a missile's defaults: the speed read from the keys
    // is gone afterwards, and tests of loaded prototype values must not call this.
    static void Watch(MissileMagic* kind) {
        if (kind->missilePrototype) kind->missilePrototype = std::make_unique<NotingMissile>(false);
        if (kind->generatorPrototype) kind->generatorPrototype = std::make_unique<NotingMissile>(true);
    }
    // The order of these calls matters to the hit tests: the search meets the creature added last
    // before those added earlier.
    MissileVictim* AddVictim(const char* name, const Vec3& at) {
        auto* victim = new MissileVictim(name);
        victim->position = at;
        victim->SetSide(strike_world::kEnemySide);
        location.dynamicObjects->Add(victim, true);
        victim->PlayIdle(0.0f, false);
        return victim;
    }
    size_t CountLaunches(bool generator) const {
        size_t n = 0;
        for (const auto& note : missileLaunches) n += note.generator == generator;
        return n;
    }

    Creature* hero = nullptr;
    // Straight along x from the hero, so a fan's sideways offsets show up in z alone and the
    // ring's first missile lies on the same axis.
    const Vec3 aim{200.0f, 0.0f, 0.0f};
};

TEST_F(MissileMagicTest, LayoutsOfRingFanAndSingle) {
    // The random table replays the draws: RandomInt (-1, 1) of the ring's count gives -1 at 0.0,
    // 0 at 0.5 and 1 at 1.0; RandomInt (1, 5) of each ring angle gives 5 (flat) at 1.0.
    struct End {
        float x, z;
    };
    // 70 is the ring's radius when "MissGen" gives no range. On the diagonals of the ring of 8
    // each coordinate is 70 * 0.7071 = 49.5.
    const float r = 70.0f, half = 0.70710678f * 70.0f;
    // An even fan has no centre and opens at 20 to either side, then 40; an odd one starts with
    // the centre. The ring spreads its drawn count evenly: 3 + 0 gives steps of 120 degrees, 3 - 1
    // two opposite missiles, 3 + 1 a cross. A count of 1 - 1 = 0 leaves no ring, yet the aimed
    // missile still goes.
    const struct {
        const char* name;
        const char* keys;
        // One value serves the whole case, so the ring's count and its angles are drawn from the
        // same number.
        float draw;
        std::vector<End> ring;
        std::vector<End> aimed;
    } kCases[] = {
        {"single", "(damage 5)", 0.5f, {}, {{200, 0}}},
        {"fan of 1", "(damage 5) (bulletsCount 1)", 0.5f, {}, {{200, 0}}},
        {"fan of 2: no centre", "(damage 5) (bulletsCount 2)", 0.5f, {}, {{200, -20}, {200, 20}}},
        {"fan of 3", "(damage 5) (bulletsCount 3)", 0.5f, {}, {{200, 0}, {200, 20}, {200, -20}}},
        {"fan of 4", "(damage 5) (bulletsCount 4)", 0.5f, {}, {{200, -20}, {200, 20}, {200, -40}, {200, 40}}},
        {"ring of 3 drawn as 3", "(damage 5) (shotAround 3) (MissGen (quantity 1))", 0.5f,
         {{r, 0}, {-r / 2, r * 0.8660254f}, {-r / 2, -r * 0.8660254f}}, {{200, 0}}},
        {"ring of 3 drawn as 2", "(damage 5) (shotAround 3) (MissGen (quantity 1))", 0.0f, {{r, 0}, {-r, 0}},
         {{200, 0}}},
        {"ring of 3 drawn as 4", "(damage 5) (shotAround 3) (MissGen (quantity 1))", 1.0f,
         {{r, 0}, {0, r}, {-r, 0}, {0, -r}}, {{200, 0}}},
        {"ring of 1 drawn as 0", "(damage 5) (shotAround 1) (MissGen (quantity 1))", 0.0f, {}, {{200, 0}}},
        {"ring of 1 drawn as 2", "(damage 5) (shotAround 1) (MissGen (quantity 1))", 1.0f, {{r, 0}, {-r, 0}},
         {{200, 0}}},
        {"ring of 4 in range 50 with a fan", "(damage 5) (shotAround 4) (bulletsCount 2) (MissGen (range 50))", 0.5f,
         {{50, 0}, {0, 50}, {-50, 0}, {0, -50}}, {{200, -20}, {200, 20}}},
        {"ring of 8", "(damage 5) (shotAround 8) (MissGen (quantity 1))", 0.5f,
         {{r, 0}, {half, half}, {0, r}, {-half, half}, {-r, 0}, {-half, -half}, {0, -r}, {half, -half}}, {{200, 0}}},
    };
    // Only the ring missiles are handed the creature aimed at.
    Creature* target = AddCreature("target", aim);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        missileLaunches.clear();
        // The cursor is rewound along with the value, since the table is shared by the cases and
        // the previous one has moved it on.
        randomTable.values = {c.draw};
        randomTable.cursor = 0;
        MissileMagic* kind = Load(c.keys);
        ASSERT_NE(kind, nullptr);
        EXPECT_TRUE(kind->Execute(hero, target, &aim));
        // Both counts are asserted before the loop, because the loop indexes the expected ends by
        // running counters and a surplus launch would read past them.
        ASSERT_EQ(CountLaunches(true), c.ring.size());
        ASSERT_EQ(CountLaunches(false), c.aimed.size());
        size_t ring = 0, aimed = 0;
        for (const auto& note : missileLaunches) {
            EXPECT_TRUE(NearPoint(note.from, 0, 0)) << "from the weapon point";
            // Ring and aimed missiles are counted apart, each against its own list, so the order
            // within each group is checked as well.
            const End& end = note.generator ? c.ring[ring++] : c.aimed[aimed++];
            EXPECT_TRUE(NearPoint(note.to, end.x, end.z))
                << (note.generator ? "ring " : "aimed ") << note.to.x << ", " << note.to.z;
            // The aimed counter is still 0 while the ring is leaving; a generator missile seen
            // after it has moved means the groups were mixed.
            EXPECT_FALSE(note.generator && aimed > 0) << "the ring leaves first";
            // A draw of 1.0 gives the flat 10 degrees; the cases drawn at 0.0 and 0.5 both expect
            // 30. Aimed missiles keep 0.
            EXPECT_EQ(note.launchAngle, note.generator ? (c.draw == 1.0f ? 10.0f : 30.0f) : 0.0f);
            // None of these cases gives a "scale" in "MissGen", so the ring uses its default
            // factor of 0.6 on the spell's own scale.
            EXPECT_EQ(note.fxScale, note.generator ? 2.0f * 0.6f : 2.0f);
            EXPECT_EQ(note.targetMask, hero->EnemyMask());
            EXPECT_EQ(note.targetId, note.generator ? target->id : 0);
            ASSERT_NE(note.record, nullptr);
            EXPECT_EQ(note.record->damage, 5.0f);
        }
    }
}

// Aim and launch point coincide here, so the direction between them has no length and a fan cannot
// be laid across it. The caster's facing has to take its place.
TEST_F(MissileMagicTest, AFanAimedAtItsOwnLaunchPointSpreadsAcrossTheFacing) {
    MissileMagic* kind = Load("(bulletsCount 2)");
    ASSERT_NE(kind, nullptr);
    // The yaw is set before the weapon point is read, so that the point and the facing compared
    // below belong to the same pose.
    hero->SetYaw(0.0f);
    const Vec3 here = hero->WeaponPoint(nullptr, nullptr);
    EXPECT_TRUE(kind->Execute(hero, nullptr, &here));
    ASSERT_EQ(missileLaunches.size(), 2u);
    const Vec3 facing = hero->direction;
    for (size_t j = 0; j < 2; ++j) {
        const Vec3& to = missileLaunches[j].to;
        // Dividing a zero-length direction by its length would give NaN; this check names that
        // cause before the distances are compared.
        ASSERT_TRUE(std::isfinite(to.x) && std::isfinite(to.y) && std::isfinite(to.z));
        const float dx = to.x - here.x, dz = to.z - here.z;
        // Each of the two missiles lies one step of 20 from the launch point, and the zero dot
        // product below puts that step at a right angle to the facing.
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 20.0f, 0.01f);
        EXPECT_NEAR(dx * facing.x + dz * facing.z, 0.0f, 0.01f) << "across the facing";
    }
}

TEST_F(MissileMagicTest, RecordsScaleByTheBonusExceptTheFansTimes) {
    // A bonus of 50 makes the factor 1 + 50 / 100 = 1.5. It applies because the spell that Load
    // builds is of the fire school.
    GiveFireBonus(hero, 50);
    const std::string keys =
        "(damage 10) (damageRange 20) (life 2) (recoil 3) (motion (speed 4) (motion 0.5) (time 2)) "
        "(layer (layer glow) (time 1)) (poison (damage 6) (time 3)) (MissGen (quantity 2) (range 40) (scale 0.5))";
    // The same parameters go through the three layouts, since the fan treats its times differently
    // from the single missile and the ring. With the factor 1.5 a motion time of 2 becomes 3 for
    // the single and the ring but stays 2 for the fan.
    const struct {
        const char* name;
        const char* layout;
        bool scaledTimes;
    } kCases[] = {
        {"single", "", true},
        {"fan", "(bulletsCount 1)", false},
        {"ring", "(shotAround 1) (bulletsCount -1)", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        missileLaunches.clear();
        randomTable.values = {1.0f};  // the ring of 1 draws two
        randomTable.cursor = 0;
        MissileMagic* kind = Load(keys + " " + c.layout);
        ASSERT_NE(kind, nullptr);
        kind->Execute(hero, nullptr, &aim);
        ASSERT_FALSE(missileLaunches.empty());
        // The first launch is enough: in the ring case it is a ring missile, as the ring leaves
        // before anything aimed.
        const MissileLaunchNote& note = missileLaunches.front();
        ASSERT_NE(note.record, nullptr);
        const MagicHitRecord& r = *note.record;
        // The poison's damage per second goes with the times and not with the hit damage: 6
        // becomes 9 for the single missile and stays 6 in the fan, while the hit's 10 becomes 15
        // in both.
        const float k = 1.5f, timed = c.scaledTimes ? k : 1.0f;
        EXPECT_EQ(r.element, kSchoolFire);
        EXPECT_FLOAT_EQ(r.damage, 10 * k);
        EXPECT_FLOAT_EQ(note.damage, 10 * k) << "the missile's own damage";
        EXPECT_FLOAT_EQ(r.damageRange, 20 * k);
        EXPECT_FLOAT_EQ(note.damageRange, 20 * k);
        EXPECT_FLOAT_EQ(r.life, 2 * k);
        EXPECT_FLOAT_EQ(note.maxLife, 2 * k);
        EXPECT_FLOAT_EQ(r.motionTime, 2 * timed);
        // Speed and slow-down value ignore the bonus in the three layouts. The value is itself a
        // time scale, so multiplying 0.5 by 1.5 would weaken the slow-down to 0.75.
        EXPECT_FLOAT_EQ(r.motionSpeed, 4);
        EXPECT_FLOAT_EQ(r.motionValue, 0.5f);
        EXPECT_FLOAT_EQ(r.layerTime, 1 * timed);
        EXPECT_EQ(r.layerName, "glow");
        EXPECT_FLOAT_EQ(r.poisonDamage, 6 * timed);
        EXPECT_FLOAT_EQ(r.poisonTime, 3 * timed);
        EXPECT_FLOAT_EQ(r.recoil, 3);
        EXPECT_FLOAT_EQ(r.generatorQuantity, 2);
        EXPECT_FLOAT_EQ(r.generatorRange, 40);
        EXPECT_FLOAT_EQ(r.generatorScale, 0.5f);
        // The record carries the secondary missile in the single and fan layouts too, since it is
        // needed at the hit and not only for the ring. Its target mask comes from the caster at
        // launch.
        ASSERT_NE(r.generatorMissile, nullptr);
        EXPECT_EQ(r.generatorMissile->targetMask, hero->EnemyMask());
        // Only the low ten bits are compared, so a higher flag would not disturb the result.
        EXPECT_EQ(r.flags & 0x3FF, 0x32Bu) << "every group given but effects and away";
    }
}

TEST_F(MissileMagicTest, WithoutParametersNoRecordAndNoRing) {
    for (const char* layout : {"", "(bulletsCount 3)", "(shotAround 3) (MissGen (missile (speed 100)))"}) {
        SCOPED_TRACE(layout);
        missileLaunches.clear();
        // Load is not used here because its school and scale lines are not wanted; Watch therefore
        // has to be called by hand.
        auto* kind = LoadSpell<MissileMagic>(std::string("(type SPELL MISSILE (missile (speed 300)) ") + layout + ")\n");
        ASSERT_NE(kind, nullptr);
        Watch(kind);
        // The "MissGen" block alone sets its flag; without it nothing was given.
        kind->paramFlags = 0;
        EXPECT_TRUE(kind->Execute(hero, nullptr, &aim));
        // The last layout does have a generator prototype, so what holds back the ring is the
        // empty flag set and not a lack of missiles.
        EXPECT_EQ(CountLaunches(true), 0u) << "no ring";
        EXPECT_GE(CountLaunches(false), 1u);
        for (const auto& note : missileLaunches) EXPECT_EQ(note.record, nullptr);
    }
}

TEST_F(MissileMagicTest, KeysAndPrototypes) {
    RegisterMagicKinds();
    // Written with forward slashes and asked for with backslashes in the spell, so the loader has
    // to treat both as the same path. The file must exist before the spell is read.
    data.Write("data/t/bolt.missile", "(name bolt)\n(speed 250)\n");
    // "MissGen" without a missile of its own clones the aimed one; a path names a MISSILE file.
    auto* kind = LoadSpell<MissileMagic>(
        "(type SPELL MISSILE (missile data\\t\\bolt.missile) (MissGen (quantity 4)) (bonusFxScale 1 2))\n");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(spell->targetKind, kTargetEnemyOrPoint);
    EXPECT_EQ(spell->repeatFlag, 1);
    ASSERT_NE(kind->missilePrototype, nullptr);
    EXPECT_EQ(kind->missilePrototype->speedMin, 250.0f);
    EXPECT_EQ(kind->missilePrototype->spellMissile, 1);
    ASSERT_NE(kind->generatorPrototype, nullptr);
    // Equal speed but a different object: the generator is a clone, so changing one prototype
    // later leaves the other alone.
    EXPECT_NE(kind->generatorPrototype.get(), kind->missilePrototype.get());
    EXPECT_EQ(kind->generatorPrototype->speedMin, 250.0f);
    EXPECT_EQ(kind->generatorQuantity.ValueAt(1), 4.0f);
    // Neither the missile nor the "bonusFxScale" key sets a parameter flag; "MissGen" does so even
    // when it names no missile.
    EXPECT_EQ(kind->paramFlags, kMissileGenerator);
    EXPECT_EQ(kind->bonusFxScale[1], 2.0f);

    // A "MissGen" read before any missile has none; a missing file leaves none.
    kind = LoadSpell<MissileMagic>("(type SPELL MISSILE (MissGen (quantity 4)) (missile data\\t\\none.missile))\n");
    ASSERT_NE(kind, nullptr);
    // Keys are read in the order written. The clone is taken while "MissGen" is being read, so an
    // aimed missile that follows comes too late for it.
    EXPECT_EQ(kind->generatorPrototype, nullptr);
    EXPECT_EQ(kind->missilePrototype, nullptr);
    EXPECT_EQ(kind->Cast(hero, nullptr, &aim), kCastRefused);

    // The fxs and the poison's fxs share one list; item magic modifiers set their flags.
    kind = LoadSpell<MissileMagic>(
        "(type SPELL MISSILE (missile (speed 1)) (fxs [data\\fx\\t\\flash.glow]) "
        "(poison (damage 2) (fxs [data\\fx\\t\\mark.glow])) (damage 3 1))\n");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->effects.size(), 2u);
    // The missile again adds no flag, while the effects list, the poison and the damage each set
    // their own.
    EXPECT_EQ(kind->paramFlags, kMissileEffects | kMissilePoison | kMissileDamage);
    const LevelScaledValue seven = LevelScaledValue::Constant(7.0f);
    // Values set from outside have to raise the flags just as keys do, or the hit would skip them:
    // "ARAN" turns on the away group and "TIME" the motion group.
    kind->SetParameter(ParameterTag("ARAN"), &seven);
    kind->SetParameter(ParameterTag("TIME"), &seven);
    EXPECT_EQ(kind->paramFlags & (kMissileAway | kMissileMotion), kMissileAway | kMissileMotion);
    // "damage 3 1" is 3 at level 1 and 1 more for each level above it, so level 3 gives 3 + 2 * 1
    // = 5. The constant set through "TIME" reads 7 at the same level.
    EXPECT_EQ(kind->GetParameter(kParamDamage, 3), 5.0f);
    EXPECT_EQ(kind->GetParameter(kParamSlowTime, 3), 7.0f);
    EXPECT_EQ(kind->GetParameter(kParamRange, 3), 0.0f);
    kind->SetFixedDamage(1.0f, 9.0f);
    // The fixed pair replaces the levelled value; the getter answers with its second number, 9,
    // where it gave 5 before.
    EXPECT_EQ(kind->GetParameter(kParamDamage, 3), 9.0f);
}

TEST_F(MissileMagicTest, CastTurnsAndWaitsForTheAnimationUnlessAttacking) {
    MissileMagic* kind = Load("(damage 1)");
    ASSERT_NE(kind, nullptr);
    const Vec3 north{0.0f, 0.0f, 200.0f};
    // Outside an attack, Cast only asks for the fire animation. Nothing may leave yet, or the
    // spell would go off ahead of its gesture.
    EXPECT_EQ(kind->Cast(hero, nullptr, &north), kCastAnimFire);
    EXPECT_TRUE(missileLaunches.empty());
    // Added to the state bits already there. With an attack under way there is no animation to
    // wait for, so the same call launches at once.
    hero->actionState |= Actor::kActionAttacking;
    EXPECT_EQ(kind->Cast(hero, nullptr, &north), kCastDone);
    EXPECT_EQ(missileLaunches.size(), 1u);
    // Cast passes on the missile's own answer: a launch that fails turns kCastDone into
    // kCastRefused.
    missileLaunchAnswer = false;
    EXPECT_EQ(kind->Cast(hero, nullptr, &north), kCastRefused) << "the single missile did not leave";
}

// The keys ask for a ring but give no "MissGen", so there is no prototype to launch it from. The
// aimed missile goes regardless and Execute still answers true.
TEST_F(MissileMagicTest, ARingWithoutAGeneratorIsSkippedAndLoggedOnce) {
    MissileMagic* kind = Load("(damage 1) (shotAround 3)");
    ASSERT_NE(kind, nullptr);
    // Opened before the first Execute, because the message comes with that call and the second one
    // must stay silent.
    LogCapture log;
    EXPECT_TRUE(kind->Execute(hero, nullptr, &aim));
    EXPECT_TRUE(kind->Execute(hero, nullptr, &aim));
    EXPECT_EQ(missileLaunches.size(), 2u) << "the single missiles only";
    const std::string text = LogCapture::Text();
    EXPECT_NE(text.find("test.spell"), std::string::npos) << text;
    EXPECT_EQ(text.find("shotAround"), text.rfind("shotAround")) << "once: " << text;
}

TEST_F(MissileMagicTest, ACopiedSpellLaunchesTheSameRecords) {
    ASSERT_NE(Load("(damage 4) (motion (motion 0.3) (time 2)) (bulletsCount 2) (shotAround 2) (MissGen (range 30))"),
              nullptr);
    // The copy is made after Load has put in the noting prototypes. Its launches are seen because
    // those are cloned along with it.
    std::unique_ptr<Spell> copy(spell->Clone());
    ASSERT_NE(copy, nullptr);
    for (Spell* s : {spell.get(), copy.get()}) {
        // Rewound for each spell, so both draw the same ring count and angles and their launches
        // can be compared pair by pair.
        randomTable.cursor = 0;
        EXPECT_TRUE(s->effect->Execute(hero, nullptr, &aim));
    }
    ASSERT_EQ(missileLaunches.size() % 2, 0u);
    const size_t half = missileLaunches.size() / 2;
    // Two missiles of the ring and two of the fan for each spell. The first half of the list
    // belongs to the original, the second to the copy.
    ASSERT_EQ(half, 4u);
    for (size_t i = 0; i < half; ++i) {
        const MissileLaunchNote &a = missileLaunches[i], &b = missileLaunches[half + i];
        EXPECT_TRUE(strike_world::SamePoint(a.to, b.to));
        ASSERT_TRUE(a.record && b.record);
        EXPECT_EQ(a.record->flags, b.record->flags);
        EXPECT_EQ(a.record->damage, b.record->damage);
        EXPECT_EQ(a.record->motionValue, b.record->motionValue);
        EXPECT_EQ(a.record->motionTime, b.record->motionTime);
    }
}

// A missile hook that notes its turn and what it saw of the copy.
class MissileHookNote : public SkillLogic {
public:
    // The list is borrowed, not owned, and has to be alive whenever the hook runs.
    MissileHookNote(int tag_, std::vector<std::string>* calls_) : tag(tag_), calls(calls_) {}
    void OnMagicMissile(Missile* missile, Spell* spell) override {
        // Notes whether the copy already had its parameter, which shows that the record is
        // attached before the hooks get their turn.
        calls->push_back(std::to_string(tag) + (missile && missile->hitParameter ? " record" : " none") +
                         (spell ? " spell" : ""));
        // Each hook overwrites the same field, so the value seen at launch tells which one ran
        // last.
        missile->speedMin = static_cast<float>(tag);
    }
    int tag;
    std::vector<std::string>* calls;
};

// A caster whose hero skills of the missile hook are the two given, in collection order.
class HookedCaster : public Creature {
public:
    using Creature::Creature;
    // Writes two entries, so the caller's array needs room for them. Other hook masks get nothing,
    // which keeps these skills out of unrelated collections.
    int32_t CollectSkills(Skill** out, uint32_t mask, DynamicObject*) override {
        if (!(mask & Skill::kHookMagicMissile)) return 0;
        out[0] = &first;
        out[1] = &second;
        return 2;
    }
    Skill first, second;
};

TEST_F(MissileMagicTest, TheMissileHooksRunFromTheLastCollectedToTheFirst) {
    MissileMagic* kind = Load("(damage 2)");
    ASSERT_NE(kind, nullptr);
    auto* caster = new HookedCaster("caster");
    caster->SetSide(strike_world::kHeroSide);
    location.dynamicObjects->Add(caster, true);
    std::vector<std::string> calls;
    caster->first.logic = std::make_unique<MissileHookNote>(1, &calls);
    caster->second.logic = std::make_unique<MissileHookNote>(2, &calls);
    caster->first.level = caster->second.level = 1;
    EXPECT_TRUE(kind->Execute(caster, nullptr, &aim));
    EXPECT_EQ(calls, (std::vector<std::string>{"2 record spell", "1 record spell"}));
    ASSERT_EQ(missileLaunches.size(), 1u);
    // Hook 2 sets the speed to 2, then hook 1 sets it to 1. That the launch noted 1 also shows the
    // hooks finish before the missile leaves.
    EXPECT_EQ(missileLaunches[0].speedMin, 1.0f) << "the first collected has the last word";
}

// --- The hit routine ---

class MissileHitTest : public MissileMagicTest {
protected:
    // A record of the fire school with a slow-down to 0.5 for 4 s, damage range 100, poison 3/s for
    // 5 s and an away order of 80 around; secondary missiles of the noting kind.
    std::unique_ptr<MagicHitRecord> Record() {
        // Built by hand instead of by a launch, so the hit routine can be tried without a spell.
        // Each setter also raises the flag of its group, and tests switch a group off by clearing
        // that flag.
        auto record = std::make_unique<MagicHitRecord>();
        record->SetElement(kSchoolFire);
        record->damageRange = 100.0f;
        record->SetDamage(8.0f);
        record->SetMotion(4.0f, 1.0f, 0.5f);
        record->SetPoison(3.0f, 5.0f, {});
        record->SetAway(80.0f, 30.0f, 2.0f);
        // A local that ends with this function. The record is used after that, so it has to hold a
        // copy of its own.
        NotingMissile generator(true);
        record->SetGenerator(&generator, 2.0f, 50.0f, 0.5f);
        return record;
    }
};

TEST_F(MissileHitTest, SlowsPoisonsSendsAwayAndScatters) {
    MissileVictim* struck = AddVictim("struck", {200.0f, 0.0f, 0.0f});
    MissileVictim* near = AddVictim("near", {250.0f, 0.0f, 0.0f});
    // Halves what lasts or carries: the slow-down of 4 s becomes 2, the away distance of 30
    // becomes 15 and its time of 2 s becomes 1. The time scale itself stays at 0.5.
    near->duration = 0.5f;
    MissileVictim* resisting = AddVictim("resisting", {260.0f, 0.0f, 0.0f});
    resisting->factor = 0.0f;
    auto record = Record();
    randomTable.values = {0.5f};
    OnMagicMissileHit(hero, struck, struck->position, record.get());

    EXPECT_EQ(struck->timeScale, 0.5f);
    EXPECT_FLOAT_EQ(struck->timeScaleHold, 4.0f);
    EXPECT_EQ(near->timeScale, 0.5f);
    EXPECT_FLOAT_EQ(near->timeScaleHold, 2.0f) << "the duration factor";
    EXPECT_EQ(resisting->timeScale, 1.0f) << "fully resisting";
    ASSERT_TRUE(struck->Poisoned());
    EXPECT_FLOAT_EQ(struck->poison->damagePerSecond, 3.0f);
    EXPECT_FALSE(near->Poisoned()) << "only the object hit";
    // The creature that was hit is the point the others are sent away from, so it gets no order
    // itself.
    EXPECT_TRUE(struck->walks.empty()) << "the centre stays";
    ASSERT_EQ(near->walks.size(), 1u);
    EXPECT_TRUE(strike_world::SamePoint(near->walks[0].from, struck->position));
    EXPECT_FLOAT_EQ(near->walks[0].distance, 15.0f);
    EXPECT_FLOAT_EQ(near->ai.offTime, 1.0f);
    ASSERT_EQ(missileLaunches.size(), 2u) << "quantity 2 with the middle draw";
    for (const auto& note : missileLaunches) {
        EXPECT_TRUE(strike_world::SamePoint(note.from, struck->position));
        // The record's own scale, taken as it stands: no spell is involved in the hit.
        EXPECT_FLOAT_EQ(note.fxScale, 0.5f);
        EXPECT_EQ(note.launchAngle, 60.0f);
        EXPECT_EQ(note.record, nullptr) << "secondary missiles carry none";
    }
}

TEST_F(MissileHitTest, ASlowerVictimEndsTheWholeHit) {
    MissileVictim* struck = AddVictim("struck", {200.0f, 0.0f, 0.0f});
    // Added after the struck one on purpose, since the search meets it first. Added before it, the
    // struck creature would be slowed before the routine stopped.
    MissileVictim* slowed = AddVictim("slowed", {210.0f, 0.0f, 0.0f});
    // 0.2 is already slower than the record's 0.5. Applying the record would speed this creature
    // up, and the routine answers by leaving altogether, not just by passing over it.
    slowed->ChangeTimeScale(0.2f, 0.0f, 10.0f);
    auto record = Record();
    // The last found, the slowed one, comes first.
    OnMagicMissileHit(hero, struck, struck->position, record.get());
    EXPECT_EQ(slowed->timeScale, 0.2f);
    EXPECT_EQ(struck->timeScale, 1.0f) << "not reached";
    EXPECT_FALSE(struck->Poisoned());
    EXPECT_TRUE(slowed->walks.empty());
    EXPECT_TRUE(missileLaunches.empty());
}

TEST_F(MissileHitTest, AFullyResistedTargetIsPoisonedUnscaled) {
    MissileVictim* struck = AddVictim("struck", {200.0f, 0.0f, 0.0f});
    struck->factor = 0.0f;
    // With a duration of 0 any scaling would leave no poison at all, so the full 3 per second for
    // 5 s shows that the factors are not used for it.
    struck->duration = 0.0f;
    auto record = Record();
    // Clearing the flags is enough to switch off both groups; their values stay in the record
    // unread.
    record->flags &= ~static_cast<uint32_t>(kHitGenerator | kHitAway);
    OnMagicMissileHit(hero, struck, struck->position, record.get());
    EXPECT_EQ(struck->timeScale, 1.0f) << "skipped in the search";
    ASSERT_TRUE(struck->Poisoned());
    EXPECT_FLOAT_EQ(struck->poison->damagePerSecond, 3.0f);
    EXPECT_FLOAT_EQ(struck->poison->timeLeft, 5.0f);
}

TEST_F(MissileHitTest, AGroundStopOnlySendsAwayAndScatters) {
    MissileVictim* near = AddVictim("near", {220.0f, 0.0f, 0.0f});
    auto record = Record();
    const Vec3 ground{200.0f, 0.0f, 0.0f};
    OnMagicMissileHit(hero, nullptr, ground, record.get());
    // This creature stands 20 from the stop, well inside the range of 100, yet slow-down and
    // poison need an object that was hit.
    EXPECT_EQ(near->timeScale, 1.0f);
    EXPECT_FALSE(near->Poisoned());
    ASSERT_EQ(near->walks.size(), 1u);
    EXPECT_TRUE(strike_world::SamePoint(near->walks[0].from, ground));
    EXPECT_EQ(missileLaunches.size(), 2u);

    // Without an owner there is no location to scatter into, and no centre for the away order.
    missileLaunches.clear();
    // Same record and same point as before, so the missing owner is the only difference.
    OnMagicMissileHit(nullptr, nullptr, ground, record.get());
    EXPECT_TRUE(missileLaunches.empty());
    EXPECT_EQ(near->walks.size(), 1u);
}

// The search takes the owner's enemies; without an owner or a generator missile its mask is 0, and a
// search with no kind asked for takes every creature: the hero's own side as well.
TEST_F(MissileHitTest, WithoutAnOwnerOrAGeneratorEveryCreatureNearIsReached) {
    MissileVictim* struck = AddVictim("struck", {200.0f, 0.0f, 0.0f});
    MissileVictim* ally = AddVictim("ally", {230.0f, 0.0f, 0.0f});
    ally->SetSide(strike_world::kHeroSide);
    auto record = Record();
    // The missile goes as well as its flag, because the search can take its mask from the missile
    // when there is no owner.
    record->generatorMissile.reset();
    record->flags &= ~static_cast<uint32_t>(kHitGenerator);

    OnMagicMissileHit(hero, struck, struck->position, record.get());
    EXPECT_EQ(struck->timeScale, 0.5f);
    EXPECT_EQ(ally->timeScale, 1.0f) << "the hero's hit spares its side";
    EXPECT_TRUE(ally->walks.empty());

    // The struck creature still has the scale 0.5 from the first hit. That equals the record's
    // value and is not slower, so it does not end this second hit.
    OnMagicMissileHit(nullptr, struck, struck->position, record.get());
    EXPECT_EQ(ally->timeScale, 0.5f) << "no owner: every kind";
    ASSERT_EQ(ally->walks.size(), 1u);
    // Unlike a stop on the ground, a hit on an object gives the away order its centre even without
    // an owner.
    EXPECT_TRUE(strike_world::SamePoint(ally->walks[0].from, struck->position));
}

TEST_F(MissileHitTest, AParameterOfAnotherClassIsNoRecord) {
    MissileVictim* struck = AddVictim("struck", {200.0f, 0.0f, 0.0f});
    MagicCallback groundHit;
    groundHit.type = MagicCallback::TagFromString("phgm");
    OnMagicMissileHit(hero, struck, struck->position, &groundHit);
    auto record = Record();
    // The object is a full hit record here and only its tag is foreign, so the routine has to
    // check the tag and not just the class.
    record->type = MagicCallback::TagFromString("phgm");
    OnMagicMissileHit(hero, struck, struck->position, record.get());
    OnMagicMissileHit(hero, struck, struck->position, nullptr);
    // Checked once after the three calls: a foreign class, a foreign tag and no parameter each
    // have to leave the world untouched.
    EXPECT_EQ(struck->timeScale, 1.0f);
    EXPECT_FALSE(struck->Poisoned());
    EXPECT_TRUE(missileLaunches.empty());
}

}  // namespace
