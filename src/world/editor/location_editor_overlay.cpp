// The editor's markers over the 3D view: the selected object's axes, the debug displays the editor
// panel switches on, what the active tool would touch (the brush over the vertices, the cell under
// the cursor, a sheet's or tile model's cells, the quarters of a mark or zone stroke), dots weighing
// every vertex of the brush square, and the camera's own marker.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/draw/immediate_draw.h"
#include "app/draw/render_state_string.h"
#include "events/behaviour/behaviour_manager.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/draw/debug_draw.h"
#include "foundation/math/float_to_byte.h"
#include "foundation/system/keyboard.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_vertex.h"

namespace {

constexpr int32_t kRaiseTool = 1, kFlattenTool = 2, kPaintTool = 4, kEscarpmentTool = 8, kMarksTool = 16,
                  kZonesTool = 64;

constexpr uint32_t kBrushColour = 0xff00ff00u;
constexpr uint32_t kFastBrushColour = 0xffbb55bbu;  // ctrl: the raise tool's faster stroke
constexpr uint32_t kPaintColour = 0xff99ff00u;
constexpr uint32_t kChosenCornerColour = 0xffbb88ffu;
constexpr uint32_t kPatchColour = 0xffbb55bbu;
constexpr uint32_t kQuarterColour = 0x6699ff00u;
constexpr uint32_t kCopyDotColour = 0x99ffeeccu;
constexpr uint32_t kPasteDotColour = 0x99ccffeeu;
constexpr float kLift = 1.0f;  // above the ground, so the lines are not lost in it
constexpr float kQuarterLift = 0.5f, kZoneLift = 1.5f;
constexpr float kDotScale = 0.25f;  // world units per unit of dot size

// The brush square round a vertex: the vertices the tool may touch, a step apart (2 for the tools
// that work on cell corners), and their weights around the brush's centre.
struct BrushSquare {
    int32_t centreX, centreZ, weightX, weightZ, step;
};

float WeightAt(const Location& location, const BrushSquare& brush, int32_t x, int32_t z) {
    if (x < 0 || z < 0 || x >= location.verticesX || z >= location.verticesZ) return 0.0f;
    if (std::abs(x - brush.centreX) > location.brushSize || std::abs(z - brush.centreZ) > location.brushSize) return 0.0f;
    float weight = 0.0f;
    return location.BrushWeightAt(x, z, brush.weightX, brush.weightZ, &weight) == 0 ? 0.0f : weight;
}

template <typename Visit>
void ForSquare(const Location& location, const BrushSquare& brush, Visit visit) {
    const int32_t size = location.brushSize;
    for (int32_t z = std::max(brush.centreZ - size, 0); z <= std::min(brush.centreZ + size, location.verticesZ - 1); ++z)
        for (int32_t x = std::max(brush.centreX - size, 0); x <= std::min(brush.centreX + size, location.verticesX - 1);
             ++x)
            if (brush.step == 1 || !((x | z) & 1)) visit(x, z);
}

Vec3 Lifted(const Location& location, int32_t x, int32_t z, float lift) {
    Vec3 p = location.VertexAt(x, z)->position;
    p.y += lift;
    return p;
}

// Lines between the neighbouring vertices that both lie under the brush.
void DrawBrushLines(const Location& location, const BrushSquare& brush, uint32_t colour) {
    ForSquare(location, brush, [&](int32_t x, int32_t z) {
        if (WeightAt(location, brush, x, z) == 0.0f) return;
        const Vec3 here = Lifted(location, x, z, kLift);
        if (WeightAt(location, brush, x + brush.step, z) != 0.0f)
            DrawLine3D(here, Lifted(location, x + brush.step, z, kLift), colour);
        if (WeightAt(location, brush, x, z + brush.step) != 0.0f)
            DrawLine3D(here, Lifted(location, x, z + brush.step, kLift), colour);
    });
}

void DrawDot(const Vec3& at, float size, uint32_t colour) {
    const float side = size * kDotScale;
    DrawFacingQuad({at.x, at.y - side * 0.5f, at.z}, side, side, 0.0f, colour, nullptr);
}

uint32_t WithAlpha(uint32_t rgb, float alpha) {
    const float scaled = alpha * 255.0f;
    return (uint32_t{FloatToByte(scaled + 0.5f)} << 24) | (rgb & 0xffffffu);
}

// A dot on every vertex of the square: the brush's inside in yellow and its rim in red, as strong
// as the brush is there (weaker on vertices whose height follows their neighbours); while a sample
// key is held every dot shows in that key's colour.
void DrawBrushDots(const Location& location, const BrushSquare& brush, uint32_t sampleColour) {
    ForSquare(location, brush, [&](int32_t x, int32_t z) {
        const Vec3 at = Lifted(location, x, z, kLift);
        if (sampleColour != 0) {
            DrawDot(at, 15.0f, sampleColour);
            return;
        }
        float weight = WeightAt(location, brush, x, z);
        if (weight == 0.0f) return;
        if (location.VertexAt(x, z)->IsInterpolated()) weight *= 0.3f;
        const int32_t s = brush.step;
        const bool rim = WeightAt(location, brush, x - s, z) == 0.0f || WeightAt(location, brush, x + s, z) == 0.0f ||
                         WeightAt(location, brush, x, z - s) == 0.0f || WeightAt(location, brush, x, z + s) == 0.0f;
        if (rim)
            DrawDot(at, 15.0f, WithAlpha(0xff0000u, weight));
        else
            DrawDot(at, 20.0f, WithAlpha(0xffff00u, weight));
    });
}

GridRect CellOf(const TerrainRect* rect) { return {rect->column, rect->column, rect->row, rect->row}; }

void DrawToolMarks(Location& location) {
    const int32_t tool = location.editorTool;
    const bool ctrl = keyboard.IsDown(KeyCtrl);
    if ((tool == kRaiseTool || tool == kFlattenTool) && location.brushCentre) {
        const TerrainVertex* centre = location.brushCentre;
        const BrushSquare brush{centre->column, centre->row, centre->column, centre->row, 1};
        DrawBrushLines(location, brush, ctrl ? kFastBrushColour : kBrushColour);
        DrawBrushDots(location, brush, 0);
    } else if ((tool == kPaintTool || tool == kEscarpmentTool) && location.cursorCornerVertex) {
        const TerrainCornerVertex* corner = location.cursorCornerVertex;
        const TerrainVertex* weightCentre = location.brushCentre ? location.brushCentre : corner;
        const BrushSquare brush{corner->column, corner->row, weightCentre->column, weightCentre->row, 2};
        GridRect block{};
        if (tool == kPaintTool) {
            if (location.TextureSetRect(block))
                location.DrawCellRectOutline(block, kPaintColour, kLift, kChosenCornerColour, location.textureSetRotation);
            else
                DrawBrushLines(location, brush, kPaintColour);
        } else {
            if (location.cursorPatch) location.DrawCellRectOutline(CellOf(location.cursorPatch), kPatchColour, kLift, 0, 0);
            if (location.TileModelRect(block))
                location.DrawCellRectOutline(block, kPatchColour, kLift, kChosenCornerColour, location.tileModelRotation);
            else
                DrawBrushLines(location, brush, kBrushColour);
        }
        DrawMarker3D(Lifted(location, corner->column, corner->row, kLift), kChosenCornerColour, 6.0f);
        uint32_t sampleColour = 0;
        if (tool == kPaintTool && keyboard.IsDown('c'))
            sampleColour = kCopyDotColour;
        else if (tool == kPaintTool && keyboard.IsDown('v') && location.terrainClipboard)
            sampleColour = kPasteDotColour;
        DrawBrushDots(location, brush, sampleColour);
    } else if ((tool == kMarksTool || tool == kZonesTool) && location.cursorPatch) {
        int32_t quarter[4];
        if (!location.cursorPatch->QuarterRect(quarter, location.cursorCorner)) return;
        // The quarters a stroke reaches: the one under the cursor widened by the brush size.
        const int32_t size = location.brushSize;
        const GridRect reach = {std::max(quarter[0] - size, 0), std::min(quarter[0] + size, 2 * location.cellsX - 1),
                                std::max(quarter[1] - size, 0), std::min(quarter[1] + size, 2 * location.cellsZ - 1)};
        location.DrawVertexRectOutline(reach, kQuarterColour, kQuarterLift, 0, 0);
        const int zone = location.editorZoneIndex;
        // The preset's colour has no alpha of its own (its files hold 24 bits): drawn opaque.
        if (tool == kZonesTool && zone < EnviroPresetTable::kPresets && location.enviroPresets.presets[zone].enabled)
            location.DrawVertexRectOutline(reach, location.enviroPresets.presets[zone].displayColour | 0xFF000000u,
                                           kZoneLift, 0, 0);
    }
}

}  // namespace

void Location::DrawEditorOverlay(bool depthTested) {
    RenderDevice* device = renderDevice;
    if (!device || !editMode) return;
    RenderDevice& d = *device;
    SetObjectLighting(nullptr);
    ApplyRenderStateString(depthTested ? "zw1 zf1" : "zw0 zf0");
    ApplyBlendString("sa 1-sa");
    d.SetTexture(0, 0);
    d.SetWorldMatrix(nullptr);
    DrawSelectionAxes(EditorSelection());
    DrawEditorDebugOverlay(depthTested);
    if (!openContainer) {
        DrawToolMarks(*this);
        d.SetWorldMatrix(nullptr);  // the dots turned it to the screen
    }
    // The events' points and shapes in the cutscene edit mode.
    if (editorTool == 32 && behaviours) {
        ApplyRenderStateString(depthTested ? "cm0 zw1 zf1" : "cm0 zw0 zf0");
        ApplyBlendString("sa 1-sa");
        behaviours->DrawEditorMarks();
        behaviours->DrawSelectedGizmo();
        ApplyRenderStateString(depthTested ? "zw1 zf1" : "zw0 zf0");
    }
    ApplyBlendString("sa 1-sa");
    camera.DrawEditedPath();
    camera.DrawCameraMarker();
    ApplyRenderStateString("zw0 zf1 cm1");
}
