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

using demo_run::ConsoleText;
using demo_run::DemoRun;
using demo_run::RunApart;
using demo_run::Typed;
namespace fs = std::filesystem;

// The saved objects of the location the save enters (its "dyn" list).
Chunk* EnteredObjects(Chunk& tree) {
    const std::string entered = ChunkTextOf(tree.FindChildByTag("aTrn", Chunk::kMaxCount));
    Chunk* states = tree.FindChildByTag("trns", Chunk::kMaxCount);
    for (uint32_t i = 0; states && i < states->Count(); ++i) {
        Chunk* location = states->Child(i);
        if (ChunkTextOf(location->Child(0)) == entered) return location->FindChildByTag("dyn", Chunk::kMaxCount);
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
        if (object->type == 'L' && object->tag == MakeTag("obj") && ChunkIdOf(object) == heroId) return object;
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

// A game begun with the quick hero choice, on after its intro: the user's save folder.
std::string BeginAGame(DemoRun& run) {
    run.BeginQuickGame();
    EXPECT_TRUE(run.FramesUntil([] { return Hero() != nullptr && !guiManager.IsMenuModeOn(); }, 600))
        << "no game after the hero choice";
    EXPECT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ends";
    return gameSession.UserFolder(true);
}

// The host path of a save of the user's save folder.
std::string SaveHost(const std::string& folder, const char* file) {
    std::string host;
    EXPECT_TRUE(gameSession.ResolveSavePath(folder + file, host)) << file;
    return host;
}

// Why a save that would leave the game without a hero, entering no location, is not loaded.
const std::string kEntersNone =
    "it enters no location and keeps none of the locations in memory, so the game would go on without a hero";

// A save whose location's objects were emptied, its hero's id kept, typed on the console to be loaded
// in a running game: it is refused with a line naming the save and the hero's id, and the game goes on
// with its hero where it was.
TEST(SavedObjectFilesTest, ASaveWhoseHeroIsNoObjectOfItsLocationIsRefusedOnTheConsole) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    const TempFolder home("veltor_object_files_hero");
    demo_run::extraSwitches = {"-cheat"};
    RunApart(home.path / "run", [](DemoRun& run) {
        const std::string folder = BeginAGame(run);
        ASSERT_TRUE(gameSession.SaveGame("good", "good", false));
        const std::string goodHost = SaveHost(folder, "good.sav"), badHost = SaveHost(folder, "bad.sav");
        if (testing::Test::HasFailure()) return;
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
        demo_editor::ConsoleLine(run, "LoadGame('" + Typed(folder + "bad.sav") + "')");
        if (testing::Test::HasFatalFailure()) return;
        const std::string told = "LoadGame: \"" + folder + "bad.sav\" is not loaded: the hero's id " +
                                 std::to_string(heroId) + " names no object of the location \"";
        EXPECT_NE(ConsoleText().find(told), std::string::npos) << ConsoleText();
        EXPECT_EQ(gameSession.currentLocation, before);
        EXPECT_EQ(Hero(), hero);
        run.Frames(5);
        ASSERT_NE(Hero(), nullptr);
        EXPECT_GT(Hero()->hitPoints, 0.0f);
    });
    demo_run::extraSwitches.clear();
}

// Saves that would load as a game without a hero, typed on the console to be loaded in a running game:
// the location entered names no hero (its hero's id missing or 0, its list of objects gone), or the
// save enters no location and holds the state of none (so it keeps none of those in memory). Each is
// refused with a line naming the save and why, and the game goes on. F9 with such a save the newest,
// and F9 with no save at all, say why on the console too. A SaveGame typed once the locations are
// freed writes a save that enters no location, whose load is refused so.
TEST(SavedObjectFilesTest, ASaveThatWouldLeaveTheGameWithoutAHeroIsRefused) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    const TempFolder home("veltor_object_files_no_hero");
    demo_run::extraSwitches = {"-cheat"};
    RunApart(home.path / "run", [](DemoRun& run) {
        const std::string folder = BeginAGame(run);
        ASSERT_TRUE(gameSession.SaveGame("good", "good", false));
        const std::string goodHost = SaveHost(folder, "good.sav"), badHost = SaveHost(folder, "bad.sav");
        if (testing::Test::HasFailure()) return;
        const std::string entered = gameSession.currentLocation->filePath;
        const std::string noHero = "the location it enters, \"" + entered + "\", has no hero";
        const auto objects = [](Chunk& tree) { return EnteredObjects(tree); };
        const struct {
            const char* what;
            std::function<void(Chunk&)> damage;
            std::string why;
        } cases[] = {
            {"no hero's id", [&](Chunk& tree) { objects(tree)->FindChildByTag("actA", Chunk::kMaxCount)->Free(); }, noHero},
            {"the hero's id 0", [&](Chunk& tree) { *ChunkInts(objects(tree)->FindChildByTag("actA", Chunk::kMaxCount), 0) = 0; },
             noHero},
            {"no list of objects", [&](Chunk& tree) { objects(tree)->Free(); }, noHero},
            {"no location entered nor stored",
             [](Chunk& tree) {
                 tree.FindChildByTag("aTrn", Chunk::kMaxCount)->Free();
                 tree.FindChildByTag("trns", Chunk::kMaxCount)->Free();
             },
             kEntersNone},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            ChunkTree tree(new Chunk());
            ASSERT_TRUE(BinFile::Load(tree.get(), goodHost.c_str()));
            ASSERT_NE(objects(*tree), nullptr);
            ASSERT_NE(objects(*tree)->FindChildByTag("actA", Chunk::kMaxCount), nullptr) << "the save names no hero";
            c.damage(*tree);
            ASSERT_TRUE(SaveBinFile(tree.get(), badHost.c_str()));
            Location* before = gameSession.currentLocation;
            Actor* hero = Hero();
            console->output.Clear();
            demo_editor::ConsoleLine(run, "LoadGame('" + Typed(folder + "bad.sav") + "')");
            if (testing::Test::HasFatalFailure()) return;
            EXPECT_NE(ConsoleText().find("LoadGame: \"" + folder + "bad.sav\" is not loaded: " + c.why), std::string::npos)
                << ConsoleText();
            EXPECT_EQ(gameSession.currentLocation, before);
            EXPECT_EQ(Hero(), hero);
            if (guiManager.FindVisibleWindow("msg_save_refused")) run.Strike("enter");
        }

        // F9: the newest save, the last damaged, is refused; then there is none.
        for (const auto& entry : fs::directory_iterator(fs::path(badHost).parent_path()))
            if (entry.path().filename() != "bad.sav") fs::remove(entry.path());
        const struct {
            const char* what;
            bool keep;
            std::string told;
        } keys[] = {
            {"the newest save damaged", true, "F9: the newest save \"" + folder + "bad.sav\" is not loaded: " + kEntersNone},
            {"no save", false, "F9: there is no saved game to load"},
        };
        for (const auto& k : keys) {
            SCOPED_TRACE(k.what);
            if (!k.keep) fs::remove(badHost);
            Actor* hero = Hero();
            console->output.Clear();
            run.Strike("f9", 5);
            EXPECT_NE(ConsoleText().find(k.told), std::string::npos) << ConsoleText();
            EXPECT_EQ(Hero(), hero);
            if (guiManager.FindVisibleWindow("msg_save_refused")) run.Strike("enter");
        }

        // The locations freed, the save enters no location and keeps none: written, its load is refused.
        demo_editor::ConsoleLine(run, "TrnMngrFree()");
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_EQ(gameSession.currentLocation, nullptr);
        console->output.Clear();
        demo_editor::ConsoleLine(run, "SaveGame('after', 'after')");
        if (testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(ConsoleText().find("SaveGame"), std::string::npos) << ConsoleText();
        const std::string afterHost = SaveHost(folder, "after.sav");
        EXPECT_TRUE(fs::exists(afterHost));
        EXPECT_TRUE(fs::exists(fs::path(afterHost).replace_extension(".inf")));
        demo_editor::ConsoleLine(run, "LoadGame('" + Typed(folder + "after.sav") + "')");
        if (testing::Test::HasFatalFailure()) return;
        EXPECT_NE(ConsoleText().find("LoadGame: \"" + folder + "after.sav\" is not loaded: " + kEntersNone),
                  std::string::npos)
            << ConsoleText();
        EXPECT_EQ(gameSession.currentLocation, nullptr);
    });
    demo_run::extraSwitches.clear();
}

// A save that enters no location, as one made while none is entered is written: typed on the console
// to be loaded in the running game, it goes on in the first location in memory that it keeps (the
// demo's, restored as saved: the play time goes back to the save's), with its hero, and nothing is
// told. The same save made once the game's locations are freed keeps none: it is refused so.
TEST(SavedObjectFilesTest, ASaveThatEntersNoLocationGoesOnInTheFirstLocationItKeeps) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    const TempFolder home("veltor_object_files_no_entry");
    demo_run::extraSwitches = {"-cheat"};
    RunApart(home.path / "run", [](DemoRun& run) {
        const std::string folder = BeginAGame(run);
        ASSERT_TRUE(gameSession.SaveGame("good", "good", false));
        const double savedTime = gameSession.playTime;
        const std::string goodHost = SaveHost(folder, "good.sav"), noEntryHost = SaveHost(folder, "no_entry.sav");
        if (testing::Test::HasFailure()) return;
        ChunkTree tree(new Chunk());
        ASSERT_TRUE(BinFile::Load(tree.get(), goodHost.c_str()));
        Chunk* entered = tree->FindChildByTag("aTrn", Chunk::kMaxCount);
        ASSERT_NE(entered, nullptr);
        const std::string name = ChunkTextOf(entered);
        entered->Free();
        tree->Compact(true, false);
        ASSERT_EQ(tree->FindChildByTag("aTrn", Chunk::kMaxCount), nullptr);
        ASSERT_TRUE(SaveBinFile(tree.get(), noEntryHost.c_str()));

        run.Frames(30);
        ASSERT_GT(gameSession.playTime, savedTime);
        console->output.Clear();
        demo_editor::ConsoleLine(run, "LoadGame('" + Typed(folder + "no_entry.sav") + "')");
        if (testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(ConsoleText().find("is not loaded"), std::string::npos) << ConsoleText();
        EXPECT_EQ(guiManager.FindVisibleWindow("msg_save_refused"), nullptr);
        ASSERT_NE(gameSession.currentLocation, nullptr);
        ASSERT_FALSE(gameSession.visited.empty());
        EXPECT_EQ(gameSession.currentLocation, gameSession.visited.front());
        EXPECT_EQ(std::string(gameSession.currentLocation->filePath), name);
        EXPECT_NEAR(gameSession.playTime, savedTime, 0.5);
        run.Frames(5);
        ASSERT_NE(Hero(), nullptr);
        EXPECT_GT(Hero()->hitPoints, 0.0f);
    });
    demo_run::extraSwitches.clear();
}

// A damaged save whose actor's owned list names the hero and an object no actor owns (another actor),
// typed on the console to be loaded: the actor owns neither, the log says so of each id naming the
// save, and the actor's death leaves the hero in the game.
TEST(SavedObjectFilesTest, ASavesOwnedListTakesOnlyWhatAnActorCanOwn) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    const TempFolder home("veltor_object_files_owned");
    demo_run::extraSwitches = {"-cheat"};
    RunApart(home.path / "run", [](DemoRun& run) {
        const std::string folder = BeginAGame(run);
        if (testing::Test::HasFailure()) return;
        // An actor of the location that dies as an actor dies (no helper, whom a death sends away), and
        // another object.
        Actor* owner = nullptr;
        DynamicObject* other = nullptr;
        for (DynamicObject* object : demo_run::Here()->dynamicObjects->objects) {
            Actor* actor = AsActor(object);
            if (object == Hero() || (object->kindMask & kKindHelperBit)) continue;
            if (!owner && actor) owner = actor;
            else if (!other) other = object;
        }
        ASSERT_TRUE(owner && other) << "the demo location has no other actor and object";
        const int32_t ownerId = owner->id, otherId = other->id, heroId = Hero()->id;
        ASSERT_TRUE(gameSession.SaveGame("good", "good", false));
        const std::string goodHost = SaveHost(folder, "good.sav"), badHost = SaveHost(folder, "owned.sav");
        ChunkTree tree(new Chunk());
        ASSERT_TRUE(BinFile::Load(tree.get(), goodHost.c_str()));
        Chunk* objects = EnteredObjects(*tree);
        ASSERT_NE(objects, nullptr);
        Chunk* saved = nullptr;
        for (uint32_t i = 0; i < objects->Count(); ++i)
            if (objects->Child(i)->tag == MakeTag("obj") && ChunkIdOf(objects->Child(i)) == ownerId) saved = objects->Child(i);
        ASSERT_NE(saved, nullptr) << "the actor is not among the saved objects";
        auto* ids = static_cast<int32_t*>(saved->AddChildren(1, 1)->InitNamedArray("holo", 'I', 4, 2));
        ASSERT_NE(ids, nullptr);
        ids[0] = heroId;
        ids[1] = otherId;
        ASSERT_TRUE(SaveBinFile(tree.get(), badHost.c_str()));

        LogCapture::Text().clear();
        demo_editor::ConsoleLine(run, "LoadGame('" + Typed(folder + "owned.sav") + "')");
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_NE(Hero(), nullptr) << "the save did not load";
        ASSERT_EQ(Hero()->id, heroId);
        Actor* loaded = AsActor(gameSession.FindObjectById(ownerId));
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(loaded->ownedObjects.empty());
        for (const int32_t id : {heroId, otherId})
            EXPECT_NE(LogCapture::Text().find("owned.sav: chunk \"obj/holo\": id " + std::to_string(id) +
                                              " names no hologram or damage source of the location; it is not owned"),
                      std::string::npos)
                << LogCapture::Text();
        Actor* hero = Hero();
        loaded->Die();
        run.Frames(10);
        EXPECT_EQ(Hero(), hero) << "the actor's death took the hero";
        EXPECT_NE(gameSession.FindObjectById(heroId), nullptr);
        EXPECT_NE(gameSession.FindObjectById(otherId), nullptr);
    });
    demo_run::extraSwitches.clear();
}

}  // namespace saved_object_files
}  // namespace
