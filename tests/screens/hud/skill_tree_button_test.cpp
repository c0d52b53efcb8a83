// A skill tree node against a stub hero: which hero's skill it shows, and the tooltip's
// requirement lines with localised formats that may be wrong.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/draw/font.h"
#include "characters/companions/hero_tag.h"
#include "foundation/text/localisation.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "screens/hud_fixture.h"
#include "magic/skills/skill.h"
#include "screens/hud/gui_skill_tree_button.h"
#include "support/scoped_value.h"
#include "support/fixed_width_font.h"

namespace {

class TreeHero : public StubHero {
public:
    // The first skill with the id is returned and stays owned by the list; an unknown id gives
    // null.
    Skill* FindSkill(int32_t id) override {
        for (auto& s : skills)
            if (s->id == id) return s.get();
        return nullptr;
    }
    int32_t SkillRaiseLimit(Skill* /*skill*/) override { return skillPoints; }
    std::vector<std::unique_ptr<Skill>> skills;
    int32_t skillPoints = 0;  // the levels any skill may be raised by
};

class SkillTreeButtonTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // This must follow HudTest::SetUp, which creates the location and installs its own hero.
        // HudTest::TearDown clears the pointer again before treeHero is destroyed.
        location->hero = &treeHero;
        MakeFixedWidthFont(font);
        memo.width = memo.screenWidth = 2000;
        memo.height = memo.screenHeight = 2000;
        guiManager.defaultMemo = &memo;
        currentHeroTag = MakeTag("VELT", 4);
        auto skill = std::make_unique<Skill>();
        skill->id = 7;
        skill->name = "Whirl";
        skill->level = 2;
        // The next level's requirement is the base plus one step for each of the two levels
        // already held: 6 + 2 * 2 = 10.
        skill->requireLevel.base = 6;
        skill->requireLevel.step = 2;  // level 3 needs hero level 10
        skill->owner = &treeHero;
        treeHero.skills.push_back(std::move(skill));
        button.skillVelt = 7;
    }
    void TearDown() override {
        localStrings.Clear();
        // The manager outlives the fixture, so it must not keep a pointer to the memo member.
        guiManager.defaultMemo = nullptr;
        HudTest::TearDown();
    }
    std::vector<std::pair<std::string, uint32_t>> Lines() const {
        std::vector<std::pair<std::string, uint32_t>> out;
        for (const auto& line : memo.lines) out.emplace_back(line.text, line.colour);
        return out;
    }

    TreeHero treeHero;
    GUISkillTreeButton button;
    GUIMemo memo;
    Font font;
    // Declared after font, so it is destroyed first and guiFont is restored while the font still
    // exists.
    ScopedValue<Font*> fontInUse{guiFont, &font};
    ScopedValue<uint32_t> keepHeroTag{currentHeroTag};
};

TEST_F(SkillTreeButtonTest, ANodeOfAnotherHeroShowsNothing) {
    EXPECT_NE(button.GetSkill(), nullptr);
    currentHeroTag = MakeTag("MIRE", 4);
    EXPECT_EQ(button.GetSkill(), nullptr);
    button.ShowTooltip(&button);
    EXPECT_TRUE(memo.lines.empty());
    // The tag is still MIRE, so skillVelt does not apply and the id in skill is what finds the
    // skill.
    button.skill = 7;
    EXPECT_NE(button.GetSkill(), nullptr) << "a node for every hero";
}

TEST_F(SkillTreeButtonTest, MissingRequirementsShowInRedUntilMet) {
    localStrings.Set("skillProp.level", "level %d");
    localStrings.Set("skillProp.req", "Level %d needs");
    localStrings.Set("skillProp.heroLevel", "hero level %d");
    // Level 8 falls short of the required 10, so the heading and the requirement join the title;
    // level 10 below meets it exactly.
    treeHero.level = 8;
    button.ShowTooltip(&button);
    const std::vector<std::pair<std::string, uint32_t>> missing = {
        {"Whirl (level 2)", 0xFFFFFFFFu}, {"Level 3 needs:", 0xFFFF4444u}, {"hero level 10", 0xFFFF4444u}};
    EXPECT_EQ(Lines(), missing);
    treeHero.level = 10;
    // A second call replaces the earlier lines, and with nothing missing only the title remains.
    button.ShowTooltip(&button);
    EXPECT_EQ(Lines(), (std::vector<std::pair<std::string, uint32_t>>{{"Whirl (level 2)", 0xFFFFFFFFu}}));
}

TEST_F(SkillTreeButtonTest, LocalisedFormatsTakeOnlyTheirNumber) {
    localStrings.Set("skillProp.level", "%s%s%n");
    localStrings.Set("skillProp.req", "%d %d %s");
    localStrings.Set("skillProp.heroLevel", "%x%p");
    // Level 1 is below the required 10, so the two requirement formats are used as well as the
    // title's.
    treeHero.level = 1;
    button.ShowTooltip(&button);  // must not read arguments that are not there
    EXPECT_FALSE(memo.lines.empty());
}

}  // namespace
