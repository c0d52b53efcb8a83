#pragma once
// A Null backend that keeps each draw of the program: what a player sees is read from it (the texture
// drawn, where, in which colour), for a demo run that installs it with demo_run::nullBackendMaker.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/render/null_backend.h"

namespace draw_recording {

// One draw: its texture on stage 0, whether it is drawn in screen pixels, its vertex count, its
// first vertex's place, colour and texture coordinates, and the lowest and highest y of its vertices
// (how tall a flat box drawn on the screen stands).
struct Drawn {
    uint32_t texture = 0;
    bool screen = false;
    int vertices = 0;
    float x = 0.0f, y = 0.0f;
    float lowY = 0.0f, highY = 0.0f;
    uint32_t colour = 0;
    float u = 0.0f, v = 0.0f;
};

class DrawRecorder : public NullBackend {
public:
    void Draw(const DrawCall& call, const DrawState& state) override {
        Drawn d;
        d.texture = state.stageTextures[0];
        d.screen = (call.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
        d.vertices = call.vertexCount;
        if (call.vertices && call.vertexCount > 0) {
            std::memcpy(&d.x, call.vertices, sizeof d.x);
            std::memcpy(&d.y, call.vertices + 4, sizeof d.y);
            d.lowY = d.highY = d.y;
            for (int i = 1; i < call.vertexCount && call.stride > 0; ++i) {
                float y = 0.0f;
                std::memcpy(&y, call.vertices + static_cast<size_t>(i) * call.stride + 4, sizeof y);
                d.lowY = std::min(d.lowY, y);
                d.highY = std::max(d.highY, y);
            }
            int offset = d.screen ? 16 : 12;
            if (call.fvf & D3DFVF_NORMAL) offset += 12;
            if (call.fvf & D3DFVF_DIFFUSE) {
                std::memcpy(&d.colour, call.vertices + offset, sizeof d.colour);
                offset += 4;
            }
            if (call.fvf & D3DFVF_SPECULAR) offset += 4;
            if (call.fvf & D3DFVF_TEXCOUNT_MASK) {
                std::memcpy(&d.u, call.vertices + offset, sizeof d.u);
                std::memcpy(&d.v, call.vertices + offset + 4, sizeof d.v);
            }
        }
        draws.push_back(d);
        NullBackend::Draw(call, state);
    }
    std::vector<Drawn> draws;
};

// The run's recorder, once MakeRecorder has made it (each run is a process of its own).
inline DrawRecorder* recorder = nullptr;

inline std::unique_ptr<NullBackend> MakeRecorder() {
    auto made = std::make_unique<DrawRecorder>();
    recorder = made.get();
    return made;
}

}  // namespace draw_recording
