// The attack and defence skills: their keys, traits, copies and description lines, each hook over a
// table of cases with the random draw fixed, and the hook points of the actors reaching them.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "characters/companions/hero.h"
#include "fx/core/attached_fx.h"
#include "fx/core/effect_instance.h"
#include "foundation/text/localisation.h"
#include "foundation/math/random.h"
#include "foundation/text/utf8_text.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_memo.h"
#include "items/weapon.h"
#include "magic/skills/attack_skills.h"
#include "magic/skills/defence_skills.h"
#include "magic/spells/magic_hit_record.h"
#include "magic/missiles/missile.h"
#include "magic/skills/skill.h"
#include "models/effects/model_effect_library.h"
#include "platform/path_resolver.h"
#include "magic/strike_world.h"
#include "support/scoped_value.h"

namespace {

// The ACTOR and ENEMY effects a critical hit starts.
constexpr const char* kAttackDefenceCriticalFx =
    "\n(fx ACTOR [data\\fx\\t\\mark.glow])\n(fx ENEMY [data\\fx\\t\\flash.glow])\n";

// Loads skills from definition text and calls their hooks on creatures placed in a small world.
// MakeSkill goes through a file and the normal loader, so a case tests the parsing along with the
// hook. DrawAlways then fixes the chance, Arm gives the actor a weapon, and the test calls one
// hook and compares the answer and the values changed through its pointers. The random table, the
// strings and the effect library are globals shared by the tests, so a test sets what it needs
// before the call.
class AttackDefenceSkillsTest : public strike_world::StrikeWorld {
protected:
    void SetUp() override {
        StrikeWorld::SetUp();
        // The base SetUp comes first because the write uses its data folder. The layer is only
        // written here; a test that wants a freeze must load it into the library itself. Its
        // timeStart of 0.5 is the fade that OnDamageTaken expects.
        data.Write("data/layers/freeze.txt", "(name freeze)\n(timeStart 0.5)\n");
    }
    void TearDown() override {
        // Both tables are globals that outlive the fixture, so labels or layers left in them would
        // reach the next test.
        localStrings.Clear();
        modelEffectLibrary.Clear();
    }

    // The skill of the definition text at the level; null when it does not load.
    std::unique_ptr<Skill> MakeSkill(const std::string& text, int8_t level = 1) {
        // Each call overwrites the same file, which is fine because the skill is loaded before the
        // next write. A definition that fails to load gives null, so callers assert on the result.
        data.Write("data/skills/attack_defence.skill", text);
        auto skill = std::make_unique<Skill>();
        if (!skill->LoadFile("data\\skills\\attack_defence.skill")) return nullptr;
        skill->level = level;
        return skill;
    }
    // Every random draw from now on gives r.
    static void DrawAlways(float r) {
        // With a single value in the table, each draw comes back to it, however many draws a hook
        // makes.
        randomTable.values = {r};
        randomTable.count = 1;
        randomTable.cursor = 0;
    }
    // A weapon with damage 2 .. 10 in the actor's hand.
    static Weapon* Arm(Actor* actor, uint32_t attackFlags, uint32_t typeMask) {
        auto* weapon = new Weapon;
        weapon->typeMask = typeMask;
        weapon->attackFlags = attackFlags;
        // The top of the range is what the critical cases build on: with share 0.5 it gives 0.5 x
        // 10 = 5, above the 4 that comes in, so a critical hit can be told from a plain one by its
        // damage.
        weapon->valueRange = {2.0f, 10.0f};
        actor->AddNaturalWeapon(weapon);
        actor->wieldedWeapon = weapon;
        return weapon;
    }
    static std::vector<std::string> Lines(const Skill& skill, int32_t level) {
        GUIMemo memo;
        skill.Describe(&memo, level, 0xFF00FF00u);
        std::vector<std::string> lines;
        for (const auto& kept : memo.keptTexts) {
            // The colour passed to Describe must reach each line, so it is checked here once for
            // all callers.
            EXPECT_EQ(kept.colour, 0xFF00FF00u);
            lines.push_back(kept.text);
        }
        return lines;
    }
};

TEST_F(AttackDefenceSkillsTest, KeysTraitsCopiesAndDescriptionLines) {
    ScopedValue utf8(utf8Text, 1);
    // The expected ranges hold for this scale: 300 units read as 12.0 m and 175 as 7.0 m, which is
    // 25 units to the metre.
    ScopedValue scale(gameSession.scaleLength, 0.0f);
    const char* strings[][2] = {
        {"skillProp.prob", "Chance:"},           {"skillProp.moreDamage", "More damage:"},
        {"skillProp.lessDamage", "Less damage:"}, {"skillProp.moreDefence", "More defence:"},
        {"skillProp.lessDefence", "Less defence:"}, {"skillProp.range", "Range:"},
        {"skillProp.lessNocturnal", "Night:"},   {"skillProp.slowEnemy", "Slowed:"},
        {"skillProp.resistMagic", "Resisted:"}, {"skillProp.time", "Time:"},
        {"skillProp.lessResist", "Less resist:"},
    };
    for (const auto& entry : strings) localStrings.Set(entry[0], entry[1]);
    struct Case {
        const char* text;
        // Compared with the skill's flags. Skills that change damage both dealt and taken carry
        // two bits: 0x110 is the 0x10 of STRONG_HIT joined with the 0x100 of DODGE.
        uint32_t hookMask;
        uint8_t target;
        // Each value is the base plus one step at level 2, shown as a percentage or as its
        // distance from 1: 0.1 + 0.05 gives 15%, 1.5 + 0.1 gives 60% more, 0.95 - 0.02 gives 7%
        // less. The order of lines is the skill's own, not that of the text: SACRIFICE names armor
        // first but shows damage first.
        std::vector<std::string> lines;  // at level 2
    } cases[] = {
        {"(type STRONG_HIT (probablity 0.1 0.05) (other 1))", 0x10, 1, {"Chance: 15%"}},
        {"(type SWIRL_OF_DEAD (probablity 0.1 0.05))", 0x1, 1, {"Chance: 15%"}},
        {"(type DODGE (probablity 0.2 0.1))", 0x100, 1, {"Chance: 30%"}},
        {"(type FINISH_HIT (damage 1.5 0.1))", 0x10, 1, {"More damage: 60%"}},
        {"(type DARING_COMMAND (damage 1.1 0.05) (armor 0.95 -0.02))", 0x110, 2,
         {"More damage: 15%", "Less defence: 7%"}},
        {"(type SACRIFICE (armor 0.8 -0.05) (damage 1.2 0.1))", 0x110, 1, {"More damage: 30%", "Less defence: 25%"}},
        {"(type PRUDENT_COMMAND (damage 0.95 -0.01) (armor 1.1 0.05))", 0x110, 2,
         {"More defence: 15%", "Less damage: 6%"}},
        {"(type FAITH_LIGHT (range 250 50) (damage 0.8 -0.1) (fxLight [data\\fx\\t\\mark.glow]))", 0x10, 3,
         {"Range: 12.0 m", "Night: 30%"}},
        {"(type INTIMIDATE (range 150 25) (speed 0.9 -0.05))", 0x2, 3, {"Range: 7.0 m", "Slowed: 15%"}},
        {"(type RESIST_MAGIC (damage 0.9 -0.05))", 0x100, 1, {"Resisted: 15%"}},
        {"(type DIVINE_PUNISHMENT (probablity 0.05 0.02) (time 2 0.5))", 0x100, 1, {"Chance: 7%", "Time: 2.5 s"}},
        {"(type REDUCE_RESIST3 (magic ETHER) (resist 0.8 -0.05))", 0x80100, 3, {"Less resist: 25%"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto skill = MakeSkill(c.text);
        ASSERT_NE(skill, nullptr);
        EXPECT_EQ(skill->flags, c.hookMask);
        EXPECT_EQ(skill->target, c.target);
        EXPECT_EQ(Lines(*skill, 2), c.lines);
        std::unique_ptr<Skill> copy(skill->Clone());
        // The original is destroyed before the copy is read, so a copy that still leaned on the
        // original's data would not pass unnoticed.
        skill.reset();
        EXPECT_EQ(Lines(*copy, 2), c.lines) << "the copy keeps every value";
    }

    // Index 7 is the FAITH_LIGHT row, so a row added above it moves this index.
    auto light = MakeSkill(cases[7].text);
    std::unique_ptr<Skill> lightCopy(light->Clone());
    auto* copied = dynamic_cast<FaithLightLogic*>(lightCopy->logic.get());
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->fxLight.size(), 1u);
    // The copy must hold an effect object of its own; two skills sharing one pointer would fail
    // here.
    EXPECT_NE(copied->fxLight[0].get(), static_cast<FaithLightLogic*>(light->logic.get())->fxLight[0].get());

    auto resist = MakeSkill("(type REDUCE_RESIST2 (magic WATER))");
    auto* water = dynamic_cast<ReduceResistLogic*>(resist->logic.get());
    ASSERT_NE(water, nullptr);
    // The magic word sets two values: the school number that the resistance hook compares, and the
    // damage bit that the damage-taken hook compares. Both must survive a Clone.
    EXPECT_EQ(water->school, 2);
    EXPECT_EQ(water->damageBit, 256u);
    std::unique_ptr<Skill> resistCopy(resist->Clone());
    EXPECT_EQ(static_cast<ReduceResistLogic*>(resistCopy->logic.get())->damageBit, 256u);
}

TEST_F(AttackDefenceSkillsTest, ModifyAttackDamage) {
    // One blow per row: the skill, the setting and what the hook must leave behind. The fields
    // after targetDead are the expected results.
    struct Case {
        const char* type;
        // A draw equal to the probability still counts as a hit: 0.5 against 0.5 lands, 0.5
        // against 0.3 does not.
        float draw, hitPoints;
        // The levels matter to FINISH_HIT: a target two levels higher gives 12.5 x 1.075 x 1.075 =
        // 14.4453125, enough for 14 hit points. An attacker two levels higher falls short of 12.5
        // hit points, but a target of level 0 gets no such correction and the blow stays 12.5.
        int32_t attackerLevel, targetLevel;
        bool armed, nightCreature, targetDead;
        // True does not mean critical. FINISH_HIT against 3 hit points answers true yet changes
        // nothing, because the plain blow of 4 x 1.25 = 5 already kills.
        bool answer;
        // A finishing blow has the condition worked into its damage, so condition comes back as 1
        // and is not applied twice. FAITH_LIGHT leaves the damage and moves the condition instead:
        // damage 0.5 lands halfway between 0.72 and 1.25, at 0.985.
        float damage, condition;
        bool critical;
    } cases[] = {
        // Damage 4 comes in with share 0.5 and condition 1.25; the weapon's maximum is 10.
        {"(type STRONG_HIT (probablity 1))", 0.99f, 100, 1, 1, true, false, false, true, 5.0f, 1.25f, true},
        {"(type STRONG_HIT (probablity 0.5))", 0.5f, 100, 1, 1, true, false, false, true, 5.0f, 1.25f, true},
        {"(type STRONG_HIT (probablity 0.3))", 0.5f, 100, 1, 1, true, false, false, false, 4.0f, 1.25f, false},
        {"(type STRONG_HIT (probablity 1))", 0.0f, 100, 1, 1, false, false, false, false, 4.0f, 1.25f, false},
        {"(type STRONG_HIT (probablity 1))", 0.0f, 100, 1, 1, true, false, true, true, 5.0f, 1.25f, true},
        // The boosted blow: 0.5 x 10 x 1.25 x 2 = 12.5.
        {"(type FINISH_HIT (damage 2))", 0.0f, 100, 1, 1, true, false, false, false, 4.0f, 1.25f, false},
        {"(type FINISH_HIT (damage 2))", 0.0f, 12.5f, 1, 1, true, false, false, true, 12.5f, 1.0f, true},
        {"(type FINISH_HIT (damage 2))", 0.0f, 3, 1, 1, true, false, false, true, 4.0f, 1.25f, false},
        {"(type FINISH_HIT (damage 2))", 0.0f, 14, 1, 3, true, false, false, true, 14.4453125f, 1.0f, true},
        {"(type FINISH_HIT (damage 2))", 0.0f, 12.5f, 3, 1, true, false, false, false, 4.0f, 1.25f, false},
        {"(type FINISH_HIT (damage 2))", 0.0f, 12.5f, 3, 0, true, false, false, true, 12.5f, 1.0f, true},
        {"(type DARING_COMMAND (damage 1.5) (armor 2))", 0.0f, 100, 1, 1, true, false, false, true, 6.0f, 1.25f,
         false},
        {"(type SACRIFICE (damage 2))", 0.0f, 100, 1, 1, true, false, false, true, 8.0f, 1.25f, false},
        {"(type PRUDENT_COMMAND (damage 0.5))", 0.0f, 100, 1, 1, true, false, false, true, 2.0f, 1.25f, false},
        // The weakest day-time factor byte 40 is 0.8; x 0.9 gives 0.72.
        {"(type FAITH_LIGHT (damage 0.5))", 0.0f, 100, 1, 1, true, true, false, true, 4.0f, 0.985f, false},
        {"(type FAITH_LIGHT (damage 0))", 0.0f, 100, 1, 1, true, true, false, true, 4.0f, 0.72f, false},
        {"(type FAITH_LIGHT (damage 1))", 0.0f, 100, 1, 1, true, true, false, true, 4.0f, 1.25f, false},
        {"(type FAITH_LIGHT (damage 0.5))", 0.0f, 100, 1, 1, true, false, false, false, 4.0f, 1.25f, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(index++) + " " + c.type);
        // All rows carry the critical effects, also skills such as SACRIFICE that are never
        // critical here, so an effect started without a critical hit is caught.
        auto skill = MakeSkill(std::string(c.type) + kAttackDefenceCriticalFx);
        ASSERT_NE(skill, nullptr);
        // New creatures for each row keep ownedFx empty at the start, so its size after the call
        // counts this blow alone.
        strike_world::Creature* attacker = AddCreature("attacker", {0.0f, 0.0f, 0.0f}, strike_world::kHeroSide);
        strike_world::Creature* target = AddCreature("target", {50.0f, 0.0f, 0.0f});
        if (c.armed) Arm(attacker, Weapon::kMelee, Weapon::kTypeMelee);
        attacker->level = c.attackerLevel;
        target->level = c.targetLevel;
        target->hitPoints = c.hitPoints;
        if (c.targetDead) target->actionState |= DynamicObject::kActionDead;
        if (c.nightCreature) {
            // FAITH_LIGHT acts only on an attacker with this night trait; the last row leaves it
            // out and the hook answers false with nothing changed.
            attacker->dayTimeMask = 8 | Actor::kStrongerAtNight;
            attacker->lowestDayTimeFactor = 40;
        }
        DrawAlways(c.draw);
        // Effects of earlier rows may still be running, so the test compares the growth in the
        // count, not the count itself.
        const size_t running = RunningEffects();
        float damage = 4.0f, condition = 1.25f;
        EXPECT_EQ(Skill::CallAttackDamageHook(skill.get(), attacker, target, &damage, 0.5f, &condition), c.answer);
        EXPECT_NEAR(damage, c.damage, 1e-4f);
        EXPECT_NEAR(condition, c.condition, 1e-5f);
        EXPECT_EQ(attacker->ownedFx.size(), c.critical ? 1u : 0u) << "the ACTOR effects";
        // The two effects are counted apart: the ACTOR one hangs on the attacker, the ENEMY one
        // runs in the world. A dead target still lets the blow be critical and the attacker glow,
        // but gets no effect of its own.
        EXPECT_EQ(RunningEffects() - running, c.critical && !c.targetDead ? 1u : 0u) << "the ENEMY effects";
    }
}

TEST_F(AttackDefenceSkillsTest, ACriticalShotLeavesItsEffectsToTheMissilePrototype) {
    auto skill = MakeSkill(std::string("(type STRONG_HIT (probablity 1))") + kAttackDefenceCriticalFx);
    ASSERT_NE(skill, nullptr);
    strike_world::Creature* archer = AddCreature("archer", {0.0f, 0.0f, 0.0f}, strike_world::kHeroSide);
    strike_world::Creature* target = AddCreature("target", {50.0f, 0.0f, 0.0f});
    Weapon* bow = Arm(archer, Weapon::kRanged, Weapon::kTypeWeapon | Weapon::kTypeShooting);
    // The missile on the bow is the prototype. Its presence is what makes the skill put off the
    // ENEMY effects until a shot lands.
    bow->missile = std::make_unique<Missile>();
    DrawAlways(0.0f);
    const size_t running = RunningEffects();
    float damage = 4.0f, condition = 1.0f;
    // Two shots in a row check that the record on the prototype does not grow: it must still hold
    // one effect, not two.
    for (int shot = 0; shot < 2; ++shot)
        EXPECT_TRUE(Skill::CallAttackDamageHook(skill.get(), archer, target, &damage, 0.5f, &condition));
    EXPECT_EQ(RunningEffects(), running) << "nothing is spawned at the target yet";
    ASSERT_EQ(bow->missile->hitCallback, &CriticalMissileHit);
    // The missile owns the record, so the test reads it through a plain pointer and must not use
    // it after the prototype is reset below.
    EXPECT_EQ(bow->missile->ownsHitParameter, 1);
    auto* record = dynamic_cast<MagicHitRecord*>(bow->missile->hitParameter);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->effects.size(), 1u);
    EXPECT_EQ(record->layerName, kCriticalHitLayer);
    EXPECT_EQ(record->layerTime, 2.0f);

    bow->missile->hitCallback(archer, nullptr, target->position, record);
    EXPECT_EQ(RunningEffects(), running) << "a missile that hits no actor shows nothing";
    bow->missile->hitCallback(archer, target, target->position, record);
    EXPECT_EQ(RunningEffects(), running + 1) << "the ENEMY effects where the shot hit";

    bow->missile.reset();
    EXPECT_TRUE(Skill::CallAttackDamageHook(skill.get(), archer, target, &damage, 0.5f, &condition));
    // One of the two came from the callback above, the other from this call.
    EXPECT_EQ(RunningEffects(), running + 2) << "without a prototype the effects start at the target at once";
}

TEST_F(AttackDefenceSkillsTest, SwirlOfDeadStartsASwirlOfAPureMeleeAttacker) {
    struct Case {
        bool hasSwirl;
        // Checked against a probability of 0.5: a draw of 0.5 starts the swirl and 0.6 does not.
        // The rows with draw 0 would pass the chance, so their false answers come from the missing
        // swirl animation, the ranged flag or the empty hand.
        float draw;
        bool armed;
        uint32_t attackFlags;
        bool answer;
    } cases[] = {
        {true, 0.5f, true, Weapon::kMelee, true},
        {true, 0.6f, true, Weapon::kMelee, false},
        {false, 0.0f, true, Weapon::kMelee, false},
        {true, 0.0f, true, Weapon::kMelee | Weapon::kRanged, false},
        {true, 0.0f, true, Weapon::kRanged, false},
        {true, 0.0f, false, 0, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index++);
        auto skill = MakeSkill(std::string("(type SWIRL_OF_DEAD (probablity 0.5))") + kAttackDefenceCriticalFx);
        ASSERT_NE(skill, nullptr);
        strike_world::Creature* attacker = AddCreature("attacker", {0.0f, 0.0f, 0.0f}, strike_world::kHeroSide);
        strike_world::Creature* target = AddCreature("target", {50.0f, 0.0f, 0.0f});
        if (c.armed) Arm(attacker, c.attackFlags, Weapon::kTypeMelee);
        if (c.hasSwirl) attacker->animationBits |= Actor::kHasSwirl;
        DrawAlways(c.draw);
        // The hook is given two outputs and may set only the second; the first must stay false
        // even when the swirl starts.
        bool flag = false, swirl = false;
        EXPECT_EQ(Skill::CallAttackStartHook(skill.get(), attacker, target, &flag, &swirl), c.answer);
        EXPECT_EQ(swirl, c.answer);
        EXPECT_FALSE(flag);
        EXPECT_EQ(attacker->ownedFx.size(), c.answer ? 1u : 0u);
    }
}

TEST_F(AttackDefenceSkillsTest, IntimidateSlowsAttackersWithinRangeOfTheOwner) {
    auto skill = MakeSkill("(type INTIMIDATE (range 100) (speed 0.8))");
    ASSERT_NE(skill, nullptr);
    strike_world::Creature* owner = AddCreature("owner", {0.0f, 0.0f, 0.0f}, strike_world::kHeroSide);
    // With both radii at zero the distance between the two is just the attacker's x, so 100 lies
    // exactly on the edge of the range and 101 outside it.
    owner->SetRadius(0.0f);
    struct Case {
        float x;
        bool withOwner, answer;
        float speed;
    } cases[] = {{100.0f, true, true, 1.2f}, {101.0f, true, false, 1.5f}, {10.0f, false, false, 1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        skill->owner = c.withOwner ? owner : nullptr;
        strike_world::Creature* attacker = AddCreature("attacker", {c.x, 0.0f, 0.0f});
        attacker->SetRadius(0.0f);
        float speed = 1.5f;
        EXPECT_EQ(Skill::CallAttackHook(skill.get(), attacker, &speed), c.answer);
        EXPECT_FLOAT_EQ(speed, c.speed);
    }
}

TEST_F(AttackDefenceSkillsTest, FaithLightShinesOnItsOwnerWhileActive) {
    // At level 2 the range is 80 + 20 = 100, the value the effect's modifier must take.
    auto skill = MakeSkill("(type FAITH_LIGHT (range 80 20) (fxLight [data\\fx\\t\\mark.glow]))", 2);
    ASSERT_NE(skill, nullptr);
    strike_world::Creature* owner = AddCreature("owner", {0.0f, 0.0f, 0.0f}, strike_world::kHeroSide);
    skill->owner = owner;
    skill->Activate();
    ASSERT_EQ(owner->ownedFx.size(), 1u);
    EXPECT_EQ(owner->ownedFx[0]->name, kFaithLightFxName);
    ASSERT_NE(owner->ownedFx[0]->instance, nullptr);
    EXPECT_FLOAT_EQ(owner->ownedFx[0]->instance->effect->ModifierValue(0), 100.0f) << "selector 1 is the range";
    skill->Deactivate();
    // Deactivate stops the effect but leaves its entry in ownedFx, which is why it can still be
    // read here.
    EXPECT_FALSE(owner->ownedFx[0]->instance->effect->stateFlags & kEffectRunning) << "stopped by its name";
    EXPECT_TRUE(skill->logic->AcceptsEnemy(owner, nullptr));
}

TEST_F(AttackDefenceSkillsTest, OnDamageTaken) {
    // The freeze is looked up by name in the library, so the layer has to be loaded before a
    // punishment can use it.
    modelEffectLibrary.Load("data\\layers\\freeze.txt");
    ASSERT_NE(modelEffectLibrary.Find("freeze"), nullptr);
    struct Case {
        const char* type;
        float draw;
        // RESIST_MAGIC acts when a magic bit such as 128 or 512 is present, even beside bit 1, but
        // not on bit 1 alone. REDUCE_RESIST compares the bit of its own school: FIRE answers to
        // 128 and not to 256.
        uint32_t typeBits;
        // Only a REDUCE_RESIST of the matching school lowers this: 0.5 x 0.5 = 0.25. An absorption
        // of 0.999 is left alone, as is one met by a skill with no magic word.
        float absorption;
        bool immune;
        // False means the damage is cancelled, and only a successful dodge gives it. A punishment
        // answers true whether or not it freezes.
        bool answer;
        // Armor divides the damage: 10 / 2 = 5 and 10 / 0.5 = 20. PRUDENT_COMMAND with only a
        // damage value has no effect on damage taken.
        float damage, absorbed;
        bool frozen;
    } cases[] = {
        // Damage 10 comes in.
        {"(type DARING_COMMAND (armor 2))", 0.0f, 0, 0.5f, false, true, 5.0f, 0.5f, false},
        {"(type SACRIFICE (armor 0.5))", 0.0f, 0, 0.5f, false, true, 20.0f, 0.5f, false},
        {"(type PRUDENT_COMMAND (damage 2))", 0.0f, 0, 0.5f, false, true, 10.0f, 0.5f, false},
        {"(type RESIST_MAGIC (damage 0.6))", 0.0f, 128, 0.5f, false, true, 6.0f, 0.5f, false},
        {"(type RESIST_MAGIC (damage 0.6))", 0.0f, 512 | 1, 0.5f, false, true, 6.0f, 0.5f, false},
        {"(type RESIST_MAGIC (damage 0.6))", 0.0f, 1, 0.5f, false, true, 10.0f, 0.5f, false},
        {"(type DODGE (probablity 0.3))", 0.5f, 0, 0.5f, false, true, 10.0f, 0.5f, false},
        {"(type DODGE (probablity 0.3))", 0.2f, 0, 0.5f, false, false, 0.0f, 0.5f, false},
        {"(type DIVINE_PUNISHMENT (probablity 1) (time 3))", 0.9f, 0, 0.5f, false, true, 10.0f, 0.5f, true},
        {"(type DIVINE_PUNISHMENT (probablity 1) (time 3))", 0.9f, 0, 0.5f, true, true, 10.0f, 0.5f, false},
        {"(type DIVINE_PUNISHMENT (probablity 0.3) (time 3))", 0.5f, 0, 0.5f, false, true, 10.0f, 0.5f, false},
        {"(type REDUCE_RESIST1 (magic FIRE) (resist 0.5))", 0.0f, 128, 0.5f, false, true, 10.0f, 0.25f, false},
        {"(type REDUCE_RESIST1 (magic FIRE) (resist 0.5))", 0.0f, 128, 0.999f, false, true, 10.0f, 0.999f, false},
        {"(type REDUCE_RESIST1 (magic FIRE) (resist 0.5))", 0.0f, 256, 0.5f, false, true, 10.0f, 0.5f, false},
        {"(type REDUCE_RESIST1 (resist 0.5))", 0.0f, 128, 0.5f, false, true, 10.0f, 0.5f, false},
        {"(type REDUCE_RESIST1 (magic EARTH) (resist 0.5))", 0.0f, 0x380, 0.5f, false, true, 10.0f, 0.5f, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(index++) + " " + c.type);
        auto skill = MakeSkill(c.type);
        ASSERT_NE(skill, nullptr);
        strike_world::Creature* victim = AddCreature("victim", {0.0f, 0.0f, 0.0f}, strike_world::kHeroSide);
        strike_world::Creature* attacker = AddCreature("attacker", {50.0f, 0.0f, 0.0f});
        // Immunity belongs to the attacker, since that is the one a punishment freezes; the
        // probability of 1 would otherwise freeze it.
        if (c.immune) attacker->immunities = Actor::kImmuneFreeze;
        DrawAlways(c.draw);
        float damage = 10.0f, absorption = c.absorption;
        EXPECT_EQ(Skill::CallDamageTakenHook(skill.get(), victim, attacker, c.typeBits, &damage, &absorption),
                  c.answer);
        EXPECT_FLOAT_EQ(damage, c.damage);
        EXPECT_FLOAT_EQ(absorption, c.absorbed);
        if (c.frozen) {
            EXPECT_EQ(attacker->timeScaleTarget, 0.0f);
            EXPECT_FLOAT_EQ(attacker->timeScaleTransition, 0.5f) << "the freeze definition's fade";
            // The 3 s of the skill cover the whole freeze: 0.5 s in, 2 s held and 0.5 s out.
            EXPECT_FLOAT_EQ(attacker->timeScaleHold, 2.0f) << "3 s less the fade in and out";
        } else {
            // A target of -1 means that no time scale change was asked for, while 0 is a full
            // stop.
            EXPECT_EQ(attacker->timeScaleTarget, -1.0f) << "no freeze";
        }
    }
    auto punishment = MakeSkill("(type DIVINE_PUNISHMENT (probablity 1) (time 3))");
    float damage = 10.0f, absorption = 0.0f;
    DrawAlways(0.0f);
    // Probability 1 with draw 0 would trigger the punishment, so this call shows that the hook
    // copes with a null victim and attacker and lets the damage through.
    EXPECT_TRUE(Skill::CallDamageTakenHook(punishment.get(), nullptr, nullptr, 0, &damage, &absorption))
        << "no attacker";
}

TEST_F(AttackDefenceSkillsTest, ModifyResistance) {
    struct Case {
        const char* type;
        // The school is counted so that WATER is 2 here, whereas the hero's resistances array
        // further down holds water at index 1.
        int32_t school, percent;
        // The product is cut to a whole percent: 33 x 0.7 = 23.1 gives 23. Full resistance of 100
        // is not lowered, and a product too large for an int stops at INT_MAX.
        int32_t result;
    } cases[] = {
        {"(type REDUCE_RESIST2 (magic WATER) (resist 0.7))", 2, 50, 35},
        {"(type REDUCE_RESIST2 (magic WATER) (resist 0.7))", 2, 33, 23},
        {"(type REDUCE_RESIST2 (magic WATER) (resist 0.7))", 1, 50, 50},
        {"(type REDUCE_RESIST2 (magic WATER) (resist 0.7))", 2, 100, 100},
        {"(type REDUCE_RESIST2 (resist 0.7))", 2, 50, 50},
        {"(type REDUCE_RESIST2 (magic WATER) (resist 1e12))", 2, 50, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.school));
        auto skill = MakeSkill(c.type);
        ASSERT_NE(skill, nullptr);
        int32_t percent = c.percent;
        // The answer is true in each row, also when the school does not match; only the percent
        // tells whether the skill acted.
        EXPECT_TRUE(Skill::CallResistanceHook(skill.get(), nullptr, c.school, &percent));
        EXPECT_EQ(percent, c.result);
    }
}

// The actors' damage and resistance hook points with the hero's active skills.
TEST_F(AttackDefenceSkillsTest, TheHerosActiveSkillsAtTheHookPoints) {
    auto* hero = new Hero;
    hero->SetSide(strike_world::kHeroSide);
    location.dynamicObjects->Add(hero, true);
    location.hero = hero;
    strike_world::Creature* enemy = AddCreature("enemy", {40.0f, 0.0f, 0.0f});
    // Loads a skill, adds it to the hero and activates it. Adding alone is not enough, since the
    // hook points ask only active skills. The group decides the slot, so the three skills given
    // here are active side by side.
    auto give = [&](const char* text) {
        Skill* skill = MakeSkill(text).release();
        EXPECT_TRUE(hero->AddSkill(skill));
        hero->ActivateSkill(skill);
        return skill;
    };
    give("(type SACRIFICE (armor 0.5))\n(group OFFENSIVE)");
    Skill* dodge = give("(type DODGE (probablity 1))\n(group DEFENSIVE)");
    DrawAlways(0.5f);
    int32_t cancelled = 0;
    // The returned damage of 0 and the cancelled flag are separate results: the flag tells a dodge
    // from a hit that merely did no harm.
    EXPECT_EQ(hero->TakeDamage(DamageHit{.amount = 10.0f, .attacker = enemy, .outCancelled = &cancelled}), 0.0f);
    EXPECT_EQ(cancelled, 1) << "the dodge ends the damage before the sacrifice is asked";

    // Level 0 silences the dodge while it stays in its slot, so the walk now goes on to the
    // sacrifice.
    dodge->level = 0;
    // Enough hit points for the hero to live through the doubled blow of 10 / 0.5 = 20.
    hero->hitPoints = hero->maxHitPoints = 100.0f;
    const float taken = hero->TakeDamage(DamageHit{.amount = 10.0f, .attacker = enemy});
    EXPECT_GT(taken, 10.0f) << "the sacrifice doubles what the hero takes";

    give("(type REDUCE_RESIST1 (magic FIRE) (resist 0.5))\n(group NEUTRAL)");
    hero->resistances[0] = 60;
    // The factor is the share of damage that gets through: 60 x 0.5 = 30 percent resisted leaves
    // 0.7. Water keeps its 60 and lets 0.4 through.
    EXPECT_FLOAT_EQ(hero->ResistanceFactor(0, enemy, nullptr), 0.7f) << "fire resistance 60 lowered to 30";
    hero->resistances[1] = 60;
    EXPECT_FLOAT_EQ(hero->ResistanceFactor(1, enemy, nullptr), 0.4f) << "water is not the skill's school";
    location.hero = nullptr;
}

// The damage-taken skills are asked from the defensive slot to the offensive one: a dodge ends the
// walk before a punishment in the offensive slot could freeze the attacker.
TEST_F(AttackDefenceSkillsTest, ADodgeIsAskedBeforeAPunishment) {
    modelEffectLibrary.Load("data\\layers\\freeze.txt");
    ASSERT_NE(modelEffectLibrary.Find("freeze"), nullptr);
    struct Case {
        int8_t dodgeLevel;
        bool dodged, frozen;
    } cases[] = {{1, true, false}, {0, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dodgeLevel);
        auto* hero = new Hero;
        hero->SetSide(strike_world::kHeroSide);
        hero->hitPoints = hero->maxHitPoints = 100.0f;
        location.dynamicObjects->Add(hero, true);
        location.hero = hero;
        strike_world::Creature* attacker = AddCreature("attacker", {40.0f, 0.0f, 0.0f});
        // The punishment is added and activated before the dodge, so a dodge that still comes
        // first shows that the slot sets the order and not the time of adding.
        const std::pair<const char*, int8_t> skills[] = {
            {"(type DIVINE_PUNISHMENT (probablity 1) (time 3))\n(group OFFENSIVE)", 1},
            {"(type DODGE (probablity 1))\n(group DEFENSIVE)", c.dodgeLevel}};
        for (const auto& [text, level] : skills) {
            Skill* skill = MakeSkill(text, level).release();
            ASSERT_TRUE(hero->AddSkill(skill));
            hero->ActivateSkill(skill);
        }
        // Both skills have probability 1 and would succeed on this draw, so only the order and the
        // dodge's level decide the outcome.
        DrawAlways(0.5f);
        int32_t cancelled = 0;
        const float taken =
            hero->TakeDamage(DamageHit{.amount = 10.0f, .attacker = attacker, .outCancelled = &cancelled});
        // The flag, the damage and the freeze must agree: a dodge gives 1, no damage and an
        // untouched attacker, while level 0 gives the reverse of all three.
        EXPECT_EQ(cancelled, c.dodged ? 1 : 0);
        EXPECT_EQ(taken > 0.0f, !c.dodged);
        EXPECT_EQ(attacker->timeScaleTarget, c.frozen ? 0.0f : -1.0f) << "the punishment freezes the attacker";
        location.hero = nullptr;
    }
}

// Each demo definition loads as its class, and the strings of the demo describe it.
TEST(DemoAttackDefenceSkills, LoadAsTheirClassesAndDescribeThemselves) {
    // This test runs without the fixture, so it keeps the old data root and puts back the globals
    // it changes at the end.
    const std::string previous = DataRoot();
    SetDataRoot(std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path().string());
    // Paths already resolved belong to the old root, so the cache is emptied after each change of
    // root, here and at the end.
    ClearPathCache();
    localStrings.Add("data\\local\\strings.txt");
    ScopedValue scale(gameSession.scaleLength, 0.0f);
    const struct {
        const char* file;
        // Compared with the id that the loaded skill takes from the type word in its file.
        int32_t type;
        size_t lines;
    } kCases[] = {
        {"strong_hit", 6, 1},        {"finish_hit", 8, 1},      {"swirl_of_dead", 9, 1},
        {"daring_command", 2, 2},    {"sacrifice", 3, 2},       {"prudent_command", 13, 2},
        {"faith_light", 7, 2},       {"intimidate", 16, 2},     {"resist_magic", 18, 1},
        {"dodge", 21, 1},            {"divine_punishment", 22, 2}, {"reduce_resist_fire", 24, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        Skill skill;
        ASSERT_TRUE(skill.LoadFile((std::string("data\\skills\\") + c.file + ".skill").c_str()));
        EXPECT_EQ(skill.id, c.type);
        EXPECT_FALSE(skill.name.empty());
        EXPECT_NE(skill.description, nullptr);
        GUIMemo memo;
        // The number of lines must match the class: two for a skill that describes two values,
        // such as a damage and a defence, and one for the others.
        skill.Describe(&memo, 1, 0xFFFFFFFFu);
        EXPECT_EQ(memo.keptTexts.size(), c.lines);
    }
    localStrings.Clear();
    SetDataRoot(previous);
    ClearPathCache();
}

}  // namespace
