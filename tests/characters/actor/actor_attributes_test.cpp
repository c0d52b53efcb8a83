// The actor's character sheet: attribute names, resistance words, the experience curve and levels,
// kill experience, the properties lines and tags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/ai/balance.h"
#include "characters/companions/hero_tag.h"
#include "foundation/text/localisation.h"
#include "gui/widgets/gui_memo.h"
#include "support/scoped_value.h"

namespace {

// Counts the level-ups it is told of.
class CountingActor : public Actor {
public:
    // Notes the call and then passes it on, so the points and refills of the real level-up still
    // happen and can be checked too.
    void OnLevelUp(int32_t levels) override {
        calls.push_back(levels);
        Actor::OnLevelUp(levels);
    }
    // Set damage bounds take the place of computed ones, which keeps the kill experience below
    // easy to work out by hand.
    float MinAttackDamage() override { return minDamage; }
    float MaxAttackDamage() override { return maxDamage; }
    std::vector<int32_t> calls;
    float minDamage = 0.0f, maxDamage = 0.0f;
};

TEST(ActorAttributesTest, AttributeNamesAndLetters) {
    EXPECT_STREQ(AttributeName(0), "STRENGTH");
    EXPECT_STREQ(AttributeName(3), "VITALITY");
    EXPECT_EQ(AttributeName(4), nullptr);
    // 257 cut to a byte is 1, so it names the second attribute, while 4 stays outside the four
    // names and gives null.
    EXPECT_STREQ(AttributeName(256 + 1), "DEXTERITY") << "the index is taken as a byte";
    // Only the first letter counts, and both E and V lead to index 3. Empty text gives 0, the same
    // as STRENGTH, so a caller can't tell a missing name from that attribute.
    const std::pair<const char*, int> letters[] = {{"ENDURANCE", 3}, {"VITALITY", 3}, {"DEXTERITY", 1},
                                                   {"KNOWLEDGE", 2}, {"strength", 0}, {"", 0}};
    for (const auto& [name, index] : letters) EXPECT_EQ(AttributeFromLetter(name), index) << name;
}

TEST(ActorAttributesTest, ResistanceWordsSetSchoolsAndImmunities) {
    struct Case {
        const char* text;
        uint8_t fire, water, ether, immunities;
    };
    const Case cases[] = {
        {"IALL RFIR", 75, 0, 0, 7},
        {"IFIR RFIR", 75, 0, 0, 0},
        {"RFIR IFIR", 100, 0, 0, 0},
        {"IWAT RETH IPOI junk", 0, 100, 75, 2},
        {"  IFRE   IMIN ", 0, 0, 0, 5},
        {"", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The outputs start at 9, so a value the parser forgot to write would show, even for empty
        // text.
        uint8_t resist[3] = {9, 9, 9}, immune = 9;
        ParseResistanceWords(c.text, resist, &immune);
        EXPECT_EQ(resist[0], c.fire) << c.text;
        EXPECT_EQ(resist[1], c.water) << c.text;
        EXPECT_EQ(resist[2], c.ether) << c.text;
        EXPECT_EQ(immune, c.immunities) << c.text;
    }
}

TEST(ActorAttributesTest, TheCurveMatchesHandComputedValues) {
    // B 2000 (a new actor's base), Q 1.2 as a 32-bit float: B (Q^L - 1) / (Q - 1).
    const Actor fresh;
    // The argument counts completed levels, so an actor at level L starts at the value for L - 1.
    // For 2 levels: 2000 x (1.44 - 1) / 0.2 = 4400.
    EXPECT_EQ(fresh.ExperienceForLevel(0.0f), 0);
    EXPECT_EQ(fresh.ExperienceForLevel(1.0f), 2000);
    EXPECT_EQ(fresh.ExperienceForLevel(2.0f), 4400);
    EXPECT_EQ(fresh.ExperienceForLevel(3.0f), 7280);
    EXPECT_EQ(fresh.ExperienceForLevel(4.0f), 10736);
    struct Case {
        int32_t experience;
        int32_t level;
    };
    // 2000 reaches level 2 at once, but 4400 is still level 2. As a 32-bit float Q is slightly
    // above 1.2, so two levels cost 2000 x (1 + Q), a tiny bit more than 4400, and only 4401 gets
    // past it. One level costs exactly 2000, whatever Q is.
    const Case cases[] = {{0, 1}, {1999, 1}, {2000, 2}, {4400, 2}, {4401, 3}, {7280, 3}, {7281, 4}};
    for (const Case& c : cases) {
        Actor actor;
        actor.SetExperience(c.experience);
        EXPECT_EQ(actor.level, c.level) << c.experience;
        EXPECT_EQ(actor.experience, c.experience);
    }
    Actor actor;
    // Pins the rounding behind the 4400 row: the computed level is below 3, but by less than 1e-7.
    EXPECT_LT(actor.LevelForExperience(4400), 3.0);
    EXPECT_NEAR(actor.LevelForExperience(4400), 3.0, 1e-7);
}

TEST(ActorAttributesTest, LevelsGainedAtOnceMakeOneLevelUp) {
    CountingActor actor;
    actor.kindMask |= kKindHeroBit;
    actor.maxHitPoints = 120.0f;
    actor.hitPoints = 10.0f;
    actor.mana = 3.0f;
    // 7281 lies just past the 7280 of level 4, so a new actor gains three levels in one step.
    // OnLevelUp is called once with 3 and gives 5 points for each level, 15 in all.
    actor.AddExperience(7281);
    EXPECT_EQ(actor.level, 4);
    ASSERT_EQ(actor.calls, std::vector<int32_t>{3});
    EXPECT_EQ(actor.freePoints, 15);
    EXPECT_EQ(actor.levelStartExperience, 7280);
    EXPECT_EQ(actor.nextLevelExperience, 10736);
    EXPECT_FLOAT_EQ(actor.maxBelief, 45.0f);
    EXPECT_FLOAT_EQ(actor.belief, 45.0f);
    EXPECT_FLOAT_EQ(actor.hitPoints, 120.0f);
    EXPECT_FLOAT_EQ(actor.mana, actor.maxMana);

    // 7281 - 5000 = 2281, between 2000 and 4400, hence level 2. The bounds of the level follow it
    // down, but OnLevelUp is not called.
    actor.AddExperience(-5000);
    EXPECT_EQ(actor.level, 2) << "a fall in level lowers it";
    EXPECT_EQ(actor.calls.size(), 1u) << "without a call";
    EXPECT_EQ(actor.levelStartExperience, 2000);
}

TEST(ActorAttributesTest, KillExperienceFollowsLevelHitPointsDamageAndDropClass) {
    CountingActor victim;
    victim.level = 3;
    victim.maxHitPoints = 50.0f;
    victim.minDamage = 4.0f;
    victim.maxDamage = 6.0f;
    // ((3 + 2) (50 + 6) 0.12 + (3 + 2) (5 + 3) 0.75) x expMod
    struct Case {
        uint8_t dropClass;
        int32_t expected;
    };
    // Class 0: 5 x 56 x 0.12 = 33.6 plus 5 x 8 x 0.75 = 30 makes 63.6, cut to 63. Class 5
    // multiplies by 1.5 (95.4, so 95) and class 8 by 8 (508.8, so 508). Classes past the end, 9
    // and 200, count like class 0.
    const Case cases[] = {{0, 63}, {5, 95}, {8, 508}, {200, 63}, {9, 63}};
    for (const Case& c : cases) {
        victim.dropClass = c.dropClass;
        EXPECT_EQ(victim.ExperienceValue(), c.expected) << int(c.dropClass);
    }
    victim.dropClass = 0;
    Actor killer;
    EXPECT_EQ(killer.GainKillExperience(&victim), 63);
    EXPECT_EQ(killer.experience, 63);
    // Stored points replace the formula altogether. For damage the share is rounded, not cut: 1001
    // x 0.5 = 500.5 gives 501.
    victim.points = 1001;
    EXPECT_EQ(killer.GainKillExperience(&victim), 1001) << "the stored value wins";
    EXPECT_EQ(killer.GainDamageExperience(&victim, 0.5f), 501) << "halves round away from zero";
}

TEST(ActorAttributesTest, NightStrengthComparesTheNightFactorWithTheDay) {
    struct Case {
        uint8_t mask, day, night;
        bool stronger;
    };
    // Factors in steps of 0.02: 50 is 1.0, 75 is 1.5.
    const Case cases[] = {{8, 0, 75, true}, {8, 0, 49, false}, {8 | 2, 75, 75, false},
                          {8 | 2, 50, 75, true}, {2, 0, 75, false}, {8, 0, 50, true}};
    for (const Case& c : cases) {
        Actor actor;
        actor.dayTimeMask = c.mask;
        actor.dayTimeFactors[1] = c.day;
        actor.dayTimeFactors[3] = c.night;
        EXPECT_EQ(actor.IsStrongerAtNight(), c.stronger) << int(c.mask) << " " << int(c.day) << " " << int(c.night);
    }
}

TEST(ActorAttributesTest, PropertiesShowOneImmuneAndOneResistLine) {
    localStrings.Set("immune_to", "Immune to:");
    localStrings.Set("resist_to", "Resists:");
    localStrings.Set("ir_to_fire", "fire");
    localStrings.Set("ir_to_water", "water");
    localStrings.Set("i_to_poison", "poison");
    Actor actor;
    // A resistance of 100 is listed as an immunity and a lower one as a resistance, so fire and
    // water land on different lines.
    actor.resistances[0] = 100;
    actor.resistances[1] = 50;
    GUIMemo memo;
    actor.DescribeProperties(&memo, 0x1000);
    ASSERT_EQ(memo.lines.size(), 2u);
    EXPECT_EQ(memo.lines[0].text, "Immune to: fire");
    EXPECT_EQ(memo.lines[0].colour, 0xffffaa55u);
    EXPECT_EQ(memo.lines[1].text, "Resists: water");
    EXPECT_EQ(memo.lines[1].colour, 0xffffcc77u);

    // A second memo keeps the two lines above out of the count. With water at 0 the resistance
    // line disappears completely, and poison joins fire on the one immunity line.
    GUIMemo both;
    actor.immunities = Actor::kImmunePoison | Actor::kImmuneMind;  // the mind's name is missing: skipped
    actor.resistances[1] = 0;
    actor.DescribeProperties(&both, 0x1000);
    ASSERT_EQ(both.lines.size(), 1u);
    EXPECT_EQ(both.lines[0].text, "Immune to: fire, poison");
    // The strings are shared by the whole program, so they are removed before other tests run.
    localStrings.Clear();
}

TEST(ActorAttributesTest, TagsPackUpToFourCharacters) {
    // The first character goes into the lowest byte: 'a' is 0x61 and 'b' 0x62, giving 0x6261. The
    // length limits what is read, and anything after the fourth character is dropped.
    EXPECT_EQ(MakeTag("ab", 4), 0x6261u);
    EXPECT_EQ(MakeTag("abcdef", 6), MakeTag("abcd", 4));
    EXPECT_EQ(MakeTag("abcd", 2), 0x6261u);
    // Four characters and the closing zero.
    char buffer[5];
    EXPECT_STREQ(TagToString(buffer, MakeTag("VELT", 4)), "VELT");
    // SetHeroTagFromString writes both globals, so both are put back when the test ends.
    ScopedValue keepHeroTag{currentHeroTag};
    ScopedValue keepActiveTag{activeHeroTag};
    SetHeroTagFromString("MIRE", 4);
    EXPECT_EQ(currentHeroTag, MakeTag("MIRE", 4));
    EXPECT_EQ(activeHeroTag, currentHeroTag) << "both hero tags are set together";
}

}  // namespace
