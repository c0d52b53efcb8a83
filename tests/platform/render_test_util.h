#pragma once
// A render device on the Null backend in an 800 x 600 x 32 mode, and the camera set-up the program's
// camera view passes to the device (a perspective view over a part of a picture).

#include <cmath>
#include <memory>

#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"

// Starts the device (on a Null backend of any kind) in the T&L driver's mode of that width and
// depth; false when it does not start or has no such mode.
inline bool StartNullMode(RenderDevice& device, int width = 800, int bits = 32) {
    if (!device.Init()) return false;
    RenderDriver* tl = device.drivers->next;  // the T&L driver
    for (int i = 0; i < tl->modeCount; ++i)
        if (tl->modes[i].width == width && tl->modes[i].bits == bits) {
            device.SetVideoMode(nullptr, tl, i, 1);
            break;
        }
    return device.width == width;
}

// The default configuration with the colour and depth planes kept, for tests that read pixels back.
inline NullBackendConfig WithPixels(NullBackendConfig config = DefaultNullBackendConfig()) {
    config.pixels = true;
    return config;
}

struct NullDevice {
    NullBackend* backend = nullptr;
    std::unique_ptr<RenderDevice> device;

    explicit NullDevice(NullBackendConfig config = DefaultNullBackendConfig(), int width = 800,
                        int bits = 32) {
        auto owned = std::make_unique<NullBackend>(std::move(config));
        backend = owned.get();
        device = std::make_unique<RenderDevice>(std::move(owned));
        StartNullMode(*device, width, bits);
    }
};

// The perspective of a camera at eye looking along dir over the picture rectangle (left, top,
// right, bottom) of a picture sx x sy, with fov in degrees across the picture's width.
inline void ApplyPerspective(RenderDevice& d, Vec3 eye, Vec3 dir, float fovDeg, float aspect,
                             float nearClip, float farClip, float left = 0, float top = 0,
                             float right = 800, float bottom = 600, float sx = 800, float sy = 600) {
    float k = std::tan(fovDeg * 3.14159265f / 360.0f) * nearClip * -2.0f;
    float l = (right / sx - 0.5f) * k, t = (0.5f - top / sy) * k * aspect;
    float r = (left / sx - 0.5f) * k, b = (0.5f - bottom / sy) * k * aspect;
    d.SetProjection(0, l, t, r, b, 0, nearClip - farClip, Vec3{0, 0, nearClip});
    float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    Vec3 n{dir.x / len, dir.y / len, dir.z / len};
    d.SetLookAt(Vec3{eye.x + n.x * nearClip, eye.y + n.y * nearClip, eye.z + n.z * nearClip},
                Vec3{-n.x, -n.y, -n.z}, Vec3{0, 1, 0});
}

// Projected space of a model-space point (no division).
inline Vec3 Project(RenderDevice& d, Vec3 p) {
    d.UpdateViewProjection();
    d.viewProjection.Transform(&p);
    return p;
}

// Pixel position of a point in perspective: x, y as the viewport transform gives them.
inline void ToScreen(RenderDevice& d, Vec3 p, float* x, float* y) {
    Vec3 q = Project(d, p);
    float w = d.viewportTransform.orthographic ? 1.0f : -q.z;
    *x = q.x / w * d.viewportTransform.scaleX + d.viewportTransform.offsetX;
    *y = q.y / w * d.viewportTransform.scaleY + d.viewportTransform.offsetY;
}
