// The editor's markers on the Null backend: rectangle outlines one line per edge (skipping what lies
// off the grid, one side highlighted), and what each tool shows under the cursor: the brush's lines
// and its weighted dots, the sample keys' dots, the quarters of a zone stroke.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/basic_draw.h"
#include "foundation/fast_math.h"
#include "foundation/keyboard.h"
#include "level/object_group.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "platform/render_test_util.h"
#include "support/terrain_shape.h"
#include "world/location/location.h"
#include "world/null_scene_fixture.h"
#include "world/terrain/terrain_grid_map.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_vertex.h"

namespace {

struct Shape {
    int primitive;
    std::vector<SharedVertex> vertices;
    uint32_t Colour() const { return vertices.empty() ? 0 : vertices[0].colour; }
};

class ShapeBackend : public NullBackend {
public:
    void Draw(const DrawCall& call, const DrawState& state) override {
        if (call.fvf == kSharedVertexFormat && call.vertices && !call.indices) {
            Shape s{call.primitive, std::vector<SharedVertex>(static_cast<size_t>(call.vertexCount))};
            std::memcpy(s.vertices.data(), call.vertices, s.vertices.size() * sizeof(SharedVertex));
            shapes.push_back(std::move(s));
        }
        NullBackend::Draw(call, state);
    }
    std::vector<Shape> shapes;
};

// A flat 4 x 4 cell terrain at height 0 from (-100, -100) to (100, 100), seen from above.
class EditorOverlayTest : public NullSceneTest<ShapeBackend> {
protected:
    void SetUp() override {
        NullSceneTest::SetUp();
        ASSERT_TRUE(ShapeTerrain(location, 4, 4, [](float, float) { return 0.0f; }));
        ApplyPerspective(*device, {0.0f, 400.0f, 1.0f}, {0.0f, -1.0f, 0.0f}, 60.0f, 0.75f, 1.0f, 5000.0f);
        location.editMode = 1;
    }
    void TearDown() override {
        for (int key : {KeyCtrl, int{'c'}, int{'v'}}) keyboard.snapshot.SetDown(key, false);
    }
    std::vector<Shape> Lines() const {
        std::vector<Shape> out;
        for (const Shape& s : backend->shapes)
            if (s.primitive == D3DPT_LINELIST) out.push_back(s);
        return out;
    }
    // The camera-facing quads of the dots.
    std::vector<Shape> Dots() const {
        std::vector<Shape> out;
        for (const Shape& s : backend->shapes)
            if (s.primitive != D3DPT_LINELIST && s.vertices.size() == 4) out.push_back(s);
        return out;
    }
    void PointAt(int x, int z) {
        location.brushCentre = location.VertexAt(x, z);
        location.cursorVertex = location.brushCentre;
        location.cursorCornerVertex = static_cast<TerrainCornerVertex*>(location.VertexAt(x & ~1, z & ~1));
        location.cursorPatch = location.RectAt(std::min(x / 2, 3), std::min(z / 2, 3));
    }

};

TEST_F(EditorOverlayTest, OutlinesDrawALinePerEdgeInsideTheGridWithOneSideHighlighted) {
    const struct {
        GridRect rect;
        bool cells;  // the cell corner grid, else the fine vertex grid
        int lines;
    } kCases[] = {
        {{1, 2, 1, 1}, true, 6},
        {{0, 3, 0, 3}, true, 16},    // the whole grid
        {{-1, 0, 3, 4}, true, 2},    // hanging off two sides: one edge of each kind is left
        {{5, 6, 0, 0}, true, 0},     // wholly outside
        {{0, 1, 0, 0}, false, 6},
        {{7, 7, 7, 7}, false, 4},    // the last fine cell
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.rect.minX << ".." << c.rect.maxX << ", " << c.rect.minZ << ".." << c.rect.maxZ
                                        << (c.cells ? " cells" : " vertices"));
        backend->shapes.clear();
        if (c.cells)
            location.DrawCellRectOutline(c.rect, 0xff123456u, 3.0f, 0, 0);
        else
            location.DrawVertexRectOutline(c.rect, 0xff123456u, 3.0f, 0, 0);
        const auto lines = Lines();
        ASSERT_EQ(static_cast<int>(lines.size()), c.lines);
        const float step = c.cells ? 50.0f : 25.0f;
        for (const Shape& line : lines) {
            EXPECT_EQ(line.Colour(), 0xff123456u);
            EXPECT_EQ(line.vertices[1].colour, 0xff123456u);
            EXPECT_FLOAT_EQ(line.vertices[0].y, 3.0f) << "lifted above the ground";
            const float length = std::fabs(line.vertices[1].x - line.vertices[0].x) + std::fabs(line.vertices[1].z - line.vertices[0].z);
            EXPECT_FLOAT_EQ(length, step) << "one line per edge";
        }
    }

    // Cell (1, 1) spans x and z from -50 to 0; each side is one line: which one takes the highlight.
    const struct {
        int side;
        bool alongX;
        float at;  // the line's fixed z (along x) or x (along z)
    } kSides[] = {{2, true, -50}, {0, true, 0}, {3, false, -50}, {1, false, 0}};
    for (const auto& s : kSides) {
        SCOPED_TRACE(s.side);
        backend->shapes.clear();
        location.DrawCellRectOutline({1, 1, 1, 1}, 0xff00ff00u, 1.0f, 0xffff0000u, s.side);
        int highlighted = 0;
        for (const Shape& line : Lines()) {
            if (line.Colour() != 0xffff0000u) continue;
            ++highlighted;
            const SharedVertex& a = line.vertices[0];
            const SharedVertex& b = line.vertices[1];
            EXPECT_EQ(s.alongX ? a.z : a.x, s.at);
            EXPECT_EQ(s.alongX ? b.z : b.x, s.at);
        }
        EXPECT_EQ(highlighted, 1);
    }
}

TEST_F(EditorOverlayTest, TheRaiseBrushShowsItsLinesAndDotsAsStrongAsItPulls) {
    location.editorTool = 1;
    location.brushShape = 0x12;  // circle with falloff
    location.brushSize = 1;      // the centre and its four neighbours
    PointAt(4, 4);
    location.DrawEditorOverlay(true);
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u) << "centre to each neighbour";
    for (const Shape& line : lines) EXPECT_EQ(line.Colour(), 0xff00ff00u);
    auto dots = Dots();
    ASSERT_EQ(dots.size(), 5u);
    int inside = 0, rim = 0;
    for (const Shape& dot : dots) {
        const uint32_t colour = dot.Colour();
        if ((colour & 0xffffffu) == 0xffff00u) {
            ++inside;
            EXPECT_EQ(colour >> 24, 255u) << "full strength at the centre";
        } else {
            ++rim;
            EXPECT_EQ(colour & 0xffffffu, 0xff0000u);
            EXPECT_NEAR(static_cast<double>(colour >> 24), 255 * std::cos(0.35 * M_PI), 2.0) << "the falloff's rim";
        }
    }
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(rim, 4);

    // Ctrl strokes faster, in another colour; a vertex whose height follows its neighbours is
    // weaker.
    keyboard.snapshot.SetDown(KeyCtrl, true);
    location.VertexAt(4, 4)->flags |= TerrainVertex::kInterpolated;
    backend->shapes.clear();
    location.DrawEditorOverlay(true);
    for (const Shape& line : Lines()) EXPECT_EQ(line.Colour(), 0xffbb55bbu);
    bool weakCentre = false;
    for (const Shape& dot : Dots())
        if ((dot.Colour() & 0xffffffu) == 0xffff00u) weakCentre = (dot.Colour() >> 24) == 77u;
    EXPECT_TRUE(weakCentre);

    ObjectGroup group;
    location.openContainer = &group;
    backend->shapes.clear();
    location.DrawEditorOverlay(true);
    EXPECT_TRUE(Dots().empty()) << "no tool while a container is open";
    location.openContainer = nullptr;
}

TEST_F(EditorOverlayTest, SampleKeysRecolourEveryCornerDotAndZonesOutlineTheirQuarters) {
    location.editorTool = 4;
    location.brushShape = 2;
    location.brushSize = 2;  // corners two vertex steps away: a plus of five under the brush
    PointAt(4, 4);
    location.DrawEditorOverlay(true);
    EXPECT_EQ(Dots().size(), 5u);

    const struct {
        int key;
        bool clipboard;
        uint32_t colour;  // 0: the weighted dots
    } kKeys[] = {{'c', false, 0x99ffeeccu}, {'v', true, 0x99ccffeeu}, {'v', false, 0}};
    for (const auto& k : kKeys) {
        SCOPED_TRACE(static_cast<char>(k.key));
        keyboard.snapshot.SetDown(k.key, true);
        if (k.clipboard) location.CopyBrushRegion();
        backend->shapes.clear();
        location.DrawEditorOverlay(true);
        const auto dots = Dots();
        if (k.colour == 0) {
            EXPECT_EQ(dots.size(), 5u);
        } else {
            ASSERT_EQ(dots.size(), 9u) << "every corner of the square";
            for (const Shape& dot : dots) EXPECT_EQ(dot.Colour(), k.colour);
        }
        keyboard.snapshot.SetDown(k.key, false);
        delete location.terrainClipboard;
        location.terrainClipboard = nullptr;
    }

    // Zones: the quarter under the cursor widened by the brush, in the zone's own colour too.
    location.editorTool = 64;
    location.brushSize = 1;
    location.cursorCorner = 0;
    location.editorZoneIndex = 3;
    location.enviroPresets.presets[3].enabled = 1;
    location.enviroPresets.presets[3].displayColour = 0xff3366ffu;
    backend->shapes.clear();
    location.DrawEditorOverlay(true);
    int quarterLines = 0, zoneLines = 0;
    for (const Shape& line : Lines()) {
        quarterLines += line.Colour() == 0x6699ff00u;
        zoneLines += line.Colour() == 0xff3366ffu;
    }
    EXPECT_EQ(quarterLines, 12) << "3 x 3 quarters";
    EXPECT_EQ(zoneLines, 12);
    location.enviroPresets.presets[3].enabled = 0;
    backend->shapes.clear();
    location.DrawEditorOverlay(true);
    EXPECT_EQ(Lines().size(), 12u) << "no zone of that number: the quarters alone";
}

}  // namespace
