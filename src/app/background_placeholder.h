#pragma once
// Stand-in for the background object and its camera view until they are built: only what the 2D
// drawing brackets call. Replaced by app/background.h and app/camera_view.h.

#include "platform/render/render_device.h"

class CameraView {
public:
    // Identity until a parallel view is applied.
    Mat34 worldMatrix = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
    // Sets the device's projection and view from the view; the stand-in sets nothing.
    void Apply(RenderDevice& device);
};

class Background {
public:
    CameraView view;
    // Device viewport over the whole screen.
    void SetFullViewport();
    // Device viewport inside the view margins (the stand-in has no margins: the whole screen).
    void ApplyViewport();
    // Fits the view's field of view to the viewport (nothing in the stand-in).
    void FitViewToViewport();
};

extern Background background;
