// An object a designer adds in the editor is the one selected, by the program's own input on the
// demo: a dynamic object loaded from the console while a level object has the same id follows the
// cursor and carries the selection's axes, and the level object stays where it stood.

#include "game/demo_run.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "characters/objects/dynamic_object.h"
#include "game/session/game_session.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "models/objects/level_object.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_types.h"
#include "support/temp_folder.h"
#include "world/editor/demo_editor.h"
#include "world/location/location.h"

namespace {
namespace editor_added_object {

using demo_run::DemoRun;
using demo_run::RunApart;

// The place of the vertical yellow line of the selection's axes: 2000 units tall through the
// selected object's position.
struct AxisLine {
    float x, z;
};

// A Null backend that keeps the places of the selection's vertical axis lines.
class AxisRecorder : public NullBackend {
public:
    void Draw(const DrawCall& call, const DrawState& state) override {
        if (call.primitive == D3DPT_LINELIST && call.vertexCount == 2 && call.vertices && (call.fvf & D3DFVF_DIFFUSE) &&
            (call.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZ) {
            const size_t colourAt = (call.fvf & D3DFVF_NORMAL) ? 24 : 12;
            uint32_t colour = 0;
            std::memcpy(&colour, call.vertices + colourAt, sizeof colour);
            float a[3], b[3];
            std::memcpy(a, call.vertices, sizeof a);
            std::memcpy(b, call.vertices + call.stride, sizeof b);
            if (colour == 0xFFFFFF00u && std::fabs(std::fabs(a[1] - b[1]) - 2000.0f) < 1.0f) lines.push_back({a[0], a[2]});
        }
        NullBackend::Draw(call, state);
    }
    std::vector<AxisLine> lines;
};

AxisRecorder* recorder = nullptr;

std::unique_ptr<NullBackend> MakeRecorder() {
    auto made = std::make_unique<AxisRecorder>();
    recorder = made.get();
    return made;
}

Location* Here() { return gameSession.currentLocation; }

bool EditorLive() { return Here() && Here()->hero && !guiManager.IsMenuModeOn() && Here()->editMode; }

float GroundDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(EditorAddedObjectTest, ALoadedDynamicObjectAndOnlyItFollowsTheCursor) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    demo_run::nullBackendMaker = MakeRecorder;
    demo_run::extraSwitches = demo_editor::Switches();
    TempFolder home{"veltor_editor_added_object"};
    RunApart(home.path / "run", [](DemoRun& run) {
        demo_editor::LoadTheDemoInTheEditor(run);
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(run.FramesUntil(EditorLive, 600)) << "no location with the editor on";
        ASSERT_EQ(Here()->editorTool, 0);

        const size_t objectsBefore = Here()->dynamicObjects->objects.size();
        demo_editor::ConsoleLine(run, "LoadDynObj(\"data\\\\objects\\\\barrel.todestroy\")");
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_EQ(Here()->dynamicObjects->objects.size(), objectsBefore + 1) << "no barrel was loaded";
        DynamicObject* barrel = nullptr;
        for (DynamicObject* object : Here()->dynamicObjects->objects)
            if (!barrel || object->id > barrel->id) barrel = object;
        // Level and dynamic objects are numbered apart: the demo has a level object of the barrel's id.
        LevelObject* namesake = Here()->levelObjects->FindById(barrel->id);
        ASSERT_NE(namesake, nullptr) << "no level object has the id " << barrel->id;
        Vec3 namesakeAt;
        namesake->GetPosition(namesakeAt);

        // The pointer goes to two places on the ground near the hero; the barrel follows it there.
        Vec3 hero;
        Here()->hero->GetPosition(hero);
        for (const float dx : {-40.0f, 50.0f}) {
            SCOPED_TRACE(dx);
            Vec3 spot = {hero.x + dx, 0.0f, hero.z + 60.0f};
            spot.y = Here()->TerrainHeightAt(spot.x, spot.z);
            const std::optional<std::pair<int, int>> point = run.ScreenPointOf(spot);
            ASSERT_TRUE(point.has_value()) << "the spot is off the screen";
            run.MoveTo(point->first, point->second, 3);
            EXPECT_LT(GroundDistance(barrel->position, spot), 15.0f) << "the barrel did not follow the cursor";
            Vec3 namesakeNow;
            namesake->GetPosition(namesakeNow);
            EXPECT_EQ(GroundDistance(namesakeNow, namesakeAt), 0.0f) << "the level object of its id moved";
            // The selection's axes stand on the barrel (in the water's mirror pass too).
            recorder->lines.clear();
            run.Frame();
            ASSERT_FALSE(recorder->lines.empty()) << "the selection's axes are not drawn";
            for (const AxisLine& line : recorder->lines)
                EXPECT_LT(std::hypot(line.x - barrel->position.x, line.z - barrel->position.z), 1.0f)
                    << "the axes stand at " << line.x << ", " << line.z;
        }
        EXPECT_EQ(Here()->dynamicObjects->objects.size(), objectsBefore + 1) << "a move made copies";
    });
    demo_run::extraSwitches.clear();
    demo_run::nullBackendMaker = nullptr;
}

}  // namespace editor_added_object
}  // namespace
