// A designer's script that frees the world from a callback, played on the demo as a person plays it
// (the whole program, headless, driven by keys, clicks and console lines, demo_run.h): a console line
// (or the designer's data: a HUD button's onCheckOn and onChangeOver, a slide show's onChangeVis)
// makes a callback free the locations, load a save or clear the GUI, then the person's key or click
// runs that callback from inside a frame that keeps the hero, the location or a window across the
// call. The freeing waits for the game's frame step, so that frame goes on with what it holds; under
// the sanitizers a read of a freed object ends the run with its report, and the run fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "characters/actor/actor.h"
#include "platform/lua/script_compat.h"
#include "events/active_box.h"
#include "game/demo_run.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "models/objects/level_object.h"
#include "screens/widgets/gui_list.h"
#include "support/designers_data.h"
#include "support/temp_folder.h"
#include "world/editor/demo_editor.h"
#include "world/location/location.h"

namespace {
namespace scripts_free_the_world {

using demo_run::BeginAGamePastTheIntro;
using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::InGame;
using demo_run::RunApart;
namespace fs = std::filesystem;

// --- What a person sees and does ---

GUIWindow* Shown(const char* name) { return guiManager.FindVisibleWindow(name); }

// A living actor of the location by its own name, or by its definition's.
Actor* Named(const char* name) {
    if (!Here() || !Here()->dynamicObjects) return nullptr;
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->ownName == name || object->definitionName == name)
            if (Actor* actor = AsActor(object); actor && !actor->IsDead()) return actor;
    return nullptr;
}

Vec3 Above(const Vec3& at, float lift) { return {at.x, at.y + lift, at.z}; }

// A quick game past its intro.
// A click on the empty screen beside the windows: a view that closes on a click outside closes.
void ClickOutside(DemoRun& run) { run.Click(600, 30, 1, 1, 10); }

// The smith clicked wherever he shows until his talk opens (the hero walks to him first).
void TalkToTheSmith(DemoRun& run) {
    ASSERT_TRUE(run.FramesUntil(
        [&] {
            if (Shown("dialog_view") || Shown("actor_list")) return true;
            Actor* smith = Named("smith");
            Actor* hero = Hero();
            if (smith && hero && (hero->actionState & Actor::kActionIdle)) run.ClickWorld(Above(smith->position, 10.0f));
            return false;
        },
        900))
        << "the smith's talk did not open";
}

// A click on a row of a shown list.
void ClickRow(DemoRun& run, const char* window, const char* list, int32_t row) {
    auto* shown = dynamic_cast<GUIList*>(DemoRun::VisibleWidget(window, list));
    ASSERT_TRUE(shown && shown->Count() > row && shown->items[row]->widget) << window << " shows no row " << row;
    const GUIObject& item = *shown->items[row]->widget;
    run.Click((item.left + item.right) / 2, (item.top + item.bottom) / 2, 1, 1, 10);
}

// The smith's topics after his first words, and his trade: his shop and the hero's inventory.
void ShowTheSmithsTopics(DemoRun& run) {
    TalkToTheSmith(run);
    if (testing::Test::HasFatalFailure()) return;
    if (Shown("dialog_view")) ClickOutside(run);
    ASSERT_TRUE(run.FramesUntil([] { return Shown("actor_list") != nullptr; }, 60)) << "no topics after his words";
}
void OpenTheTrade(DemoRun& run) {
    ShowTheSmithsTopics(run);
    if (testing::Test::HasFatalFailure()) return;
    ClickRow(run, "actor_list", "list", 1);
    ASSERT_TRUE(Shown("shop") && Shown("inventory")) << "the trade topic opened no shop";
}

bool Falling() { return !Hero() || (Hero()->actionState & (Actor::kActionDying | Actor::kActionDead)); }

// The hero walks up the valley to the brute, a step at a time with clicks on open ground whenever it
// stands idle, until it stands by the brute (or already falls).
void WalkUpToTheBrute(DemoRun& run) {
    ASSERT_TRUE(run.FramesUntil(
        [&] {
            Actor* hero = Hero();
            Actor* brute = Named("brute");
            if (Falling() || !brute) return Falling();
            const float dx = brute->position.x - hero->position.x, dz = brute->position.z - hero->position.z;
            const float distance = std::hypot(dx, dz);
            if (distance < 30.0f) return true;
            if (!(hero->actionState & Actor::kActionIdle)) return false;
            const float step = std::min(distance - 15.0f, 60.0f) / distance;
            for (const float side : {0.0f, 0.5f, -0.5f, 1.0f, -1.0f}) {
                const Vec3 goal{hero->position.x + dx * step - dz * step * side, hero->position.y,
                                hero->position.z + dz * step + dx * step * side};
                const auto point = run.ScreenPointOf(goal);
                if (!point) continue;
                // Only on open ground: a click on an enemy would fight it, one on an item take it.
                run.MoveTo(point->first, point->second, 1);
                if (Here()->cursorObject != nullptr) continue;
                run.Click(point->first, point->second, 1, 1, 1);
                break;
            }
            return false;
        },
        30 * 300))
        << "the hero did not reach the brute";
}

// The brute's blow kills the hero standing by it: it falls (the death question comes after).
void WaitForTheBrutesBlow(DemoRun& run) { ASSERT_TRUE(run.FramesUntil(Falling, 30 * 120)) << "the brute did not kill the hero"; }

void LetTheBruteKillTheHero(DemoRun& run) {
    WalkUpToTheBrute(run);
    if (!testing::Test::HasFatalFailure()) WaitForTheBrutesBlow(run);
}

// The lowest window row that shows the world above the HUD (the HUD's 128 of 768 rows, at 480).
constexpr int kWorldViewBottom = 480 - 480 * 128 / 768 - 4;

// The hero clicks the active box until it acts: the location changes, or its box shows.
void UseTheBox(DemoRun& run, const char* name, const std::function<bool()>& done) {
    ASSERT_TRUE(run.FramesUntil(
        [&] {
            if (done()) return true;
            Actor* hero = Hero();
            LevelObject* box = Here() && Here()->levelObjects ? Here()->levelObjects->FindByName(name, ActiveBox::kKindBit)
                                                               : nullptr;
            if (!hero || !box || !(hero->actionState & Actor::kActionIdle)) return false;
            Vec3 at;
            box->GetPosition(at);
            const float dx = at.x - hero->position.x, dz = at.z - hero->position.z;
            const float distance = std::hypot(dx, dz);
            // The box itself where it shows above the HUD, with the hero not in front of it (a click on
            // the hero picks the hero); else the longest step towards it whose ground shows there.
            if (distance > 30.0f)
                for (float lift = 10.0f; lift <= 80.0f; lift += 10.0f) {
                    const auto point = run.ScreenPointOf(Above(at, lift));
                    if (!point || point->second > kWorldViewBottom) continue;
                    run.MoveTo(point->first, point->second, 1);
                    if (Here()->areaObject != box) continue;
                    run.Click(point->first, point->second, 1, 1, 1);
                    return false;
                }
            for (float length = std::min(distance, 150.0f); length >= 20.0f; length -= 10.0f) {
                const float x = hero->position.x + dx * length / distance, z = hero->position.z + dz * length / distance;
                const Vec3 ground{x, Here()->GroundHeightAt(x, z), z};
                const auto point = run.ScreenPointOf(ground);
                if (!point || point->second > kWorldViewBottom) continue;
                run.Click(point->first, point->second, 1, 1, 1);
                break;
            }
            return false;
        },
        30 * 60))
        << "the " << name << " did nothing";
}

// --- The designer's part ---

// The console line that gives the window's onChangeVis the freeing line; the function forgets itself
// once it ran, as a designer's one-off does.
std::string WindowFrees(const std::string& window, const std::string& freeing) {
    return "function Frees() Frees = nil " + freeing + " end GUIOnChangeVis(\"" + window + "\", \"Frees\")";
}

// The designer's data (support/designers_data.h), and a slide show whose window runs SlideFrees
// when it shows, which the lever's event starts first. The rest is the repository's data.
void MakeDesignersData(const fs::path& root) {
    using designers_data::LinkAllBut;
    const fs::path data = demo_run::Repository() / "data";
    LinkAllBut(data, root / "data", {"gui", "lua_scripts", "levels"});
    designers_data::WriteDesignersGui(data, root / "data");
    LinkAllBut(data / "levels", root / "data/levels", {"demo"});
    LinkAllBut(data / "levels/demo", root / "data/levels/demo", {"demo.events"});
    std::ofstream(root / "data/gui/designer_show.img", std::ios::binary)
        << "(screenSize 1024 768) (slideShowTime 1) (fadeColor 0 0 0) (onChangeVis SlideFrees)\n"
           "(slideImg data\\gui\\slides\\intro0) (slideEmpty)\n";
    std::string events = designers_data::ReadAll(data / "levels/demo/demo.events");
    const size_t at = events.find("(actions", events.find("\t[\"Lever\""));
    ASSERT_NE(at, std::string::npos) << "the demo's events have no lever";
    events.insert(at + std::string("(actions").size(),
                  "\n\t\t\t[\"Show\"\n\t\t\t\t(id 99)\n\t\t\t\t(func SlideShow\n\t\t\t\t\t(in\n"
                  "\t\t\t\t\t\t[FILENAME \"data\\gui\\designer_show.img\"]\n\t\t\t\t\t)\n\t\t\t\t)\n\t\t\t]");
    std::ofstream(root / "data/levels/demo/demo.events", std::ios::binary) << events;
}

// --- The cases ---

struct FreeingCase {
    const char* name;
    // The person's play up to the moment; the designer's console line; the person's key or click
    // that runs the callback.
    std::function<void(DemoRun&)> before;
    std::string designer;
    std::function<void(DemoRun&)> act;
    bool designersData = false;
    // What the freeing left after the frame step; by default, no location.
    std::function<bool()> after = [] { return Here() == nullptr; };
};

void PrintTo(const FreeingCase& c, std::ostream* out) { *out << c.name; }

void Nothing(DemoRun&) {}
bool InTheDemo() { return Here() && Here()->baseName && std::string(Here()->baseName) == "demo"; }
// The designer's one-off function ran: it forgot itself.
bool Gone(const char* function) {
    lua_getglobal(scriptState, function);
    const bool gone = lua_isnil(scriptState, -1);
    lua_pop(scriptState, 1);
    return gone;
}
bool OnTheRidge() { return Here() && Here()->baseName && std::string(Here()->baseName) == "ridge"; }
// The locations and the windows, the HUD and the game menu with them.
const std::string kFreesAll = "designerFrees = function() TrnMngrFree() GUIClear() end";
bool NoWorldNoWindows() { return Here() == nullptr && guiManager.FindWindow("main", false) == nullptr; }
void PressI(DemoRun& run) { run.Strike("i", 3); }
void QuickSave(DemoRun& run) { run.Strike("f5", 10); }
void OpenTheGameMenu(DemoRun& run) {
    run.Strike("esc", 5);
    ASSERT_NE(DemoRun::VisibleWidget("menu", "designer"), nullptr) << "Esc opened no game menu with the designer's button";
}

std::vector<FreeingCase> Cases() {
    const std::string free = "TrnMngrFree()";
    return {
        // The inventory's onChangeVis, shown by I, by the HUD's button, and hidden by the shop that
        // closes with Escape or by the hero's death.
        {"InventoryShownByI", Nothing, WindowFrees("inventory", free), PressI},
        {"InventoryShownByTheHudsButton", Nothing, WindowFrees("inventory", free),
         [](DemoRun& run) { ASSERT_TRUE(run.ClickWidget("main", "inventory")); }},
        {"InventoryHiddenWithTheShopByEscape", OpenTheTrade, WindowFrees("inventory", free),
         [](DemoRun& run) { run.Strike("esc", 5); }},
        {"InventoryHiddenByTheHerosDeath",
         [](DemoRun& run) {
             WalkUpToTheBrute(run);
             PressI(run);
         },
         WindowFrees("inventory", free), WaitForTheBrutesBlow},
        // The combination window, opened by the inventory's button.
        {"CombinationWindowOpenedFromTheInventory", PressI, WindowFrees("itemComb", free),
         [](DemoRun& run) { ASSERT_TRUE(run.ClickWidget("inventory", "bComb")); }},
        // The smith's words, shown when he is clicked; the trade topic, which shows the inventory.
        {"DialogueViewShownByAClickOnTheSmith", Nothing, WindowFrees("dialog_view", free), TalkToTheSmith},
        {"InventoryShownByTheTradeTopic", ShowTheSmithsTopics, WindowFrees("inventory", free),
         [](DemoRun& run) { ClickRow(run, "actor_list", "list", 1); }},
        // The magic book, hidden by the skill button as its key (the designer's HUD gives the book
        // buttons keys) opens the skill window: a click would close the book in its own input step first.
        {"MagicBookHiddenByTheSkillButtonsKey",
         [](DemoRun& run) {
             run.Strike("m", 3);  // b is the demo HUD's banner
             ASSERT_NE(Shown("magics"), nullptr) << "the magic button's key opened no book";
         },
         WindowFrees("magics", free), [](DemoRun& run) { run.Strike("k", 3); }, true},
        // A window the hero's death hides, the designer's own of that name.
        {"DesignersMagicWindowHiddenByTheHerosDeath",
         [](DemoRun& run) {
             demo_editor::ConsoleLine(run, "AddGUI('GUIWindow', 'data\\\\gui\\\\magic.GUIMagic') GUIVisible('magic', 1)");
             ASSERT_NE(Shown("magic"), nullptr);
         },
         WindowFrees("magic", free), LetTheBruteKillTheHero},
        // HudClear frees the locations, or loads the quick save, as the portal changes the location.
        {"HudClearAtThePortal", Nothing, "function HudClear() HudClear = nil TrnMngrFree() end",
         [](DemoRun& run) { UseTheBox(run, "portal", [] { return Gone("HudClear"); }); }},
        {"HudClearLoadsAtThePortal", QuickSave, "function HudClear() HudClear = nil LoadGame(GetSaveDir() .. 'quick_save.sav') end",
         [](DemoRun& run) { UseTheBox(run, "portal", [] { return Gone("HudClear"); }); }, false, InTheDemo},
        // The trade's windows let go as the console frees the locations: the inventory's hiding runs
        // its callback inside the release.
        {"InventoryHiddenByTheConsolesRelease", OpenTheTrade, WindowFrees("inventory", free),
         [](DemoRun& run) { demo_editor::ConsoleLine(run, "TrnMngrFree()"); }},
        // The designer's HUD button: its onCheckOn runs at every window's showing (I, the death
        // question, the gateway's box), its onChangeOver as the portal's change hides the HUD, its
        // onClick at a click, as the game menu's button does.
        {"HudButtonsCheckAtI", Nothing, "designerFrees = TrnMngrFree", PressI, true},
        {"HudButtonsCheckAtTheDeathQuestion", LetTheBruteKillTheHero, "designerFrees = TrnMngrFree",
         [](DemoRun& run) { ASSERT_TRUE(run.FramesUntil([] { return Here() == nullptr || Shown("msg_restart_after_die"); }, 300)); },
         true},
        {"HudButtonsCheckAtTheGatewaysBox", Nothing, "designerFrees = TrnMngrFree",
         [](DemoRun& run) { UseTheBox(run, "road_south", [] { return Here() == nullptr || Shown("gateway"); }); }, true},
        {"HudButtonsChangeOverAtThePortal", Nothing, "designerFrees = TrnMngrFree",
         [](DemoRun& run) { UseTheBox(run, "portal", [] { return Here() == nullptr; }); }, true},
        // A click goes on with the clicked button's window: its onClick frees the windows as well.
        {"HudButtonsClick", Nothing, kFreesAll, [](DemoRun& run) { ASSERT_TRUE(run.ClickWidget("main", "designer")); },
         true, NoWorldNoWindows},
        {"GameMenusButtonClick", OpenTheGameMenu, kFreesAll,
         [](DemoRun& run) { ASSERT_TRUE(run.ClickWidget("menu", "designer")); }, true, NoWorldNoWindows},
        {"HudButtonsCheckClearsTheGui", Nothing, "designerFrees = GUIClear", PressI, true,
         [] { return guiManager.FindWindow("main", false) == nullptr; }},
        // The lever's event starts the designer's slide show from the behaviour walk; its window's
        // onChangeVis loads a location, which ends the game.
        {"SlideShowOfTheLeversEvent", Nothing,
         "function SlideFrees() SlideFrees = nil TerrainLoad('data\\\\levels\\\\demo\\\\ridge.trn') end",
         [](DemoRun& run) { UseTheBox(run, "lever", [] { return Shown("_slide_show") || !Hero(); }); }, true,
         [] { return OnTheRidge() && !Hero(); }},
    };
}

class ScriptsFreeTheWorldTest : public testing::TestWithParam<FreeingCase> {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
        demo_run::extraSwitches = {"-cheat"};
        if (GetParam().designersData) {
            MakeDesignersData(root_.path);
            demo_run::dataRootOverride = root_.path;
        }
    }
    void TearDown() override {
        demo_run::extraSwitches.clear();
        demo_run::dataRootOverride.clear();
    }

    TempFolder root_{"veltor_scripts_free_the_world_root"};
    TempFolder home_{"veltor_scripts_free_the_world"};
};

TEST_P(ScriptsFreeTheWorldTest, TheCallbackFreesAtTheFrameStep) {
    const FreeingCase& c = GetParam();
    RunApart(home_.path / "run", [&c](DemoRun& run) {
        BeginAGamePastTheIntro(run);
        if (testing::Test::HasFatalFailure()) return;
        c.before(run);
        if (testing::Test::HasFatalFailure()) return;
        demo_editor::ConsoleLine(run, c.designer);
        if (testing::Test::HasFatalFailure()) return;
        c.act(run);
        if (testing::Test::HasFatalFailure()) return;
        EXPECT_TRUE(run.FramesUntil(c.after, 10)) << "the callback's freeing was not carried out";
        run.Frames(10);
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptsFreeTheWorldTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<FreeingCase>& info) { return std::string(info.param.name); });

}  // namespace scripts_free_the_world
}  // namespace
