/*
 * Draws one beam worked out afresh at each draw from the share of the life already spent. ReadKey
 * fills the settings, CopyFrom hands them to clones, Update moves the clock, and Render turns time
 * / life into both the ends and the alpha. A changed position, end point or life therefore shows
 * at the next Render.
 */
#include "fx/kinds/shot_effect.h"

#include <algorithm>
#include <cstring>

#include "app/shell/frame_loop.h"
#include "app/draw/immediate_draw.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/vector.h"
#include "platform/render/render_device.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a shot.
constexpr auto kShotKeys = MakeKeyTable("effect SHOT", "*.shot",
    "txr",
    "size",
    "color",
    "life",
    "inverse");
const KeyTableRegistration kShotKeysRegistered(kShotKeys);

}  // namespace

namespace {

// t is a share of the whole offset, not a distance: 0 gives from, 1 the far end.
Vec3 Along(const Vec3& from, const Vec3& offset, float t) {
    return Vec3{from.x + offset.x * t, from.y + offset.y * t, from.z + offset.z * t};
}

}  // namespace

bool ShotEffect::ReadKey(ParconCursor& key) {
    const char* name = key.list ? key.list->Name() : nullptr;
    if (IsKey(name, kShotKeys("txr"))) {
        texture.Read(key);
    } else if (IsKey(name, kShotKeys("size"))) {
        width = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kShotKeys("color"))) {
        colour = key.NextColor(true, 0);
    } else if (IsKey(name, kShotKeys("life"))) {
        life = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kShotKeys("inverse"))) {
        inverse = key.NextInt(true, 0) != 0 ? 1 : 0;
    } else {
        return Effect::ReadKey(key);
    }
    return true;
}

std::unique_ptr<Effect> ShotEffect::Clone() const {
    auto copy = std::make_unique<ShotEffect>();
    copy->CopyFrom(*this);
    return copy;
}

void ShotEffect::CopyFrom(const Effect& other) {
    Effect::CopyFrom(other);
    const auto* shot = dynamic_cast<const ShotEffect*>(&other);
    // An effect of another kind passes on only its base part.
    if (!shot) return;
    texture.CopyFrom(shot->texture);
    colour = shot->colour;
    width = shot->width;
    life = shot->life;
    inverse = shot->inverse;
}

bool ShotEffect::Update() {
    time += static_cast<float>(frameTime);
    return time < life;
}

void ShotEffect::Render(int, uint32_t tint) {
    // Written as "not below" so that a life that is not a number draws nothing.
    if (!(time < life) || !renderDevice) return;
    texture.Bind();
    const float t = time / life;
    // A tint replaces the alpha too: 0x00FFFFFF is not 0, so it gives a beam of alpha 0.
    const uint32_t base = tint != 0 ? tint : colour;
    // Half way through the life the default alpha 0x99 (153) becomes 76, so the beam is
    // 0x4CFFFFFF.
    const auto alpha = static_cast<uint32_t>(static_cast<float>(base >> 24) * (1.0f - t));
    const uint32_t beam = (base & 0x00FFFFFFu) | std::min(alpha, 255u) << 24;
    // At t = 0.25 the beam covers 0.25 to 1 of the offset, or 0 to 0.75 when inverse.
    const Vec3 from = inverse ? position : Along(position, endOffset, t);
    const Vec3 to = Along(position, endOffset, inverse ? 1.0f - t : 1.0f);
    DrawBeam(from, to, Vec3{0.0f, 1.0f, 0.0f}, beam, width);
}

void ShotEffect::SetEndPosition(const Vec3& point) {
    endOffset = Vec3{point.x - position.x, point.y - position.y, point.z - position.z};
}
