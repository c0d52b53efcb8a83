// The location's list in a saved game, written and applied through a chunk tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "characters/ai/behaviour_command.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/behaviour/global_behaviours.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "sound/sound3d.h"
#include "world/location/location.h"
#include "world/location/saved_chunk_tree.h"
#include "world/sky/time_environment.h"
#include "world/sky/time_environment_table.h"

namespace {


void AddEnvironments(Location& location) {
    for (const char* name : {"DAY", "NIGHT"}) {
        auto environment = std::make_unique<TimeEnvironment>();
        environment->name = name;
        location.timeEnvironments->Add(std::move(environment));
    }
}

class SaveStateTest : public testing::Test {
protected:
    void SetUp() override {
        for (Location* location : {&source, &target}) {
            ASSERT_TRUE(location->CreateTerrainGrid(2, 2, "levels\\road.trn"));
            location->SetNames("levels\\road.trn");
            AddEnvironments(*location);
        }
        source.frameNumber = 41;
        source.visitCount = 3;
        source.experienceBasis = 120;
        source.camera.distance = 512.0f;
        source.timeEnvironments->GoToIndex(1, 0.0f);
    }
    // The source's list, as the session writes it, with extra elements after it.
    void Write(SavedChunkTree& tree, void (*extra)(ChunkWriter&) = nullptr) {
        ChunkWriter writer;
        writer.BeginList("trn", 0);
        source.WriteSaveState(writer);
        if (extra) extra(writer);
        writer.EndList(false);
        tree.root = writer.Detach();
    }
    void Apply(const SavedChunkTree& tree) {
        ChunkReader reader(tree.root);
        target.ReadSaveState(reader);
    }

    Location source, target;
};

TEST_F(SaveStateTest, RoundTripRestoresStateAndSkipsUnknownTags) {
    SavedChunkTree tree;
    // An unknown element must not stop the reading of the ones after it.
    Write(tree, [](ChunkWriter& writer) {
        writer.AddInts(2, "zzzz", 1, 2);
        writer.AddInt("actC", 9);
    });
    // The behaviours and object states, with nothing to hold, are dropped as empty lists.
    EXPECT_EQ(tree.Tags(),
              (std::vector<std::string>{"file", "updN", "actC", "cam", "mExp", "time", "dyn", "zzzz", "actC"}));
    ChunkReader file(tree.root);
    EXPECT_STREQ(file.GetString("", false), "levels\\road.trn");

    target.frameNumber = 0;  // the session's "always apply"
    LocationSounds* const elsewhere = &source.sounds;
    sound3D.loadingSounds = elsewhere;
    Apply(tree);
    EXPECT_EQ(target.frameNumber, 41);
    EXPECT_EQ(target.visitCount, 9);
    EXPECT_EQ(target.experienceBasis, 120);
    EXPECT_EQ(target.camera.distance, 512.0f);
    EXPECT_EQ(target.timeEnvironments->CurrentIndex(), 1);
    EXPECT_EQ(target.loading, 0);
    EXPECT_EQ(sound3D.loadingSounds, elsewhere);  // put back after reading
    sound3D.loadingSounds = nullptr;
}

TEST_F(SaveStateTest, TheSameListAppliedTwiceAppliesOnce) {
    SavedChunkTree tree;
    Write(tree);
    target.frameNumber = 0;
    Apply(tree);
    ASSERT_EQ(target.visitCount, 3);
    target.visitCount = 4;  // the location moved on, but no frame has passed
    Apply(tree);
    EXPECT_EQ(target.visitCount, 4);
    target.frameNumber = 42;
    Apply(tree);
    EXPECT_EQ(target.visitCount, 3);
}

TEST_F(SaveStateTest, ResetsBeforeReadingAndKeepsTimeWithoutElement) {
    // An environment without a name or index writes no "time"; the target keeps its own.
    source.timeEnvironments->Clear();
    SavedChunkTree tree;
    Write(tree);
    const std::vector<std::string> tags = tree.Tags();
    EXPECT_EQ(std::find(tags.begin(), tags.end(), "time"), tags.end());
    EXPECT_EQ(std::find(tags.begin(), tags.end(), "map"), tags.end());  // no fog layer

    SavedChunkTree bare;
    {
        ChunkWriter writer;
        writer.BeginList("trn", 0);
        writer.AddUInt("updN", 7);
        writer.EndList(false);
        bare.root = writer.Detach();
    }
    target.timeEnvironments->GoToIndex(1, 0.0f);
    target.experienceBasis = 50;
    target.cutsceneBlend = 0.5f;
    target.aiHoldState = 1;
    target.visitCount = 2;
    Apply(bare);
    EXPECT_EQ(target.frameNumber, 7);
    EXPECT_EQ(target.experienceBasis, 0);
    EXPECT_EQ(target.cutsceneBlend, 0.0f);
    EXPECT_EQ(target.aiHoldState, 0);
    EXPECT_EQ(target.visitCount, 2);  // only what the list holds changes
    EXPECT_EQ(target.timeEnvironments->CurrentIndex(), 1);
}

// A behaviour list that waits five seconds over and over, so that setting it keeps it.
BehaviourCommandList* Waiting() {
    BehaviourCommand wait(kCmdWait);
    wait.SetArg(1, std::bit_cast<int32_t>(5.0f));
    wait.SetArg(2, std::bit_cast<int32_t>(5.0f));
    auto* list = new BehaviourCommandList;
    list->commands.push_back(wait);
    list->loopCount = 0;  // repeated without end
    return list;
}

// A location that had no behaviours to keep writes no "evMg", so applying its list leaves the global
// behaviours running there alone; a list with some brings them back in place of those.
TEST_F(SaveStateTest, GlobalBehavioursOutliveAListWithoutThem) {
    SavedChunkTree bare;
    Write(bare);
    target.frameNumber = 0;
    target.behaviours->globalBehaviours.Set(7, Waiting());
    Apply(bare);
    ASSERT_EQ(target.behaviours->globalBehaviours.slots.size(), 1u);
    EXPECT_EQ(target.behaviours->globalBehaviours.slots[0]->id, 7);

    source.behaviours->globalBehaviours.Set(3, Waiting());
    source.frameNumber = 42;
    SavedChunkTree kept;
    Write(kept);
    EXPECT_NE(kept.Find("evMg"), nullptr);
    Apply(kept);
    ASSERT_EQ(target.behaviours->globalBehaviours.slots.size(), 1u);
    EXPECT_EQ(target.behaviours->globalBehaviours.slots[0]->id, 3);
}

}  // namespace
