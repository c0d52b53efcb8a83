/*
 * Draws two upright textured quads that cross at right angles, blended additively, for a limited
 * time. Start loads the time left from life, Update counts it down, and Render picks the texture
 * frame from what remains. An effect is kept until it has been drawn once, so even a life of 0 is
 * seen.
 */
#include "fx/kinds/cross_effect.h"

#include <cmath>
#include <cstring>

#include "app/shell/frame_loop.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/formats/parcon.h"
#include "fx/core/effect_colour.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a crossed-quads effect.
constexpr auto kCrossKeys = MakeKeyTable("effect CROSS", "*.cross",
    "txr",
    "size",
    "dist",
    "life",
    "blink",
    "transparent");
const KeyTableRegistration kCrossKeysRegistered(kCrossKeys);

}  // namespace

namespace {

// One quad in the local x-y plane, one in the local z-y plane.
constexpr uint16_t kCrossIndices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};

}  // namespace

bool CrossEffect::ReadKey(ParconCursor& key) {
    const char* name = key.list ? key.list->Name() : nullptr;
    if (IsKey(name, kCrossKeys("txr"))) {
        // The frame follows the time left, so an interval is read and has no use.
        ReadTextureFrames(key, frames, nullptr, FrameNumbers::kTruncated);
    } else if (IsKey(name, kCrossKeys("size"))) {
        size = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kCrossKeys("dist"))) {
        length = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kCrossKeys("life"))) {
        life = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kCrossKeys("blink"))) {
        // Writes the same field as the key above, in whole seconds; the later of the two in the
        // file counts.
        life = static_cast<float>(key.NextInt(true, 0));
    } else if (IsKey(name, kCrossKeys("transparent"))) {
        ReadDrawGroup(key, renderGroups);
    } else {
        return Effect::ReadKey(key);
    }
    return true;
}

std::unique_ptr<Effect> CrossEffect::Clone() const {
    auto copy = std::make_unique<CrossEffect>();
    copy->CopyFrom(*this);
    return copy;
}

void CrossEffect::CopyFrom(const Effect& other) {
    Effect::CopyFrom(other);
    const auto* cross = dynamic_cast<const CrossEffect*>(&other);
    if (!cross) return;
    // The copy takes its own reference on each texture, so either effect can go first.
    CopyFrames(frames, cross->frames);
    size = cross->size;
    length = cross->length;
    life = cross->life;
    remaining = cross->remaining;
    // A copy has not been drawn yet, whatever its source has done, and must get its one frame.
    drawnOnce = 0;
}

void CrossEffect::Start() {
    Effect::Start();
    remaining = life;
}

void CrossEffect::Stop() {
    Effect::Stop();
    // The next Update ends the effect if it has been drawn; otherwise it waits for one Render.
    remaining = 0.0f;
}

bool CrossEffect::Update() {
    remaining -= static_cast<float>(frameTime);
    return remaining > 0.0f || !drawnOnce;
}

// Goes through the series once a second, backwards as the time runs down. With 4 frames, 1.3 s
// left gives 5.2, cut to 5, frame 1; 0.9 s gives frame 3 and 0.6 s frame 2.
int CrossEffect::FrameIndex() const {
    const int count = frames.Count();
    if (count < 2) return 0;
    // Reduced as a float: the product of a long life can exceed any int.
    const float whole = std::trunc(static_cast<float>(count) * remaining);
    // An infinite or undefined product must not reach the conversion to int.
    if (!std::isfinite(whole)) return 0;
    float frame = std::fmod(whole, static_cast<float>(count));
    // The time can be below zero when an effect is drawn late: -0.3 s with 4 frames gives -1,
    // which becomes frame 3.
    if (frame < 0.0f) frame += static_cast<float>(count);
    return static_cast<int>(frame);
}

void CrossEffect::Render(int, uint32_t) {
    RenderDevice* device = renderDevice;
    if (!device) return;
    SetBlendFactors(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
    BindFrame(frames, FrameIndex());
    const Mat34 world = {orientation, position};
    device->SetWorldMatrix(world);

    int start = 0;
    // If the lock fails nothing is drawn, but the states below are still put back and the effect
    // counts as drawn.
    if (SharedVertex* v = LockSharedVertices(8, &start)) {
        const float s = size, l = length;
        const uint32_t white = PackColour(1.0f, 1.0f, 1.0f, 1.0f);
        // The quads reach size to either side, so they are twice size wide, and run from the
        // position along local y for length. The texture's lower edge lies at the position.
        const struct {
            Vec3 p;
            float u, w;
        } corners[8] = {{{-s, 0, 0}, 0, 1}, {{-s, l, 0}, 0, 0}, {{s, l, 0}, 1, 0}, {{s, 0, 0}, 1, 1},
                        {{0, 0, -s}, 0, 1}, {{0, l, -s}, 0, 0}, {{0, l, s}, 1, 0}, {{0, 0, s}, 1, 1}};
        for (int i = 0; i < 8; ++i) {
            SetVertex(v[i], corners[i].p, white, corners[i].u, corners[i].w);
            v[i].nz = 1.0f;
        }
        UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLELIST, start, 8, kCrossIndices, 12);
    }

    // Blending and world matrix are put back because later drawing would otherwise inherit them.
    SetBlendFactors(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    drawnOnce = 1;
    device->SetWorldMatrix(identityMatrix);
}
