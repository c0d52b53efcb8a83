// The hero's points and skills, the hint line and the Keys tab's defaults as a player meets them in
// the demo: the whole program headless on the repository's data, played by keys and clicks, checked by
// what the HUD, the equipment window, the skill tree and the hint line show.

#include "game/demo_run.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/shell/key_bindings.h"
#include "characters/actor/actor.h"
#include "characters/companions/hero.h"
#include "gui/widgets/gui_label.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_msg.h"
#include "magic/skills/skill.h"
#include "screens/hud/gui_hud_book_buttons.h"
#include "screens/hud/gui_skill_tree_button.h"
#include "screens/widgets/gui_list.h"
#include "screens/widgets/gui_list_keys.h"
#include "screens/windows/gui_spoil.h"
#include "platform/render/render_device.h"
#include "support/draw_recorder.h"
#include "support/temp_folder.h"

namespace {

using demo_run::BeginAGamePastTheIntro;
using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::RunApart;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The shown text of a widget of a visible window; "(not shown)" when the window or widget is not there.
std::string Shows(const char* window, const char* widget) {
    auto* label = dynamic_cast<GUILabel*>(DemoRun::VisibleWidget(window, widget));
    return label ? label->text.ShownText() : "(not shown)";
}

// The hint line's lines as one text, and whether the window it lies in shows at all.
std::string HintLine() {
    const GUIMemo* memo = guiManager.defaultMemo;
    if (!memo || !memo->ownerWindow || !guiManager.FindVisibleWindow(memo->ownerWindow->name.c_str()))
        return "(no hint line shows)";
    std::string text;
    for (const MemoLine& line : memo->lines) {
        std::string shown = line.text;
        if (line.wide)
            for (char16_t c : line.wideText) shown += c < 0x80 ? static_cast<char>(c) : '?';
        text += (text.empty() ? "" : "|") + shown;
    }
    return text;
}

// How tall the hint line's background box stands in the next frame, in pixels; 0 when none is drawn.
float HintBoxHeight(DemoRun& run) {
    const GUIMemo* memo = guiManager.defaultMemo;
    draw_recording::recorder->draws.clear();
    run.Frame();
    float tallest = 0.0f;
    if (memo)
        for (const draw_recording::Drawn& d : draw_recording::recorder->draws)
            // The hint line's own box: the info lines' window, drawn in the same colour, stands elsewhere.
            if (d.texture == 0 && d.colour == memo->bkgCol && d.x >= memo->screenX - 1.0f &&
                d.x <= memo->screenX + memo->screenWidth + 1.0f)
                tallest = std::max(tallest, d.highY - d.lowY);
    return tallest;
}

// A line typed into the console (Tab opens it with "-cheat") and run with Enter.
void ConsoleLine(DemoRun& run, const std::string& line) {
    run.Strike("tab", 1);
    ASSERT_EQ(console->state, Console::Open) << "Tab did not open the console";
    run.Type(line, 1);
    run.Return(2);
}

// The mouse moved over the object at a few heights up its body until the hint line names it.
std::string PointAt(DemoRun& run, const DynamicObject* object, const std::string& name) {
    std::string last = "(never on the screen)";
    for (float height : {12.0f, 6.0f, 20.0f, 30.0f, 3.0f}) {
        const auto shown = run.ScreenPointOf({object->position.x, object->position.y + height, object->position.z});
        if (!shown) continue;
        run.MoveTo(shown->first, shown->second, 2);
        last = HintLine();
        if (Contains(last, name)) break;
    }
    return last;
}

DynamicObject* Placed(const char* definition) {
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->definitionName == definition) return object;
    return nullptr;
}

// The goblin fought to its death by clicks on it, the damage cheat making it quick. A falling goblin
// is left be: a click there would go to what lies behind it.
void KillTheGoblin(DemoRun& run) {
    auto* goblin = AsActor(Placed("goblin"));
    ASSERT_NE(goblin, nullptr) << "no goblin in the demo";
    const int32_t id = goblin->id;
    const auto alive = [&] {
        for (DynamicObject* object : Here()->dynamicObjects->objects)
            if (object->id == id) return !(AsActor(object)->actionState & Actor::kDeadOrDyingStates);
        return false;
    };
    const bool won = run.FramesUntil(
        [&] {
            if (!alive()) return true;
            Hero()->SetHitPoints(Hero()->maxHitPoints);
            // The goblin's round passes the valley's gateway, which asks whether to leave: no.
            if (guiManager.FindVisibleWindow("gateway")) run.Strike("esc", 5);
            if (Hero()->actionState & Actor::kActionIdle) {
                demo_run::ClickWherePointedAt(run, goblin);
                // Off the screen: the hero goes at it as a click there would send him.
                if (Hero()->actionState & Actor::kActionIdle) Hero()->Attack(goblin, false, false);
            }
            return false;
        },
        1500);
    ASSERT_TRUE(won) << "the goblin was not killed";
    // The blow he began ends.
    run.FramesUntil([] { return (Hero()->actionState & Actor::kActionIdle) != 0; }, 300);
    run.Frames(10);
}

class DemoPointsTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
        demo_run::nullBackendMaker = draw_recording::MakeRecorder;
    }
    void TearDown() override {
        demo_run::extraSwitches.clear();
        demo_run::nullBackendMaker = nullptr;
    }
    TempFolder home_{"veltor_demo_points"};
};

// In play, with no window open, the hint line above the HUD names what the pointer rests on and gives
// a hovered HUD button's hint. The first goblin felled lifts Velt a level: the HUD shows the points it
// gives; the equipment window's "+" spends an attribute point; the skill tree's raise button learns a
// skill, its level shows below it and it becomes the selected skill of its group, which a right press
// puts away again.
TEST_F(DemoPointsTest, TheHintLineNamesThingsAndALevelsPointsAreSpentByClicks) {
    demo_run::extraSwitches = {"-cheat"};
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);

        {
            SCOPED_TRACE("the hint line");
            // With the pointer on open ground the hint line is empty: its dark box is a strip above the
            // HUD, not the whole rectangle a long description may fill, darkening the world.
            const int groundX = renderDevice->width - 20, groundY = 20;
            run.MoveTo(groundX, groundY, 2);
            ASSERT_TRUE(run.FramesUntil([] { return HintLine().empty(); }, 50)) << HintLine();
            GUIMemo* memo = guiManager.defaultMemo;
            ASSERT_NE(memo, nullptr);
            const float strip = HintBoxHeight(run);
            EXPECT_GT(strip, 0.0f) << "no strip shows above the HUD";
            EXPECT_LT(strip, memo->screenHeight / 4) << "the empty hint line darkens the world up to " << strip
                                                     << " of its " << memo->screenHeight << " pixels";
            float tallest = strip;  // the box's height while a text shows
            GUIObject* helper = DemoRun::VisibleWidget("main", "helper0");
            ASSERT_NE(helper, nullptr);
            run.MoveTo((helper->left + helper->right) / 2, (helper->top + helper->bottom) / 2, 2);
            EXPECT_TRUE(Contains(HintLine(), "guardian")) << HintLine();
            tallest = std::max(tallest, HintBoxHeight(run));
            const struct {
                const char* definition;
                const char* name;
            } pointed[] = {{"trader", "Borin the smith"}, {"goblin", "Goblin"}};
            for (const auto& one : pointed) {
                SCOPED_TRACE(one.definition);
                DynamicObject* object = Placed(one.definition);
                ASSERT_NE(object, nullptr);
                const std::string line = PointAt(run, object, one.name);
                EXPECT_TRUE(Contains(line, one.name)) << line;
                tallest = std::max(tallest, HintBoxHeight(run));
            }
            // Back on open ground the box rolls down to the strip again, never up over the world.
            run.MoveTo(groundX, groundY, 1);
            float last = tallest;
            for (int frame = 0; frame < 120 && last != strip; ++frame) {
                last = HintBoxHeight(run);
                ASSERT_LE(last, tallest) << "frame " << frame << " of the roll down: \"" << HintLine() << "\"";
            }
            EXPECT_EQ(last, strip) << "the box did not roll back to the strip";
        }

        {
            SCOPED_TRACE("the guardian's face and name, and the wear warnings");
            EXPECT_EQ(Shows("main", "helperName"), "Guardian");
            EXPECT_NE(DemoRun::VisibleWidget("main", "helperFace"), nullptr);
            // Each worn piece warns with a tile of its own.
            auto* spoil = dynamic_cast<GUISpoil*>(guiManager.FindVisibleWindow("spoil"));
            ASSERT_NE(spoil, nullptr) << "the wear warnings do not show with the HUD";
            for (int i = 0; i < GUISpoil::kSlots; ++i) {
                ASSERT_NE(spoil->slots[i], nullptr) << "no warning picture " << i;
                for (int j = 0; j < i; ++j)
                    EXPECT_NE(std::memcmp(spoil->slots[i]->texCoords, spoil->slots[j]->texCoords, sizeof(float) * 8), 0)
                        << "the warnings " << j << " and " << i << " show one tile";
            }
        }

        const int32_t levelBefore = hero->level;
        ConsoleLine(run, "Cheat(\"nodamage 0\")");
        ConsoleLine(run, "Cheat(\"damage 20\")");
        EXPECT_EQ(Shows("main", "freePoints"), "0");
        EXPECT_EQ(Shows("main", "freeSkillPoints"), "0");
        KillTheGoblin(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        const int32_t levels = hero->level - levelBefore;
        ASSERT_GE(levels, 1) << "the goblin gave " << hero->experience << " experience, short of a level";
        EXPECT_EQ(Shows("main", "freePoints"), std::to_string(5 * levels));
        EXPECT_EQ(Shows("main", "freeSkillPoints"), std::to_string(levels));

        {
            SCOPED_TRACE("an attribute point spent");
            run.Strike("i", 5);
            // The hero's sheet reads what the hero has.
            const struct {
                const char* widget;
                std::string value;
            } sheet[] = {{"experience", std::to_string(hero->experience)},
                         {"nextLevel", std::to_string(hero->nextLevelExperience)},
                         {"dexterity", std::to_string(static_cast<int>(hero->attributes[1]))},
                         {"knowledge", std::to_string(static_cast<int>(hero->attributes[2]))},
                         {"vitality", std::to_string(static_cast<int>(hero->attributes[3]))}};
            for (const auto& one : sheet) EXPECT_EQ(Shows("inventory", one.widget), one.value) << one.widget;
            for (const char* range : {"armour", "damage"})
                EXPECT_NE(Shows("inventory", range).find_first_of("0123456789"), std::string::npos) << range;
            EXPECT_EQ(Shows("main", "manaValue"), std::to_string(static_cast<int>(hero->mana)));
            const std::string strength = Shows("inventory", "strength");
            ASSERT_NE(strength, "(not shown)");
            ASSERT_TRUE(run.ClickWidget("inventory", "addStrength"));
            run.Frames(2);
            EXPECT_EQ(Shows("inventory", "strength"), std::to_string(std::stoi(strength) + 1));
            EXPECT_EQ(Shows("main", "freePoints"), std::to_string(5 * levels - 1));
            run.Strike("i", 5);
        }

        {
            SCOPED_TRACE("a skill point spent");
            run.Strike("k", 5);
            ASSERT_NE(guiManager.FindVisibleWindow("skillTree"), nullptr) << "K did not open the skill tree";
            // The first node whose raise button is on, of a skill that can be selected.
            std::string name;
            Skill* skill = nullptr;
            for (int i = 0; i < 13 && !skill; ++i) {
                const std::string node = "node" + std::to_string(i);
                auto* button = dynamic_cast<GUISkillTreeButton*>(DemoRun::VisibleWidget("skillTree", node.c_str()));
                GUIObject* raise = DemoRun::VisibleWidget("skillTree", (node + "Raise").c_str());
                ASSERT_TRUE(button && raise) << node;
                if (button->GetSkill() && raise->enabled && !button->GetSkill()->IsPassive()) {
                    name = node;
                    skill = button->GetSkill();
                }
            }
            ASSERT_NE(skill, nullptr) << "no raise button is on with a skill point to spend";
            const std::string level = Shows("skillTree", (name + "Level").c_str());
            EXPECT_EQ(level, std::to_string(skill->level));
            EXPECT_EQ(Shows("skillTree", "points"), std::to_string(levels));
            EXPECT_EQ(Hero()->activeSkills[skill->group], nullptr) << "the skill's group has a selected skill already";
            ASSERT_TRUE(run.ClickWidget("skillTree", (name + "Raise").c_str()));
            run.Frames(2);
            EXPECT_EQ(Shows("skillTree", (name + "Level").c_str()), std::to_string(std::stoi(level) + 1));
            EXPECT_EQ(Shows("main", "freeSkillPoints"), std::to_string(levels - 1));
            // The pointer on the node: the hint line heads with the skill's name and its new level.
            GUIObject* node = DemoRun::VisibleWidget("skillTree", name.c_str());
            run.MoveTo((node->left + node->right) / 2, (node->top + node->bottom) / 2, 2);
            EXPECT_TRUE(Contains(HintLine(), skill->name + " (level " + std::to_string(skill->level) + ")")) << HintLine();
            const char* group = skill->group == 0 ? "offensive" : skill->group == 1 ? "defensive" : "other";
            auto* selected = dynamic_cast<GUISelectedSkillButton*>(DemoRun::VisibleWidget("skillTree", group));
            ASSERT_NE(selected, nullptr);
            EXPECT_EQ(selected->GetSkill(), skill) << "the raised skill is not the selected one of its group";
            // The pointer on the group's button: the hint line names the selected skill, until a right
            // press puts it away.
            const auto pointAtSelected = [&] {
                run.MoveTo((selected->left + selected->right) / 2, (selected->top + selected->bottom) / 2, 2);
                return HintLine();
            };
            EXPECT_TRUE(Contains(pointAtSelected(), skill->name)) << HintLine() << " does not name " << skill->name;
            ASSERT_TRUE(run.ClickWidget("skillTree", group, 2));
            run.Frames(2);
            EXPECT_EQ(selected->GetSkill(), nullptr) << "a right press did not put the skill away";
            EXPECT_FALSE(Contains(pointAtSelected(), skill->name)) << "the put-away skill is still named: " << HintLine();
            run.Strike("k", 5);
        }
    });
}

// The Keys tab: a right press clears a key; Default keys asks, in words, and Yes puts it back.
TEST_F(DemoPointsTest, DefaultKeysOnTheKeysTabPutsAClearedKeyBack) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.Frames(5);
        run.Strike("enter");
        ASSERT_TRUE(run.ClickWidget("menu", "options"));
        ASSERT_TRUE(run.ClickWidget("menu", "tabKeys"));
        run.Frames(3);
        auto* list = dynamic_cast<GUIListKeys*>(DemoRun::VisibleWidget("menu", "keys"));
        ASSERT_NE(list, nullptr);
        GUIShortcutLabel* row = nullptr;
        for (const auto& item : list->items) {
            auto* candidate = dynamic_cast<GUIShortcutLabel*>(item->widget);
            if (candidate && candidate->visible && candidate->keyButtons[0] &&
                !candidate->keyButtons[0]->text.ShownText().empty()) {
                row = candidate;
                break;
            }
        }
        ASSERT_NE(row, nullptr) << "no row with a key shows";
        GUIShortcutButton* key = row->keyButtons[0].get();
        const std::string caption = row->text.ShownText();
        const std::string first = key->text.ShownText();
        run.Click((key->left + key->right) / 2, (key->top + key->bottom) / 2, 2);
        run.Frames(2);
        ASSERT_EQ(key->text.ShownText(), "") << "a right press did not clear " << caption << "'s key";

        ASSERT_TRUE(run.ClickWidget("menu", "defaultKeys"));
        GUIMsg* box = nullptr;
        for (int32_t i = 0; i < guiManager.visibleStack.count; ++i)
            if (auto* shown = dynamic_cast<GUIMsg*>(guiManager.visibleStack[i]); shown && shown->visible) box = shown;
        ASSERT_NE(box, nullptr) << "Default keys asked nothing";
        std::string asked;
        if (box->memo)
            for (const MemoKeptText& kept : box->memo->keptTexts) asked += kept.text;
        EXPECT_TRUE(Contains(asked, "Put every key back")) << asked;
        run.Strike("enter", 5);
        EXPECT_EQ(key->text.ShownText(), first) << caption << "'s key did not come back";
    });
}

}  // namespace
