#pragma once
// The render device's private texture-stage shadow and texture records, for tests that check what a
// caller set on a stage and that textures are released.

#include <algorithm>
#include <cstdint>

#include "platform/render/render_device.h"

struct RenderDeviceProbe {
    // 0 for a stage or state out of range, as the device's own checks treat them.
    static uint32_t TextureStageState(const RenderDevice& device, int stage, uint32_t type) {
        if (stage < 0 || stage >= kTextureStages || type >= kStageStateCount) return 0;
        return device.stageStates_[stage][type];
    }
    // The textures created and not yet released.
    static int TextureCount(const RenderDevice& device) {
        return static_cast<int>(std::count_if(device.textures_.begin(), device.textures_.end(),
                                              [](const auto& t) { return t != nullptr; }));
    }
};
