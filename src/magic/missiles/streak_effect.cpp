#include "magic/missiles/streak_effect.h"

#include "app/shell/frame_loop.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/draw/texture_ref.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"

namespace {

// The alpha byte of a vertex colour from a value in 0 .. 255, truncated.
uint32_t Alpha(float value) { return (static_cast<uint32_t>(static_cast<int32_t>(value)) & 0xFFu) << 24; }

}  // namespace

std::unique_ptr<Effect> StreakEffect::Clone() const {
    auto copy = std::make_unique<StreakEffect>();
    copy->CopyFrom(*this);
    return copy;
}

void StreakEffect::CopyFrom(const Effect& other) {
    Effect::CopyFrom(other);
    count = 0;
    if (const auto* streak = dynamic_cast<const StreakEffect*>(&other)) {
        baseColour = streak->baseColour;
        baseOpacity = streak->baseOpacity;
        tipColour = streak->tipColour;
        tipOpacity = streak->tipOpacity;
        sampleLife = streak->sampleLife;
    }
}

// The finishing bit is set by Stop, or by the first update that finds samples: from then on the
// effect ends with the first update that begins without samples. A streak that never had a sample
// lives on until it is stopped.
bool StreakEffect::Update() {
    const bool hadSamples = count > 0;
    const float step = static_cast<float>(frameTime);
    for (int i = 0; i < count;) {
        Sample& sample = samples[(first + i) % kMaxSamples];
        sample.life -= step;
        if (sample.life > 0.0f) {
            ++i;
            continue;
        }
        // Only the oldest can be dropped from the ring; later ones age no slower.
        if (i == 0) {
            --count;
            first = (first + 1) % kMaxSamples;
        } else {
            ++i;
        }
    }
    if (!(stateFlags & kEffectFading)) {
        if (hadSamples) stateFlags |= kEffectFading;
        return true;
    }
    return hadSamples;
}

void StreakEffect::Render(int /*groupMask*/, uint32_t /*colour*/) {
    if (count < 2) return;
    RenderDevice* device = renderDevice;
    device->SetTexture(0, 0);
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, identityMatrix);
    SetCulling(true);
    int start = 0;
    SharedVertex* v = LockSharedVertices(2 * count, &start);
    if (!v) return;
    for (int i = 0; i < count; ++i) {
        const Sample& sample = SampleAt(i);
        const uint32_t base = Alpha(sample.life * baseOpacity * 255.0f / sampleLife) | (baseColour & 0xFFFFFFu);
        const uint32_t tip = Alpha(sample.life * tipOpacity * 255.0f / sampleLife) | (tipColour & 0xFFFFFFu);
        SetVertex(v[2 * i], sample.base, base);
        SetVertex(v[2 * i + 1], sample.tip, tip);
    }
    UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLESTRIP, start, 2 * count);
}

void StreakEffect::SetEndPosition(const Vec3& point) {
    if (!(stateFlags & kEffectRunning)) return;
    const int index = (first + count) % kMaxSamples;
    if (count < kMaxSamples) ++count;
    first = index - count + 1;
    if (first < 0) first += kMaxSamples;
    samples[index] = {position, point, sampleLife};
}

void StreakEffect::Start() {
    Effect::Start();
    stateFlags &= kEffectRunning;  // a new swing: not finishing
    count = 0;
}

void StreakEffect::Stop() {
    Effect::Stop();
    stateFlags |= kEffectFading;
}

bool StreakEffect::IsRunning() { return (stateFlags & kEffectRunning) != 0 || count > 0; }

bool StreakEffect::IsFading() { return (stateFlags & kEffectFading) != 0 && count >= 2; }
