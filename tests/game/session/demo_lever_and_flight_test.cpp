// Two things of the valley, each in one run of the whole program (headless, demo_run.h): the lever by
// the portal, used by a player's clicks, whose sparks burn across the road before its block for the
// field's half minute, drawn all that time, and then go out; and the main script's flight round the
// lake, which a designer who has loaded the valley into the editor types on the console as
// "LakeFlight()": the camera flies along its key file with its eye on the water, and then has its
// standard angles again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "app/shell/console.h"
#include "characters/actor/actor.h"
#include "events/active_box.h"
#include "events/fields/field_effect.h"
#include "events/fields/field_effect_manager.h"
#include "game/demo_magic.h"
#include "game/demo_run.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "level/level_object_manager.h"
#include "support/draw_recorder.h"
#include "world/location/location.h"
#include "world/editor/demo_editor.h"

namespace {
namespace lever_and_flight {

using demo_run::BeginAGamePastTheIntro;
using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::RunApart;

// The lake's middle and the flight's distance from it and height (data\lua_scripts\lake_flight.path).
constexpr float kLakeX = -420.0f, kLakeZ = -380.0f, kFlightRadius = 330.0f, kFlightHeight = 220.0f;
// The lowest window row that shows the world above the HUD (the HUD's 128 of 768 rows, at 480).
constexpr int kWorldViewBottom = 480 - 480 * 128 / 768 - 4;

Vec3 Above(const Vec3& at, float lift) { return {at.x, at.y + lift, at.z}; }

// The hero clicks the active box until done() holds: on the box where it shows above the HUD, else on
// the ground a step towards it.
void UseTheBox(DemoRun& run, const char* name, const std::function<bool()>& done) {
    ASSERT_TRUE(run.FramesUntil(
        [&] {
            if (done()) return true;
            Actor* hero = Hero();
            LevelObject* box = Here()->levelObjects->FindByName(name, ActiveBox::kKindBit);
            if (!hero || !box || !(hero->actionState & Actor::kActionIdle)) return false;
            Vec3 at;
            box->GetPosition(at);
            const float dx = at.x - hero->position.x, dz = at.z - hero->position.z;
            const float distance = std::hypot(dx, dz);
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
                const auto point = run.ScreenPointOf({x, Here()->GroundHeightAt(x, z), z});
                if (!point || point->second > kWorldViewBottom) continue;
                run.Click(point->first, point->second, 1, 1, 1);
                break;
            }
            return false;
        },
        900))
        << "clicks did not use the " << name;
}

FieldEffect* FieldNamed(const char* name) {
    if (!Here()->damageFields) return nullptr;
    for (FieldEffect* field : Here()->damageFields->items)
        if (field->name && *field->name == name && !field->removed) return field;
    return nullptr;
}

// The draws of the picture in the next frame.
int NextFrameDrawsOf(DemoRun& run, uint32_t picture) {
    draw_recording::recorder->draws.clear();
    run.Frame();
    int count = 0;
    for (const draw_recording::Drawn& draw : draw_recording::recorder->draws) count += draw.texture == picture;
    return count;
}

class DemoLeverAndFlightTest : public demo_run::DemoTest {
protected:
    DemoLeverAndFlightTest() : DemoTest("veltor_lever_and_flight") {}
};

TEST_F(DemoLeverAndFlightTest, TheLeversSparksBurnAcrossTheRoadForTheFieldsTime) {
    demo_run::nullBackendMaker = draw_recording::MakeRecorder;
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        run.Frames(30);
        LevelObject* block = Here()->levelObjects->FindByName("road_block", 0);
        ASSERT_NE(block, nullptr);
        const uint32_t halo = demo_run::DrawnAs("data\\fx\\demo\\halo");
        ASSERT_NE(halo, 0u);
        UseTheBox(run, "lever", [] { return FieldNamed("lever_sparks") != nullptr; });
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        const int pulledAt = run.frames;
        const auto since = [&] { return (run.frames - pulledAt) / 30; };
        FieldEffect* sparks = FieldNamed("lever_sparks");
        EXPECT_GE(sparks->pieces.size(), 9u) << "the field lays too few sparks over its disc";
        // The hero walks up the road towards the block, where the sparks show; late in the field's
        // half minute they burn there still.
        ASSERT_TRUE(demo_run::WalkToward(run, block->position.x, block->position.z - 80.0f, 200.0f, 20 * 30))
            << "the hero did not reach the closed road";
        ASSERT_LT(since(), 22) << "the walk up the road took too long to see the sparks in the field's time";
        run.FramesUntil([&] { return since() >= 24; }, 30 * 30);
        const int burning = NextFrameDrawsOf(run, halo);
        run.FramesUntil([&] { return since() >= 32; }, 30 * 30);
        EXPECT_EQ(FieldNamed("lever_sparks"), nullptr) << "the field outlives its half minute";
        // The hero stands where he stood: what the sparks drew is what went out.
        EXPECT_GE(burning - NextFrameDrawsOf(run, halo), 9) << "the sparks did not burn to the field's end, or burn on";
    });
    demo_run::nullBackendMaker = nullptr;
}

TEST_F(DemoLeverAndFlightTest, TheScriptsFlightCirclesTheLakeWithItsEyeOnTheWater) {
    demo_run::extraSwitches = demo_editor::Switches();
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_editor::LoadTheDemoInTheEditor(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        run.Frames(10);
        Camera& camera = Here()->camera;
        const float standardPitch = camera.standardPitch;
        // The eye keeps its distance from the lake and its height all the way round, passes the far
        // (west) side and the near one, and looks at the water throughout.
        demo_editor::ConsoleLine(run, "LakeFlight()");
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        float nearest = 1e9f, farthest = 0.0f, lowest = 1e9f, highest = -1e9f, westmost = 1e9f, eastmost = -1e9f;
        float worstLook = 1.0f;
        for (int frame = 0; frame < 12 * 30 - 15; ++frame) {
            run.Frame();
            const Vec3 eye = camera.Eye();
            const float across = std::hypot(eye.x - kLakeX, eye.z - kLakeZ);
            nearest = std::min(nearest, across);
            farthest = std::max(farthest, across);
            lowest = std::min(lowest, eye.y);
            highest = std::max(highest, eye.y);
            westmost = std::min(westmost, eye.x);
            eastmost = std::max(eastmost, eye.x);
            const Vec3 toLake{kLakeX - eye.x, -eye.y, kLakeZ - eye.z};
            const Vec3 look = camera.Direction();
            const float lengths = std::sqrt(toLake.x * toLake.x + toLake.y * toLake.y + toLake.z * toLake.z) *
                                  std::sqrt(look.x * look.x + look.y * look.y + look.z * look.z);
            worstLook = std::min(worstLook, (toLake.x * look.x + toLake.y * look.y + toLake.z * look.z) / lengths);
        }
        EXPECT_GT(nearest, kFlightRadius * 0.85f) << "the flight came close over the lake";
        EXPECT_LT(farthest, kFlightRadius * 1.15f) << "the flight strayed from the lake";
        EXPECT_GT(lowest, kFlightHeight - 20.0f);
        EXPECT_LT(highest, kFlightHeight + 20.0f);
        EXPECT_LT(westmost, kLakeX - kFlightRadius * 0.8f) << "the flight did not pass the lake's far side";
        EXPECT_GT(eastmost, kLakeX + kFlightRadius * 0.8f) << "the flight did not pass the lake's near side";
        EXPECT_GT(worstLook, 0.99f) << "the eye left the lake during the flight";
        // Ended, the camera has its standard angles again.
        run.Frames(45);
        EXPECT_FLOAT_EQ(camera.pitch, standardPitch) << "the camera did not get its standard angles back";
    });
    demo_run::extraSwitches.clear();
}

}  // namespace lever_and_flight
}  // namespace
