#pragma once
// The Null backend recording the clears and draws of a frame, with copies of everything they point
// at, and the replay of such a recording into another Null backend: the device's share of a frame,
// which the frame benchmarks set the engine's cost against.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/render/null_backend.h"

namespace bench_support {

// The Null backend without its text trace: the benchmarks count calls, they do not read them.
inline NullBackendConfig QuietConfig() {
    NullBackendConfig config = DefaultNullBackendConfig();
    config.trace = false;
    return config;
}

// A device call as the backend received it, with copies of everything it points at.
struct RecordedCall {
    bool clear = false;
    uint32_t flags = 0, argb = 0, stencil = 0;
    float z = 0.0f;
    PixelRect rect = {0, 0, 0, 0};
    DrawCall call;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint32_t> renderStates;
    std::vector<std::array<uint32_t, kStageStateCount>> stageStates;
    std::vector<LightSlot> lights;
    std::vector<Plane> clipPlanes;
    DrawState state;

    // Points the copies' call and state at the copies.
    void Bind() {
        call.vertices = vertices.data();
        call.indices = indices.empty() ? nullptr : indices.data();
        state.renderStates = renderStates.data();
        state.stageStates = reinterpret_cast<const uint32_t(*)[kStageStateCount]>(stageStates.data());
        state.lights = lights.data();
        state.clipPlanes = clipPlanes.empty() ? nullptr : clipPlanes.data();
    }
};

// The Null backend, recording the clears and draws while asked to.
class RecordingBackend : public NullBackend {
public:
    explicit RecordingBackend(NullBackendConfig config = QuietConfig()) : NullBackend(config) {}

    void Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil, const PixelRect& rect) override {
        NullBackend::Clear(flags, argb, z, stencil, rect);
        if (!recording) return;
        RecordedCall& r = calls.emplace_back();
        r.clear = true;
        r.flags = flags;
        r.argb = argb;
        r.z = z;
        r.stencil = stencil;
        r.rect = rect;
    }
    void Draw(const DrawCall& call, const DrawState& state) override {
        NullBackend::Draw(call, state);
        if (!recording) return;
        RecordedCall& r = calls.emplace_back();
        r.call = call;
        r.vertices.assign(call.vertices, call.vertices + static_cast<size_t>(call.vertexCount) * call.stride);
        if (call.indices) r.indices.assign(call.indices, call.indices + call.indexCount);
        r.renderStates.assign(state.renderStates, state.renderStates + kRenderStateCount);
        for (int s = 0; s < kTextureStages; ++s) {
            std::array<uint32_t, kStageStateCount> row;
            std::copy(state.stageStates[s], state.stageStates[s] + kStageStateCount, row.begin());
            r.stageStates.push_back(row);
        }
        r.lights.assign(state.lights, state.lights + state.lightCount);
        if (state.clipPlanes) r.clipPlanes.assign(state.clipPlanes, state.clipPlanes + kClipPlanes);
        r.state = state;
        r.Bind();
    }

    bool recording = false;
    std::vector<RecordedCall> calls;
};

// Starts a quiet Null backend in the given 32-bit mode for a replay; false when it does not start.
inline bool StartReplayBackend(NullBackend& backend, int width, int height) {
    BackendCaps caps;
    BackendMode mode;
    BackendModeRequest request;
    request.modeIndex = 0;
    request.width = width;
    request.height = height;
    request.bits = 32;
    request.stencil = true;
    return backend.Init(caps) && backend.SetVideoMode(request, mode) == 0;
}

// One recorded frame sent to the backend again, then presented.
inline void ReplayFrame(const std::vector<RecordedCall>& calls, NullBackend& backend) {
    for (const RecordedCall& call : calls) {
        if (call.clear)
            backend.Clear(call.flags, call.argb, call.z, call.stencil, call.rect);
        else
            backend.Draw(call.call, call.state);
    }
    backend.Present(true);
}

}  // namespace bench_support
