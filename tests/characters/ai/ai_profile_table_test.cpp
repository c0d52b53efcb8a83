// The actor balance table: header mapping, the cell rules of a row, the class adjustment, lookup by
// name, and what applying a row writes into an actor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "characters/actor/actor.h"
#include "characters/ai/ai_profile_table.h"
#include "characters/objects/object_side.h"
#include "foundation/text/text_helpers.h"
#include "items/item.h"
#include "items/weapon.h"
#include "magic/spells/magic_effect.h"
#include "magic/spells/spell.h"
#include "support/data_folder.h"

namespace {

// The required columns before the ones a case adds.
const std::string kHeader = "name\ttype\tcode\thp\tspeed\tdam1\trange1";

// Each load replaces the rows of the one before, so one table serves a whole series of cases. A
// pointer from LoadRow belongs to the table and must not be used after the next load or Clear.
class AiProfileTableTest : public testing::Test {
protected:
    void TearDown() override { table.Clear(); }
    // The one profile of a table with the header and row; null when none was made.
    const AiProfile* LoadRow(const std::string& header, const std::string& row) {
        // A failed load is only recorded here and the helper goes on, so callers check the
        // returned pointer for null before they read it.
        EXPECT_TRUE(table.LoadText(header + "\n" + row + "\n", "t.txt"));
        return table.Profiles().size() == 1 ? table.Profiles()[0].get() : nullptr;
    }
    AiProfileTable table;
};

// Each case is one header and one row through LoadRow. Cells count by position: six tabs reach
// range1, the last required column, and a seventh starts the first column of extraHeader.
TEST_F(AiProfileTableTest, RowCellsFollowTheirRules) {
    const struct {
        const char* what;
        std::string extraHeader;  // after the required columns
        std::string row;
        std::function<void(const AiProfile&)> check;
    } kCases[] = {
        {"defaults", "", "Gob\t\t\t\t\t\t",
         [](const AiProfile& p) {
             EXPECT_EQ(p.name, "gob");
             EXPECT_EQ(p.strengthClass, 0);
             EXPECT_FLOAT_EQ(p.hitPoints[1], 50.0f);
             EXPECT_FLOAT_EQ(p.speeds[2], 50.0f);
             EXPECT_FLOAT_EQ(p.updateInterval, 0.27f);
             EXPECT_FLOAT_EQ(p.giveUpBreakTime, 1.5f);
             EXPECT_FLOAT_EQ(p.hearRadius, 180.0f);
             EXPECT_FLOAT_EQ(p.sensitivity, 1.0f);
             EXPECT_FLOAT_EQ(p.stayDistance, 180.0f);
         }},
        {"one speed word sets all three; NORMAL at 80 slows walk and run", "", "a\tNORMAL\t\t100\t80\t10 20\t50",
         [](const AiProfile& p) {
             // 80 loses 0.2 x 0.2 of itself: 80 - 3.2 = 76.8. The third speed is left as the cell
             // gave it.
             EXPECT_FLOAT_EQ(p.speeds[0], 76.8f);
             EXPECT_FLOAT_EQ(p.speeds[1], 76.8f);
             EXPECT_FLOAT_EQ(p.speeds[2], 80.0f);
             EXPECT_FLOAT_EQ(p.damageMax[0], 20.0f);  // range A 50: no damage or hit-point gain
             EXPECT_FLOAT_EQ(p.hitPoints[0], 100.0f);
         }},
        {"a reach beyond 80 adds damage and hit points", "", "a\tN\t\t100 200\t80 140 60\t10 20\t100",
         [](const AiProfile& p) {
             // 140 loses 5.6 and becomes 134.4. With range 100 the damage grows by 4% (10 to 10.4,
             // 20 to 20.8) and the hit points by 2% (100 to 102, 200 to 204).
             EXPECT_FLOAT_EQ(p.speeds[1], 140.0f - 0.2f * 0.2f * 140.0f);
             EXPECT_FLOAT_EQ(p.speeds[2], 60.0f);
             EXPECT_FLOAT_EQ(p.damageMin[0], 10.4f);
             EXPECT_FLOAT_EQ(p.damageMax[0], 20.8f);
             EXPECT_FLOAT_EQ(p.hitPoints[0], 102.0f);
             EXPECT_FLOAT_EQ(p.hitPoints[1], 204.0f);
         }},
        {"a boss is never adjusted", "", "a\tBOSS\t\t100\t200\t10\t100",
         [](const AiProfile& p) {
             // The same range of 100 raised the damage in the case above, and NORMAL speeds were
             // cut; here 200 and 10 must come through exactly as written.
             EXPECT_EQ(p.strengthClass, 7);
             EXPECT_FLOAT_EQ(p.speeds[0], 200.0f);
             EXPECT_FLOAT_EQ(p.damageMin[0], 10.0f);
         }},
        {"commas are decimal points; code tag and number", "", "a\tVL\tGB 3\t12,5\t\t1,5\t40,5 60",
         [](const AiProfile& p) {
             EXPECT_EQ(p.strengthClass, 2);
             // The number sits above the two-letter tag, from bit 16 up, so one integer holds
             // both.
             EXPECT_EQ(p.code, MakeTag2("GB") | (3u << 16));
             EXPECT_FLOAT_EQ(p.hitPoints[0], 12.5f);
             // A single word fills both ends of a pair, as with the hit points and the damage
             // here. Of two range words the last also fills range C.
             EXPECT_FLOAT_EQ(p.hitPoints[1], 12.5f);
             EXPECT_FLOAT_EQ(p.damageMax[0], 1.5f);
             EXPECT_FLOAT_EQ(p.rangeA[0], 40.5f);
             EXPECT_FLOAT_EQ(p.rangeC[0], 60.0f);
         }},
        {"range2 without dam2 applies nothing", "\trange2", "a\t\t\t\t\t5\t50\t70",
         [](const AiProfile& p) {
             // The range is stored even so; it is AttackUsed that tells whether the attack counts,
             // and it needs the damage as well.
             EXPECT_FLOAT_EQ(p.rangeA[1], 70.0f);
             EXPECT_FALSE(p.AttackUsed(1));
             EXPECT_TRUE(p.AttackUsed(0));
         }},
        {"minDist in percent of the largest range B, angles clamped", "\trange2\trange3\tdam2\tminDist",
         "a\t\t\t\t\t\t50 100\t50 200\t0\t\t40% 30 60",
         [](const AiProfile& p) {
             // The largest range B is the 200 of range2, so 40% gives 80. That range counts
             // although the dam2 cell of the row is empty.
             EXPECT_FLOAT_EQ(p.minDistance, 80.0f);
             // The two angles are packed into one integer, the first above the low byte and the
             // second in it: 30 x 256 + 60 = 7740.
             EXPECT_EQ(p.minDistanceAngles, 30 * 256 + 60);
         }},
        {"angles above 180 are clamped", "\tminDist", "a\t\t\t\t\t\t\t25 200 -5",
         [](const AiProfile& p) {
             // Without a percent sign the first word is the distance itself. The angle 200 becomes
             // 180 and -5 becomes 0, which keeps each within its byte.
             EXPECT_FLOAT_EQ(p.minDistance, 25.0f);
             EXPECT_EQ(p.minDistanceAngles, 180 * 256);
         }},
        {"dam4 and range0 are ignored", "\tdam4\trange0", "a\t\t\t\t\t1\t2\t9\t9",
         [](const AiProfile& p) {
             // Attack columns are numbered 1 to 3 and stored at 0 to 2. The two 9s must not spill
             // into a neighbouring attack.
             EXPECT_FLOAT_EQ(p.damageMin[0], 1.0f);
             EXPECT_FLOAT_EQ(p.rangeA[0], 2.0f);
             EXPECT_FLOAT_EQ(p.damageMin[2], 0.0f);
         }},
        {"AI columns", "\tresist\trecoil\tupdate\tbreak\tleave\tlurk\thear\twalk\tback\tcom\tsensitive\tstay\tdefence",
         "a\t\t\t\t\t\t\tIFIR IPOI\t2\t0,5\t1\t7 90\t4 50%\t200\t3\tAB MDB\tENEMY0 150\t-1\t150 90\t30 60",
         [](const AiProfile& p) {
             // Values outside a field's range are brought to its nearest bound: recoil 2 becomes
             // 1, walk 3 becomes 1, sensitive -1 becomes 0 and a stay chance of 150 becomes 100.
             EXPECT_EQ(p.resistances[0], 100);
             EXPECT_EQ(p.immunities, Actor::kImmunePoison);
             EXPECT_EQ(p.recoil, 1);
             EXPECT_FLOAT_EQ(p.updateInterval, 0.5f);
             EXPECT_FLOAT_EQ(p.breakTime, 1.0f);
             EXPECT_FLOAT_EQ(p.giveUpBreakTime, 1.5f);  // a missing second keeps its default
             EXPECT_FLOAT_EQ(p.leaveDistance, 90.0f);
             // The hear column stands after lurk, so the percentage can only be worked out once
             // the hear cell is known: 50% of 200, not of the default 180.
             EXPECT_FLOAT_EQ(p.lurkRadius, 100.0f);  // 50% of the row's hear radius
             EXPECT_FLOAT_EQ(p.wanderChance, 1.0f);
             EXPECT_EQ(p.backEvents, 0x89);
             EXPECT_EQ(p.commanderSides, kSideEnemy0);
             EXPECT_FLOAT_EQ(p.commanderDistance, 150.0f);
             EXPECT_FLOAT_EQ(p.sensitivity, 0.0f);
             EXPECT_EQ(p.stayChance, 100);
             EXPECT_FLOAT_EQ(p.stayDistance, 90.0f);
             EXPECT_FLOAT_EQ(p.defenceOnCommandDistance, 60.0f);
         }},
        // A cell that does not parse is 0, and so is one that is no finite float.
        {"cells that are no finite number are 0", "", "a\tBOSS\t\tnan inf\t1e39 -NAN\t-inf 1e30\t1e40",
         [](const AiProfile& p) {
             // The comparisons are exact, and a NaN would fail them since it equals nothing. 1e39
             // and 1e40 are finite as doubles but too large for a float, while 1e30 fits and is
             // kept.
             EXPECT_EQ(p.hitPoints[0], 0.0f);
             EXPECT_EQ(p.hitPoints[1], 0.0f);
             EXPECT_EQ(p.speeds[0], 0.0f);
             EXPECT_EQ(p.speeds[1], 0.0f);
             EXPECT_EQ(p.damageMin[0], 0.0f);
             EXPECT_EQ(p.damageMax[0], 1e30f);
             EXPECT_EQ(p.rangeA[0], 0.0f);
         }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const AiProfile* profile = LoadRow(kHeader + c.extraHeader, c.row);
        // This ends the whole test, not just the case, because the check on the next line
        // dereferences the profile.
        ASSERT_NE(profile, nullptr);
        c.check(*profile);
    }
}

TEST_F(AiProfileTableTest, HeadersWithoutARequiredColumnAreRefused) {
    // Column names are matched with their case, so "Name" is not "name", although a row's own name
    // is lowered. A range4 or dam0 column does not stand in for range1 or dam1.
    for (const char* header : {"Name\ttype\tcode\thp\tspeed\tdam1\trange1", "name\ttype\tcode\thp\tspeed\tdam1\trange4",
                               "name\ttype\tcode\thp\tspeed\tdam0\trange1", ""}) {
        SCOPED_TRACE(header);
        EXPECT_FALSE(table.LoadText(std::string(header) + "\na\tN\t\t1\t1\t1\t1\n", "t.txt"));
        EXPECT_TRUE(table.Profiles().empty());
    }
}

TEST_F(AiProfileTableTest, RowsAreSortedFoundByLowerCaseNameAndLinesReadWhole) {
    // The fortieth cell keeps the rest of the line: its hear value is the first word.
    std::string header = kHeader, row = "wide";
    // Seven required columns and 32 fillers put hear at index 39, the fortieth; the 39 tabs of the
    // row lead to the same cell.
    for (int i = 7; i < 39; ++i) header += "\tx";
    header += "\thear";
    for (int i = 0; i < 39; ++i) row += "\t";
    row += "150\t999";
    // A line far longer than 1024 characters stays one row.
    const std::string padding(3000, 'p');
    // The file order is Zed, then alpha, with a blank line between them that must not make a row.
    // The padding falls under a column name the table does not know.
    const std::string text = kHeader + "\textra\n" + "Zed\tN\t\t1\t1\t1\t1\t" + padding + "\n" + "\n" +
                             "alpha\tN\t\t1\t1\t1\t1\n";
    ASSERT_TRUE(table.LoadText(text, "t.txt"));
    ASSERT_EQ(table.Profiles().size(), 2u);
    EXPECT_EQ(table.Profiles()[0]->name, "alpha");
    EXPECT_EQ(table.Find("zed"), table.Profiles()[1].get());
    // Find does not lower its argument, so a caller has to pass the name in lower case.
    EXPECT_EQ(table.Find("Zed"), nullptr);
    EXPECT_EQ(table.Find("beta"), nullptr);

    // The line ends are CR LF here. A CR left on the header would turn the last column into an
    // unknown name, and the radius would stay at its default of 180.
    ASSERT_TRUE(table.LoadText(header + "\r\n" + row + "\r\n", "t.txt"));
    ASSERT_EQ(table.Profiles().size(), 1u);
    EXPECT_FLOAT_EQ(table.Profiles()[0]->hearRadius, 150.0f);
}

TEST_F(AiProfileTableTest, LoadReadsThroughTheFileSystemAndAMissingFileLoadsNothing) {
    DataFolder data;
    data.Write("data\\a.txt", kHeader + "\ngob\tN\t\t1\t1\t1\t1\n");
    ASSERT_TRUE(table.Load("data\\a.txt"));
    EXPECT_NE(table.Find("gob"), nullptr);
    // A failed load also empties the table: the gob found just before is gone.
    EXPECT_FALSE(table.Load("data\\missing.txt"));
    EXPECT_TRUE(table.Profiles().empty());
}

TEST_F(AiProfileTableTest, HugeCellsGiveAnExperienceValueInsideTheIntRange) {
    const struct {
        const char* hp;
        float factor;
        int32_t points;
    } cases[] = {{"1e30", 1.0f, INT32_MAX}, {"-1e30", 1.0f, INT32_MIN}, {"100", std::nanf(""), 0}, {"nan", 1.0f, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hp);
        const AiProfile* loaded = LoadRow(kHeader, std::string("gob\tBOSS\t\t") + c.hp + "\t60\t10\t50");
        ASSERT_NE(loaded, nullptr);
        AiProfile profile = *loaded;
        Actor actor;
        // The level has to be set before the profile is applied, since the experience value is
        // worked out from it during that call.
        actor.level = 3;
        profile.ApplyTo(&actor, c.factor, 1.0f);
        // -1: the cell reads as 0, so the value is that of an actor with no hit points.
        EXPECT_EQ(actor.points, c.points == -1 ? Actor::ExperienceValueFor(7, 3, 0.0, 0.0) : c.points);
        table.Clear();
    }
}

TEST_F(AiProfileTableTest, ApplyWritesTheRowIntoTheActorAndItsFirstThreeAttacks) {
    const AiProfile* loaded =
        LoadRow(kHeader + "\tdam2\trange2\tdam3\trange3\tresist\trecoil",
                "gob\tSTRONG\tGB 2\t100\t60 90 40\t10 20\t30 50 70\t5\t0\t8\t80\tRFIR\t0");
    ASSERT_NE(loaded, nullptr);
    // The test changes factors and hit points later on, so it works on a copy and leaves the
    // table's row alone.
    AiProfile profile = *loaded;
    Actor actor;
    actor.level = 3;
    Weapon* weapons[4];
    for (Weapon*& weapon : weapons) {
        weapon = new Weapon;
        // A range of 1 to 1 marks a weapon as untouched, which shows below for the second and the
        // fourth.
        weapon->valueRange = {1.0f, 1.0f};
        actor.AddNaturalWeapon(weapon);
    }
    profile.ApplyTo(&actor, 2.0f, 1.5f);
    EXPECT_EQ(actor.dropClass, 5);
    EXPECT_EQ(actor.profileCode, MakeTag2("GB") | (2u << 16));
    EXPECT_FLOAT_EQ(actor.baseMaxHitPoints, 200.0f);
    EXPECT_FLOAT_EQ(actor.moveSpeeds[1], 90.0f);
    // RFIR gives 75 where IFIR gave 100 in the same slot.
    EXPECT_EQ(actor.resistances[0], 75);
    EXPECT_EQ(actor.canRecoil, 0);
    EXPECT_FLOAT_EQ(weapons[0]->valueRange.low, 15.0f);
    EXPECT_FLOAT_EQ(weapons[0]->valueRange.high, 30.0f);
    EXPECT_FLOAT_EQ(weapons[0]->attackDistance, 30.0f);
    EXPECT_FLOAT_EQ(weapons[0]->reach, 50.0f);
    EXPECT_FLOAT_EQ(weapons[0]->hitRange, 70.0f);
    EXPECT_FLOAT_EQ(weapons[1]->valueRange.low, 1.0f);  // range2 0: not applied
    EXPECT_FLOAT_EQ(weapons[2]->valueRange.high, 12.0f);
    EXPECT_FLOAT_EQ(weapons[3]->valueRange.high, 1.0f);  // only the first three
    // The experience value: level 3, H = 100 x 2, D = the largest middle 15 x 1.5, class STRONG.
    EXPECT_EQ(actor.points, Actor::ExperienceValueFor(5, 3, 200.0, 22.5));
    // Rules out that the comparison above holds merely because both sides are 0.
    EXPECT_GT(actor.points, 0);

    // ApplyOwn takes its factors from the profile. It starts from the row's values and not from
    // the actor's current ones, so 200 goes back to 100 and 15 to 10 instead of piling up.
    profile.hitPointFactor = 1.0f;
    profile.damageFactor = 1.0f;
    profile.ApplyOwn(&actor);
    EXPECT_FLOAT_EQ(actor.baseMaxHitPoints, 100.0f);
    EXPECT_FLOAT_EQ(weapons[0]->valueRange.low, 10.0f);

    // Experience 0 is level 1: factors 1, so only the hit points and damage are written again.
    actor.moveSpeeds[1] = 5.0f;
    // New hit points make the rewrite visible, while the odd speed of 5 shows that Rescale leaves
    // the speeds alone.
    profile.hitPoints[0] = profile.hitPoints[1] = 40.0f;
    profile.Rescale(&actor, 0);
    EXPECT_FLOAT_EQ(actor.baseMaxHitPoints, 40.0f);
    EXPECT_FLOAT_EQ(actor.moveSpeeds[1], 5.0f);
}

// A caster's natural weapon hands its damage on to its spell: the row's damage range, scaled, becomes
// the missile spell's fixed damage when the row is applied and again when the caster is rescaled.
TEST_F(AiProfileTableTest, ACastersWeaponHandsItsScaledDamageToItsSpell) {
    DataFolder data;
    data.Write("data/magic/bolt.spell", "(type SPELL MISSILE (missile (speed 300)) (damage 3 1))\n");
    // Range 200 brings no damage gain here, unlike the 100 in the row cases, so the expected
    // values are plainly 20 x 1.5 and 20 x 1.
    const AiProfile* loaded = LoadRow(kHeader, "caster\tNORMAL\t\t40\t60\t10 20\t200");
    ASSERT_NE(loaded, nullptr);
    AiProfile profile = *loaded;
    Actor caster;
    auto* staff = new Weapon;
    staff->magic.reset(Spell::CreateFromFile("data\\magic\\bolt.spell"));
    ASSERT_NE(staff->magic, nullptr);
    ASSERT_NE(staff->magic->effect, nullptr);
    caster.AddNaturalWeapon(staff);
    // Reads the effect anew at each call, so it shows what the latest ApplyTo or Rescale has
    // written.
    const auto bolt = [staff] { return staff->magic->effect->GetParameter(kParamDamage, 1); };
    // The spell must start below the row's lowest damage; otherwise the 30 below would not prove
    // that the weapon handed its value on.
    ASSERT_LT(bolt(), 10.0f) << "the definition's own damage";
    profile.ApplyTo(&caster, 1.0f, 1.5f);
    EXPECT_FLOAT_EQ(bolt(), 30.0f) << "the high end of 10 .. 20 times 1.5";
    // The result is 20 and not 30, so the damage is again taken from the row and not from what the
    // spell last held.
    profile.Rescale(&caster, 0);  // level 1: damage factor 1
    EXPECT_FLOAT_EQ(bolt(), 20.0f);
}

}  // namespace
