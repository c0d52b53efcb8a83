#pragma once
// The one background object of the program: the camera view the game draws with, the margins of the
// 3D view (screen bands that docked windows and scripts reserve at its edges) with the device
// viewport inside them, and the display's gamma channels. The pre-rendered picture it may also hold
// (description file, tiles, depth) joins this object with the background loading.

#include <cstdint>

#include "app/camera_view.h"
#include "app/gamma.h"

class Background {
public:
    // Margin bits of marginMask.
    enum : uint8_t { kLeftEdge = 1, kTopEdge = 2, kRightEdge = 4, kBottomEdge = 8 };

    Background() = default;
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    // Frees what a loaded description brought; the view, the margins, cameraOnly and the gamma stay.
    void Free();
    // Frees, then a default view over the whole screen with the given scale, applied; from then on
    // loads of this background set only its camera.
    void ResetView(float scale);

    // Band widths in pixels (a negative one becomes 0). With apply the viewport is applied and the
    // current location told.
    void SetLeftMargin(int pixels, bool apply);
    void SetRightMargin(int pixels, bool apply);
    void SetTopMargin(int pixels, bool apply);
    void SetBottomMargin(int pixels, bool apply);
    // The device viewport inside the margins; projected coordinates still map onto the whole screen.
    void ApplyViewport();
    void SetFullViewport();
    // The view's field of view and aspect from the viewport.
    void FitViewToViewport();
    // A point of the viewport as a point of the full screen (clamped to the screen) and back.
    void ViewportToScreen(int x, int y, int* outX, int* outY) const;
    void ScreenToViewport(int x, int y, int* outX, int* outY) const;
    // Paints the margin bands black, in the 2D space of Begin2D (origin bottom-left, y up).
    void DrawMarginBars();

    // Per-frame fade step; rebuilds and sends the ramp when it changed.
    void UpdateGamma();
    void SetGammaChannel(int channel, float value, float seconds);
    // Gamma level and brightness, at once.
    void SetGammaLevels(float gammaLevel, float brightness);
    // Sends the ramp as last built and drops a pending rebuild (after a display-mode change).
    void ApplyGamma();

    CameraView view;

    int32_t leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;
    int32_t verticalMargins = 0;    // top + bottom
    int32_t horizontalMargins = 0;  // left + right
    uint8_t heightLeft = 1;         // some screen height remains between the top and bottom bands
    uint8_t widthLeft = 1;          // some screen width remains between the left and right bands
    uint8_t viewVisible = 1;        // both: some of the 3D view remains
    uint8_t marginMask = 0;         // kLeftEdge .. kBottomEdge for each band that is not 0

    uint8_t cameraOnly = 0;  // set by ResetView: loads set only the view
    GammaRamp gamma;

private:
    void AfterMarginChange(bool apply);
    void UpdateWidthLeft();
    void UpdateHeightLeft();
};

extern Background background;

// The world matrix of immediate drawing: the background view's world matrix, the identity except
// after a parallel view was applied.
extern Mat34& identityMatrix;
