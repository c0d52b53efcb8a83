// Saves of the demo's game whose actors' helper slots name actors no slot may take: two actors each
// other's helper, and an actor whose helper is the hero. Typed on the console to be loaded, the slot
// stays empty and the log names the save and the id; the deaths that follow end as deaths do, with
// the hero still in the game. Under the sanitizers a ring of helpers overflowed the stack at the first
// death (each removal sent the other away again), and the hero as a helper left with his master.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "characters/actor/actor.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "game/demo_run.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "support/chunk_tree.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "world/editor/demo_editor.h"
#include "world/location/location.h"

namespace {
namespace saved_helper_slots {

using demo_run::DemoRun;
using demo_run::Hero;
using demo_run::RunApart;
using demo_run::Typed;

// The saved object of the entered location with the id.
Chunk* SavedObject(Chunk& tree, int32_t id) {
    const std::string entered = ChunkTextOf(tree.FindChildByTag("aTrn", Chunk::kMaxCount));
    Chunk* states = tree.FindChildByTag("trns", Chunk::kMaxCount);
    for (uint32_t i = 0; states && i < states->Count(); ++i) {
        Chunk* location = states->Child(i);
        if (ChunkTextOf(location->Child(0)) != entered) continue;
        Chunk* objects = location->FindChildByTag("dyn", Chunk::kMaxCount);
        for (uint32_t j = 0; objects && j < objects->Count(); ++j) {
            Chunk* object = objects->Child(j);
            if (object->type == 'L' && object->tag == MakeTag("obj") && ChunkIdOf(object) == id) return object;
        }
    }
    return nullptr;
}

// The saved object's first helper slot names the id, as a helper standing in the location is saved.
void NameHelper(Chunk* object, int32_t helperId) {
    ASSERT_NE(object, nullptr);
    ChunkWriter writer;
    ASSERT_NE(writer.Attach(object), nullptr);
    writer.BeginList("help", 0);
    writer.AddChars(2, "help", 0, 1);
    writer.AddInt("id", helperId);
    writer.EndList(false);
    writer.Detach();
}

Actor* ActorNamed(const char* definition) {
    for (DynamicObject* object : demo_run::Here()->dynamicObjects->objects)
        if (object->definitionName == definition && object != Hero()) return AsActor(object);
    return nullptr;
}

TEST(SavedHelperSlotsTest, ASavesHelperSlotTakesNoRingOfHelpersNorTheHero) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    const TempFolder home("veltor_saved_helper_slots");
    demo_run::extraSwitches = {"-cheat"};
    RunApart(home.path / "run", [](DemoRun& run) {
        run.BeginQuickGame();
        ASSERT_TRUE(run.FramesUntil([] { return Hero() != nullptr && !guiManager.IsMenuModeOn(); }, 600))
            << "no game after the hero choice";
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ends";
        const std::string folder = gameSession.UserFolder(true);
        Actor* goblin = ActorNamed("goblin");
        Actor* brawler = ActorNamed("brawler");
        Actor* archer = ActorNamed("archer");
        ASSERT_TRUE(goblin && brawler && archer) << "the demo location lacks its goblin, brawler or archer";
        const int32_t goblinId = goblin->id, brawlerId = brawler->id, archerId = archer->id, heroId = Hero()->id;
        ASSERT_TRUE(gameSession.SaveGame("good", "good", false));
        std::string goodHost, badHost;
        ASSERT_TRUE(gameSession.ResolveSavePath(folder + "good.sav", goodHost));
        ASSERT_TRUE(gameSession.ResolveSavePath(folder + "helpers.sav", badHost));
        ChunkTree tree(new Chunk());
        ASSERT_TRUE(BinFile::Load(tree.get(), goodHost.c_str()));
        NameHelper(SavedObject(*tree, goblinId), brawlerId);
        NameHelper(SavedObject(*tree, brawlerId), goblinId);
        NameHelper(SavedObject(*tree, archerId), heroId);
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(SaveBinFile(tree.get(), badHost.c_str()));

        LogCapture::Text().clear();
        demo_editor::ConsoleLine(run, "LoadGame('" + Typed(folder + "helpers.sav") + "')");
        if (testing::Test::HasFatalFailure()) return;
        run.Frames(2);
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr) << "the save did not load";
        ASSERT_EQ(hero->id, heroId);
        goblin = AsActor(gameSession.FindObjectById(goblinId));
        brawler = AsActor(gameSession.FindObjectById(brawlerId));
        archer = AsActor(gameSession.FindObjectById(archerId));
        ASSERT_TRUE(goblin && brawler && archer);

        // The actor read first takes the other; the other's slot, naming its own master, stays empty.
        Actor* first = goblinId < brawlerId ? goblin : brawler;
        Actor* second = first == goblin ? brawler : goblin;
        EXPECT_EQ(first->HelperState(0), Actor::kHelperPlaced);
        EXPECT_EQ(second->master.Get(), first);
        EXPECT_EQ(second->HelperState(0), Actor::kHelperNone);
        EXPECT_EQ(first->master.Get(), nullptr);
        EXPECT_EQ(archer->HelperState(0), Actor::kHelperNone);
        EXPECT_EQ(hero->master.Get(), nullptr);
        const std::string log = LogCapture::Text();
        EXPECT_NE(log.find("helpers.sav: chunk \"help/id\": id " + std::to_string(first->id) +
                           " names this actor's own master; the slot is not set"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("helpers.sav: chunk \"help/id\": id " + std::to_string(heroId) +
                           " names the hero, who is no actor's helper; the slot is not set"),
                  std::string::npos)
            << log;

        // The deaths: the master's sends its helper away, the helper's is a send-away of its own.
        for (const int32_t id : {first->id, second->id, archerId}) {
            if (Actor* actor = AsActor(gameSession.FindObjectById(id))) actor->Die();
            run.Frames(60);
        }
        EXPECT_EQ(Hero(), hero) << "a death took the hero";
        EXPECT_NE(gameSession.FindObjectById(heroId), nullptr);
    });
    demo_run::extraSwitches.clear();
}

}  // namespace saved_helper_slots
}  // namespace
