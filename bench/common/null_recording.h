#pragma once
// A backend recording what a frame sends it (clears, draws, render-target switches, colour reads and
// texture uploads), with copies of everything the calls point at, and the replay of such a recording
// into a backend: the device's share of a frame without the engine above it. The frame benchmarks
// record on the backend they time ours on (Null, or GL on the offscreen driver) and replay into that
// same backend, so the replayed draws find the textures and kept vertex copies the frame made.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/images/image_desc.h"
#include "platform/render/null_backend.h"

namespace bench_support {

// The Null backend without its text trace: the benchmarks count calls, they do not read them.
inline NullBackendConfig QuietConfig() {
    NullBackendConfig config = DefaultNullBackendConfig();
    config.trace = false;
    return config;
}

// An image with its own copy of the pixels.
struct OwnedImage {
    ImageDesc desc;
    std::unique_ptr<void, decltype(&std::free)> block{nullptr, &std::free};
    std::vector<uint32_t> palette;

    explicit OwnedImage(const ImageDesc& image) {
        block.reset(ImageCreate(desc, image.format, image.width, image.height, image.levelCount, true));
        if (!block) return;
        if (image.palette) {
            palette.assign(image.palette, image.palette + 256);
            desc.palette = palette.data();
        }
        for (int level = 0; level < image.levelCount && level < desc.levelCount; ++level) {
            if (!image.levels[level].data) continue;
            const int height = image.format.IsBlockCompressed() ? 1 : std::max(1, image.height >> level);
            const int rowBytes = std::min(image.levels[level].pitch, desc.levels[level].pitch);
            for (int row = 0; row < height; ++row)
                std::memcpy(desc.levels[level].data + static_cast<size_t>(row) * desc.levels[level].pitch,
                            image.levels[level].data + static_cast<size_t>(row) * image.levels[level].pitch,
                            static_cast<size_t>(rowBytes));
        }
    }
};

// A call as the backend received it, with copies of everything it points at.
struct RecordedCall {
    enum Kind { kDraw, kClear, kTarget, kReadColour, kCreateTexture, kUpdateTexture, kDeleteTexture };
    Kind kind = kDraw;
    uint32_t flags = 0, argb = 0, stencil = 0;
    float z = 0.0f;
    PixelRect rect = {0, 0, 0, 0};
    uint32_t texture = 0;  // the target, the texture uploaded or deleted, as the recording saw it
    std::shared_ptr<OwnedImage> image;
    DrawCall call;
    std::vector<uint8_t> vertices;
    // Kept vertices: the whole block as it stood at this version (shared by the draws from it), and
    // where in it the draw starts.
    std::shared_ptr<std::vector<uint8_t>> keptBlock;
    ptrdiff_t keptOffset = 0;
    // Other vertices once packed: the frame's one block holding them all, and where this draw's are.
    std::shared_ptr<std::vector<uint8_t>> packed;
    size_t packedOffset = 0;
    std::vector<uint16_t> indices;
    std::vector<uint32_t> renderStates;
    std::vector<std::array<uint32_t, kStageStateCount>> stageStates;
    std::vector<LightSlot> lights;
    std::vector<Plane> clipPlanes;
    DrawState state;

    // Points the copies' call and state at the copies.
    void Bind() {
        if (kind != kDraw) return;
        if (keptBlock) {
            call.keptBase = keptBlock->data();
            call.vertices = call.keptBase + keptOffset;
        } else if (packed) {
            call.vertices = packed->data() + packedOffset;
        } else {
            call.vertices = vertices.data();
        }
        call.indices = indices.empty() ? nullptr : indices.data();
        state.renderStates = renderStates.data();
        state.stageStates = reinterpret_cast<const uint32_t(*)[kStageStateCount]>(stageStates.data());
        state.lights = lights.data();
        state.clipPlanes = clipPlanes.empty() ? nullptr : clipPlanes.data();
    }
};

// A backend recording what it receives while asked to.
template <class Base>
class Recording : public Base {
public:
    template <class... Args>
    explicit Recording(Args&&... args) : Base(std::forward<Args>(args)...) {}

    void Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil, const PixelRect& rect) override {
        Base::Clear(flags, argb, z, stencil, rect);
        if (!recording) return;
        RecordedCall& r = calls.emplace_back();
        r.kind = RecordedCall::kClear;
        r.flags = flags;
        r.argb = argb;
        r.z = z;
        r.stencil = stencil;
        r.rect = rect;
    }
    void Draw(const DrawCall& call, const DrawState& state) override {
        Base::Draw(call, state);
        ++draws;
        if (call.keptKey && call.keptBase && call.keptBytes > 0) {
            auto& seen = keptSeen_[call.keptKey];
            if (seen != std::make_pair(call.keptVersion, call.keptBytes)) ++keptUploads;
            seen = {call.keptVersion, call.keptBytes};
        }
        if (!recording) return;
        RecordedCall& r = calls.emplace_back();
        r.call = call;
        const size_t bytes = static_cast<size_t>(call.vertexCount) * call.stride;
        if (call.keptKey && call.keptBase && call.keptBytes > 0) {
            auto& block = keptBlocks_[{call.keptKey, call.keptVersion, call.keptBytes}];
            if (!block) block = std::make_shared<std::vector<uint8_t>>(call.keptBase, call.keptBase + call.keptBytes);
            r.keptBlock = block;
            r.keptOffset = call.vertices - call.keptBase;
        } else {
            r.vertices.assign(call.vertices, call.vertices + bytes);
        }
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
    bool SetRenderTarget(uint32_t textureId) override {
        const bool done = Base::SetRenderTarget(textureId);
        if (recording) {
            RecordedCall& r = calls.emplace_back();
            r.kind = RecordedCall::kTarget;
            r.texture = textureId;
        }
        return done;
    }
    bool ReadColour(std::vector<uint32_t>& argb) override {
        const bool done = Base::ReadColour(argb);
        if (recording) calls.emplace_back().kind = RecordedCall::kReadColour;
        return done;
    }
    uint32_t CreateTexture(const ImageDesc& image) override {
        const uint32_t id = Base::CreateTexture(image);
        if (recording) {
            RecordedCall& r = calls.emplace_back();
            r.kind = RecordedCall::kCreateTexture;
            r.texture = id;
            r.image = std::make_shared<OwnedImage>(image);
        }
        return id;
    }
    bool UpdateTexture(uint32_t id, const ImageDesc& image) override {
        const bool done = Base::UpdateTexture(id, image);
        if (recording) {
            RecordedCall& r = calls.emplace_back();
            r.kind = RecordedCall::kUpdateTexture;
            r.texture = id;
            r.image = std::make_shared<OwnedImage>(image);
        }
        return done;
    }
    void DeleteTexture(uint32_t id) override {
        Base::DeleteTexture(id);
        if (!recording) return;
        RecordedCall& r = calls.emplace_back();
        r.kind = RecordedCall::kDeleteTexture;
        r.texture = id;
    }

    bool recording = false;
    uint64_t draws = 0;  // every draw, recorded or not
    // Draws whose kept vertices changed (version or length) since their key's last draw: those a
    // backend keeping copies uploads again.
    uint64_t keptUploads = 0;
    std::vector<RecordedCall> calls;

private:
    std::map<const void*, std::pair<uint64_t, int>> keptSeen_;
    // By key, version and length: a block may grow at the same version, and a draw reads its own length.
    std::map<std::tuple<const void*, uint64_t, int>, std::shared_ptr<std::vector<uint8_t>>> keptBlocks_;
};

using RecordingBackend = Recording<NullBackend>;

// Moves the recorded draws' own vertices into one block, in draw order, as a program that submits
// a frame directly would keep them: the replay then reads them from one stretch of memory, not from
// a heap block per draw.
inline void PackVertices(std::vector<RecordedCall>& calls) {
    size_t total = 0;
    for (const RecordedCall& call : calls)
        if (call.kind == RecordedCall::kDraw && !call.keptBlock) total += call.vertices.size();
    auto block = std::make_shared<std::vector<uint8_t>>();
    block->reserve(total);
    for (RecordedCall& call : calls) {
        if (call.kind != RecordedCall::kDraw || call.keptBlock) continue;
        call.packed = block;
        call.packedOffset = block->size();
        block->insert(block->end(), call.vertices.begin(), call.vertices.end());
        std::vector<uint8_t>().swap(call.vertices);
    }
    for (RecordedCall& call : calls) call.Bind();
}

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

// Replays recordings into a backend. Textures the recorded frame made (a copy of the screen for the
// water) are made again, their ids in later calls standing for the new ones, and given back as the
// next frame starts, so that every replayed frame makes and frees one as the engine's frame does.
class Replayer {
public:
    // One recorded frame sent to the backend again, then presented. With keepMade, the textures the
    // frame made stay (a start-up's), else they are given back at the end.
    void Frame(const std::vector<RecordedCall>& calls, RenderBackend& backend, bool keepMade = false) {
        for (uint32_t id : made_) backend.DeleteTexture(id);
        made_.clear();
        for (const RecordedCall& call : calls) {
            switch (call.kind) {
            case RecordedCall::kDraw: {
                if (renamed_.empty()) {
                    backend.Draw(call.call, call.state);
                    break;
                }
                DrawState state = call.state;
                for (uint32_t& id : state.stageTextures) id = Id(id);
                backend.Draw(call.call, state);
                break;
            }
            case RecordedCall::kClear:
                backend.Clear(call.flags, call.argb, call.z, call.stencil, call.rect);
                break;
            case RecordedCall::kTarget:
                backend.SetRenderTarget(Id(call.texture));
                break;
            case RecordedCall::kReadColour:
                backend.ReadColour(colour_);
                break;
            case RecordedCall::kCreateTexture:
                if (call.image) renamed_[call.texture] = backend.CreateTexture(call.image->desc);
                break;
            case RecordedCall::kUpdateTexture:
                if (call.image) backend.UpdateTexture(Id(call.texture), call.image->desc);
                break;
            case RecordedCall::kDeleteTexture:
                backend.DeleteTexture(Id(call.texture));
                renamed_.erase(call.texture);
                break;
            }
        }
        if (!keepMade)
            for (const auto& [recorded, id] : renamed_) made_.push_back(id);
        renamed_.clear();
        backend.Present(true);
    }

private:
    uint32_t Id(uint32_t recorded) const {
        auto it = renamed_.find(recorded);
        return it == renamed_.end() ? recorded : it->second;
    }

    std::map<uint32_t, uint32_t> renamed_;
    std::vector<uint32_t> made_;  // by the frame before, given back as the next one starts
    std::vector<uint32_t> colour_;
};

}  // namespace bench_support
