/*
 * Holds the screen margins, the camera rectangle and the gamma state, and passes them on to the
 * render device. A margin setter stores its margin, then the sum for its axis, then the visibility
 * flags, and touches the device only when asked to apply. ApplyViewport and FitViewToViewport do
 * nothing while the view is hidden, and the second reads the viewport the first has set. The
 * screen size counts as 0 without a device, so a margin update then hides the view.
 */
#include "app/view/background.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/shell/device_surfaces.h"
#include "app/draw/immediate_draw.h"
#include "foundation/system/mouse.h"
#include "game/session/game_session.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"

Background background{identityMatrix};

namespace {

int ScreenWidth() { return renderDevice ? renderDevice->width : 0; }
int ScreenHeight() { return renderDevice ? renderDevice->height : 0; }

// Float to int towards zero, held inside the int range (NaN gives 0).
int Truncate(double v) {
    // NaN is the one value that does not equal itself.
    if (!(v == v)) return 0;
    // Casting a double outside the int range is undefined, so both limits are tested before the
    // cast.
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// The sum of two bands, held inside the int range.
int32_t SumOfBands(int32_t a, int32_t b) {
    // Added in 64 bits, where the sum cannot overflow. The setters hold each band at 0 or more, so
    // only the upper limit needs a check.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{a} + b, INT32_MAX));
}

void SetBit(uint8_t& mask, uint8_t bit, bool on) { mask = on ? (mask | bit) : (mask & ~bit); }

void MoveCursor(int x) {
    SDL_Window* window = renderDevice ? static_cast<SDL_Window*>(renderDevice->hwnd) : nullptr;
    mouse.SetCursorPos(x, mouse.y, window);
}

}  // namespace

Background::~Background() { Free(); }

// Drops the loaded picture data but leaves the view, the margins and the gamma alone. clear by
// itself keeps a vector's capacity, hence the shrink_to_fit on the tile arrays.
void Background::Free() {
    tileData.clear();
    tileData.shrink_to_fit();
    tileRecordSize = 0;
    tilesAcross = tilesDown = 0;
    dirtyTiles.clear();
    dirtyTiles.shrink_to_fit();
    dirtyColumns = dirtyRows = 0;
    descriptionPath.clear();
    bitmap.reset();
    depthBitmap.reset();
    depthRange = 0.0f;
    placements.clear();
    subBackgrounds.clear();
    bitmapWidth = bitmapHeight = 0;
}

// The camera rectangle covers the whole screen whatever the margins are; without a device it is 0
// by 0.
void Background::ResetView(float scale) {
    Free();
    view = CameraView();
    view.left = 0;
    view.top = 0;
    view.right = ScreenWidth();
    view.bottom = ScreenHeight();
    view.sx = view.right - view.left;
    view.sy = view.bottom - view.top;
    view.scale = scale;
    if (renderDevice) view.Apply(*renderDevice);
    cameraOnly = 1;
}

// --- Margins ---

// Margins that reach the screen's size leave no view; margins beyond it would give the device a
// viewport of negative size, so they hide the view too.
void Background::UpdateWidthLeft() {
    widthLeft = horizontalMargins < ScreenWidth() ? 1 : 0;
    // Worked out from both axes each time, so that freeing the width cannot show a view whose
    // height is still used up.
    viewVisible = widthLeft && heightLeft;
}

void Background::UpdateHeightLeft() {
    heightLeft = verticalMargins < ScreenHeight() ? 1 : 0;
    viewVisible = widthLeft && heightLeft;
}

// With apply false only the fields change and the device keeps its old viewport, so several
// margins can be set and applied together with the last one.
void Background::AfterMarginChange(bool apply) {
    if (!apply) return;
    ApplyViewport();
    if (gameSession.currentLocation) gameSession.currentLocation->RefreshView();
}

void Background::SetLeftMargin(int pixels, bool apply) {
    const int w = ScreenWidth(), h = ScreenHeight();
    // The cursor keeps its place relative to the view only while it is beside the view.
    int old = viewVisible ? leftMargin : -1;
    // A cursor level with the top or bottom bar is not moved; -1 marks that.
    if (mouse.y < topMargin || mouse.y > h - bottomMargin) old = -1;
    leftMargin = std::max(pixels, 0);
    SetBit(marginMask, kLeftEdge, leftMargin != 0);
    horizontalMargins = SumOfBands(leftMargin, rightMargin);
    UpdateWidthLeft();
    // old reflects visibility before the change and viewVisible the state after it; the cursor
    // moves only if the view was and still is visible.
    if (viewVisible && old >= 0) {
        // The middle of the view shifts by half the change of the margin, and the cursor goes with
        // it: from 100 to 300 pixels, a cursor at 400 moves to 500.
        double x = std::clamp(mouse.x + (static_cast<double>(leftMargin) - old) * 0.5, 0.0, static_cast<double>(w));
        int ix = Truncate(x);
        // A target on the right bar is dropped and the cursor stays where it was.
        if (ix < w - rightMargin) MoveCursor(ix);
    }
    AfterMarginChange(apply);
}

void Background::SetRightMargin(int pixels, bool apply) {
    const int w = ScreenWidth(), h = ScreenHeight();
    int old = viewVisible ? rightMargin : -1;
    if (mouse.y < topMargin || mouse.y > h - bottomMargin) old = -1;
    rightMargin = std::max(pixels, 0);
    SetBit(marginMask, kRightEdge, rightMargin != 0);
    horizontalMargins = SumOfBands(leftMargin, rightMargin);
    UpdateWidthLeft();
    if (viewVisible && old >= 0) {
        // The sign is reversed because a growing right margin pushes the middle to the left: from
        // 0 to 200 pixels, a cursor at 400 moves to 300.
        double x = std::clamp(mouse.x - (static_cast<double>(rightMargin) - old) * 0.5, 0.0, static_cast<double>(w));
        int ix = Truncate(x);
        if (ix > leftMargin) MoveCursor(ix);
    }
    AfterMarginChange(apply);
}

// The vertical margins leave the cursor alone, unlike the side margins.
void Background::SetTopMargin(int pixels, bool apply) {
    topMargin = std::max(pixels, 0);
    SetBit(marginMask, kTopEdge, topMargin != 0);
    verticalMargins = SumOfBands(topMargin, bottomMargin);
    UpdateHeightLeft();
    AfterMarginChange(apply);
}

void Background::SetBottomMargin(int pixels, bool apply) {
    bottomMargin = std::max(pixels, 0);
    SetBit(marginMask, kBottomEdge, bottomMargin != 0);
    verticalMargins = SumOfBands(topMargin, bottomMargin);
    UpdateHeightLeft();
    AfterMarginChange(apply);
}

void Background::ApplyViewport() {
    if (!viewVisible || !renderDevice) return;
    const int w = ScreenWidth(), h = ScreenHeight();
    // The unsigned casts rely on viewVisible: a negative difference would wrap to a huge size. The
    // flag dates from the last margin update, so it has to be brought up to date when the screen
    // size changes.
    renderDevice->SetViewport(Viewport{static_cast<uint32_t>(leftMargin), static_cast<uint32_t>(topMargin),
                                       static_cast<uint32_t>(w - horizontalMargins),
                                       static_cast<uint32_t>(h - verticalMargins), 0.0f, 1.0f});
    // The margins clip the picture; they do not shrink it.
    ViewportTransform& t = renderDevice->viewportTransform;
    // On an 800 by 600 screen this gives scales of 400 and -300 with offsets of 400 and 300, so x
    // from -1 to 1 spans 0 to 800, and y = 1 lands on row 0.
    t.scaleX = static_cast<float>(w) / 2.0f;
    t.offsetX = t.scaleX;
    t.scaleY = static_cast<float>(h) / -2.0f;
    t.offsetY = -t.scaleY;
}

// Leaves the margins and the viewport transform as they are; ApplyViewport brings the clipped view
// back.
void Background::SetFullViewport() {
    if (!renderDevice) return;
    renderDevice->SetViewport(Viewport{0, 0, static_cast<uint32_t>(std::max(ScreenWidth(), 0)),
                                       static_cast<uint32_t>(std::max(ScreenHeight(), 0)), 0.0f, 1.0f});
}

void Background::FitViewToViewport() {
    if (!viewVisible || !renderDevice) return;
    const int vw = renderDevice->viewportWidth, vh = renderDevice->viewportHeight;
    if (vw <= 0 || ScreenHeight() <= 0) return;
    // The width is measured against the full screen height, so side margins narrow the angle: 800
    // over 600 gives 60, and a viewport cut to 600 gives 45. The aspect is height over width, 0.75
    // for 800 by 600.
    view.fov = static_cast<float>(vw) * 45.0f / static_cast<float>(ScreenHeight());
    view.aspect = static_cast<float>(vh) / static_cast<float>(vw);
}

void Background::ViewportToScreen(int x, int y, int* outX, int* outY) const {
    const double w = ScreenWidth(), h = ScreenHeight();
    const double vw = renderDevice ? renderDevice->viewportWidth : 0;
    const double vh = renderDevice ? renderDevice->viewportHeight : 0;
    // Stretches the view to the whole screen: with an 800-pixel screen, a left margin of 200 and a
    // viewport 600 wide, x = 500 gives 300 / 600 * 800 = 400. Points on a bar are clamped to the
    // nearest screen edge.
    double sx = vw > 0 ? (static_cast<double>(x) - leftMargin) / vw * w : 0.0;
    double sy = vh > 0 ? (static_cast<double>(y) - topMargin) / vh * h : 0.0;
    *outX = Truncate(std::clamp(sx, 0.0, std::max(w, 0.0)));
    *outY = Truncate(std::clamp(sy, 0.0, std::max(h, 0.0)));
}

// The reverse mapping: with the same numbers, 400 gives 200 + 600 * 0.5 = 500. Nothing is clamped
// to the view here, so a point off the screen lands outside it.
void Background::ScreenToViewport(int x, int y, int* outX, int* outY) const {
    const double w = ScreenWidth(), h = ScreenHeight();
    const double vw = renderDevice ? renderDevice->viewportWidth : 0;
    const double vh = renderDevice ? renderDevice->viewportHeight : 0;
    *outX = Truncate(leftMargin + (w > 0 ? vw * (x / w) : 0.0));
    *outY = Truncate(topMargin + (h > 0 ? vh * (y / h) : 0.0));
}

void Background::DrawMarginBars() {
    if (!renderDevice) return;
    const float w = static_cast<float>(ScreenWidth()), h = static_cast<float>(ScreenHeight());
    // The side bars fill only the height between the top and bottom bars, so the corners are not
    // drawn twice.
    const float sideHeight = h - static_cast<float>(verticalMargins);
    auto bar = [](float x, float y, float width, float height) {
        // Handle 0 unbinds the last texture, which would otherwise show on the bar.
        renderDevice->SetTexture(0, 0);
        DrawQuad(Vec3{x, y, 0.0f}, width, height, 0x00000000u, nullptr);
    };
    if (bottomMargin > 0) bar(0.0f, 0.0f, w, static_cast<float>(bottomMargin));
    // Here y counts up from the bottom of the screen, so the top bar starts at the height less its
    // margin.
    if (topMargin > 0) bar(0.0f, h - static_cast<float>(topMargin), w, static_cast<float>(topMargin));
    if (leftMargin > 0) bar(0.0f, static_cast<float>(bottomMargin), static_cast<float>(leftMargin), sideHeight);
    if (rightMargin > 0)
        bar(w - static_cast<float>(rightMargin), static_cast<float>(bottomMargin), static_cast<float>(rightMargin),
            sideHeight);
}

// --- Gamma ---

void Background::UpdateGamma() {
    gamma.Update();
    // The ramp is rebuilt and sent only after a change; clearing the flag keeps idle calls from
    // sending it again.
    if (gamma.changed) {
        gamma.Apply();
        SetGammaRamp(gamma.ramp);
        gamma.changed = 0;
    }
}

void Background::SetGammaChannel(int channel, float value, float seconds) { gamma.SetChannel(channel, value, seconds); }

// Both levels are set with a time of 0 seconds. No ramp is sent from here; UpdateGamma does that.
void Background::SetGammaLevels(float gammaLevel, float brightness) {
    gamma.SetChannel(0, gammaLevel, 0.0f);
    gamma.SetChannel(1, brightness, 0.0f);
}

// Sends the ramp as last built, without the gamma.Update and gamma.Apply that UpdateGamma runs
// first.
void Background::ApplyGamma() {
    SetGammaRamp(gamma.ramp);
    gamma.changed = 0;
}
