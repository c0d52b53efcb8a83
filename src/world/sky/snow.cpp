/*
 * Snow keeps a ring of 990 flake slots. Start empties it and sets the snowfall's values, Update
 * moves the flakes and then spawns those due, and Render draws the living ones. The walk goes back
 * from head until it has met as many living flakes as alive counts, so head, alive and the slots'
 * flags must stay in step. A flake's velocity.y is also its state: nonzero while it falls, zero
 * once it has landed. Init belongs before Start, because it resets values that Start sets.
 */
#include "world/sky/snow.h"

#include <cmath>

#include "app/shell/frame_loop.h"
#include "app/draw/immediate_draw.h"
#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/random.h"
#include "foundation/draw/texture_ref.h"
#include "platform/render/render_device.h"

namespace {

constexpr const char* kFlakeTexture = "data\\bitmap\\fx\\particle";

// Visits the alive flakes from the newest back, as many as alive counts.
template <typename Visit>
void ForEachAlive(Snow& snow, Visit visit) {
    int seen = 0, slot = snow.head;
    // The count is copied because Update's visitor lowers alive when a flake dies. With three
    // alive and the first one dying, a live count would end the walk after two.
    const int toSee = snow.alive;
    for (int visited = 0; seen < toSee && visited < Snow::kMaxFlakes; ++visited) {
        // head is the next slot to fill, so the newest flake sits one behind it; from slot 0 the
        // walk wraps to 989.
        slot = slot == 0 ? Snow::kMaxFlakes - 1 : slot - 1;
        if (!snow.flakes[slot].alive) continue;
        ++seen;
        visit(snow.flakes[slot], slot);
    }
}

}  // namespace

float RandomRange(float a, float b) { return a + static_cast<float>(RandomInt(0, 32767)) * (b - a) / 32767.0f; }

void Snow::Init() {
    texture = textureManager.GetTexture(0, kFlakeTexture);
    LoadPendingTextures();  // drawn from the first frame on, not from whenever the next batch loads
    frequency = 1.0f;
    size = 0.5f;
    startTime = spawnClock = 0.0;
    height = ground = speedMin = speedMax = 0.0f;
    alive = head = 0;
}

void Snow::Release() {
    if (texture) textureManager.ReleaseTexture(texture);
    texture = nullptr;
}

void Snow::Start(float f, float h, float g, float s0, float s1, float s) {
    startTime = gameTime;
    spawnClock = 0.0;
    frequency = f;
    height = h;
    ground = g;
    speedMin = s0;
    speedMax = s1;
    size = s;
    alive = head = 0;
    // A flag left over from earlier snow would keep the spawn loop from counting the new flake in
    // that slot.
    for (Flake& flake : flakes) flake.alive = 0;
}

void Snow::Update() {
    ForEachAlive(*this, [this](Flake& flake, int slot) {
        if (flake.velocity.y != 0.0f) {
            flake.position.x += flake.velocity.x;
            flake.position.y += flake.velocity.y;
            flake.position.z += flake.velocity.z;
            // Adding the slot staggers the turns: slot 3 changes direction at tick counts 5, 13
            // and 21, slot 4 one tick earlier.
            if ((tickCount + slot) % 8 == 0) {
                Vec3 v = {RandomRange(-0.3f, 0.3f), flake.velocity.y, RandomRange(-0.3f, 0.3f)};
                const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
                if (length > 0.0f) {
                    // Scaling keeps the flake's own speed whatever the drift: with speed 0.4,
                    // (0.3, -0.4, 0) has length 0.5 and becomes (0.24, -0.32, 0).
                    const float scale = flake.speed / length;
                    v.x *= scale, v.y *= scale, v.z *= scale;
                }
                flake.velocity = v;
            }
            if (flake.position.y < ground) {
                flake.position.y = ground;
                flake.velocity.y = 0.0f;
                flake.velocity.z = 255.0f;
            }
        } else {
            // From 255 in steps of 8, 31 updates leave 7 and the 32nd gives -1, which kills the
            // flake.
            flake.velocity.z -= kFadeStep;
            if (flake.velocity.z <= 0.0f) {
                flake.alive = 0;
                --alive;
            }
        }
    });

    // A negative rate would make the interval negative and the clock run away from game time
    // forever; such snow spawns nothing. A rate of 0 spawns one flake and then never catches up.
    if (frequency < 0.0f) return;
    const double interval = 1.0 / static_cast<double>(frequency);
    // Leaves before the two screen projections when no flake is due.
    if (startTime + spawnClock >= gameTime) return;
    Vec3 centre = {0.0f, height, 0.0f}, corner = {0.0f, height, 0.0f};
    const int width = renderDevice ? renderDevice->width : 0, tall = renderDevice ? renderDevice->height : 0;
    ScreenToGroundPoint(&centre, width / 2, tall / 2, height);
    ScreenToGroundPoint(&corner, 0, 0, height);
    const float dx = corner.x - centre.x, dy = corner.y - centre.y, dz = corner.z - centre.z;
    const float reach = std::sqrt(dx * dx + dy * dy + dz * dz);
    while (startTime + spawnClock < gameTime) {
        Flake& flake = flakes[head];
        // In a full ring the slot at head may still hold a living flake. It is overwritten and was
        // already counted, so alive stays as it is.
        if (!flake.alive && alive < kMaxFlakes) ++alive;
        flake.alive = 1;
        flake.position = {centre.x + RandomRange(-reach, reach), centre.y, centre.z + RandomRange(-reach, reach)};
        flake.speed = RandomRange(speedMin, speedMax);
        flake.velocity = {0.0f, -flake.speed, 0.0f};
        head = head + 1 == kMaxFlakes ? 0 : head + 1;
        spawnClock += interval;
    }
}

void Snow::Render() {
    if (alive == 0 || !renderDevice) return;
    renderDevice->SetTexture(0, texture ? texture->handle : 0);
    renderDevice->SetWorldMatrix(nullptr);
    // The view's first two rows face the squares toward the camera.
    const Mat3& view = renderDevice->viewMatrix.rot;
    const Vec3 right = {view.m[0], view.m[1], view.m[2]};
    const Vec3 up = {view.m[3], view.m[4], view.m[5]};

    int start = 0;
    SharedVertex* v = LockSharedVertices(alive * 6, &start);
    if (!v) return;
    const float s = size;
    int written = 0;
    ForEachAlive(*this, [&](const Flake& flake, int) {
        const Vec3& p = flake.position;
        // A landed flake's z becomes the alpha byte: 16 updates after landing it is 127, giving
        // 0x7FFFFFFF.
        const uint32_t colour =
            flake.velocity.y != 0.0f ? 0xFFFFFFFFu : (static_cast<uint32_t>(flake.velocity.z) << 24) | 0x00FFFFFFu;
        const Vec3 a = {p.x - s * right.x + s * up.x, p.y - s * right.y + s * up.y, p.z - s * right.z + s * up.z};
        const Vec3 b = {p.x - s * right.x - s * up.x, p.y - s * right.y - s * up.y, p.z - s * right.z - s * up.z};
        const Vec3 c = {p.x + s * right.x + s * up.x, p.y + s * right.y + s * up.y, p.z + s * right.z + s * up.z};
        const Vec3 d = {p.x + s * right.x - s * up.x, p.y + s * right.y - s * up.y, p.z + s * right.z - s * up.z};
        // The first and last points twice: the joins between flakes are triangles without area.
        const struct {
            const Vec3& point;
            float u, w;
        } corners[6] = {{a, 0, 0}, {a, 0, 0}, {b, 0, 1}, {c, 1, 0}, {d, 1, 1}, {d, 1, 1}};
        for (const auto& corner : corners) {
            SetVertex(*v, corner.point, colour, corner.u, corner.w);
            v->nx = 0.0f, v->ny = 0.0f, v->nz = 1.0f;
            ++v;
        }
        ++written;
    });
    renderDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    // Draws the vertices really written, since the walk can end after one lap with fewer flakes
    // than alive claimed.
    UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLESTRIP, start, written * 6);
    renderDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
    cachedStateKey &= ~kStateKeyTwoSided;
}
