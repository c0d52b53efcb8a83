// Saves of the demo's game whose objects name definition files that are missing or make objects of
// another kind than their place takes: the hero's file gone, an actor's or an item's file as the
// hero, an actor's file for an item the hero carries, a location's object of a file that makes no
// object at all. Each is refused whole with a line naming the save and the file; the game that was
// running goes on as it was. Loaded from the saved games' page by a click, the refused save leaves
// the page showing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "characters/actor/actor.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "app/shell/console.h"
#include "game/demo_run.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_msg.h"
#include "screens/widgets/gui_list.h"
#include "screens/windows/gui_menu.h"
#include "support/chunk_tree.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "world/editor/demo_editor.h"
#include "world/location/location.h"

namespace {
namespace saved_object_files {

using demo_run::DemoRun;
using demo_run::RunApart;
namespace fs = std::filesystem;

int32_t IdOf(Chunk* list) {
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next())
        if (reader.tag == MakeTag("id")) return reader.IntAt(0, 0);
    return 0;
}

std::string TextOf(Chunk* element) {
    const auto* text = element && element->type == 'C' ? static_cast<const char*>(element->Data(nullptr, nullptr)) : nullptr;
    return text ? std::string(text, strnlen(text, element->Count())) : std::string();
}

// The saved objects of the location the save enters (its "dyn" list).
Chunk* EnteredObjects(Chunk& tree) {
    const std::string entered = TextOf(tree.FindChildByTag("aTrn", Chunk::kMaxCount));
    Chunk* states = tree.FindChildByTag("trns", Chunk::kMaxCount);
    for (uint32_t i = 0; states && i < states->Count(); ++i) {
        Chunk* location = states->Child(i);
        if (TextOf(location->Child(0)) == entered) return location->FindChildByTag("dyn", Chunk::kMaxCount);
    }
    return nullptr;
}

// The hero's saved object.
Chunk* HeroObject(Chunk& tree) {
    Chunk* objects = EnteredObjects(tree);
    Chunk* active = objects ? objects->FindChildByTag("actA", Chunk::kMaxCount) : nullptr;
    const int32_t heroId = active && ChunkInts(active, 0) ? *ChunkInts(active, 0) : 0;
    for (uint32_t i = 0; objects && i < objects->Count(); ++i) {
        Chunk* object = objects->Child(i);
        if (object->type == 'L' && object->tag == MakeTag("obj") && IdOf(object) == heroId) return object;
    }
    return nullptr;
}

// The first object of the location other than the hero.
Chunk* OtherObject(Chunk& tree) {
    Chunk* objects = EnteredObjects(tree);
    Chunk* hero = HeroObject(tree);
    for (uint32_t i = 0; objects && i < objects->Count(); ++i) {
        Chunk* object = objects->Child(i);
        if (object->type == 'L' && object->tag == MakeTag("obj") && object != hero) return object;
    }
    return nullptr;
}

Chunk* CarriedItem(Chunk& tree) {
    Chunk* hero = HeroObject(tree);
    return hero ? hero->FindChildByTag("iInv", Chunk::kMaxCount) : nullptr;
}

// The object list's definition file named anew.
void Rename(Chunk* object, const char* file) {
    ASSERT_NE(object, nullptr);
    Chunk* name = object->Child(0);
    ASSERT_TRUE(name && name->tag == MakeTag("file"));
    name->Free();
    ASSERT_NE(name->InitString("file", file), nullptr);
}

using demo_run::Hero;

TEST(SavedObjectFilesTest, ASaveWithMissingOrWrongKindsOfObjectFilesIsRefusedAndTheGameGoesOn) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    const TempFolder home("veltor_object_files");
    RunApart(home.path / "run", [](DemoRun& run) {
        demo_run::BeginNewGameAsPlayer(run, "Tester");
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        run.Frames(20);
        ASSERT_TRUE(gameSession.SaveGame("good", "good", false));
        const std::string folder = gameSession.UserFolder(true);
        std::string goodHost, badHost;
        ASSERT_TRUE(gameSession.ResolveSavePath(folder + "good.sav", goodHost));
        ASSERT_TRUE(gameSession.ResolveSavePath(folder + "bad.sav", badHost));
        const auto writeBad = [&](const std::function<void(Chunk&)>& change) {
            ChunkTree tree(new Chunk());
            ASSERT_TRUE(BinFile::Load(tree.get(), goodHost.c_str()));
            change(*tree);
            ASSERT_TRUE(SaveBinFile(tree.get(), badHost.c_str()));
        };

        const struct {
            const char* what;
            const char* file;
            Chunk* (*object)(Chunk&);
            const char* problem;
        } cases[] = {
            {"the hero's file is missing", "data\\heroes\\nobody.hero", HeroObject, "does not exist"},
            {"an actor's file as the hero", "data\\actors\\goblin.actor", HeroObject, "makes no hero, which the hero must be"},
            {"an item's file as the hero", "data\\items\\stone.item", HeroObject, "makes no hero, which the hero must be"},
            {"an actor's file for a carried item", "data\\actors\\goblin.actor", CarriedItem,
             "makes no item, which an item held must be"},
            {"a location's object of no kind", "data\\config\\actors.txt", OtherObject,
             "names no kind of object the game makes"},
            {"a location's object's file is missing", "data\\objects\\nothing.todestroy", OtherObject, "does not exist"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            writeBad([&](Chunk& tree) { Rename(c.object(tree), c.file); });
            Location* before = gameSession.currentLocation;
            Actor* hero = Hero();
            const Vec3 at = hero->position;
            LogCapture::Text().clear();
            EXPECT_FALSE(gameSession.LoadGame(folder + "bad.sav", true));
            const std::string line = "The save \"" + folder + "bad.sav\" is refused: the object file \"" + c.file +
                                     "\" " + c.problem;
            EXPECT_NE(LogCapture::Text().find(line), std::string::npos) << LogCapture::Text();
            // The game runs on as it was.
            EXPECT_EQ(gameSession.currentLocation, before);
            EXPECT_EQ(Hero(), hero);
            run.Frames(5);
            ASSERT_NE(Hero(), nullptr);
            EXPECT_GT(Hero()->hitPoints, 0.0f);
            EXPECT_LT(std::hypot(Hero()->position.x - at.x, Hero()->position.z - at.z), 50.0f);
        }
        // The saved game loads.
        ASSERT_TRUE(gameSession.LoadGame(folder + "good.sav", true));
        ASSERT_NE(Hero(), nullptr);

        // By the menu: the game ended with F8, the only save on the player's saved games' page is
        // the one without a hero file; a click on its row leaves the page showing.
        writeBad([](Chunk& tree) { Rename(HeroObject(tree), "data\\heroes\\nobody.hero"); });
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000));
        run.Strike("f8", 10);
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.IsMenuModeOn(); }, 300)) << "F8 did not end the game";
        for (const auto& entry : fs::directory_iterator(fs::path(badHost).parent_path()))
            if (entry.path().filename() != "bad.sav") fs::remove(entry.path());
        ASSERT_TRUE(run.ClickWidget("menu", "newGame"));
        auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu);
        ASSERT_TRUE(menu && menu->currentPage);
        ASSERT_EQ(menu->currentPage->name, "selectUser");
        run.Strike("f2");
        ASSERT_EQ(menu->currentPage->name, "selectGame");
        auto* games = dynamic_cast<GUIList*>(run.VisibleWidget("menu", "games"));
        ASSERT_TRUE(games && games->Count() == 1) << "the saved games' page does not list the one save";
        GUIObject* row = games->items.front()->widget;
        ASSERT_NE(row, nullptr);
        LogCapture::Text().clear();
        run.Click((row->left + row->right) / 2, (row->top + row->bottom) / 2);
        run.Frames(30);
        EXPECT_TRUE(guiManager.IsMenuModeOn());
        EXPECT_EQ(menu->currentPage->name, "selectGame");
        EXPECT_NE(LogCapture::Text().find("bad.sav\" is refused: the object file \"data\\heroes\\nobody.hero\" does not exist"),
                  std::string::npos)
            << LogCapture::Text();
        // The player sees it too: a box names the save and the file.
        auto* box = dynamic_cast<GUIMsg*>(guiManager.FindVisibleWindow("msg_save_refused"));
        ASSERT_TRUE(box && box->memo) << "no box says why the save was not loaded";
        std::string shown;
        for (const MemoKeptText& kept : box->memo->keptTexts) shown += kept.text;
        EXPECT_NE(shown.find("bad.sav"), std::string::npos) << shown;
        EXPECT_NE(shown.find("data\\heroes\\nobody.hero"), std::string::npos) << shown;
    });
}

// A save whose location's objects were emptied, its hero's id kept, typed on the console to be loaded
// in a running game: it is refused with a line naming the save and the hero's id, and the game goes on
// with its hero where it was.
TEST(SavedObjectFilesTest, ASaveWhoseHeroIsNoObjectOfItsLocationIsRefusedOnTheConsole) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    const TempFolder home("veltor_object_files_hero");
    demo_run::extraSwitches = {"-cheat"};
    RunApart(home.path / "run", [](DemoRun& run) {
        run.BeginQuickGame();
        ASSERT_TRUE(run.FramesUntil([] { return Hero() != nullptr && !guiManager.IsMenuModeOn(); }, 600))
            << "no game after the hero choice";
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ends";
        ASSERT_TRUE(gameSession.SaveGame("good", "good", false));
        const std::string folder = gameSession.UserFolder(true);
        std::string goodHost, badHost;
        ASSERT_TRUE(gameSession.ResolveSavePath(folder + "good.sav", goodHost));
        ASSERT_TRUE(gameSession.ResolveSavePath(folder + "bad.sav", badHost));
        ChunkTree tree(new Chunk());
        ASSERT_TRUE(BinFile::Load(tree.get(), goodHost.c_str()));
        Chunk* objects = EnteredObjects(*tree);
        ASSERT_NE(objects, nullptr);
        Chunk* active = objects->FindChildByTag("actA", Chunk::kMaxCount);
        ASSERT_TRUE(active && ChunkInts(active, 0)) << "the save names no hero";
        const int32_t heroId = *ChunkInts(active, 0);
        for (uint32_t i = 0; i < objects->Count(); ++i)
            if (objects->Child(i)->tag == MakeTag("obj")) objects->Child(i)->Free();
        objects->Compact(true, false);
        ASSERT_TRUE(SaveBinFile(tree.get(), badHost.c_str()));

        Location* before = gameSession.currentLocation;
        Actor* hero = Hero();
        std::string typed = folder + "bad.sav";
        for (size_t at = typed.find('\\'); at != std::string::npos; at = typed.find('\\', at + 2)) typed.insert(at, "\\");
        demo_editor::ConsoleLine(run, "LoadGame('" + typed + "')");
        if (testing::Test::HasFatalFailure()) return;
        const std::string told = "LoadGame: \"" + folder + "bad.sav\" is not loaded: the hero's id " +
                                 std::to_string(heroId) + " names no object of the location \"";
        std::string shown;
        for (int i = console->output.lineCount - 1; i >= 0; --i) shown += std::string(console->output.Get(i)) + "\n";
        EXPECT_NE(shown.find(told), std::string::npos) << shown;
        EXPECT_EQ(gameSession.currentLocation, before);
        EXPECT_EQ(Hero(), hero);
        run.Frames(5);
        ASSERT_NE(Hero(), nullptr);
        EXPECT_GT(Hero()->hitPoints, 0.0f);
    });
    demo_run::extraSwitches.clear();
}

}  // namespace saved_object_files
}  // namespace
