#pragma once
// The view the game maps the mouse to the world with, kept after its update: the drawing that follows
// leaves other matrices on the device. Tests aim the pointer at a world point through it.

#include <optional>
#include <utility>

#include "app/view/background.h"
#include "app/view/view_mapping.h"
#include "foundation/math/matrix.h"
#include "foundation/math/vector.h"
#include "platform/render/render_device.h"

struct PickView {
    Mat34 view{}, projection{};
    ViewportTransform viewport{};
    bool kept = false;

    // Called after the game's update, before the frame is drawn.
    void Keep() {
        if (!renderDevice) return;
        view = renderDevice->viewMatrix;
        projection = renderDevice->projMatrix;
        viewport = renderDevice->viewportTransform;
        kept = true;
    }

    // The window point a world position shows at; nullopt when it lies off the window.
    std::optional<std::pair<int, int>> WindowPointOf(const Vec3& world, int width, int height) const {
        if (!renderDevice || !kept) return std::nullopt;
        RenderDevice& device = *renderDevice;
        const Mat34 drawnView = device.viewMatrix, drawnProjection = device.projMatrix,
                    drawnWorld = device.worldMatrix;
        const ViewportTransform drawnViewport = device.viewportTransform;
        device.viewMatrix = view;
        device.projMatrix = projection;
        device.viewportTransform = viewport;
        Vec3 screen{};
        WorldToScreenPoint(&screen, world);
        device.viewMatrix = drawnView;
        device.projMatrix = drawnProjection;
        device.viewportTransform = drawnViewport;
        device.SetWorldMatrix(drawnWorld);
        device.UpdateViewProjection();
        // The view maps onto the background's viewport; the mouse is in window pixels.
        int x = 0, y = 0;
        background.ScreenToViewport(static_cast<int>(screen.x), static_cast<int>(screen.y), &x, &y);
        if (screen.z < 0 || screen.z > 1 || x < 0 || y < 0 || x >= width || y >= height) return std::nullopt;
        return std::make_pair(x, y);
    }
};
