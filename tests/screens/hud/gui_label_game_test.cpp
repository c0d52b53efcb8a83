// The game value labels: sub-kinds, statistic names, the numbers and pairs they show, the version
// caption and the helper name.
#include <gtest/gtest.h>

#include <string>

#include "foundation/formats/file_version.h"
#include "screens/hud_fixture.h"
#include "screens/hud/gui_label_game.h"
#include "screens/hud/gui_label_stat.h"

namespace {

// Builds game labels from window text, renders them against the stub hero and compares the text
// they end up with. Label opens a new window for each call and returns the widget in it; Shows
// renders before it reads, so a label made earlier reflects later changes to the hero. The
// factory, the statistic names and the version caption are also checked directly, without a
// window.
class GuiLabelGameTest : public HudTest {
protected:
    GUILabel* Label(const char* subKind, const std::string& keys) {
        // The counter gives each window its own name, w1, w2 and so on, so labels from earlier
        // calls can be used beside later ones.
        GUIWindow& w = Shown(std::string("w") + std::to_string(++windowCount),
                             std::string(" (field LABEL_GAME ") + subKind + " (name l) (pos 100 200) (size 80 20)" +
                                 keys + ")");
        auto* label = dynamic_cast<GUILabel*>(w.FindWidget("l", kGuiLabelGameKind));
        // A fatal assertion does not compile in a function that returns a value, so a failed
        // lookup is reported and null goes back to the caller.
        EXPECT_NE(label, nullptr) << subKind;
        return label;
    }
    std::string Shows(GUILabel* label) {
        label->Render();
        return label->text.ShownText();
    }
    int windowCount = 0;
};

TEST_F(GuiLabelGameTest, SubKindsAndStatisticNames) {
    for (const char* word : {"MED_KIT", "MANA_KIT", "GOLD", "ENEMY", "GAME_VERSION", "INT", "HELPER_NAME"}) {
        auto label = CreateLabelGame(word);
        ASSERT_NE(label, nullptr) << word;
        EXPECT_TRUE(label->kindBits & kGuiLabelGameKind);
    }
    // Words match only in their exact case, and an unknown one gives null, not a default label.
    for (const char* word : {"gold", "Int", "", "LABEL"}) EXPECT_EQ(CreateLabelGame(word), nullptr) << word;
    EXPECT_EQ(CreateLabelGame(nullptr), nullptr);

    // Code 0 stands for an unknown name. "HP " and "H" show that the whole name has to match, and
    // ENDURANCE_BASE and VITALITY_BASE share code 19.
    const struct {
        const char* name;
        int32_t code;
    } names[] = {{"ARMOUR", 22}, {"BELIEF_MAX", 12}, {"DEXTERITY_BASE", 15}, {"DAMAGE", 23}, {"EXP_NEXT", 5},
                 {"ENDURANCE", 20}, {"ENDURANCE_BASE", 19}, {"VITALITY_BASE", 19}, {"FREE_SKILL_POINTS", 24},
                 {"FIGHT", 25}, {"HP", 7}, {"HP_MAX", 8}, {"KNOWLEDGE", 18}, {"LEVEL", 6}, {"MED_KIT", 1},
                 {"MANA_KIT", 2}, {"MANA", 9}, {"MANA_MAX", 10}, {"STRENGTH_BASE", 13}, {"GOLD", 3},
                 {"gold", 0}, {"HP ", 0}, {"H", 0}, {"", 0}, {"ZZZ", 0}};
    for (const auto& n : names) EXPECT_EQ(GUILabelStat::StatFromName(n.name), n.code) << n.name;
}

TEST_F(GuiLabelGameTest, StatisticsShowTheHerosOrTheHelpersValues) {
    // The fractions tell cutting off from rounding: 12.9 has to show as 12 and 33.7 as 33.
    hero.hitPoints = 12.9f;
    hero.mana = 33.7f;
    hero.gold = 150;
    hero.minDamage = 8;
    hero.maxDamage = 12;
    hero.armourLow = 3;
    hero.armourHigh = 7;
    const struct {
        const char* keys;
        const char* shown;
    } cases[] = {
        {" (valType HP)", "12"},
        {" (valType HP 1)", "0"},     // the helper slot is empty
        {" (valType MANA 0)", "33"},  // mana always reads the hero
        {" (valType DAMAGE) (val2 1)", "8-12"},
        {" (valType DAMAGE)", "12"},
        {" (valType ARMOUR) (val2 2)", "3-7"},
        {" (valType GOLD) (val2 1)", "150"},
        {" (valType GOLD) (val2 2)", "150-150"},
        {" (valType gold)", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Shows(Label("INT", c.keys)), c.shown) << c.keys;

    GUILabel* damage1 = Label("INT", " (valType DAMAGE) (val2 1)");
    GUILabel* damage2 = Label("INT", " (valType DAMAGE) (val2 2)");
    // Equal ends separate the two pair forms: val2 1 shrinks to one number, while val2 2 keeps
    // both.
    hero.minDamage = hero.maxDamage = 10;
    EXPECT_EQ(Shows(damage1), "10");
    EXPECT_EQ(Shows(damage2), "10-10");

    // A helper in the slot is read for the "target" statistics.
    StubHero helper;
    helper.hitPoints = 40;
    hero.helpers[1] = &helper;
    EXPECT_EQ(Shows(Label("INT", " (valType HP 1)")), "40");
    EXPECT_EQ(Shows(Label("INT", " (valType HP 5)")), "0");  // no such slot
    // The helper is a local object, so the hero must not keep a pointer to it.
    hero.helpers[1] = nullptr;

    location->hero = nullptr;
    EXPECT_EQ(Shows(Label("INT", " (valType GOLD)")), "0");
    EXPECT_EQ(Shows(Label("GOLD", "")), "0");
}

TEST_F(GuiLabelGameTest, VersionCaptionsAndHelperNames) {
    // Zero parts are dropped only from the end: 1, 2, 0, 4 keeps its middle zero. Major 257 shows
    // as 1, its low byte.
    const struct {
        uint32_t major, minor, build, revision;
        const char* caption;
    } versions[] = {{1, 2, 0, 0, "v1.2"}, {1, 2, 3, 0, "v1.2.3"}, {1, 2, 0, 4, "v1.2.0.4"}, {257, 2, 0, 0, "v1.2"}};
    for (const auto& v : versions)
        EXPECT_EQ(VersionCaption(v.major, v.minor, v.build, v.revision), v.caption) << v.caption;
    EXPECT_EQ(Label("GAME_VERSION", "")->text.ShownText(),
              VersionCaption(ProgramVersion::major, ProgramVersion::minor, ProgramVersion::build,
                             ProgramVersion::revision));

    auto* name = dynamic_cast<GUILabelHelperName*>(Label("HELPER_NAME", " (helperId 5)"));
    ASSERT_NE(name, nullptr);
    // An id past the last slot is clamped here, whereas the HP label above shows 0 for slot 5.
    EXPECT_EQ(name->helperId, 1);
    StubHero helper;
    helper.displayName = "Mira";
    hero.helpers[1] = &helper;
    EXPECT_EQ(Shows(name), "Mira");
    hero.helpers[1] = nullptr;
    EXPECT_EQ(Shows(name), "");
}

}  // namespace
