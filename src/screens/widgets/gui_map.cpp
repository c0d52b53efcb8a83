// The mini map: zoom, drag and the turned map quad with the explored area and the hero symbol.
#include "screens/widgets/gui_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/draw/font.h"
#include "app/draw/render_state_string.h"
#include "app/draw/text_draw.h"
#include "app/shell/device_surfaces.h"
#include "characters/objects/dynamic_object.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/draw/debug_draw.h"
#include "foundation/system/mouse.h"
#include "foundation/formats/parcon.h"
#include "foundation/draw/texture_ref.h"
#include "foundation/math/vector.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_filter_state.h"
#include "gui/widgets/gui_image_math.h"
#include "gui/manager/gui_manager.h"
#include "platform/render/direct_draw.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "world/location/location.h"
#include "world/terrain/terrain_vertex.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the map.
constexpr auto kMapKeys = MakeKeyTable("GUI MAP", "gui/*",
    "heroMarker",
    "frameRight",
    "frameBottom");
const KeyTableRegistration kMapKeysRegistered(kMapKeys);

}  // namespace

namespace {

// Each location cell covers 8 pixels of the map picture, so 48 cells take 384 pixels.
constexpr int kMapPixelsPerCell = 8;
// 180 divided by pi, which turns the camera's yaw from radians into the degrees used for drawing.
constexpr float kMapDegreesPerRadian = 57.29578f;
// One bit for each plane, 0 to 3: 1 + 2 + 4 + 8 = 15.
constexpr uint32_t kAllFourPlanes = 15;
// The top byte is the alpha: 0x55 is 85 of 255, so the text is about one third opaque.
constexpr uint32_t kZoomTextColour = 0x55FFFFFFu;
constexpr uint32_t kMarkerColour = 0xFFFF0000u;

}  // namespace

bool GUIMap::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return false;
    if (std::strcmp(key, kMapKeys("heroMarker")) == 0) {
        heroMarker = images.AddImage(c, ownerWindow);
    } else if (std::strcmp(key, kMapKeys("frameRight")) == 0) {
        frameRight = images.AddImage(c, ownerWindow);
    } else if (std::strcmp(key, kMapKeys("frameBottom")) == 0) {
        frameBottom = images.AddImage(c, ownerWindow);
    } else {
        return GUIObject::LoadKeyword(c);
    }
    return true;
}

std::unique_ptr<GUIObject> GUIMap::Clone() const {
    auto copy = std::make_unique<GUIMap>();
    copy->CopyFrom(*this);
    return copy;
}

void GUIMap::CopyFrom(const GUIObject& source) {
    if (&source == this) return;
    GUIObject::CopyFrom(source);
    // The source's links point into the source's own pictures, so a copy must not share them.
    // Render checks each link and leaves out what is null.
    heroMarker = frameRight = frameBottom = nullptr;
}

// Two planes are enough for the zoomed view. With two or three, Render covers the edges left
// unclipped with the frame pictures.
bool GUIMap::SupportsZoom() { return renderDevice && renderDevice->maxUserClipPlanes > 1; }

// From the initial 1.0 it takes five steps up to 2.0 and three down to 0.4. The limits also catch
// rounding errors of the repeated steps.
void GUIMap::ZoomIn() { zoom = std::min(zoom + kZoomStep, kMaxZoom); }
void GUIMap::ZoomOut() { zoom = std::max(zoom - kZoomStep, kMinZoom); }
// Half a step of tolerance instead of an exact comparison, since repeated additions of 0.2 may not
// hit the limit exactly. At 1.8 the distance is about 0.2, so one more step is allowed.
bool GUIMap::CanZoomIn() const { return std::fabs(zoom - kMaxZoom) > 0.1f; }
bool GUIMap::CanZoomOut() const { return std::fabs(zoom - kMinZoom) > 0.1f; }

void GUIMap::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    const bool zoomable = SupportsZoom();
    const bool overMap = mouseAllowed && HitTest();
    // A running drag keeps the wheel working even when the mouse has left the map.
    if (zoomable && (dragging || overMap)) {
        if (mouse.WasPressed(MouseWheelAway)) {
            mouse.Release(MouseWheelAway);
            ZoomIn();
        } else if (mouse.WasPressed(MouseWheelToward)) {
            mouse.Release(MouseWheelToward);
            ZoomOut();
        }
    }
    if (!keyboardAllowed) {
        dragging = false;
    } else if (dragging) {
        // The manager's drag mode: it shows the drag cursor and lasts the pass.
        guiManager.cursorMode |= GUIManager::kCursorDrag;
        // The drag lasts as long as the button is down, on or off the map. Render uses the offset
        // only while dragging, so the map returns to its focus point on release.
        if (!mouse.IsDown(MouseLeft)) dragging = false;
    } else if (overMap && mouse.WasPressed(MouseLeft) && zoomable) {
        dragging = true;
        // Only the start point is kept. Render works out the offset from the current mouse
        // position each time.
        dragStartX = static_cast<int16_t>(guiManager.mouseX);
        dragStartY = static_cast<int16_t>(guiManager.mouseY);
    }
    GUIObject::HandleInput(mouseAllowed, keyboardAllowed);
}

void GUIMap::SetClipPlanes(float screenH) const {
    const float l = screenX, r = screenX + screenWidth;
    // screenY is the widget's bottom edge counted downwards, while the planes count upwards. With
    // a screen height of 600, screenY 500 and a height of 200, the planes keep y from 100 to 300.
    const float b = screenH - screenY, t = b + screenHeight;
    // A plane keeps the points where its products sum to zero or more. For the left edge at 100,
    // {1, 0, 0, -100} keeps x >= 100.
    const float planes[4][4] = {{1, 0, 0, -l}, {-1, 0, 0, r}, {0, 1, 0, -b}, {0, -1, 0, t}};
    for (int i = 0; i < 4; ++i) renderDevice->SetClipPlane(i, planes[i]);
    renderDevice->SetRenderState(D3DRENDERSTATE_CLIPPLANEENABLE, kAllFourPlanes);
}

void GUIMap::Render() {
    ApplyGuiFilter(true);
    Location* location = gameSession.currentLocation;
    // Beyond the null checks, an empty picture is turned away because its width and height are
    // divisors below.
    if (!renderDevice || !location || !location->fogMapTexture || location->fogMapTexture->width <= 0 ||
        location->fogMapTexture->height <= 0)
        return;
    const Texture* map = location->fogMapTexture;
    const int w0 = location->cellsX * kMapPixelsPerCell, h0 = location->cellsZ * kMapPixelsPerCell;
    // The texture may be larger than the map drawn in it. With 48 cells, 384 of 512 pixels are
    // used and u1 is 0.75.
    const float u1 = static_cast<float>(w0) / static_cast<float>(map->width);
    const float v1 = static_cast<float>(h0) / static_cast<float>(map->height);
    const float uv[8] = {0, 0, 0, v1, u1, v1, u1, 0};

    // The focus point on the map, 0..1 from the left and from the bottom.
    DynamicObject* hero = dynamic_cast<DynamicObject*>(location->hero);
    Vec3 focus{0, 0, 0};
    // The hero is the focus if there is one; otherwise the camera's focus point is used.
    if (hero) {
        focus = hero->position;
    } else {
        location->camera.FocusPoint(focus);
    }
    const TerrainVertex* first = location->VertexAt(0, 0);
    const TerrainVertex* last = location->VertexAt(location->verticesX - 1, location->verticesZ - 1);
    const float x0 = first ? first->position.x : 0.0f, z0 = first ? first->position.z : 0.0f;
    const float x1 = last ? last->position.x : 0.0f, z1 = last ? last->position.z : 0.0f;
    // Position 50 in a range from 0 to 200 gives 0.25, and positions outside are held at the ends.
    // An empty range, as when both corner vertices are missing, gives 0 and not a division by
    // zero.
    const auto fraction = [](float p, float from, float to) {
        return to != from ? std::clamp((p - from) / (to - from), 0.0f, 1.0f) : 0.0f;
    };
    const float u = fraction(focus.x, x0, x1);
    const float v = 1.0f - fraction(focus.z, z0, z1);

    const bool zoomMode = SupportsZoom();
    float quadW = 0, quadH = 0, a = 0.5f, b = 0.5f;
    if (zoomMode) {
        quadW = static_cast<float>(w0) * scaleX * zoom;
        quadH = static_cast<float>(h0) * scaleY * zoom;
        // Using the focus fractions as anchor puts the focus point at the widget's centre. The
        // fitted map keeps 0.5 and 0.5, its own middle.
        a = u;
        b = v;
    } else {
        // The map is scaled until its diagonal equals the widget's shorter side, so it stays
        // inside at any angle. A map of 300 by 400 has the diagonal 500; for a side of 200 it
        // becomes 120 by 160.
        const float d = std::sqrt(static_cast<float>(w0) * static_cast<float>(w0) +
                                  static_cast<float>(h0) * static_cast<float>(h0));
        const float s = std::min(screenWidth, screenHeight);
        quadW = d > 0 ? s * static_cast<float>(w0) / d : 0.0f;
        quadH = d > 0 ? s * static_cast<float>(h0) / d : 0.0f;
    }
    const float screenH = static_cast<float>(renderDevice->height);
    const float cx = screenX + screenWidth * 0.5f, cy = screenY - screenHeight * 0.5f;
    // The lower left corner, with y counted upwards. With cx 300, quadW 400 and a = 0.25 the left
    // edge is at 200, and the focus point 100 further on, at 300.
    const Vec3 corner{RoundHalfAway(cx - quadW * a), RoundHalfAway(screenH - (cy + quadH * b)), 0.0f};
    const float pivotX = std::trunc(cx), pivotY = screenH - std::trunc(cy);
    // The map turns against the camera's yaw, which keeps the viewing direction pointing up.
    const float angle = -location->camera.yaw * kMapDegreesPerRadian;

    if (zoomMode) SetClipPlanes(screenH);
    float dx = 0, dy = 0;
    if (dragging && zoomMode) {
        dx = static_cast<float>(guiManager.mouseX - dragStartX);
        dy = static_cast<float>(guiManager.mouseY - dragStartY);
    }
    renderDevice->SetWorldMatrix(identityMatrix);
    renderDevice->SetTexture(0, map->handle);
    ApplyBlendString("1 0");
    // The offset in y changes sign because the mouse counts downwards and the quad upwards.
    DrawRotatedRectEx(corner, dx, -dy, quadW, quadH, pivotX, pivotY, angle, 0xFFFFFFFFu, uv);
    ApplyBlendString("sa 1-sa");
    auto* explored = static_cast<DirectDrawSurface7*>(location->fogSurface);
    if (!location->editMode && hero && explored) {
        InvalidateTextureStage(0, explored);
        // The same corner, size, pivot and angle as the map below it, or the explored area would
        // not line up with the map.
        DrawRotatedRectEx(corner, dx, -dy, quadW, quadH, pivotX, pivotY, angle, 0xFFFFFFFFu, uv);
        InvalidateTextureStage(0, nullptr);
    }
    if (zoomMode) {
        // Clipping ends before the frames are drawn, since they lie over edges that the planes did
        // not cut.
        renderDevice->SetRenderState(D3DRENDERSTATE_CLIPPLANEENABLE, 0);
        if (renderDevice->maxUserClipPlanes < 4 && frameRight) frameRight->Draw(0, 0, 1.0f);
        if (renderDevice->maxUserClipPlanes < 3 && frameBottom) frameBottom->Draw(0, 0, 1.0f);
    }

    if (hero && heroMarker) {
        const Vec3 facing{hero->direction.x, hero->direction.y, -hero->direction.z};
        // The map's angle is added so that the symbol keeps its direction relative to the turned
        // map.
        heroMarker->angle = HeadingDegrees(facing) + angle;
        heroMarker->colour = kMarkerColour;
        float mx = cx, my = cy;
        bool shown = true;
        if (zoomMode) {
            mx += dx;
            my += dy;
            // The planes are off by now, so a symbol dragged out of the widget must be left out by
            // hand. In a widget 200 wide, an offset of 100 already hides it.
            shown = std::fabs(dx) < screenWidth * 0.5f && std::fabs(dy) < screenHeight * 0.5f;
        } else {
            float ox = 0, oy = 0;
            // The fitted map is centred, so the hero's offset from its middle is turned along with
            // it. The y counts downwards here, hence 0.5 - v and the opposite angle. With u = 0.75
            // and quadW 120 the offset is 30 to the right before turning.
            RotatePointDeg((u - 0.5f) * quadW, (0.5f - v) * quadH, -angle, 0.0f, 0.0f, &ox, &oy);
            mx += ox;
            my += oy;
        }
        if (shown) heroMarker->DrawCentered(mx, my, 1.0f);
    }
    if (zoomMode)
        DrawTextF(guiFont, screenX, screenH - screenY, 0.0f, 0.5f, 0.5f, 0.0f, kZoomTextColour, "x%.1f",
                  static_cast<double>(zoom));
}
