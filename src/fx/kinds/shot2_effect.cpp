/*
 * Draws a lightning-like chain of beams through a list of points. The position and the end point
 * come first, then Start lays the points evenly along the line. Update shakes them at each
 * interval, and Render joins neighbours with beams. The direction set by AimAt is shared by Start
 * and Update, and the points are not tied to the position once laid. Time only adds up and Start
 * does not reset it, so an instance plays once.
 */
#include "fx/kinds/shot2_effect.h"

#include <cstring>

#include "app/shell/frame_loop.h"
#include "app/draw/immediate_draw.h"
#include "foundation/logging/debug_log.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "fx/core/effect_colour.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a streaked shot.
constexpr auto kShot2Keys = MakeKeyTable("effect SHOT2", "*.shot2",
    "txr",
    "size",
    "sectorSize",
    "color",
    "life",
    "deviation",
    "updateTime");
const KeyTableRegistration kShot2KeysRegistered(kShot2Keys);

}  // namespace

namespace {

// The direction must have unit length for the distance to be the true spacing.
Vec3 Step(const Vec3& from, const Vec3& direction, float distance) {
    return Vec3{from.x + direction.x * distance, from.y + direction.y * distance, from.z + direction.z * distance};
}

// Each axis draws its own offset, so the point moves within a box, and along a diagonal it can go
// farther than the bound.
void Jitter(Vec3& point, float bound) {
    point.x += RandomWhole(-bound, bound);
    point.y += RandomWhole(-bound, bound);
    point.z += RandomWhole(-bound, bound);
}

}  // namespace

bool Shot2Effect::ReadKey(ParconCursor& key) {
    const char* name = key.list ? key.list->Name() : nullptr;
    if (IsKey(name, kShot2Keys("txr"))) {
        texture.Read(key);
    } else if (IsKey(name, kShot2Keys("size"))) {
        width = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kShot2Keys("sectorSize"))) {
        sectorSize = key.NextFloat(true, 0.0f);
        // Written as a negation so that NaN is reported too. The value is still stored, and Start
        // then lays no points.
        if (!(sectorSize > 0.0f))
            debugLog->Printf("%s, line %d: \"sectorSize\" %g is not above 0; the bolt has no points and draws nothing\n",
                             key.list->sourceFile ? key.list->sourceFile : "?", key.list->line,
                             static_cast<double>(sectorSize));
    } else if (IsKey(name, kShot2Keys("color"))) {
        // A hexadecimal ARGB word, or a list of red, green, blue and alpha (all four required).
        if (key.IsNextList()) {
            // Steps the outer cursor onto the list, whose channels are read by a cursor of their
            // own. The outer one is then in place for the optional additive flag that follows
            // either form of the colour.
            key.Next();
            ParconCursor channels(key.CurrentList());
            const float red = channels.NextFloat(true, 0.0f);
            const float green = channels.NextFloat(true, 0.0f);
            const float blue = channels.NextFloat(true, 0.0f);
            const float alpha = channels.NextFloat(true, 0.0f);
            colour = PackColour(red, green, blue, alpha);
        } else {
            colour = static_cast<uint32_t>(key.NextIntBase(16, true, 0));
        }
        if (key.Next()) additive = key.AsInt(0) != 0 ? 1 : 0;
    } else if (IsKey(name, kShot2Keys("life"))) {
        life = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kShot2Keys("deviation"))) {
        deviation = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kShot2Keys("updateTime"))) {
        updateTime = key.NextFloat(true, 0.0f);
    } else {
        return Effect::ReadKey(key);
    }
    return true;
}

std::unique_ptr<Effect> Shot2Effect::Clone() const {
    auto copy = std::make_unique<Shot2Effect>();
    copy->CopyFrom(*this);
    return copy;
}

void Shot2Effect::CopyFrom(const Effect& other) {
    Effect::CopyFrom(other);
    const auto* bolt = dynamic_cast<const Shot2Effect*>(&other);
    if (!bolt) return;
    // The end point and the direction are not copied, so a clone needs its own SetEndPosition
    // before Start.
    texture.CopyFrom(bolt->texture);
    colour = bolt->colour;
    additive = bolt->additive;
    width = bolt->width;
    sectorSize = bolt->sectorSize;
    life = bolt->life;
    updateTime = bolt->updateTime;
    deviation = bolt->deviation;
}

void Shot2Effect::AimAt(const Vec3& point) {
    Vec3 d = {point.x - position.x, point.y - position.y, point.z - position.z};
    const float length = FastSqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Avoids dividing by zero when the points coincide; a NaN length is turned away as well.
    if (!(length > 0.0f)) return;
    direction = Vec3{d.x / length, d.y / length, d.z / length};
}

void Shot2Effect::SetEndPosition(const Vec3& point) {
    AimAt(point);
    endPoint = point;
}

void Shot2Effect::Start() {
    Effect::Start();
    // Emptied before the sector size is checked, so a start that lays no points leaves none from
    // an earlier one, and Update and Render skip their work on the count of 0.
    points.clear();
    pointCount = 0;
    updateTimer = -1.0f;
    if (!(sectorSize > 0.0f)) return;
    const Vec3 d = {position.x - endPoint.x, position.y - endPoint.y, position.z - endPoint.z};
    const float length = FastSqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Counted in double, so that a huge quotient is capped instead of overflowing the conversion.
    const double wanted = static_cast<double>(length) / sectorSize + 2.0;
    // Length 10 with sectors of 3 gives 5.33, so 5 points at 0, 3, 6, 9 and 12, the last one 2
    // past the end. The count is at least 2, enough for one link. At the cap the bolt stops short:
    // sectors of 0.001 reach only 4.095 of those 10.
    pointCount = wanted >= 2.0 ? (wanted < kMaxPoints ? static_cast<int32_t>(wanted) : kMaxPoints) : 2;
    points.resize(static_cast<size_t>(pointCount));
    // Aims again, because the position may have changed since the end point was set.
    AimAt(endPoint);
    points[0] = position;
    for (size_t i = 1; i < points.size(); ++i) points[i] = Step(points[i - 1], direction, sectorSize);
}

bool Shot2Effect::Update() {
    const auto step = static_cast<float>(frameTime);
    time += step;
    updateTimer -= step;
    // The timer starts at -1, so the first update after Start already shakes the points. With an
    // update time of 0, every update with a positive step does.
    if (updateTimer < 0.0f && pointCount >= 2) {
        updateTimer = updateTime;
        // Each inner point is placed from its neighbour, which has already been shifted, so
        // offsets build up along the chain and the bolt wanders off the straight line. Point 0 is
        // never moved. With only two points the loop does nothing and just the last one drifts.
        for (int32_t i = 1; i < pointCount - 1; ++i) {
            points[static_cast<size_t>(i)] = Step(points[static_cast<size_t>(i) - 1], direction, sectorSize);
            Jitter(points[static_cast<size_t>(i)], deviation);
        }
        // The last point keeps drifting from where it is: its offsets add up.
        Jitter(points[static_cast<size_t>(pointCount) - 1], deviation * 0.5f);
    }
    return time < life;
}

void Shot2Effect::Render(int, uint32_t) {
    if (!(time < life) || pointCount < 2 || !renderDevice) return;
    texture.Bind();
    SetBlendFactors(D3DBLEND_SRCALPHA, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
    // One beam fewer than there are points: 5 points give 4 links.
    for (size_t i = 0; i + 1 < static_cast<size_t>(pointCount); ++i) {
        const Vec3& a = points[i];
        const Vec3& b = points[i + 1];
        // A vertical link cannot turn its beam about the world's up.
        const Vec3 up = a.x == b.x && a.z == b.z ? Vec3{1.0f, 0.0f, 0.0f} : Vec3{0.0f, 1.0f, 0.0f};
        DrawBeam(a, b, up, colour, width);
    }
    // Puts ordinary blending back, so that what is drawn next does not inherit the additive
    // factors.
    if (additive) SetBlendFactors(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
}
