// The editor panel: a click on a switch turns its debug display on or off, and the column of
// switches shows which are on.
#include "world/editor/editor_panel.h"

#include "app/draw/font.h"
#include "app/draw/text_draw.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/draw/debug_draw.h"
#include "foundation/system/mouse.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"

const EditorPanelSwitch editorPanelSwitches[kEditorPanelSwitchCount] = {
    {"terrain tree", Location::kShowTerrainTree}, {"sectors", Location::kShowSectors},
    {"object tree", Location::kShowObjectTree},   {"navigation", Location::kShowNavigation},
    {"walk areas", Location::kShowWalkAreas},     {"names", Location::kShowNames},
    {"grid", Location::kShowGridLines},           {"centre lines", Location::kShowCentreLines},
    {"normals", Location::kShowNormals},          {"vertices", Location::kShowVertices},
    {"skeletons", Location::kShowSkeletons},      {"radii", Location::kShowRadii},
};

namespace {

// Below the hero's health bar, which ends 24 pixels from the top on a 768-line screen.
constexpr int32_t kPanelTop = 40, kPanelMargin = 10;
constexpr int32_t kBoxWidth = 100, kBoxHeight = 16, kBoxGap = 2;
constexpr uint32_t kOnFill = 0xC0206020u, kOffFill = 0x90202020u;
constexpr uint32_t kOnEdge = 0xFF80FF80u, kOffEdge = 0xFF808080u;
constexpr uint32_t kOnText = 0xFFFFFFFFu, kOffText = 0xFFB0B0B0u;

}  // namespace

ScreenRect EditorPanelBox(int index, int screenWidth) {
    const int32_t left = screenWidth - kPanelMargin - kBoxWidth;
    const int32_t top = kPanelTop + index * (kBoxHeight + kBoxGap);
    return {left, top, left + kBoxWidth - 1, top + kBoxHeight - 1};
}

bool Location::ClickEditorPanel() {
    if (!renderDevice || !(mouse.WasPressed(MouseLeft) || mouse.WasDoubleClicked(MouseLeft))) return false;
    for (int i = 0; i < kEditorPanelSwitchCount; ++i) {
        const ScreenRect box = EditorPanelBox(i, renderDevice->width);
        if (mouse.x < box.left || mouse.x > box.right || mouse.y < box.top || mouse.y > box.bottom) continue;
        debugDisplayFlags ^= editorPanelSwitches[i].bit;
        // The click was the panel's: no tool strokes or selects with it.
        mouse.Release(MouseLeft);
        return true;
    }
    return false;
}

void Location::DrawEditorPanel() {
    RenderDevice* device = renderDevice;
    if (!device) return;
    const int32_t height = device->height;
    for (int i = 0; i < kEditorPanelSwitchCount; ++i) {
        const ScreenRect box = EditorPanelBox(i, device->width);
        const bool on = (debugDisplayFlags & editorPanelSwitches[i].bit) != 0;
        // The 2D pass counts y upwards from the bottom row.
        const int32_t low = height - 1 - box.bottom, high = height - box.top;
        device->SetTexture(0, 0);
        device->SetWorldMatrix(identityMatrix);
        DrawScreenRect({box.left, low, box.right, high}, on ? kOnFill : kOffFill, nullptr, 0.0f);
        DrawRectOutline({box.left, low, box.right + 1, high}, on ? kOnEdge : kOffEdge, false);
        DrawTextLine(guiFont, static_cast<float>(box.left + 4), static_cast<float>(low + 1), 0.0f, 0.5f, 0.5f, 0.0f,
                     on ? kOnText : kOffText, editorPanelSwitches[i].label);
    }
    device->SetTexture(0, 0);
}
