// The editor's markers on the Null backend: rectangle outlines one line per edge (skipping what lies
// off the grid, one side highlighted), and what each tool shows under the cursor: the brush's lines
// and its weighted dots, the sample keys' dots, the quarters of a zone stroke. Then the 2D overlay:
// the hero's health bar, the texts of the tool in use, the list of the dynamic objects, and the
// events' rows chosen by a click (an event's actions that take points listed under it). Texts are read back from the glyph quads:
// the test font places character c at column 8c of its page, so each glyph's u tells its character.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/draw/font.h"
#include "app/view/background.h"
#include "characters/objects/destructible_object.h"
#include "characters/objects/dynamic_object.h"
#include "characters/objects/object_side.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "level/area.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "support/scoped_value.h"
#include "world/hero_control_fixture.h"
#include "world/terrain/terrain_texture_library.h"

#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/system/keyboard.h"
#include "level/object_group.h"
#include "models/mesh/sub_mesh.h"
#include "models/placed/animated_model.h"
#include "models/placed/placed_model.h"
#include "models/test_level_object.h"
#include "support/data_folder.h"
#include "world/mdl2_fixture.h"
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

    // Zones: the quarter under the cursor widened by the brush, in the zone's own colour too, opaque
    // (a preset's colour holds 24 bits, as its file gives it).
    location.editorTool = 64;
    location.brushSize = 1;
    location.cursorCorner = 0;
    location.editorZoneIndex = 3;
    location.enviroPresets.presets[3].enabled = 1;
    location.enviroPresets.presets[3].displayColour = 0x3366ffu;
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

constexpr float kOverlayFontPageWidth = 4096.0f;

// A flat 4 x 4 cell terrain from (-100, -100) to (100, 100) in the editor.
class EditorOverlayTextsTest : public NullSceneTest<ShapeBackend> {
protected:
    void SetUp() override {
        NullSceneTest::SetUp();
        ASSERT_TRUE(ShapeTerrain(location, 4, 4, [](float, float) { return 0.0f; }));
        location.editMode = 1;
        font.pages.Append(FontPage{0, 1.0f / kOverlayFontPageWidth, 1.0f / 16.0f});
        for (int c = 32; c < 127; ++c) font.cells[c] = Glyph{0, static_cast<int16_t>(c * 8), 0, 6};
        font.cellHeight = 10;
        hero_test::ResetInput();
    }
    void TearDown() override {
        hero_test::ResetInput();
        location.hero = nullptr;
        if (location.navigationMap) {
            location.navigationMap->area.triangles.Clear();
            location.navigationMap->area.vertices.Clear();
            location.navigationMap->area.walkableCount = 0;
        }
    }

    // Holds the key down from the next frame on, as the window reports it.
    static void Hold(SDL_Scancode code) {
        hero_test::Key(true, code);
        hero_test::NextInputFrame();
    }

    // Every text drawn since the shapes were cleared, in drawing order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Shape& s : backend->shapes) {
            if (s.primitive != D3DPT_TRIANGLESTRIP || s.vertices.size() % 6 != 0) continue;
            std::string text;
            for (size_t g = 0; g < s.vertices.size(); g += 6)
                text += static_cast<char>(static_cast<int>(s.vertices[g].u * kOverlayFontPageWidth) / 8);
            texts.push_back(text);
        }
        return texts;
    }
    bool Shows(const std::string& text) const {
        const auto texts = Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    std::vector<std::string> Drawn() {
        backend->shapes.clear();
        location.DrawOverlay();
        return Texts();
    }
    // The texts that follow the drawn-geometry counts ("f: ", then "v: ").
    std::vector<std::string> ToolTexts() {
        std::vector<std::string> texts = Drawn();
        auto counts = std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("v: ", 0) == 0; });
        EXPECT_NE(counts, texts.end()) << "the vertex count is always drawn";
        if (counts == texts.end()) return {};
        return std::vector<std::string>(counts + 1, texts.end());
    }

    Font font;
    ScopedValue<Font*> fontInUse{guiFont, &font};
    ScopedValue<uint8_t> viewShown{background.viewVisible, 1};
};

// A named dynamic object of the kind bits, owned by the location's manager once added.
DynamicObject* OverlayObject(const char* name, uint32_t kind) {
    auto* object = new DynamicObject;
    object->ownName = name;
    object->kindMask = kind;
    return object;
}

TEST_F(EditorOverlayTextsTest, ToolTextsTellWhatLiesUnderTheCursor) {
    TileTexture grass;
    grass.name = "grass\\meadow1.tga";
    location.RectAt(1, 2)->layers[0] = &grass;
    location.enviroPresets.presets[2].SetName("swamp");
    location.RectAt(1, 2)->SetQuarterZone(3, 3);

    const struct {
        int tool;
        SDL_Scancode held;  // SDL_SCANCODE_UNKNOWN: none
        bool patch;         // a patch lies under the cursor
        uint8_t corner;
        std::vector<std::string> texts;
    } cases[] = {
        {1, SDL_SCANCODE_UNKNOWN, true, 0, {"[x=2, z=5], (-50, 0, 25)"}},
        {2, SDL_SCANCODE_UNKNOWN, true, 0, {"[x=2, z=5], (-50, 0, 25)"}},
        {1, SDL_SCANCODE_UNKNOWN, false, 0, {}},
        {4, SDL_SCANCODE_T, true, 0, {"[x=1, z=2],    grass\\meadow1.tga"}},
        {4, SDL_SCANCODE_UNKNOWN, true, 0, {}},  // the paint tool's key is not held
        {4, SDL_SCANCODE_E, true, 0, {}},
        {64, SDL_SCANCODE_E, true, 3, {"<3> [swamp]"}},
        {64, SDL_SCANCODE_E, true, 0, {"<0> []"}},
        {64, SDL_SCANCODE_T, true, 3, {}},
        {8, SDL_SCANCODE_T, true, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << c.tool << " key " << SDL_GetScancodeName(c.held) << " patch " << c.patch);
        hero_test::ResetInput();
        if (c.held != SDL_SCANCODE_UNKNOWN) Hold(c.held);
        location.editorTool = c.tool;
        location.cursorPatch = c.patch ? location.RectAt(1, 2) : nullptr;
        location.cursorCorner = c.corner;
        location.cursorVertex = location.VertexAt(2, 5);
        EXPECT_EQ(ToolTexts(), c.texts);
    }
}

TEST_F(EditorOverlayTextsTest, TheMarksToolShowsTheWalkableSurfaceAndItsShareForEachEnemy) {
    ASSERT_NE(location.navigationMap, nullptr);
    Area& area = location.navigationMap->area;
    // Four triangles of the network, two quads: each counts as half of a 25 x 25 quad, whatever its
    // corners (these cover 900 square units seen from above).
    for (const Vec3& p : {Vec3{0, 0, 0}, Vec3{10, 0, 0}, Vec3{0, 0, 20}, Vec3{10, 40, 10}, Vec3{50, 0, 50}})
        area.vertices.Append(p);
    AreaTriangle triangle{};
    for (const auto& corners : {std::vector<int>{0, 1, 2}, {1, 3, 2}, {0, 4, 1}, {0, 2, 4}}) {
        triangle.Init(corners[0], corners[1], corners[2], 0, 0, &area);
        area.triangles.Append(triangle);
    }
    area.walkableCount = 4;
    location.editorTool = 16;
    EXPECT_EQ(ToolTexts(), (std::vector<std::string>{"Area: 1250"})) << "no enemy: no share";

    // Every actor counts, a helper too; a destructible object does not.
    location.dynamicObjects->Add(OverlayObject("wolf", kKindActorBit), true);
    location.dynamicObjects->Add(OverlayObject("wolf", kKindActorBit), true);
    location.dynamicObjects->Add(OverlayObject("orb", kKindActorBit | kKindHelperBit), true);
    location.dynamicObjects->Add(OverlayObject("crate", kKindToDestroyBit), true);
    EXPECT_EQ(ToolTexts(), (std::vector<std::string>{"Area: 1250", "Area / Enemy: 416.7"}));
    location.editorTool = 1;
    EXPECT_EQ(ToolTexts(), std::vector<std::string>{}) << "another tool";
}

// The drawn faces and vertices take the rain's drops in only while it falls: a stopped rain keeps
// its drops, hidden, until it starts again.
TEST_F(EditorOverlayTextsTest, TheCountsTakeTheRainInOnlyWhileItFalls) {
    const auto counts = [&] {
        std::pair<long, long> shown{-1, -1};
        for (const std::string& text : Drawn()) {
            if (text.rfind("f: ", 0) == 0) shown.first = std::stol(text.substr(3));
            if (text.rfind("v: ", 0) == 0) shown.second = std::stol(text.substr(3));
        }
        return shown;
    };
    const auto [faces, vertices] = counts();
    ASSERT_GE(faces, 0);
    ASSERT_GE(vertices, 0);
    location.weather.Start(false);
    location.weather.alive = 10;
    EXPECT_EQ(counts(), std::make_pair(faces + 80, vertices + 120)) << "eight faces and twelve vertices a drop";
    location.weather.Stop();
    EXPECT_EQ(location.weather.alive, 10);
    EXPECT_EQ(counts(), std::make_pair(faces, vertices)) << "the stopped rain's drops are not drawn";
    location.weather.alive = 0;
}

TEST_F(EditorOverlayTextsTest, TheListKeyShowsTheObjectsByNameEnemiesFirst) {
    DynamicObject* hero = OverlayObject("Velt", kKindActorBit | kKindHeroBit);
    for (DynamicObject* object : {OverlayObject("wolf", kKindActorBit), OverlayObject("barrel", kKindToDestroyBit),
                                  OverlayObject("bandit", kKindActorBit), OverlayObject("wolf", kKindActorBit),
                                  OverlayObject("barrel", kKindToDestroyBit), OverlayObject("apple", kKindItemBit), hero})
        location.dynamicObjects->Add(object, true);
    location.hero = hero;
    EXPECT_EQ(ToolTexts(), std::vector<std::string>{}) << "the list key is not held";
    Hold(SDL_SCANCODE_L);
    // The actors first, the hero among them, each group in name order.
    EXPECT_EQ(ToolTexts(), (std::vector<std::string>{"1 (25%): Velt", "1 (25%): bandit", "2 (50%): wolf", "1 apple",
                                                     "2 barrel"}));
}

TEST_F(EditorOverlayTextsTest, TheHerosHealthBarTakesItsColourFromTheShareOfFullHealth) {
    DestructibleObject hero;
    hero.maxHitPoints = 200.0f;
    location.hero = &hero;
    // 70 x 14 on 1024 x 768 is 54 x 10 on the 800 x 600 screen.
    const struct {
        float hitPoints;
        uint32_t colour;
        int filled;
    } cases[] = {
        {200, 0xFF00FF00u, 54}, {92, 0xFF00FF00u, 25}, {90, 0xFFFFFF00u, 24},
        {46, 0xFFFFFF00u, 12},  {44, 0xFFFF0000u, 12}, {0, 0xFFFF0000u, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hitPoints);
        hero.hitPoints = c.hitPoints;
        Drawn();
        std::vector<const Shape*> fans, outline;
        for (const Shape& s : backend->shapes) {
            // The bar's rows, 10 to 20 pixels from the top (y upwards); the editor panel lies below.
            if (s.primitive == D3DPT_TRIANGLEFAN && s.vertices[0].y >= 570.0f) fans.push_back(&s);
            if (s.primitive == D3DPT_LINELIST && s.vertices[0].colour == c.colour) outline.push_back(&s);
        }
        EXPECT_EQ(outline.size(), 4u) << "the frame in the bar's colour";
        ASSERT_EQ(fans.size(), c.filled ? 2u : 1u) << "the background, then the filled part";
        const auto extent = [](const Shape& s, float SharedVertex::*axis) {
            float low = 1e9f, high = -1e9f;
            for (const SharedVertex& v : s.vertices) low = std::min(low, v.*axis), high = std::max(high, v.*axis);
            return std::pair<float, float>{low, high};
        };
        const auto [left, right] = extent(*fans[0], &SharedVertex::x);
        EXPECT_FLOAT_EQ(right - left, 54.0f);
        EXPECT_FLOAT_EQ(right, 790.0f) << "10 pixels clear of the right edge";
        EXPECT_EQ(fans[0]->vertices[0].colour, 0x80000000u);
        if (!c.filled) continue;
        const auto [fillLeft, fillRight] = extent(*fans[1], &SharedVertex::x);
        EXPECT_FLOAT_EQ(fillLeft, left);
        EXPECT_FLOAT_EQ(fillRight - fillLeft, static_cast<float>(c.filled));
        EXPECT_EQ(fans[1]->vertices[0].colour, c.colour);
    }
    location.editMode = 0;
    Drawn();
    EXPECT_TRUE(std::none_of(backend->shapes.begin(), backend->shapes.end(),
                             [](const Shape& s) { return s.primitive == D3DPT_TRIANGLEFAN; }))
        << "outside the editor";
}

// A level object with lines of the test's own: a resource name, then "first", an empty line,
// "third", none, and a line after the none that is never shown.
class LinedObject : public TestLevelObject {
public:
    const char* DebugText(int line, char* /*buffer*/, GameObject* /*context*/) override {
        static const char* const kLines[] = {"first", "", "third", nullptr, "beyond"};
        return line >= 0 && line < 5 ? kLines[line] : nullptr;
    }
    const char* GetResourceName() override { return "thing.mdl"; }
};

// The object Ctrl points out tells its lines beside the pointer: its resource name, then its lines
// up to the first it does not have, empty ones left out; a placed model describes the piece picked.
TEST_F(EditorOverlayTextsTest, ThePointedOutObjectsLinesShowBesideThePointer) {
    const auto pointAt = [](int x, int y) {
        SDL_Event motion = {};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = x;
        motion.motion.y = y;
        hero_test::Feed(motion);
        hero_test::NextInputFrame();
    };
    // Each text's left edge and top row (y downwards) on the 800 x 600 screen.
    const auto places = [&] {
        std::vector<std::pair<float, float>> out;
        for (const Shape& s : backend->shapes) {
            if (s.primitive != D3DPT_TRIANGLESTRIP || s.vertices.size() % 6 != 0) continue;
            float left = 1e9f, top = -1e9f;
            for (const SharedVertex& v : s.vertices) left = std::min(left, v.x), top = std::max(top, v.y);
            out.emplace_back(std::round(left), std::round(600.0f - top));
        }
        return out;
    };
    auto* lined = new LinedObject;
    location.levelObjects->Register(lined);
    pointAt(100, 200);
    EXPECT_EQ(ToolTexts(), std::vector<std::string>{}) << "nothing pointed out";
    location.hoveredObject = lined->id;
    location.hoveredClass = kLevelObjectClass;
    EXPECT_EQ(ToolTexts(), (std::vector<std::string>{"thing.mdl", "first", "third"}));
    std::vector<std::pair<float, float>> at = places();
    ASSERT_GE(at.size(), 3u);
    at.erase(at.begin(), at.end() - 3);
    EXPECT_EQ(at, (std::vector<std::pair<float, float>>{{132, 200}, {132, 212}, {132, 224}}))
        << "right of the cursor's picture, a line and 2 pixels apart";
    pointAt(799, 599);
    Drawn();
    at = places();
    ASSERT_GE(at.size(), 3u);
    EXPECT_EQ(at.back().second + 12.0f, 600.0f) << "moved back up onto the screen";
    EXPECT_LE(at.back().first + 6.0f * 9.0f, 800.0f) << "and back in from the right edge";

    // The two managers count their ids apart: the barrel picked shows, not the level object of its id.
    auto* barrel = new DynamicObject;
    barrel->SetDefinitionPath("data\\dyn\\barrel.def");
    location.dynamicObjects->Add(barrel, true);
    ASSERT_EQ(barrel->id, lined->id);
    location.hoveredObject = barrel->id;
    location.hoveredClass = kDynamicObjectClass;
    EXPECT_EQ(location.EditorHovered(), barrel);
    EXPECT_EQ(ToolTexts(), (std::vector<std::string>{"id: " + std::to_string(barrel->id), "\"data\\dyn\\barrel.def\""}));

    // A placed model's hovered part is the picked piece's place in the drawn chain plus one.
    DataFolder data;
    data.Write("data\\m\\tile.mdl", mdl2_fixture::TileModelBytes());
    auto* model = new PlacedModel;
    ASSERT_TRUE(model->Load("data\\m\\tile.mdl", -1));
    location.levelObjects->Register(model);
    location.hoveredObject = model->id;
    location.hoveredClass = kLevelObjectClass;
    const std::vector<std::string> lines = {"tile.mdl", "id: " + std::to_string(model->id), "data\\m\\tile.mdl"};
    EXPECT_EQ(ToolTexts(), lines) << "no piece picked";
    location.hoveredPart = 2;
    std::vector<std::string> picked = lines;
    picked.push_back("SubMesh: 1   \"\"   \"data\\m\\tile_ground\"   \"\"");  // the file's first, drawn last
    EXPECT_EQ(ToolTexts(), picked);
    location.hoveredObject = 0;
}

// A cutscene event of the location's events with its actions; the manager owns it.
BehaviourEvent* OverlayCutscene(std::vector<BehaviourEvent*>& into, const char* name, int actions, int position) {
    auto* event = new BehaviourEvent;
    event->name = name;
    event->cutScene = 1;
    for (int i = 0; i < actions; ++i) {
        auto* action = new BehaviourAction;
        action->parent = event;
        event->actions.push_back(action);
    }
    event->cutscenePosition = position;
    into.push_back(event);
    return event;
}

// The editor writes every actor's id at its place; with Caps Lock on (as the window reports the
// lock), only the ids an event uses. Objects that are not actors show none.
TEST_F(EditorOverlayTextsTest, ActorsShowTheirIdsAndCapsLockKeepsThoseTheEventsUse) {
    DynamicObject* wolf = OverlayObject("wolf", kKindActorBit);
    DynamicObject* guard = OverlayObject("guard", kKindActorBit);
    DynamicObject* crate = OverlayObject("crate", kKindToDestroyBit);
    for (DynamicObject* object : {wolf, guard, crate}) location.dynamicObjects->Add(object, true);
    ASSERT_EQ(guard->id, 2);
    auto* watch = new BehaviourEvent;  // the manager owns it
    watch->name = "watch";
    ActionParam who(kParamObject, "Object", nullptr);
    who.SetObject(guard->id);
    watch->in.push_back(who);
    location.behaviours->events.push_back(watch);
    location.editorTool = 0;

    const struct {
        bool capsLock;
        std::vector<std::string> ids;
    } cases[] = {{false, {"1", "2"}}, {true, {"2"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capsLock ? "Caps Lock on" : "Caps Lock off");
        SDL_SetModState(c.capsLock ? KMOD_CAPS : KMOD_NONE);
        Drawn();
        std::vector<std::string> ids;
        for (const char* id : {"1", "2", "3"})
            if (Shows(id)) ids.push_back(id);
        EXPECT_EQ(ids, c.ids);
    }
    SDL_SetModState(KMOD_NONE);
}

TEST_F(EditorOverlayTextsTest, TimelinesListEveryEventAndAClickOnARowChoosesItOrItsAction) {
    BehaviourManager& manager = *location.behaviours;
    BehaviourEvent* intro = OverlayCutscene(manager.events, "intro", 3, 1);
    auto* plain = new BehaviourEvent;  // no cutscene: a row by its name alone
    plain->name = "trap";
    manager.events.push_back(plain);
    // The trap's field takes a point, its message none: only the field gets a row when the trap is chosen.
    auto* field = new BehaviourAction;
    field->name = "field";
    field->in.emplace_back(kParamPoint, "POINT", nullptr);
    auto* message = new BehaviourAction;
    message->name = "message";
    message->in.emplace_back(kParamString, "STRING", nullptr);
    for (BehaviourAction* action : {field, message}) {
        action->parent = plain;
        plain->actions.push_back(action);
    }
    BehaviourEvent* outro = OverlayCutscene(plain->events, "outro", 2, 7);  // nested, past its end
    location.editorTool = 32;

    std::vector<std::string> texts = Drawn();
    EXPECT_EQ(texts.size() >= 3 ? std::vector<std::string>(texts.begin(), texts.begin() + 3) : texts,
              (std::vector<std::string>{"intro: 1/3", "trap", "outro: 2/2"}));
    EXPECT_TRUE(Shows("CUTSCENE EDIT MODE"));
    location.editorTool = 0;
    Drawn();
    EXPECT_TRUE(Shows("intro: 1/3")) << "no tool shows them too";
    location.editorTool = 4;
    Drawn();
    EXPECT_FALSE(Shows("intro: 1/3")) << "another tool hides them";

    // The rows stand 20 pixels apart from y 70 (y downwards), at x 10; the click on the third row's
    // text chooses it, with its points open for editing, and adds no point in the same frame.
    location.editorTool = 32;
    const auto click = [this](int x, int y) {
        hero_test::Button(true, SDL_BUTTON_LEFT, x, y);
        hero_test::NextInputFrame();
        location.UpdateEditor();
        hero_test::Button(false, SDL_BUTTON_LEFT, x, y);
    };
    click(14, 115);
    EXPECT_EQ(manager.selected, outro);
    EXPECT_EQ(outro->points.editing, 1);
    EXPECT_TRUE(outro->points.points.empty()) << "the row took the click";
    Drawn();
    EXPECT_TRUE(Shows("> outro: 2/2"));

    // A click beside the rows is the point editor's: a point is added where the cursor points.
    click(400, 300);
    EXPECT_EQ(manager.selected, outro);
    EXPECT_EQ(outro->points.points.size(), 1u);

    // An event that is no cutscene is chosen the same way, and opens its actions that take points;
    // a click on the action's row gives its points to the editor.
    click(14, 95);
    EXPECT_EQ(manager.selected, plain);
    EXPECT_EQ(outro->points.editing, 0);
    texts = Drawn();
    EXPECT_EQ(texts.size() >= 4 ? std::vector<std::string>(texts.begin(), texts.begin() + 4) : texts,
              (std::vector<std::string>{"intro: 1/3", "> trap", "    field", "outro: 2/2"}));
    click(14, 115);
    EXPECT_EQ(manager.selected, field);
    EXPECT_EQ(field->points.editing, 1);
    EXPECT_EQ(plain->points.editing, 0);
    Drawn();
    EXPECT_TRUE(Shows("    > field"));
    EXPECT_TRUE(Shows("> trap")) << "the event holding the chosen action stays marked";
    click(400, 300);
    EXPECT_EQ(field->points.points.size(), 1u) << "the point goes to the chosen action";
    EXPECT_TRUE(plain->points.points.empty());

    // The first row chooses the cutscene; a click on the chosen row lets it go.
    click(12, 72);
    EXPECT_EQ(manager.selected, intro);
    EXPECT_EQ(field->points.editing, 0);
    EXPECT_EQ(intro->points.editing, 1);
    texts = Drawn();
    EXPECT_FALSE(Shows("    field")) << "the trap's actions close with its selection";
    click(12, 72);
    EXPECT_EQ(manager.selected, nullptr);
    EXPECT_EQ(intro->points.editing, 0);

    // The editor display's timeline switch puts every cutscene back to its first action.
    manager.ResetTimelines(manager.events);
    EXPECT_EQ(intro->cutscenePosition, 0);
    EXPECT_EQ(outro->cutscenePosition, 0);
    Drawn();
    EXPECT_TRUE(Shows("intro: 0/3"));
    EXPECT_TRUE(Shows("outro: 0/2"));
}

}  // namespace
