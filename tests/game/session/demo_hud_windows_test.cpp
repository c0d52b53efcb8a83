// The HUD's windows as a player meets them in the demo: the HUD's sheet button (or U) shows every
// number of the hero, each row captioned, and the world stands still while it is read; a talk's topics
// follow the pointer. The whole program runs headless on the repository's data, played by keys and
// clicks.

#include "game/demo_run.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "characters/actor/actor.h"
#include "events/active_box.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_label.h"
#include "gui/widgets/gui_text.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "screens/widgets/gui_list.h"
#include "support/temp_folder.h"

namespace {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::RunApart;

GUILabel* SheetLabel(const char* widget) { return dynamic_cast<GUILabel*>(DemoRun::VisibleWidget("sheet", widget)); }

// The number a row of the sheet shows; "(not shown)" when the sheet or the row is not there.
std::string Shows(const char* widget) {
    GUILabel* label = SheetLabel(widget);
    return label ? label->text.ShownText() : "(not shown)";
}

// The caption a row carries beside its number.
std::string Caption(const char* widget) {
    GUILabel* label = SheetLabel(widget);
    return label && label->secondText ? label->secondText->ShownText() : "(no caption)";
}

std::string Int(float value) { return std::to_string(static_cast<int>(value)); }

GUIWindow* HudWindowShown(const char* name) { return guiManager.FindVisibleWindow(name); }

// How far the hero stands from where it stood, over the ground.
float Moved(const Vec3& from) {
    const Vec3& at = demo_run::Hero()->position;
    return std::hypot(at.x - from.x, at.z - from.z);
}

// A click on open ground a few steps from the hero toward the point, where the pointer rests on no
// window and no object; false when none such shows.
bool ClickGroundToward(DemoRun& run, const Vec3& to) {
    const Vec3 from = demo_run::Hero()->position;
    const float dx = to.x - from.x, dz = to.z - from.z;
    const float distance = std::hypot(dx, dz);
    if (distance < 1.0f) return false;
    for (const float ahead : {100.0f, 60.0f, 30.0f})
        for (const float aside : {0.0f, 0.5f, -0.5f}) {
            const float step = std::min(distance, ahead) / distance;
            const float px = from.x + (dx - aside * dz) * step, pz = from.z + (dz + aside * dx) * step;
            const auto shown = run.ScreenPointOf({px, Here()->TerrainHeightAt(px, pz), pz});
            if (!shown) continue;
            run.MoveTo(shown->first, shown->second);
            if (!guiManager.mouseFree || Here()->cursorObject.Get() || Here()->areaObject) continue;
            run.Click(shown->first, shown->second, 1, 1, 1);
            return true;
        }
    return false;
}

class DemoHudWindowsTest : public testing::Test {
protected:
    TempFolder home_{"veltor_demo_hud_windows"};
};

TEST_F(DemoHudWindowsTest, TheSheetShowsTheHerosNumbersAndHoldsTheWorld) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_EQ(guiManager.FindVisibleWindow("sheet"), nullptr) << "the sheet shows before it is asked for";

        // U shows the sheet: each row its caption and the hero's number, the attributes beside their
        // base values and the bars beside the most they hold.
        run.Strike("u");
        ASSERT_NE(guiManager.FindVisibleWindow("sheet"), nullptr) << "U did not show the hero's sheet";
        Actor* hero = demo_run::Hero();
        const struct {
            const char* widget;
            const char* caption;
            std::string value;
        } rows[] = {
            {"lifeMax", "max", Int(hero->maxHitPoints)},
            {"manaMax", "max", Int(hero->maxMana)},
            {"belief", "Belief:", Int(hero->belief)},
            {"beliefMax", "max", Int(hero->maxBelief)},
            {"strength", "Strength:", std::to_string(hero->attributes[0])},
            {"strengthBase", "base", std::to_string(hero->baseAttributes[0])},
            {"dexterityBase", "base", std::to_string(hero->baseAttributes[1])},
            {"knowledgeBase", "base", std::to_string(hero->baseAttributes[2])},
            {"endurance", "Endurance:", std::to_string(hero->attributes[3])},
            {"enduranceBase", "base", std::to_string(hero->baseAttributes[3])},
            {"fight", "Fight:", Int(hero->fightDef)},
            {"expNext", "Next level:", std::to_string(hero->nextLevelExperience)},
        };
        // The quest log's title stands over the middle of its rule.
        run.Strike("j");
        auto* questsTitle = dynamic_cast<GUILabel*>(DemoRun::VisibleWidget("quests", "title"));
        ASSERT_TRUE(questsTitle && questsTitle->innerImage) << "J showed no quest log with its title's rule";
        const GUIImage& rule = *questsTitle->innerImage;
        EXPECT_NEAR(rule.screenX + rule.screenWidth / 2, (questsTitle->left + questsTitle->right) / 2.0f, 2.0f)
            << "the quest log's rule is not under the middle of its title";
        run.Strike("j");

        // The quick game's hero is Velt: only his calling shows under the title.
        for (const char* calling : {"veltCalling", "mireCalling", "keshCalling"}) {
            GUILabel* label = SheetLabel(calling);
            ASSERT_NE(label, nullptr) << calling;
            EXPECT_EQ(label->visible, std::string(calling) == "veltCalling") << calling;
        }
        EXPECT_EQ(SheetLabel("veltCalling")->text.ShownText(), "Velt, fighter");
        // The emblem over the title turns while the sheet shows.
        GUILabel* title = SheetLabel("title");
        ASSERT_TRUE(title && title->innerImage) << "the sheet's title has no emblem";
        // It stands over the middle of the title, and Velt's face at the right end of his line.
        const GUIImage& emblem = *title->innerImage;
        EXPECT_NEAR(emblem.screenX + emblem.screenWidth / 2, (title->left + title->right) / 2.0f, 2.0f)
            << "the emblem is not over the middle of the title";
        EXPECT_NEAR(emblem.screenY - emblem.screenHeight, static_cast<float>(title->top), emblem.screenHeight)
            << "the emblem is not at the top of the title";
        GUILabel* calling = SheetLabel("veltCalling");
        ASSERT_TRUE(calling->innerImage) << "Velt's line shows no face";
        EXPECT_GT(calling->innerImage->screenX, (calling->left + calling->right) / 2.0f)
            << "Velt's face is not at the right";
        const float angle = title->innerImage->angle;
        run.Frames(10);
        EXPECT_NE(title->innerImage->angle, angle) << "the emblem stood still";
        for (const auto& row : rows) {
            EXPECT_EQ(Shows(row.widget), row.value) << row.widget;
            EXPECT_EQ(Caption(row.widget), row.caption) << row.widget;
        }
        EXPECT_NE(Shows("lifeMax"), "0") << "the hero has no hit points to show";
        // Armour shows its low and high ends, one number when they are the same.
        const std::string low = std::to_string(hero->armourLow), high = std::to_string(hero->armourHigh);
        EXPECT_EQ(Shows("armour"), low == high ? low : low + "-" + high);

        // A press on the HUD's sheet button hides the sheet; the hero then walks toward the portal.
        ASSERT_TRUE(run.ClickWidget("main", "sheetWindow")) << "the HUD shows no sheet button";
        EXPECT_EQ(guiManager.FindVisibleWindow("sheet"), nullptr) << "the sheet button did not hide the sheet";
        // Closed, the sheet holds no picture; shown again, its backing is there to draw.
        GUIWindow* sheet = guiManager.FindWindow("sheet", false);
        ASSERT_TRUE(sheet && sheet->images.Find("back")) << "the sheet has no backing";
        EXPECT_EQ(sheet->images.Find("back")->texture, nullptr) << "the closed sheet keeps its backing's picture";
        auto* portal = dynamic_cast<ActiveBox*>(Here()->levelObjects->FindByName("portal", ActiveBox::kKindBit));
        ASSERT_NE(portal, nullptr);
        Vec3 stand;
        portal->EntryPosition(stand, nullptr);
        const Vec3 start = demo_run::Hero()->position;
        ASSERT_TRUE(ClickGroundToward(run, stand)) << "no free ground toward the portal shows";
        ASSERT_TRUE(run.FramesUntil([&] { return Moved(start) > 5.0f; }, 60)) << "the hero did not set off";

        // Shown again mid-walk, the sheet holds the world: the hero stands where it was until the
        // sheet goes, then walks on.
        ASSERT_TRUE(run.ClickWidget("main", "sheetWindow"));
        ASSERT_NE(guiManager.FindVisibleWindow("sheet"), nullptr) << "the sheet button did not show the sheet";
        EXPECT_NE(sheet->images.Find("back")->texture, nullptr) << "the sheet came back without its backing";
        const Vec3 held = demo_run::Hero()->position;
        run.Frames(30);
        EXPECT_LT(Moved(held), 0.01f) << "the hero walked on under the sheet";
        run.Strike("u");
        EXPECT_EQ(guiManager.FindVisibleWindow("sheet"), nullptr) << "U did not hide the sheet";
        EXPECT_TRUE(run.FramesUntil([&] { return Moved(held) > 5.0f; }, 60)) << "the hero did not walk on";

        // The smith's topics: the one under the pointer is chosen as the pointer moves, before any click.
        demo_run::OpenTheSmithsTopics(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        auto* topics = dynamic_cast<GUIList*>(DemoRun::VisibleWidget("actor_list", "list"));
        ASSERT_TRUE(topics && topics->Count() > 1 && topics->items[0]->widget && topics->items[1]->widget);
        for (int row : {1, 0}) {
            const GUIObject& topic = *topics->items[static_cast<size_t>(row)]->widget;
            run.MoveTo((topic.left + topic.right) / 2, (topic.top + topic.bottom) / 2, 2);
            EXPECT_EQ(topics->selected, row) << "the pointer over topic " << row << " did not choose it";
        }
        EXPECT_EQ(HudWindowShown("shop"), nullptr) << "a topic was taken without a click";
        run.Click(600, 30, 1, 1, 10);
        ASSERT_EQ(HudWindowShown("actor_list"), nullptr) << "a click outside did not close the topics";

        // A fallen hero has no sheet: U shows none.
        demo_run::Hero()->TakeDamage(100000.0f, demo_run::Hero()->position, nullptr, 0, 0, 0);
        ASSERT_TRUE(run.FramesUntil([] { return demo_run::Hero()->IsDead(); }, 300)) << "the hero did not fall";
        run.Strike("u");
        EXPECT_EQ(HudWindowShown("sheet"), nullptr) << "U showed the sheet of a fallen hero";
    });
}

}  // namespace
