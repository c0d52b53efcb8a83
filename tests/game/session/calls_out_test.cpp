// What a call frees under its caller, played on the demo as a designer and a player meet it (the
// whole program, headless, driven by keys, clicks and console lines, demo_run.h), each run in a
// process of its own: a designer's script or data first, then the person's input. Under the
// sanitizers a read of a freed object ends the run with its report.
//
// - A destructor that would show or hide a window: the magic book open while the world is freed,
//   the editor's brush dialog open while its location is freed.
// - Events that call themselves, and a mode change asked for by the loading screen's drawing
//   function: the designer is told, and the program goes on.
// - Texts and tables read again: a partial translation's refusal texts, the item magic table and
//   the base item table listed twice in the configuration.

#include "game/demo_run.h"
#include "game/demo_barrel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "app/shell/editor_host.h"
#include "app/textures/texture_manager.h"
#include "characters/actor/actor.h"
#include "characters/companions/hologram.h"
#include "game/designers_data.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_object.h"
#include "gui/places/gui_place.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_file_dialog.h"
#include "items/gui_shop.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "level/dynamic_object_manager.h"
#include "magic/spells/spell.h"
#include "screens/hud/gui_hud_book_buttons.h"
#include "screens/widgets/gui_dynamic.h"
#include "screens/windows/item_combination.h"
#include "support/temp_folder.h"
#include "world/editor/demo_editor.h"
#include "world/location/location.h"

namespace {
namespace calls_out {

using demo_editor::ConsoleLine;
using demo_run::BeginAGamePastTheIntro;
using demo_run::ConsoleText;
using demo_run::BreakTheBarrel;
using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::InGame;
using demo_run::RunApart;
using designers_data::DesignersData;
namespace fs = std::filesystem;

void PressKey(DemoRun& run, const char* key, bool down) {
    PlatformEvent event;
    event.type = down ? PlatformEventType::KeyDown : PlatformEventType::KeyUp;
    event.scanCode = demo_run::ScanCodeOf(key);
    run.Post(event);
}

// The text of the GUI's info memo, where hints and refusals show.
std::string InfoText() {
    std::string text;
    if (!guiManager.defaultMemo) return text;
    for (const auto& line : guiManager.defaultMemo->lines) text += line.text + "\n";
    return text;
}

// The names of the shown windows, bottom first, for failure messages.
std::string ShownNames() {
    std::string names;
    for (GUIWindow* window : guiManager.visibleStack) names += "\"" + window->name + "\" ";
    return names;
}

// A click at the middle of a widget's rectangle as drawn.
void ClickOn(DemoRun& run, const GUIObject& widget, int framesAfter = 5) {
    run.Click((widget.left + widget.right) / 2, (widget.top + widget.bottom) / 2, 1, 1, framesAfter);
}

class CallOutsTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
        demo_run::extraSwitches = {"-cheat"};  // the console runs script lines
    }
    void TearDown() override { demo_run::extraSwitches.clear(); }

    TempFolder home_{"veltor_calls_out"};
    TempFolder root_{"veltor_calls_out_root"};
};

// The designer's script frees the world again when the magic book closes; the player opens the book
// and frees the world from the console. The book's spells go with the hero, and the book closes at
// its next pass, after the hero has gone; freeing them hid it inside the hero's destructor, where
// the script freed the location being freed.
TEST_F(CallOutsTest, TheMagicBookOpenWhileTheWorldIsFreedClosesAfterItsHeroHasGone) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_TRUE(run.ClickWidget("main", "magic")) << "the HUD shows no magic button";
        ASSERT_NE(guiManager.FindVisibleWindow(kMagicBookWindow), nullptr) << "the magic button opened no book";
        ConsoleLine(run, "function FreeOnClose() TrnMngrFree() end");
        ConsoleLine(run, "GUIOnChangeVis('magics', 'FreeOnClose')");
        ASSERT_NE(guiManager.FindVisibleWindow(kMagicBookWindow), nullptr) << "the console closed the book";
        ConsoleLine(run, "TrnMngrFree()");
        run.Frames(5);
        EXPECT_EQ(Here(), nullptr) << "the world was not freed";
        EXPECT_EQ(guiManager.FindWindow(kMagicBookWindow, false), nullptr) << "the book outlived its hero";
    });
}

// In the editor, Alt+T and D open the brush file dialog; the designer's script frees the world when
// the dialog closes, and the console frees the location. The dialog closes unanswered at its next
// pass and the editor's bracket ends; the location's destructor no longer hides it (the hide ran the
// script, which freed the location a second time).
TEST_F(CallOutsTest, TheBrushDialogOpenWhileItsLocationIsFreedClosesUnanswered) {
    demo_run::extraSwitches = demo_editor::Switches();
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_editor::LoadTheDemoInTheEditor(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        PressKey(run, "lalt", true);
        PressKey(run, "t", true);
        run.Frames(1);
        PressKey(run, "t", false);
        PressKey(run, "lalt", false);
        run.Frames(2);
        ASSERT_EQ(Here()->editorTool, 4) << "Alt and T did not choose the texture tool";
        run.MoveTo(320, 300, 2);  // over the ground
        run.Strike("d", 3);
        ASSERT_NE(guiManager.FindVisibleWindow(GUIFileDialog::kWindowName), nullptr) << "D opened no dialog";
        ConsoleLine(run, "function FreeOnClose() TrnMngrFree() end");
        ConsoleLine(run, "GUIOnChangeVis('fileDialog', 'FreeOnClose')");
        ConsoleLine(run, "TrnMngrFree()");
        run.Frames(5);
        EXPECT_EQ(Here(), nullptr) << "the location was not freed";
        EXPECT_EQ(guiManager.FindWindow(GUIFileDialog::kWindowName, false), nullptr) << "the dialog outlived its location";
        EXPECT_EQ(editorHost.modalCount, 0) << "the editor's bracket was not left";
    });
}

// The designer's events of the demo location, each started when the hero stands at his start: an
// event that calls itself, two that call each other, and events that start themselves again as they
// move an object or play a model's animation. Each is cut short and named on the console; the game
// goes on.
TEST_F(CallOutsTest, EventsThatCallThemselvesAreCutShortAndNamedToTheDesigner) {
    DesignersData data(root_.path);
    const std::string events = R"(
	["Calls itself"
		(id 41)
		(func OnCall)
		(actions ["Again" (id 141) (func CallEvent (in [INT 41]))])
	]
	["Ring one"
		(id 42)
		(func OnCall)
		(actions ["To two" (id 142) (func CallEvent (in [INT 43]))])
	]
	["Ring two"
		(id 43)
		(func OnCall)
		(actions ["To one" (id 143) (func CallEvent (in [INT 42]))])
	]
	["Moves and starts itself"
		(id 44)
		(func OnCall (points 0 2 [1 -230.0 3.6 -250.0 0.0]))
		(actions ["Move" (id 144)
			(func MoveTrnObject (in [STRING "portal_stand"] [POINT 100001] [FLOAT 10.0] [INT 44] [INT 0]))])
	]
	["Sways and starts itself"
		(id 45)
		(func OnCall)
		(actions ["Sway" (id 145)
			(func PlayModelAnim (in [STRING "oak"] [STRING "idle"] [FLOAT 1.0] [FLOAT 1.0] [INT 45] [INT 0]))])
	]
	["Starts them"
		(id 100040)
		(func HeroNearPoint
			(in [POINT 1] [INT 200] [STRING ""] [BOOL 0] [BOOL 0] [BOOL 0] [INT 0])
			(points 0 2 [1 -149.85 11.5 -274.9 0.0]))
		(actions
			["One" (id 146) (func CallEvent (in [INT 41]))]
			["Two" (id 147) (func CallEvent (in [INT 42]))]
			["Three" (id 148) (func CallEvent (in [INT 44]))]
			["Four" (id 149) (func CallEvent (in [INT 45]))])
	])";
    data.Replace("levels/demo/demo.events", "(events\n", "(events\n" + events + "\n");
    // The designer names a tree of the demo, so that an event can play its animation.
    data.Replace("levels/demo/demo.trn", "  (id 31)\n  (pos -260.000 12.900 -620.000 0.000)\n  (angs 0.000 -2.600 0.000)\n",
                 "  (id 31)\n  (pos -260.000 12.900 -620.000 0.000)\n  (angs 0.000 -2.600 0.000)\n  (name \"oak\")\n");
    if (HasFatalFailure()) return;
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        run.Frames(10);
        EXPECT_TRUE(InGame()) << "the game did not go on";
        const std::string told = ConsoleText();
        for (const char* event : {"Event 41 <Calls itself>", "Event 42 <Ring one>", "Event 44 <Moves and starts itself>",
                                  "Event 45 <Sways and starts itself>"})
            EXPECT_NE(told.find(event), std::string::npos) << event << " is not named on the console:\n" << told;
    });
}

// The designer's window of 150 pictures (with the game's, more than the 200 textures past which a
// mode change shows the loading screen) and a loading-screen drawing function that sets the display
// mode; the console sets it. The loading screen's function asks for a change inside the change:
// refused and told, where it started the change again without end.
TEST_F(CallOutsTest, ADisplayModeSetFromTheLoadingScreensDrawingIsRefusedAndTold) {
    DesignersData data(root_.path);
    std::string window = "(screenSize 1024 768)\n(screenPos 0 0)\n(size 300 300)\n";
    for (int i = 0; i < 150; ++i) {
        const std::string name = "pic" + std::to_string(i);
        data.Link("gui/many/" + name + ".tga", "gui/demo/panel.tga");
        window += "(img (name " + name + ") (alpha 255) (pos 0 20) (size 20 20) (def (screenSize 1024 768) (coords 0 0 "
                  "64 64) (fileName data\\gui\\many\\" + name + ")))\n";
    }
    data.Write("gui/many.win", window);
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ConsoleLine(run, "AddGUI('window', 'data\\\\gui\\\\many.win')");
        run.Frames(2);
        ASSERT_GT(textureManager.registry.count, 200) << "the change would show no loading screen";
        ConsoleLine(run, "function C_DrawTextWait() SetDisplayMode(-1) end");
        ConsoleLine(run, "SetDisplayMode(-1)");
        run.Frames(5);
        EXPECT_TRUE(InGame()) << "the game did not go on";
        EXPECT_NE(ConsoleText().find("\"C_DrawTextWait\""), std::string::npos) << ConsoleText();
    });
}

// A partial translation lacks the combination window's refusal texts; the hero picks up the ring by
// the road and puts it into the upper place of the combination window, which the designer's window
// keeps for weapons. The refusal shows the text of its own missing key, kept as a copy: kept as the
// table's one not-found text, it showed whichever key went missing last, or a freed text once a
// longer key went missing.
TEST_F(CallOutsTest, APartialTranslationsRefusalShowsItsOwnMissingKey) {
    DesignersData data(root_.path);
    std::string strings = DesignersData::Read("local/strings.txt");
    for (const char* key : {"gui.itemComb.msg.unidentified", "gui.itemComb.msg.unique",
                            "gui.itemComb.msg.notProperType", "gui.itemComb.msg.notSameItems"}) {
        const size_t at = strings.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        strings.erase(at, strings.find('\n', at) + 1 - at);
    }
    data.Write("local/strings.txt", strings);
    data.Replace("gui/itemComb.GUIItemComb", "(cells 2 2  1 1  1 1) (acceptClass ALL))",
                 "(cells 2 2  1 1  1 1) (acceptClass WEAPON_HIT))");
    if (HasFatalFailure()) return;
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        Item* ring = nullptr;
        for (DynamicObject* object : Here()->dynamicObjects->objects)
            if (object->definitionName == "ring") ring = dynamic_cast<Item*>(object);
        ASSERT_NE(ring, nullptr) << "no ring lies by the road";
        Actor* hero = Hero();
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (ring->owner == hero) return true;
                if (hero->actionState & Actor::kActionIdle)
                    run.ClickWorld({ring->position.x, ring->position.y + 3.0f, ring->position.z});
                return false;
            },
            600))
            << "clicks on the ring did not give it to the hero";
        run.Strike("i", 10);
        ASSERT_TRUE(run.ClickWidget("inventory", "bComb")) << "no combination button: " << ShownNames();
        auto* comb = dynamic_cast<GUIItemComb*>(guiManager.FindVisibleWindow("itemComb"));
        ASSERT_TRUE(comb && comb->pMainItem) << "the combination window did not open: " << ShownNames();
        ASSERT_TRUE(ring->guiObject && ring->guiObject->ownerWindow) << "the inventory does not show the ring";
        ClickOn(run, *ring->guiObject);
        ASSERT_EQ(guiManager.dragWindow.dynamicWidgets.widgets.count, 1) << "the click did not take the ring in hand";
        ClickOn(run, *comb->pMainItem, 1);
        const char* key = ring->unidentified ? "gui.itemComb.msg.unidentified"
                          : ring->BaseRecordFlag() ? "gui.itemComb.msg.unique"
                                                   : "gui.itemComb.msg.notProperType";
        EXPECT_NE(InfoText().find(key), std::string::npos) << InfoText();
    });
}

// The designer's language configuration lists a key of the main one again, and makes the barrel
// drop what shows the fault. "spells" after "items", with a drop of magic staffs: the staffs' spell
// bonuses look the item magic table up as they roll (they kept rows of the table the second key
// freed). "items" again, with a drop of med kits: the gold and kit prototypes are made anew from the
// table read again, and the kits the barrel drops are of the new table's record (the kept
// prototypes pointed into the freed table).
TEST_F(CallOutsTest, AConfigurationKeyListedAgainLeavesNoPointerIntoTheTableItFreed) {
    const std::string config = DesignersData::Read("local/config.txt");
    {
        SCOPED_TRACE("spells again");
        DesignersData data(root_.path / "spells");
        data.Write("local/config.txt", config + "(spells data\\items\\magic.txt)\n"
                                                "(items (random (LIGHT 100 3 (itemProb 100) (itemFine [0 100] [0 100])\n"
                                                "   (itemType WEAPON_MAGIC))))\n");
        RunApart(home_.path / "spells", [](DemoRun& run) {
            BeginAGamePastTheIntro(run);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            std::vector<Item*> staffs = BreakTheBarrel(run, 2);
            std::erase_if(staffs, [](const Item* item) { return item->definitionName == "coin"; });
            ASSERT_FALSE(staffs.empty()) << "the barrel dropped no staff";
            bool bonus = false;
            for (Item* staff : staffs) bonus |= staff->Bonuses() != nullptr;
            EXPECT_TRUE(bonus) << "no staff rolled a spell bonus";
        });
    }
    {
        SCOPED_TRACE("items again");
        DesignersData data(root_.path / "items");
        data.Write("local/config.txt",
                   config + "(items (properties data\\items\\items.txt)\n"
                            "   (random (LIGHT 100 2 (itemProb 100) (medKitProb 100 100))))\n");
        RunApart(home_.path / "items", [](DemoRun& run) {
            BeginAGamePastTheIntro(run);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            std::vector<Item*> kits = BreakTheBarrel(run, 2);
            std::erase_if(kits, [](const Item* item) { return item->definitionName != "medkit"; });  // the coin
            ASSERT_FALSE(kits.empty()) << "the barrel dropped no kit";
            const ItemBaseRecord* record = ItemGenerator::FindBaseRecord("medkit.item");
            ASSERT_NE(record, nullptr);
            for (Item* kit : kits) EXPECT_EQ(kit->baseRecord, record) << "a kit of a record not in the table";
        });
    }
}

// The designer's event of the demo location strikes the hero and his likeness together as the
// likeness appears (the hero, who knows the hologram first, casts it with the right button): an
// explosion or a deadly field. The hero dies of it, and his death deletes his likeness at once while
// the strike still walks the list that holds it; each entry is read only while it exists. Where the
// likeness stands decides which the walk reaches first: beside the hero in his cell (after him in
// its list), or in a cell the walk lists before his.
TEST_F(CallOutsTest, AStrikeThatKillsTheHeroPassesOverTheLikenessThatWentWithHim) {
    const std::string start = "[1 -149.85 11.5 -274.9 0.0]";
    struct Row {
        const char* what;
        std::string action;
        bool earlierCell;  // the likeness in a cell the walk lists before the hero's
    };
    const Row rows[] = {
        {"an explosion",
         R"(["Blast" (id 150) (func Explode (in [POINT 100001] [FLOAT 400.0] [FLOAT 1000.0] [FLOAT 0.0]
            [FILENAME "data\fx\demo\boom.fx"] [INT 2] [FLOAT 0.0]))])",
         false},
        {"a deadly field",
         R"(["Field" (id 150) (func SetDamageField (in [POINT 100001] [POINT 0] [FLOAT 400.0] [FLOAT 5.0]
            [FLOAT 100000.0] [FILENAME "data\fx\demo\spark.glow"] [FLOAT 0.0] [STRING "deadly"] [INT 2] [FLOAT 0.0]
            [FLOAT 0.0] [BOOL 0] [FILENAME ""] [FLOAT 0.0] [FLOAT 0.0] [INT 0]))])",
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DesignersData data(root_.path / row.what);
        // The heroes know the hologram first of their spells: it is the one the right button casts.
        for (const char* hero : {"veltor", "mirel", "kesh"})
            data.Replace(std::string("heroes/") + hero + ".hero", "(magic ",
                         "(magic data\\magic\\spell_hologram.spell)\n(magic ");
        data.Replace("levels/demo/demo.events", "(events\n",
                     "(events\n\t[\"Strike the likeness\"\n\t\t(id 100050)\n"
                     "\t\t(func ActorTypeNearPoint (in [POINT 1] [INT 400] [CHARACTER PRIVATE_HELPER] [INT 0])\n"
                     "\t\t\t(points 0 2 " + start + "))\n"
                     "\t\t(actions " + row.action + ")\n\t]\n");
        if (HasFatalFailure()) return;
        const bool earlierCell = row.earlierCell;
        RunApart(home_.path / row.what, [earlierCell](DemoRun& run) {
            BeginAGamePastTheIntro(run);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            Actor* hero = Hero();
            const Vec3 at = hero->position;
            ASSERT_LT(std::hypot(at.x + 149.85f, at.z + 274.9f), 20.0f) << "the hero left his start";
            DynamicObjectManager& objects = *Here()->dynamicObjects;
            int column = 0, row = 0;
            objects.PointToCell(at.x, at.z, &column, &row);
            // Where the likeness goes: beside the hero in his cell, or just across the nearer edge of his
            // cell toward the cells listed before it (a row nearer the top, or a column to the left).
            Vec3 cast = at;
            if (!earlierCell) {
                cast.x += 30.0f;
                int c = 0, r = 0;
                objects.PointToCell(cast.x, cast.z, &c, &r);
                if (c != column || r != row) cast.x = at.x - 30.0f;
            } else {
                // The hero walks up the screen across the edge of his cell, into a row the walk lists
                // after it; the likeness goes back across the edge.
                Vec3 ahead = at;
                int c = column, r = row;
                while (r == row) objects.PointToCell(ahead.x, ahead.z += 5.0f, &c, &r);
                ahead.z += 25.0f;
                ahead.y = Here()->GroundHeightAt(ahead.x, ahead.z);
                ASSERT_TRUE(run.ClickWorld(ahead)) << "the ground across the edge is off the screen";
                ASSERT_TRUE(run.FramesUntil(
                    [&] {
                        objects.PointToCell(hero->position.x, hero->position.z, &c, &r);
                        return r != row && (hero->actionState & Actor::kActionIdle);
                    },
                    300))
                    << "the hero did not walk across the edge";
                // The camera follows him.
                ASSERT_TRUE(run.FramesUntil([&] { return run.ScreenPointOf(hero->position).has_value(); }, 150))
                    << "the hero went off the screen";
                run.Frames(30);
                column = c;
                row = r;
                cast = hero->position;
                while (r == row) objects.PointToCell(cast.x, cast.z -= 5.0f, &c, &r);
                cast.z -= 15.0f;
            }
            cast.y = Here()->GroundHeightAt(cast.x, cast.z);
            int c = 0, r = 0;
            objects.PointToCell(cast.x, cast.z, &c, &r);
            ASSERT_EQ(earlierCell, r < row || (r == row && c < column)) << "the likeness's place is not where meant";
            const auto likenesses = [] {
                int count = 0;
                for (DynamicObject* object : Here()->dynamicObjects->objects)
                    count += dynamic_cast<Hologram*>(object) ? 1 : 0;
                return count;
            };
            const auto point = run.ScreenPointOf(cast);
            ASSERT_TRUE(point) << "the place for the likeness is off the screen: " << cast.x << " " << cast.y << " "
                               << cast.z << " hero " << hero->position.x << " " << hero->position.y << " "
                               << hero->position.z << " shows " << (run.ScreenPointOf(hero->position) ? "yes" : "no");
            // As a player does when a cast does not come: the right click again while the hero stands idle.
            ASSERT_TRUE(run.FramesUntil(
                [&] {
                    if (likenesses() > 0 || hero->IsDead()) return true;
                    if (hero->actionState & Actor::kActionIdle) run.Click(point->first, point->second, 3, 1, 5);
                    return false;
                },
                300))
                << "the right click stood no likeness at " << cast.x << " " << cast.y << " " << cast.z << " from " << at.x
                << " " << at.y << " " << at.z << " on the screen at " << point->first << " " << point->second;
            ASSERT_TRUE(run.FramesUntil([&] { return hero->IsDead(); }, 300)) << "the strike did not kill the hero";
            run.Frames(30);
            EXPECT_EQ(likenesses(), 0) << "the likeness outlived its hero";
        });
    }
}

// The designer's Mirel knows the mana shield first, defends so well that a blow costs her shield
// next to nothing, and her shield costs 1000 mana a point; the designer's brawler stands near her
// start and blocks every blow actively, throwing one back. Mirel raises the shield with the right
// button and the brawler attacks: the shield answers him, his block throws a blow back that empties
// her mana and ends the shield, which frees its record while the answer still reads it. The answer
// holds the record until it returns.
TEST_F(CallOutsTest, AShieldsAnswerThatEndsTheShieldKeepsItsRecordUntilItReturns) {
    DesignersData data(root_.path);
    data.Replace("heroes/mirel.hero", "(fight 35)", "(fight 100000)");
    data.Replace("heroes/mirel.hero", "(magic ", "(magic data\\magic\\spell_manashield.spell)\n(magic ");
    data.Replace("magic/spell_manashield.spell", "(consumption 2 -0.1)", "(consumption 1000)");
    data.Replace("actors/brawler.actor", "(property 4 8))", "(property 4 8)\n    (attrib ACTIVE_BLOCK 100))");
    data.Replace("levels/demo/demo.dyn", "(pos -349.900 65.458 -15.000)", "(pos -110.000 16.000 -250.000)");
    if (HasFatalFailure()) return;
    RunApart(home_.path / "run", [](DemoRun& run) {
        // The hero page: H, F2 for Mirel, Enter.
        run.Frames(5);
        for (const char* key : {"enter", "h", "f2", "enter"}) run.Strike(key);
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ended";
        Actor* hero = Hero();
        ASSERT_TRUE(hero->activeSpell && hero->activeSpell->fileName.find("manashield") != std::string::npos)
            << "the hero's first spell is not the mana shield";
        hero->mana = hero->maxMana;
        Vec3 beside{hero->position.x + 40.0f, 0.0f, hero->position.z};
        beside.y = Here()->GroundHeightAt(beside.x, beside.z);
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (hero->manaShieldRatio > 0.0f) return true;
                if (hero->actionState & Actor::kActionIdle) {
                    const auto point = run.ScreenPointOf(beside);
                    if (point) run.Click(point->first, point->second, 3, 1, 5);
                }
                return false;
            },
            300))
            << "the right button raised no shield";
        EXPECT_TRUE(run.FramesUntil([&] { return hero->manaShieldRatio == 0.0f; }, 900))
            << "the brawler's blows never ended the shield";
        run.Frames(10);
        EXPECT_EQ(hero->shieldHitCallback.function, nullptr);
    });
}

}  // namespace calls_out
}  // namespace
