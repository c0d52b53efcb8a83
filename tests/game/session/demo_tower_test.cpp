// The crate tower's storeys as a player meets them in the demo (the whole program, headless, by the
// pointer, demo_run.h): stepping in under the deck, the upper storey fades away over the hero and the
// ground storey's floor picture shows; stepping out brings it back; the stair takes the hero up onto
// the deck, where he stands a storey higher on its boards with everything shown. His steps knock on
// the ground storey's concrete floor and ring on the deck's iron-shod boards.

#include "game/demo_run.h"
#include "game/demo_magic.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "level/level_object_manager.h"
#include "models/objects/level_object.h"
#include "sound/location_sounds.h"
#include "sound/sound3d_source.h"
#include "support/draw_recorder.h"
#include "support/temp_folder.h"

namespace {
namespace demo_tower {

using demo_run::DemoRun;
using demo_run::WalkToward;
using demo_run::Here;
using demo_run::Hero;
using demo_run::RunApart;
using draw_recording::Drawn;

// How a floor picture is drawn in the next frame.
struct FloorSeen {
    int draws = 0;   // draws with the picture
    int opaque = 0;  // of which at full alpha
};

FloorSeen NextFrameOf(DemoRun& run, uint32_t picture) {
    draw_recording::recorder->draws.clear();
    run.FrameTrace();
    FloorSeen seen;
    for (const Drawn& draw : draw_recording::recorder->draws)
        if (draw.texture == picture && !draw.screen) {
            ++seen.draws;
            seen.opaque += (draw.colour >> 24) == 0xFF;
        }
    return seen;
}

// A click on the first of the places that shows on the screen with the pointer finding what wanted
// says; false when none does.
bool ClickFirst(DemoRun& run, const std::vector<Vec3>& places, const std::function<bool()>& wanted) {
    for (const Vec3& place : places) {
        const auto shown = run.ScreenPointOf(place);
        if (!shown) continue;
        run.MoveTo(shown->first, shown->second, 2);
        if (!guiManager.mouseFree || Here()->cursorObject.Get() || Here()->areaObject || !wanted()) continue;
        run.Click(shown->first, shown->second, 1, 1, 3);
        return true;
    }
    return false;
}

// The footstep samples begun at the hero since the last look: new sound sources of a step's sample
// where he stands, by file name ("step_metal1.wav").
struct StepsHeard {
    int32_t lastId = 0;
    std::set<std::string> samples;

    void Listen() {
        const LocationSounds& sounds = Here()->sounds;
        for (int32_t i = 0; i < sounds.sources.count; ++i) {
            const Sound3DSource* source = sounds.sources[i];
            if (source->id <= lastId) continue;
            const float dx = source->position.x - Hero()->position.x, dz = source->position.z - Hero()->position.z;
            const size_t name = source->name.find("\\step_");
            if (name != std::string::npos && dx * dx + dz * dz < 30.0f * 30.0f) samples.insert(source->name.substr(name + 1));
        }
        lastId = std::max(lastId, sounds.idCounter);
    }
    // Forgets what was heard, from now on.
    void Restart() {
        Listen();
        samples.clear();
    }
    bool Heard(const std::string& prefix) const {
        return std::any_of(samples.begin(), samples.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    }
    std::string All() const {
        std::string all;
        for (const std::string& s : samples) all += " " + s;
        return all.empty() ? " none" : all;
    }
};

class DemoTowerTest : public demo_run::DemoTest {
protected:
    DemoTowerTest() : DemoTest("veltor_demo_tower") {}
};

// In one game: in under the deck (the upper storey fades, the ground storey's flags show), out again
// (the deck shows), then up the stair onto the deck (the hero a storey higher, on its boards).
TEST_F(DemoTowerTest, TheUpperStoreyOpensOverTheHeroAndTheStairTakesHimOntoTheDeck) {
    demo_run::nullBackendMaker = draw_recording::MakeRecorder;
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        LevelObject* tower = Here()->levelObjects->FindByName("tower", 0);
        ASSERT_NE(tower, nullptr) << "the demo location has no tower";
        Vec3 foot;
        tower->GetWorldPosition(foot);
        const uint32_t boards = demo_run::DrawnAs("data\\models\\demo\\tower_boards");
        const uint32_t flags = demo_run::DrawnAs("data\\models\\demo\\tower_flags");
        ASSERT_NE(boards, 0u) << "the upper storey's floor picture does not load";
        ASSERT_NE(flags, 0u) << "the ground storey's floor picture does not load";

        // Before the doorway (south of the tower): the deck is drawn whole in its boards.
        ASSERT_TRUE(WalkToward(run, foot.x, foot.z + 130.0f, 25.0f, 1500)) << "the hero never reached the doorway";
        run.Frames(10);
        EXPECT_GT(NextFrameOf(run, boards).opaque, 0) << "the deck's boards are not drawn from outside";

        // In through the doorway, under the deck: a click on the floor just inside.
        std::vector<Vec3> inside;
        for (const float z : {60.0f, 50.0f, 40.0f, 30.0f, 20.0f})
            for (const float x : {0.0f, 10.0f, -10.0f}) inside.push_back({foot.x + x, foot.y + 3.0f, foot.z + z});
        StepsHeard steps;
        steps.Restart();
        ASSERT_TRUE(ClickFirst(run, inside, [] { return Here()->levelObjects->pickedAreaObject == nullptr; }))
            << "no place inside the doorway can be clicked past the deck";
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                steps.Listen();
                return (Hero()->actionState & Actor::kActionIdle) != 0;
            },
            600));
        EXPECT_TRUE(steps.Heard("step_concrete")) << "no step knocked on the concrete floor; heard:" << steps.All();
        EXPECT_LT(Hero()->position.z, foot.z + 75.0f) << "the hero did not step in under the deck";
        EXPECT_LT(Hero()->position.y, foot.y + 20.0f) << "the hero inside stands on no ground floor";
        run.Frames(30);
        const FloorSeen under = NextFrameOf(run, boards);
        EXPECT_EQ(under.opaque, 0) << "the upper storey still shows over the hero inside (" << under.draws << " draws)";
        EXPECT_GT(NextFrameOf(run, flags).draws, 0) << "the ground storey's floor picture is not drawn";

        // Out again: the upper storey comes back.
        ASSERT_TRUE(WalkToward(run, foot.x, foot.z + 150.0f, 25.0f, 900)) << "the hero could not step out";
        run.Frames(30);
        EXPECT_GT(NextFrameOf(run, boards).opaque, 0) << "the upper storey stays hidden after the hero left";

        // Round to the stair's foot (north of the tower) and a click on the deck: up the stair.
        ASSERT_TRUE(WalkToward(run, foot.x + 160.0f, foot.z + 60.0f, 30.0f, 1500));
        ASSERT_TRUE(WalkToward(run, foot.x + 120.0f, foot.z - 300.0f, 30.0f, 1500));
        ASSERT_TRUE(WalkToward(run, foot.x, foot.z - 300.0f, 30.0f, 1500)) << "the hero never reached the stair";
        // A click on the stair, as high up it as shows, then on the deck once it shows.
        std::vector<Vec3> stair;
        for (float z = -100.0f; z >= -250.0f; z -= 25.0f)
            stair.push_back({foot.x, foot.y + 105.0f * (z + 275.0f) / 200.0f, foot.z + z});
        ASSERT_TRUE(ClickFirst(run, stair, [] { return Here()->levelObjects->pickedAreaObject != nullptr; }))
            << "the pointer finds no step of the stair";
        ASSERT_TRUE(run.FramesUntil([] { return (Hero()->actionState & Actor::kActionIdle) != 0; }, 900));
        EXPECT_GT(Hero()->position.y, foot.y + 20.0f) << "the hero did not set foot on the stair";
        const std::vector<Vec3> onTheDeck = {{foot.x, foot.y + 105.0f, foot.z - 20.0f},
                                             {foot.x, foot.y + 105.0f, foot.z - 50.0f}};
        const bool clicked = ClickFirst(run, onTheDeck, [&] {
            const LevelObjectManager& objects = *Here()->levelObjects;
            return objects.pickedAreaObject && objects.pickedAreaPoint.y > foot.y + 95.0f;
        });
        ASSERT_TRUE(clicked) << "the pointer finds no deck over the stair";
        ASSERT_TRUE(run.FramesUntil([] { return (Hero()->actionState & Actor::kActionIdle) != 0; }, 900));
        EXPECT_GT(Hero()->position.y, foot.y + 95.0f) << "the hero did not climb onto the deck";
        EXPECT_LT(std::fabs(Hero()->position.z - foot.z), 80.0f) << "the hero stands off the deck";
        run.Frames(30);
        EXPECT_GT(NextFrameOf(run, boards).opaque, 0) << "the deck the hero stands on is not drawn";

        // Across the deck to its far side: his steps ring on its iron-shod boards.
        const float startZ = Hero()->position.z;
        std::vector<Vec3> farSide;
        for (const float z : {40.0f, 30.0f, 20.0f})
            for (const float x : {0.0f, 20.0f, -20.0f}) farSide.push_back({foot.x + x, foot.y + 105.0f, foot.z + z});
        steps.Restart();
        ASSERT_TRUE(ClickFirst(run, farSide, [&] {
            const LevelObjectManager& objects = *Here()->levelObjects;
            return objects.pickedAreaObject && objects.pickedAreaPoint.y > foot.y + 95.0f;
        })) << "the pointer finds no far side of the deck";
        ASSERT_TRUE(run.FramesUntil([] { return (Hero()->actionState & Actor::kActionIdle) == 0; }, 60))
            << "the hero does not set off across the deck";
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                steps.Listen();
                return (Hero()->actionState & Actor::kActionIdle) != 0;
            },
            900));
        EXPECT_GT(Hero()->position.z - startZ, 40.0f) << "the hero did not cross the deck";
        EXPECT_GT(Hero()->position.y, foot.y + 95.0f) << "the hero left the deck";
        EXPECT_TRUE(steps.Heard("step_metal")) << "no step rang on the deck; heard on it:" << steps.All();
        EXPECT_FALSE(steps.Heard("step_concrete")) << "steps on the deck knock as on the floor below";
    });
    demo_run::nullBackendMaker = nullptr;
}

}  // namespace demo_tower
}  // namespace
