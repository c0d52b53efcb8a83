// The editor's debug displays as a designer meets them: the program started with "-editor" on the
// demo, the demo location loaded from the console, and each switch of the editor panel clicked on and
// off again. A frame with the
// switch on draws its display (found by its colours in the draws), a frame with it off does not.

#include "game/demo_run.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/session/game_session.h"
#include "level/area.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/sector_tree.h"
#include "models/placed/placed_model.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_types.h"
#include "support/temp_folder.h"
#include "world/editor/demo_editor.h"
#include "world/editor/demo_walk_area.h"
#include "world/editor/editor_panel.h"
#include "world/location/location.h"
#include "world/terrain/terrain_vertex.h"

namespace {
namespace editor_displays {

using demo_run::DemoRun;
using demo_run::RunApart;

// One draw: its primitive, the colour of its first vertex, and the width along x of its vertices.
struct Drawn {
    int primitive;
    uint32_t colour;
    float width;
};

// A Null backend that keeps every draw's primitive, first colour and width.
class DisplayRecorder : public NullBackend {
public:
    void Draw(const DrawCall& call, const DrawState& state) override {
        Drawn d{call.primitive, 0, 0.0f};
        if (call.vertices && call.vertexCount > 0 && (call.fvf & D3DFVF_DIFFUSE)) {
            int offset = (call.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW ? 16 : 12;
            if (call.fvf & D3DFVF_NORMAL) offset += 12;
            std::memcpy(&d.colour, call.vertices + offset, sizeof d.colour);
            float low = 1e30f, high = -1e30f;
            for (int i = 0; i < call.vertexCount; ++i) {
                float x;
                std::memcpy(&x, call.vertices + static_cast<size_t>(i) * call.stride, sizeof x);
                low = std::min(low, x), high = std::max(high, x);
            }
            d.width = high - low;
        }
        draws.push_back(d);
        NullBackend::Draw(call, state);
    }
    std::vector<Drawn> draws;
};

DisplayRecorder* recorder = nullptr;

std::unique_ptr<NullBackend> MakeRecorder() {
    auto made = std::make_unique<DisplayRecorder>();
    recorder = made.get();
    return made;
}

Location* Here() { return gameSession.currentLocation; }

bool EditorLive() { return Here() && Here()->hero && !guiManager.IsMenuModeOn() && Here()->editMode; }

// The draws of one whole frame.
std::vector<Drawn> FrameDraws(DemoRun& run) {
    recorder->draws.clear();
    run.Frame();
    return recorder->draws;
}

bool IsLines(const Drawn& d) { return d.primitive == D3DPT_LINELIST; }
bool Near(float a, float b) { return a > b - 0.5f && a < b + 0.5f; }

// A wire box of a leaf of either tree: both draw in these colours (so do a tile's normals, whose
// lines are short). A sector leaf is one sector wide; a leaf of the dynamic objects is at least one
// cell wide, and wider by the objects that reach out of it.
bool TreeLeaf(const Drawn& d) {
    return IsLines(d) && (d.colour == 0xFF8888FFu || d.colour == 0xFFAA33FFu) &&
           d.width >= DynamicObjectManager::kCellSize - 0.5f;
}
bool SectorLeaf(const Drawn& d) { return TreeLeaf(d) && Near(d.width, SectorNode::kCellSize); }
bool ObjectTreeLeaf(const Drawn& d) { return TreeLeaf(d) && !Near(d.width, SectorNode::kCellSize); }

// The walkable area the test gives a model in view, in this first display colour.
constexpr uint32_t kAreaColour = 0x50123456u;

TEST(EditorDisplaysTest, EachPanelSwitchShowsItsDisplayAndTheSecondClickHidesIt) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    demo_run::nullBackendMaker = MakeRecorder;
    demo_run::extraSwitches = demo_editor::Switches();
    TempFolder home{"veltor_editor_displays"};
    RunApart(home.path / "run", [](DemoRun& run) {
        ASSERT_NE(recorder, nullptr);
        // The demo location loaded from the console is a designer's: the editor is on from its first
        // update.
        demo_editor::LoadTheDemoInTheEditor(run);
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(run.FramesUntil(EditorLive, 600)) << "no location with the editor on";
        ASSERT_NE(demo_walk_area::GiveAModelAWalkableArea(*Here(), kAreaColour), nullptr) << "no placed model in view";
        // The raise tool (Alt + D): the panel's clicks must raise no ground under the panel.
        PlatformEvent alt;
        alt.type = PlatformEventType::KeyDown;
        alt.scanCode = demo_run::ScanCodeOf("lalt");
        run.Post(alt);
        run.Strike("d");
        alt.type = PlatformEventType::KeyUp;
        run.Post(alt);
        run.Frames(2);
        ASSERT_EQ(Here()->editorTool, 1) << "Alt + D chose no raise tool";
        const auto heights = [] {
            double sum = 0.0;
            for (TerrainVertex* vertex : Here()->vertexBlocks) sum += vertex->baseHeight;
            return sum;
        };
        const double ground = heights();

        using Shows = std::function<bool(const Drawn&)>;
        const struct {
            uint32_t bit;
            Shows shows;
        } kCases[] = {
            {Location::kShowTerrainTree, [](const Drawn& d) { return d.colour == 0x2200FF00u; }},
            {Location::kShowSectors, SectorLeaf},
            {Location::kShowObjectTree, ObjectTreeLeaf},
            {Location::kShowNavigation,
             [](const Drawn& d) {
                 const uint32_t rgb = d.colour & 0xFFFFFFu, alpha = d.colour >> 24;
                 return !IsLines(d) && (alpha == 0x33u || alpha == 0xAAu) &&
                        (rgb == 0x99FF99u || rgb == 0x9999FFu || rgb == 0xFF7777u || rgb == 0xFF77FFu);
             }},
            {Location::kShowWalkAreas, [](const Drawn& d) { return d.colour == kAreaColour; }},
            {Location::kShowNames,
             [](const Drawn& d) { return !IsLines(d) && (d.colour == 0xFFFFFF88u || d.colour == 0xFF88CCFFu); }},
            {Location::kShowGridLines, [](const Drawn& d) { return IsLines(d) && d.colour == 0xFFFFFF88u; }},
            {Location::kShowCentreLines, [](const Drawn& d) { return IsLines(d) && d.colour == 0xFF888888u; }},
            {Location::kShowNormals, [](const Drawn& d) { return IsLines(d) && d.colour == 0xFFFF00FFu; }},
            {Location::kShowVertices, [](const Drawn& d) { return IsLines(d) && d.colour == 0xFF0000FFu; }},
            // The lines between the bones of a chain (the demo's worm models have one of three).
            {Location::kShowSkeletons, [](const Drawn& d) { return IsLines(d) && d.colour == 0xFFFFFF00u; }},
            // The walker's radius, a low cylinder at the feet.
            {Location::kShowRadii,
             [](const Drawn& d) { return d.primitive == D3DPT_TRIANGLESTRIP && d.colour == 0x4400FF00u; }},
        };
        ASSERT_EQ(std::size(kCases), static_cast<size_t>(kEditorPanelSwitchCount)) << "a switch without its case";
        // The panel's box of a switch that is on.
        const Shows panelOn = [](const Drawn& d) { return d.primitive == D3DPT_TRIANGLEFAN && d.colour == 0xC0206020u; };
        for (const auto& c : kCases) {
            int index = 0;
            while (index < kEditorPanelSwitchCount && editorPanelSwitches[index].bit != c.bit) ++index;
            ASSERT_LT(index, kEditorPanelSwitchCount);
            SCOPED_TRACE(editorPanelSwitches[index].label);
            const ScreenRect box = EditorPanelBox(index, 640);
            const auto count = [](const std::vector<Drawn>& draws, const Shows& shows) {
                return std::count_if(draws.begin(), draws.end(), shows);
            };
            std::vector<Drawn> draws = FrameDraws(run);
            EXPECT_EQ(count(draws, c.shows), 0) << "shown before the switch";
            EXPECT_EQ(count(draws, panelOn), 0);
            run.Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
            draws = FrameDraws(run);
            EXPECT_GT(count(draws, c.shows), 0) << "not shown with the switch on";
            EXPECT_EQ(count(draws, panelOn), 1) << "the panel shows the switch on";
            run.Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
            draws = FrameDraws(run);
            EXPECT_EQ(count(draws, c.shows), 0) << "still shown with the switch off";
            EXPECT_EQ(count(draws, panelOn), 0);
        }
        EXPECT_TRUE(Here()->editMode) << "the clicks did not end the editor";
        EXPECT_EQ(heights(), ground) << "a click on the panel raised the ground";
    });
    demo_run::extraSwitches.clear();
    demo_run::nullBackendMaker = nullptr;
}

}  // namespace editor_displays
}  // namespace
