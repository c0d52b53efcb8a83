// The editor's tools: brush keys and the strokes of each tool. The edit operations themselves live
// in the terrain edit files; here the frame's input picks which one runs and with what.
#include <algorithm>

#include "events/behaviour/behaviour_manager.h"
#include "world/location/location.h"
#include "world/editor/location_editor_tool_keys.h"

using namespace editor_keys;

namespace {

// A quarter stroke paints on a click, and while a button is held only when the cursor reached
// another quarter, so holding still does not repaint every frame.
bool QuarterStrokeStep(const Location& location, const EditorInput& input) {
    if (input.leftClick || input.rightClick) return true;
    if (!input.leftHeld && !input.rightHeld) return false;
    return location.cursorPatch != location.lastCursorPatch || location.cursorCorner != location.lastToolCorner;
}

}  // namespace

void Location::StepBrushSize(int delta) {
    brushSize += delta;
    if (brushSize > 14) brushSize = 0;
    if (brushSize < 0) brushSize = 14;
}

void Location::CycleBrushShape() {
    int32_t next = kBrushRect;
    if (brushShape & kBrushRect) next = kBrushCircle;
    else if (brushShape & kBrushCircle) next = kBrushLineX;
    else if (brushShape & kBrushLineX) next = kBrushLineZ;
    SetBrushShape(next);
}

void Location::SetBrushShape(int32_t bits) { brushShape = (brushShape & ~kBrushShapes) | (bits & kBrushShapes); }

void Location::SetBrushSmooth(bool on) { brushShape = on ? (brushShape | kBrushSmooth) : (brushShape & ~kBrushSmooth); }

void Location::PaintQuarters(bool zones, uint8_t value) {
    if (!cursorPatch) return;
    int32_t quarter[4];
    if (!cursorPatch->QuarterRect(quarter, cursorCorner)) return;
    // Quarter columns and rows run over twice the cells.
    const int32_t minX = std::max(quarter[0] - brushSize, 0);
    const int32_t minZ = std::max(quarter[1] - brushSize, 0);
    const int32_t maxX = std::min(quarter[2] + brushSize, 2 * cellsX);
    const int32_t maxZ = std::min(quarter[3] + brushSize, 2 * cellsZ);
    for (int32_t qz = minZ; qz < maxZ; ++qz) {
        for (int32_t qx = minX; qx < maxX; ++qx) {
            TerrainRect* rect = RectAt(qx / 2, qz / 2);
            if (!rect) continue;
            const int q = (qx % 2) + 2 * (qz % 2);
            if (zones) rect->SetQuarterZone(q, value);
            else rect->SetQuarterMark(q, value);
        }
    }
}

void Location::UpdateEditorTools(const EditorInput& input) {
    if (editorTool == 0) return;
    const bool ctrl = keyboard.IsDown(KeyCtrl);
    const bool shift = keyboard.IsDown(KeyShift);

    if (keyboard.WasPressed(kEqual) || (keyboard.WasPressed('w') && !ctrl)) StepBrushSize(1);
    if (keyboard.WasPressed(kMinus) || keyboard.WasPressed('q')) StepBrushSize(-1);
    if (keyboard.WasPressed('r')) CycleBrushShape();
    if (keyboard.WasPressed('t')) brushShape ^= 0x10;

    // Heights follow Caps Lock: off, the change also moves what stands on the vertices.
    const bool propagate = !input.capsLock;
    const float amount = (ctrl ? 160.0f : 40.0f) * input.frameTime;

    switch (editorTool) {
    case 32:
        if (behaviours) behaviours->UpdateEditorTimeline();
        break;
    case 16:
        if (shift && keyboard.WasPressed('g')) RebuildPaths();
        if (cursorPatch && QuarterStrokeStep(*this, input))
            PaintQuarters(false, ctrl ? 0 : input.leftHeld ? 2 : 1);
        break;
    case 64:
        if (!shift || ctrl) {
            if (editorZoneIndex < EnviroPresetTable::kPresets && enviroPresets.presets[editorZoneIndex].enabled &&
                cursorPatch && QuarterStrokeStep(*this, input))
                PaintQuarters(true, input.leftHeld ? static_cast<uint8_t>(editorZoneIndex + 1) : 0);
        } else if ((input.leftClick || input.rightClick) && cursorPatch) {
            const uint8_t zone = cursorPatch->QuarterZone(cursorCorner);
            editorZoneIndex = zone > 0 ? static_cast<uint8_t>(zone - 1) : 0;
        }
        break;
    case 1:
        if (!cursorVertex) break;
        if (input.leftHeld) RaiseLower(amount, propagate);
        else if (input.rightHeld) RaiseLower(-amount, propagate);
        break;
    case 2:
        if (!cursorVertex) break;
        if (!keyboard.IsDown('x')) flattenHeight = cursorVertex->baseHeight;
        if (input.leftHeld) {
            Flatten(amount, propagate);
        } else if (input.rightHeld) {
            flattenHeight = 0.0f;
            Flatten(amount, propagate);
        }
        break;
    case 4:
        UpdateTextureTool(input);
        break;
    case 8:
        UpdateEscarpmentTool(input);
        break;
    default:
        break;
    }
    lastToolCorner = cursorCorner;
}
