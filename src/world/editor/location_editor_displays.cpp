// The editor's debug displays in the 3D view, each shown while its editor panel switch is on: the
// boxes of the terrain quadtree, the level objects' sectors and the dynamic objects' quadtree, the
// navigation tree, the placed models' walkable areas, the names of the objects in view, and the
// radii and skeletons of the dynamic objects in view.
#include <string>
#include <vector>

#include "app/draw/immediate_draw.h"
#include "app/draw/render_state_string.h"
#include "app/shell/display_mode.h"
#include "characters/objects/dynamic_object.h"
#include "gui/text/screen_text.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "models/objects/level_object.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"

namespace {

constexpr uint32_t kLevelObjectNameColour = 0xFFFFFF88u;
constexpr uint32_t kDynamicObjectNameColour = 0xFF88CCFFu;

struct NameLabel {
    int32_t x, y;  // screen pixels, y downwards
    std::string text;
    uint32_t colour;
};

// The named objects of the view, at their positions on the screen; those behind the eye or beyond
// the far plane are left out.
std::vector<NameLabel> NameLabels(const std::vector<GameObject*>& drawn) {
    std::vector<NameLabel> labels;
    for (GameObject* object : drawn) {
        const char* name = nullptr;
        uint32_t colour = kLevelObjectNameColour;
        if (auto* level = dynamic_cast<LevelObject*>(object)) {
            name = level->GetName();
        } else if (auto* dynamic = dynamic_cast<DynamicObject*>(object)) {
            name = dynamic->GetName();
            colour = kDynamicObjectNameColour;
        }
        if (!name || !*name) continue;
        Vec3 at;
        object->GetWorldPosition(at);
        Vec3 screen = at;
        WorldToScreen(at, &screen);
        if (!(screen.z >= 0.0f && screen.z <= 1.0f)) continue;
        labels.push_back({static_cast<int32_t>(screen.x), static_cast<int32_t>(screen.y), name, colour});
    }
    return labels;
}

}  // namespace

void Location::DrawEditorDebugBoxes() {
    RenderDevice* device = renderDevice;
    if (!device) return;
    device->SetTexture(0, 0);
    device->SetWorldMatrix(nullptr);
    if (debugDisplayFlags & kShowTerrainTree) terrainRoot.DrawBounds(quadtreeDepth);
    if ((debugDisplayFlags & kShowSectors) && levelObjects) levelObjects->root.DebugDraw(8);
    if ((debugDisplayFlags & kShowObjectTree) && dynamicObjects) dynamicObjects->root.DrawDebug(0);
    device->SetWorldMatrix(nullptr);
}

void Location::DrawEditorDebugOverlay(bool depthTested) {
    RenderDevice* device = renderDevice;
    if (!device) return;
    if ((debugDisplayFlags & kShowNavigation) && navigationMap) navigationMap->Render(true);
    if ((debugDisplayFlags & kShowWalkAreas) && levelObjects) levelObjects->DrawVisibleAreas();
    if (debugDisplayFlags & kShowRadii) {
        device->SetWorldMatrix(nullptr);
        for (GameObject* object : drawList)
            if (auto* dynamic = dynamic_cast<DynamicObject*>(object)) dynamic->DrawRadii();
    }
    if (debugDisplayFlags & kShowSkeletons) {
        // The bones lie inside the bodies they move: they show through them.
        ApplyRenderStateString("zf0");
        for (GameObject* object : drawList)
            if (auto* dynamic = dynamic_cast<DynamicObject*>(object)) dynamic->DrawSkeletons();
        ApplyRenderStateString(depthTested ? "zf1" : "zf0");
        device->SetWorldMatrix(nullptr);
    }
    if (debugDisplayFlags & kShowNames) {
        const std::vector<NameLabel> labels = NameLabels(drawList);
        if (!labels.empty()) {
            Begin2D();
            for (const NameLabel& label : labels) {
                ScreenText text;
                text.AddText(label.text.c_str(), label.colour);
                text.Draw(label.x, label.y, ScreenText::kAlignCentre, ScreenText::kAlignBottom, 0, 0);
            }
            End2D();
            // Back to the overlay's own states after the 2D pass.
            ApplyRenderStateString(depthTested ? "zw1 zf1" : "zw0 zf0");
            ApplyBlendString("sa 1-sa");
        }
    }
    device->SetTexture(0, 0);
    device->SetWorldMatrix(nullptr);
}
