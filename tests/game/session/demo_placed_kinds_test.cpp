// Placed kinds of the valley as a player meets them, in one game (the whole program headless on the
// repository's data, demo_run.h): the boulder on the lake's shore stands in the lake's mirror, where
// the plain boulders of the valley do not, and so does the gate guard on the beach beside it; and the invisible bank at the rain hollow's east side,
// which nothing draws, turns the hero's walk when a click sends him beyond it.

#include "game/demo_run.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/camera/camera.h"
#include "characters/actor/actor.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "models/objects/level_object.h"
#include "platform/platform_event.h"
#include "platform/render/null_backend.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_placed_kinds {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::RunApart;
using demo_run::WalkToward;

// Each draw in the world: its vertex count, where its world matrix puts the model's origin, and
// whether the view it is drawn through is mirrored (the water's reflection pass, whose view matrix
// turns space inside out).
struct WorldDraw {
    int vertices = 0;
    Vec3 at{};
    bool mirroredView = false;
};

class WorldDrawRecorder : public NullBackend {
public:
    void Draw(const DrawCall& call, const DrawState& state) override {
        const bool screen = (call.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
        if (!screen) {
            const float* v = state.view;
            const float det = v[0] * (v[4] * v[8] - v[5] * v[7]) - v[1] * (v[3] * v[8] - v[5] * v[6]) +
                              v[2] * (v[3] * v[7] - v[4] * v[6]);
            draws.push_back({call.vertexCount, {state.world[9], state.world[10], state.world[11]}, det < 0.0f});
        }
        NullBackend::Draw(call, state);
    }
    std::vector<WorldDraw> draws;
};

WorldDrawRecorder* recorder = nullptr;
std::unique_ptr<NullBackend> MakeRecorder() {
    auto made = std::make_unique<WorldDrawRecorder>();
    recorder = made.get();
    return made;
}

// The world draws of the next frame.
std::vector<WorldDraw> NextFrameDraws(DemoRun& run) {
    recorder->draws.clear();
    run.Frame();
    return recorder->draws;
}

float Across(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The vertex counts of the draws whose model stands at that place, in the plain or the mirrored view.
std::vector<int> DrawnAt(const std::vector<WorldDraw>& draws, const Vec3& at, bool mirroredView) {
    std::vector<int> counts;
    for (const WorldDraw& draw : draws)
        if (draw.mirroredView == mirroredView && Across(draw.at, at) < 1.0f && std::fabs(draw.at.y - at.y) < 50.0f)
            counts.push_back(draw.vertices);
    std::sort(counts.begin(), counts.end());
    return counts;
}

// Turns the view left by short presses of the camera key (the left arrow), letting it come to rest
// after each, until the condition holds; false when a full turn never shows it.
template <typename Condition>
bool TurnTheViewUntil(DemoRun& run, Condition holds) {
    Camera& camera = Here()->camera;
    for (int press = 0; press < 32; ++press) {
        if (holds()) return true;
        PlatformEvent down;
        down.type = PlatformEventType::KeyDown;
        down.scanCode = demo_run::ScanCodeOf("eleft");
        run.Post(down);
        run.Frames(2);
        PlatformEvent up = down;
        up.type = PlatformEventType::KeyUp;
        run.Post(up);
        run.FramesUntil([&] { return camera.yaw == camera.targetYaw; }, 30);
    }
    return holds();
}

bool Inside(const Vec3& at, const LevelObject& object) {
    return at.x > object.boxMin.x && at.x < object.boxMax.x && at.z > object.boxMin.z && at.z < object.boxMax.z;
}

class DemoPlacedKindsTest : public demo_run::DemoTest {
protected:
    DemoPlacedKindsTest() : DemoTest("veltor_demo_placed_kinds") {}
    void TearDown() override { demo_run::nullBackendMaker = nullptr; }
};

// By the lake near the entry, the shore boulder is drawn twice a frame, plainly and in the water's
// mirrored view with the same vertices, while a boulder that is not set to mirror is drawn plainly
// only. Then at the rain hollow, the bank east of it shows nothing where it stands, yet a click on the
// ground beyond it takes the hero round its end (a walk straight on would cross its line a few units
// off its middle) or stops him short of it.
TEST_F(DemoPlacedKindsTest, TheShoreBoulderStandsInTheLakesMirrorAndTheInvisibleBankTurnsTheWalk) {
    demo_run::nullBackendMaker = MakeRecorder;
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        LevelObject* boulder = Here()->levelObjects->FindByName("shore_boulder", LevelObject::kKindModel);
        LevelObject* bank = Here()->levelObjects->FindByName("hollow_bank", LevelObject::kKindDevInvisModel);
        ASSERT_NE(boulder, nullptr) << "the valley has no shore boulder";
        ASSERT_NE(bank, nullptr) << "the valley has no invisible bank";
        // The other boulders, of the same model and not set to mirror.
        const std::string rock = boulder->GetResourceName() ? boulder->GetResourceName() : "";
        ASSERT_FALSE(rock.empty());
        std::vector<Vec3> plainRocks;
        for (LevelObject* object : Here()->levelObjects->objects)
            if (object != boulder && !object->mirror && object->GetResourceName() && rock == object->GetResourceName())
                plainRocks.push_back(object->position);
        ASSERT_FALSE(plainRocks.empty()) << "the valley has no plain boulder to compare with";

        {
            SCOPED_TRACE("the shore boulder in the lake's mirror");
            ASSERT_TRUE(WalkToward(run, boulder->position.x + 60.0f, boulder->position.z + 20.0f, 25.0f, 900))
                << "the hero did not come to the shore boulder";
            run.Frames(5);
            // The view turned by the camera key, as a player looks about, until a plain boulder shows
            // beside the shore boulder.
            ASSERT_TRUE(TurnTheViewUntil(run, [&] {
                return run.ScreenPointOf(boulder->position) &&
                       std::any_of(plainRocks.begin(), plainRocks.end(), [&](const Vec3& at) { return bool(run.ScreenPointOf(at)); });
            })) << "no turn of the view shows a plain boulder beside the shore boulder";
            ASSERT_TRUE(Here()->IsWaterVisible()) << "the lake is out of view by its shore";
            const std::vector<WorldDraw> draws = NextFrameDraws(run);
            const std::vector<int> plain = DrawnAt(draws, boulder->position, false);
            const std::vector<int> mirrored = DrawnAt(draws, boulder->position, true);
            ASSERT_FALSE(plain.empty()) << "the shore boulder is not drawn";
            EXPECT_EQ(mirrored, plain) << "the shore boulder is not drawn in the lake's mirror as it stands";
            int plainRocksDrawn = 0;
            for (const Vec3& at : plainRocks) {
                plainRocksDrawn += !DrawnAt(draws, at, false).empty();
                EXPECT_TRUE(DrawnAt(draws, at, true).empty())
                    << "a boulder not set to mirror stands in the lake's mirror at " << at.x << " " << at.z;
            }
            // Without a plain boulder in view the check above would see nothing.
            EXPECT_GT(plainRocksDrawn, 0) << "no plain boulder is in view by the shore";
        }

        {
            // The gate guard on the beach beside it is set to show in the water too (renderMirror),
            // as he stands.
            SCOPED_TRACE("the gate guard in the lake's mirror");
            DynamicObject* guard = nullptr;
            for (DynamicObject* object : Here()->dynamicObjects->objects)
                if (object->definitionName == "guard") guard = object;
            ASSERT_NE(guard, nullptr) << "the valley has no gate guard";
            ASSERT_TRUE(TurnTheViewUntil(run, [&] { return bool(run.ScreenPointOf(guard->position)) && Here()->IsWaterVisible(); }))
                << "no turn of the view shows the guard by the lake";
            const std::vector<WorldDraw> draws = NextFrameDraws(run);
            const std::vector<int> plain = DrawnAt(draws, guard->position, false);
            ASSERT_FALSE(plain.empty()) << "the guard is not drawn";
            EXPECT_EQ(DrawnAt(draws, guard->position, true), plain) << "the guard is not drawn in the lake's mirror as he stands";
        }

        {
            SCOPED_TRACE("the invisible bank at the rain hollow");
            const float westX = bank->boxMin.x - 60.0f, eastX = bank->boxMax.x + 60.0f, z = bank->position.z;
            ASSERT_TRUE(WalkToward(run, westX, z, 25.0f, 1800)) << "the hero did not come to the hollow's east side";
            run.Frames(5);
            ASSERT_TRUE(run.ScreenPointOf(bank->position)) << "the bank's place is out of view";
            const std::vector<WorldDraw> draws = NextFrameDraws(run);
            ASSERT_FALSE(draws.empty());
            for (const WorldDraw& draw : draws)
                EXPECT_FALSE(Inside(draw.at, *bank) && draw.at.y > bank->boxMin.y - 50.0f && draw.at.y < bank->boxMax.y + 50.0f)
                    << "something is drawn where the invisible bank stands: " << draw.vertices << " vertices";

            // A click on the ground beyond the bank.
            ASSERT_TRUE(run.ClickWorld({eastX, Here()->TerrainHeightAt(eastX, z), z}, 1)) << "the ground beyond the bank is out of view";
            const Vec3 from = Hero()->position;
            // Where the hero crosses the bank's middle line, off its middle: past its end (half its
            // length), less the grain of a quarter cell at which the walk network is cut.
            const float middleX = (bank->boxMin.x + bank->boxMax.x) * 0.5f, halfLength = (bank->boxMax.z - bank->boxMin.z) * 0.5f;
            float crossedAt = -1.0f, lastX = from.x;
            run.FramesUntil(
                [&] {
                    const Vec3& at = Hero()->position;
                    if (lastX < middleX && at.x >= middleX && crossedAt < 0.0f) crossedAt = std::fabs(at.z - z);
                    lastX = at.x;
                    return Across(at, from) > 5.0f && (Hero()->actionState & Actor::kActionIdle);
                },
                900);
            const Vec3 to = Hero()->position;
            EXPECT_GT(Across(to, from), 5.0f) << "the click beyond the bank did not move the hero";
            if (to.x > bank->boxMax.x)
                EXPECT_GT(crossedAt, std::max(50.0f, halfLength - 15.0f))
                    << "the hero walked through the invisible bank, " << crossedAt << " off its middle";
            else
                EXPECT_LT(to.x, bank->boxMin.x) << "the hero stopped inside the bank";
        }
    });
}

}  // namespace demo_placed_kinds
}  // namespace
