// Stepping and drawing particle chains: the two updates age, move, land and kill the particles
// and emit new ones at the flow track's rate; the draw makes each live particle a camera-facing
// square coloured and sized by the tracks over its life.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/shell/display_mode.h"
#include "app/shell/frame_loop.h"
#include "app/view/background.h"
#include "app/view/screen.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/math/random.h"
#include "foundation/draw/texture_ref.h"
#include "fx/particles/particle_system.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"

namespace {

// trunc(seconds x 1000), the tracks' time.
int32_t Milliseconds(double seconds) {
    const double ms = seconds * 1000.0;
    if (!(ms > -2147483648.0)) return INT32_MIN;
    if (ms >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(ms);
}

// A track value as a colour byte: truncated, then its low eight bits (300 shows as 44).
uint32_t LowByte(float value) {
    if (!(std::fabs(value) < 9.0e18f)) return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(value)) & 0xFFu;
}

Vec3 Scaled(const Vec3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }

// The screen box of the squares an emitter wrote, in pixels, through the device's transforms at
// the time of the draw (its view projection brought up to date first).
struct ScreenBox {
    float x0 = HUGE_VALF, y0 = HUGE_VALF, x1 = -HUGE_VALF, y1 = -HUGE_VALF;
    bool unbounded = false;  // a corner at or behind the eye: the picture may reach anywhere

    void Add(const RenderDevice& d, const Vec3& world) {
        Vec3 p = world;
        d.viewProjection.Transform(&p);
        if (!d.viewportTransform.orthographic && !(p.z < 0.0f)) {
            unbounded = true;
            return;
        }
        const Vec3 s = ViewProjectedToScreen(d.viewportTransform, p);
        const float x = s.x, y = s.y;
        if (!std::isfinite(x) || !std::isfinite(y)) {
            unbounded = true;
            return;
        }
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }

    // Flags the background's screen tiles under the box for the depth-layer pass; the pixel that
    // holds the far edge counts.
    void TouchTiles(const RenderDevice& d) const {
        if (unbounded)
            screen.TouchRect(0.0f, 0.0f, static_cast<float>(d.width), static_cast<float>(d.height));
        else if (x0 <= x1)
            screen.TouchRect(x0, y0, x1 + 1.0f, y1 + 1.0f);
    }
};

// The frame of the direction update: forward along the direction, right = up x forward, and the
// up at right angles to both. A zero direction stands for (0, 1, 0); an up vector that gives no
// right (zero, or along the direction) is replaced by a world axis across the direction.
struct EmitFrame {
    Vec3 right, up, forward;
};

EmitFrame MakeFrame(const Vec3& direction, const Vec3& up) {
    EmitFrame frame;
    frame.forward = direction;
    float length = 0.0f;
    Vec3NormalizeWithLength(&frame.forward, &length);
    if (length == 0.0f) frame.forward = {0.0f, 1.0f, 0.0f};
    Vec3Cross(&frame.right, up, frame.forward);
    const float across = frame.right.x * frame.right.x + frame.right.y * frame.right.y + frame.right.z * frame.right.z;
    const float upSquared = up.x * up.x + up.y * up.y + up.z * up.z;
    if (!(across > 1e-12f * upSquared) || upSquared == 0.0f) {
        const Vec3 axis = std::fabs(frame.forward.x) < 0.9f ? Vec3{1.0f, 0.0f, 0.0f} : Vec3{0.0f, 0.0f, 1.0f};
        Vec3Cross(&frame.right, axis, frame.forward);
    }
    Vec3Normalize(&frame.right);
    Vec3Cross(&frame.up, frame.forward, frame.right);
    return frame;
}

}  // namespace

ParticleSystem* ParticleSystem::Last() {
    ParticleSystem* e = this;
    while (e->next) e = e->next.get();
    return e;
}

int ParticleSystem::Update(const Vec3& position, const Vec3& direction, const Vec3& up, float step) {
    if (ring.empty()) return 0;
    int total = 0;
    // The emitters behind are stepped first, so their random draws come first.
    for (ParticleSystem* e = Last();; e = e->previous_) {
        if (!e->ring.empty()) {
            total += e->liveCount;
            e->StepDirection(position, direction, up, step);
        }
        if (e == this) break;
    }
    return total;
}

int ParticleSystem::UpdateOriented(const Vec3& position, const Mat3& orientation, float step) {
    if (ring.empty()) return 0;
    int total = 0;
    for (ParticleSystem* e = Last();; e = e->previous_) {
        if (!e->ring.empty()) {
            total += e->liveCount;
            e->StepOriented(position, orientation, step);
        }
        if (e == this) break;
    }
    return total;
}

void ParticleSystem::Land(ParticleRecord& p) const {
    if (!(p.position.y < floorHeight && p.velocity.y < 0.0f)) return;
    p.position.y = floorHeight + 0.001f;
    if (bounce != 0.0f) {
        p.velocity.y = -p.velocity.y * bounce;
        return;
    }
    if (p.velocity.x != 0.0f || p.velocity.z != 0.0f) {
        p.velocity.x *= floorFriction;
        p.velocity.z *= floorFriction;
        // With x = -z there is no direction to push the fall's speed along.
        const float s = std::fabs(p.velocity.x + p.velocity.z);
        if (impartFactor != 0.0f && s != 0.0f) {
            const float w = std::fabs(p.velocity.y * impartFactor);
            p.velocity.x += p.velocity.x / s * w;
            p.velocity.z += p.velocity.z / s * w;
        }
    }
    p.velocity.y = 0.0f;
}

void ParticleSystem::StepDirection(const Vec3& position, const Vec3& direction, const Vec3& up, float step) {
    age += step;
    const ParticleDefinition& d = *definition;
    const int capacity = static_cast<int>(ring.size());
    const float fall = gravity * static_cast<float>(frameTime);  // by the frame, not the step
    const Vec3 push = Scaled(d.acceleration, step * step);
    // Deaths here can leave gaps (the radius may fall below 0.1 in mid-life), so dead slots are
    // skipped until every live particle was seen.
    int toVisit = liveCount;
    for (int n = 0, i = ringIndex; n < capacity && toVisit > 0; ++n) {
        i = (i == 0 ? capacity : i) - 1;
        ParticleRecord& p = ring[static_cast<size_t>(i)];
        if (!p.alive) continue;
        --toVisit;
        const int32_t a = Milliseconds(p.age);
        if (a > d.particleLife || d.radius.EvaluateScalar(a) < 0.1f) {
            p.alive = 0;
            --liveCount;
            continue;
        }
        p.age += step;
        p.position.AddInPlace(p.velocity);
        if (gravity != 0.0f) p.velocity.y -= fall;
        if (d.hasAcceleration) p.velocity.AddInPlace(push);
        Land(p);
    }
    const EmitFrame frame = MakeFrame(direction, up);
    Emit(position, step, true, [&frame](float sinA, float cosA, float sinB, float cosB, float speed) {
        const float dx = sinA * cosB * speed, dy = sinA * sinB * speed, dz = cosA * speed;
        return Vec3{dx * frame.right.x + dy * frame.up.x + dz * frame.forward.x,
                    dx * frame.right.y + dy * frame.up.y + dz * frame.forward.y,
                    dx * frame.right.z + dy * frame.up.z + dz * frame.forward.z};
    });
}

void ParticleSystem::StepOriented(const Vec3& position, const Mat3& orientation, float step) {
    age += step;
    const ParticleDefinition& d = *definition;
    const int capacity = static_cast<int>(ring.size());
    const Vec3 push = Scaled(d.acceleration, step);
    // Particles die here only of age, so the live ones lie together behind the newest: the first
    // dead slot ends them, and whatever was not reached is gone.
    int toVisit = liveCount;
    int n = 0;
    int i = ringIndex;
    for (; toVisit > 0; ++n) {
        i = (i == 0 ? capacity : i) - 1;
        ParticleRecord& p = ring[static_cast<size_t>(i)];
        if (!p.alive) break;
        --toVisit;
        if (Milliseconds(p.age) > d.particleLife) {
            p.alive = 0;
            --liveCount;
            continue;
        }
        p.age += step;
        p.position.AddInPlace(Scaled(p.velocity, step));
        if (gravity != 0.0f) p.velocity.y -= step * gravity;
        if (d.hasAcceleration) p.velocity.AddInPlace(push);
        Land(p);
    }
    if (toVisit > 0) {
        liveCount -= toVisit;
        // Keep the slots as the count says: none of the rest is alive.
        for (; n < capacity; ++n) {
            ring[static_cast<size_t>(i)].alive = 0;
            i = (i == 0 ? capacity : i) - 1;
        }
    }
    Emit(position, step, false, [&orientation](float sinA, float cosA, float sinB, float cosB, float speed) {
        Vec3 v = {sinA * sinB * speed, cosA * speed, sinA * cosB * speed};
        orientation.Transform(&v);
        return v;
    });
}

template <class Aim>
void ParticleSystem::Emit(const Vec3& position, float step, bool perStep, Aim aim) {
    if (emitSwitch == 0 || !enabled) return;
    const ParticleDefinition& d = *definition;
    const float rate = d.flow.EvaluateScalar(Milliseconds(age) % d.generatorPeriod);
    // No flow, no burst building up for later; a negative rate emits nothing either, where the
    // emitted time would otherwise run backwards for ever.
    if (!(rate > 0.0f)) {
        emittedTime = age;
        return;
    }
    const int capacity = static_cast<int>(ring.size());
    const double interval = 1.0 / rate;
    // One particle into the slot at the ring index, due dueAgo seconds before the age: it has flown
    // since then.
    auto emitOne = [&](double dueAgo) {
        ParticleRecord& p = ring[static_cast<size_t>(ringIndex)];
        if (!p.alive) ++liveCount;  // a full ring overwrites its oldest particle
        p.alive = 1;
        p.age = dueAgo;
        const int32_t b = Milliseconds(p.age);
        const Vec3 cone = d.angle.Evaluate(b);
        const float alpha = RandomWhole(cone.x, cone.y) * kDegToRad;
        const float beta = RandomWhole(0.0f, kTwoPi);
        const Vec3 speeds = d.initvel.Evaluate(b);
        const float speed = RandomWhole(speeds.x * speedScale, speeds.y * speedScale);
        p.velocity = aim(FastSin(alpha), FastCos(alpha), FastSin(beta), FastCos(beta), speed);
        p.position = position;
        p.position.AddInPlace(Scaled(p.velocity, static_cast<float>(p.age)));
        if (perStep) p.velocity.Scale(step);
        ringIndex = ringIndex + 1 == capacity ? 0 : ringIndex + 1;
    };
    // More than a ring's worth due at once: the older ones would be overwritten within this very
    // step, so only the newest ring's worth is made (and a rate too high to count up the emitted
    // time by its interval cannot loop for ever).
    if ((age - emittedTime) * rate > capacity) {
        for (int k = capacity; k > 0; --k) emitOne(k * interval);
        emittedTime = age;
        return;
    }
    while (emittedTime < age) {
        emitOne(age - emittedTime);
        const double due = emittedTime + interval;
        if (!(due > emittedTime)) {  // beyond the clock's precision
            emittedTime = age;
            break;
        }
        emittedTime = due;
    }
}

void ParticleSystem::Render(uint32_t colour, int alpha, float sizeScale) {
    if (ring.empty()) return;
    const float fade = alpha == 255 ? 1.0f : static_cast<float>(alpha) / 255.0f;
    for (ParticleSystem* e = this; e; e = e->next.get()) e->RenderEmitter(colour, fade, sizeScale);
}

void ParticleSystem::RenderEmitter(uint32_t colour, float fade, float sizeScale) {
    RenderDevice* device = renderDevice;
    if (ring.empty() || liveCount <= 0 || !device) return;
    const ParticleDefinition& d = *definition;
    device->SetWorldMatrix(identityMatrix);
    const uint32_t key = d.blendKey;
    if (key != cachedStateKey) {
        if (StateKeySource(key) != StateKeySource(cachedStateKey))
            device->SetRenderState(D3DRENDERSTATE_SRCBLEND, StateKeySource(key));
        if (StateKeyDestination(key) != StateKeyDestination(cachedStateKey))
            device->SetRenderState(D3DRENDERSTATE_DESTBLEND, StateKeyDestination(key));
        if ((key ^ cachedStateKey) & kStateKeyBlend)
            device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, (key & kStateKeyBlend) ? 1 : 0);
        if ((key ^ cachedStateKey) & kStateKeyTwoSided)
            device->SetRenderState(D3DRENDERSTATE_CULLMODE, (key & kStateKeyTwoSided) ? D3DCULL_NONE : D3DCULL_CW);
        cachedStateKey = key;
    }
    int start = 0;
    SharedVertex* v = LockSharedVertices(6 * liveCount, &start);
    if (!v) return;
    const float* view = device->viewMatrix.rot.m;
    const Vec3 right = {view[0], view[1], view[2]};
    const Vec3 up = {view[3], view[4], view[5]};
    const int capacity = static_cast<int>(ring.size());
    int drawn = 0;
    // Particles drawn over a pre-rendered background flag the tiles under them, so that the
    // background's nearer layers cover them again where they pass behind painted things.
    const bool touch = old2dMode == 0;
    ScreenBox box;
    if (touch) device->UpdateViewProjection();
    for (int n = 0, i = ringIndex; n < capacity && drawn < liveCount; ++n) {
        i = (i == 0 ? capacity : i) - 1;
        const ParticleRecord& p = ring[static_cast<size_t>(i)];
        if (!p.alive) continue;
        const int32_t a = Milliseconds(p.age);
        uint32_t argb = colour;
        if (!argb) {
            const Vec3 rgb = d.colour.Evaluate(a);
            argb = LowByte(d.alpha.EvaluateScalar(a) * opacity * fade) << 24 | LowByte(rgb.x) << 16 |
                   LowByte(rgb.y) << 8 | LowByte(rgb.z);
        }
        const float r = d.radius.EvaluateScalar(a) * sizeScale;
        const Vec3 across = Scaled(right, r), rise = Scaled(up, r);
        const Vec3& c = p.position;
        const Vec3 tl = {c.x - across.x + rise.x, c.y - across.y + rise.y, c.z - across.z + rise.z};
        const Vec3 bl = {c.x - across.x - rise.x, c.y - across.y - rise.y, c.z - across.z - rise.z};
        const Vec3 tr = {c.x + across.x + rise.x, c.y + across.y + rise.y, c.z + across.z + rise.z};
        const Vec3 br = {c.x + across.x - rise.x, c.y + across.y - rise.y, c.z + across.z - rise.z};
        // The doubled first and last corners join the squares into one strip.
        SharedVertex* q = v + 6 * drawn;
        SetVertex(q[0], tl, argb, 0.0f, 0.0f);
        SetVertex(q[1], tl, argb, 0.0f, 0.0f);
        SetVertex(q[2], bl, argb, 0.0f, 1.0f);
        SetVertex(q[3], tr, argb, 1.0f, 0.0f);
        SetVertex(q[4], br, argb, 1.0f, 1.0f);
        SetVertex(q[5], br, argb, 1.0f, 1.0f);
        for (int k = 0; k < 6; ++k) q[k].nz = 1.0f;
        if (touch)
            for (const Vec3* corner : {&tl, &bl, &tr, &br}) box.Add(*device, *corner);
        ++drawn;
    }
    device->UnlockVertexBuffer(sharedVertexBuffer);
    if (drawn > 0) device->DrawPrimitiveVB(D3DPT_TRIANGLESTRIP, sharedVertexBuffer, start, 6 * drawn);
    if (touch && drawn > 0) box.TouchTiles(*device);
}
