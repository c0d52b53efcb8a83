#include "fx/kinds/trail_effect.h"

#include <cmath>
#include <cstring>

#include "app/draw/billboard_draw.h"
#include "app/shell/frame_loop.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/logging/debug_log.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "foundation/draw/texture_ref.h"
#include "models/objects/game_object.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a trail and the words of its kind.
constexpr auto kTrailKeys = MakeKeyTable("effect TRAIL", "*.trail",
    "PARTICLE",
    "CROSS",
    "PIPE",
    "type",
    "txr",
    "size",
    "dist",
    "rot",
    "color",
    "moveV",
    "pointLife",
    "randPos",
    "transparent");
const KeyTableRegistration kTrailKeysRegistered(kTrailKeys);

}  // namespace

namespace {

constexpr float kTwoPiF = 6.2831855f;

bool HasZeroComponent(const Vec3& v) { return v.x == 0.0f || v.y == 0.0f || v.z == 0.0f; }

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

uint8_t TrailTypeFromName(const char* word) {
    if (!word) return TrailEffect::kNone;
    if (std::strcmp(word, kTrailKeys("PARTICLE")) == 0) return TrailEffect::kParticle;
    if (std::strcmp(word, kTrailKeys("CROSS")) == 0) return TrailEffect::kCross;
    if (std::strcmp(word, kTrailKeys("PIPE")) == 0) return TrailEffect::kPipe;
    return TrailEffect::kNone;
}

EffectColour TrailEffect::OpaqueWhite() {
    EffectColour white;
    white.Set(1.0f, 1.0f, 1.0f, 1.0f);
    return white;
}

bool TrailEffect::ReadKey(ParconCursor& key) {
    const char* name = key.list ? key.list->Name() : nullptr;
    if (IsKey(name, kTrailKeys("type"))) {
        const uint8_t newType = TrailTypeFromName(key.NextString(true, ""));
        if (newType != type) ClearPoints();  // the index list is the old type's
        type = newType;
        if (type == kCross) {
            SetRingSize(4);
        } else if (type == kPipe) {
            // The count's low byte: 256 gives a ring of no vertices, which draws nothing.
            int32_t n = key.IsNextString() ? key.NextInt(false, 3) : 3;
            SetRingSize(static_cast<uint8_t>(n < 3 ? 3 : n));
        }
    } else if (IsKey(name, kTrailKeys("txr"))) {
        ReadTextureFrames(key, textures, nullptr, FrameNumbers::kTruncated);
    } else if (IsKey(name, kTrailKeys("size"))) {
        size = key.NextFloat(true, 0.0f);
        if (key.IsNextString() || key.IsNextList()) sizeDelta = key.NextFloat(false, 0.0f) - size;
    } else if (IsKey(name, kTrailKeys("dist"))) {
        dist = key.NextFloat(true, 0.0f);
        if (dist == 0.0f || std::isnan(dist)) {
            // A PARTICLE move makes length / dist points: with no spacing that count has no end, and
            // the move would hang the program filling its memory; CROSS and PIPE points would take
            // infinite v and ages. A negative dist is taken as given (a PARTICLE trail makes none).
            debugLog->Printf("%s, line %d: \"dist\" %g gives no spacing; %g is used\n",
                             key.list->sourceFile ? key.list->sourceFile : "?", key.list->line,
                             static_cast<double>(dist), static_cast<double>(kSmallestDist));
            dist = kSmallestDist;
        }
    } else if (IsKey(name, kTrailKeys("rot"))) {
        rot = key.NextFloat(true, 0.0f) * kTwoPiF;
    } else if (IsKey(name, kTrailKeys("color"))) {
        ReadColourPair(key, colour1, colour2, additive);
    } else if (IsKey(name, kTrailKeys("moveV"))) {
        moveV = static_cast<uint8_t>(key.NextInt(true, 0));
    } else if (IsKey(name, kTrailKeys("pointLife"))) {
        pointLifeRead = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kTrailKeys("randPos"))) {
        randPos = key.NextFloat(true, 0.0f);
    } else if (IsKey(name, kTrailKeys("transparent"))) {
        ReadDrawGroup(key, renderGroups);
    } else {
        return Effect::ReadKey(key);
    }
    return true;
}

void TrailEffect::AfterLoad() {
    // Converted once per reading: a later pass of overrides without "pointLife" keeps the rate.
    if (!pointLifeRead) return;
    ageRate = *pointLifeRead != 0.0f ? 1.0f / *pointLifeRead : 0.0f;
    pointLifeRead.reset();
}

std::unique_ptr<Effect> TrailEffect::Clone() const {
    auto copy = std::make_unique<TrailEffect>();
    copy->CopyFrom(*this);
    return copy;
}

void TrailEffect::CopyFrom(const Effect& other) {
    Effect::CopyFrom(other);
    const auto* trail = dynamic_cast<const TrailEffect*>(&other);
    if (!trail) return;
    type = trail->type;
    ageRate = trail->ageRate;
    SetRingSize(trail->ringSize);
    size = trail->size;
    sizeDelta = trail->sizeDelta;
    dist = trail->dist;
    rot = trail->rot;
    colour1 = trail->colour1;
    colour2 = trail->colour2;
    additive = trail->additive;
    moveV = trail->moveV;
    randPos = trail->randPos;
    lastPos = trail->lastPos;
    CopyFrames(textures, trail->textures);
    ClearPoints();
    textureTime = 0.0f;
}

void TrailEffect::ClearPoints() {
    points.clear();
    pointCount = 0;
    indices.clear();
    indexedPoints = 0;
}

void TrailEffect::SetRingSize(int n) {
    if (n == ringSize) return;
    // Rings and indices of the old size no longer fit the new one.
    ClearPoints();
    ringSize = static_cast<uint8_t>(n);
    u.resize(ringSize);
    for (int i = 0; i < ringSize; ++i) u[static_cast<size_t>(i)] = static_cast<float>(i) / static_cast<float>(n);
}

int TrailEffect::IndicesPerSegment() const {
    if (type == kCross) return 12;
    if (type == kPipe) return 6 * ringSize;
    return 0;
}

void TrailEffect::SetPointCount(int n) {
    pointCount = n;
    BuildIndices(n);
}

void TrailEffect::BuildIndices(int n) {
    if (type == kParticle || n < 2) return;
    const int per = IndicesPerSegment();
    const auto countFor = [per](int points) { return static_cast<size_t>(points - 1) * static_cast<size_t>(per); };
    if (n < indexedPoints) {
        // A few points less: the longer list stays, and draws use its start.
        if (indexedPoints - n < 8) return;
        indices.resize(countFor(n));
        if (indices.empty()) {
            indices.shrink_to_fit();
            indexedPoints = 0;
        } else {
            indexedPoints = n;
        }
        return;
    }
    if (n == indexedPoints) return;
    indices.resize(countFor(n));
    uint16_t* out = indices.data();
    const int m = ringSize;
    for (int i = indexedPoints > 0 ? indexedPoints - 1 : 0; i <= n - 2; ++i) {
        if (type == kCross) {
            const int b = 4 * i;
            const int segment[12] = {b, b + 6, b + 2, b, b + 4, b + 6, b + 1, b + 7, b + 5, b + 1, b + 3, b + 7};
            for (int k = 0; k < 12; ++k) out[12 * i + k] = static_cast<uint16_t>(segment[k]);
        } else if (type == kPipe) {
            for (int j = 0; j < m; ++j) {
                const int d = i * m + j;
                const int e = j + 1 < m ? d + 1 : i * m;
                const int quad[6] = {d, e + m, e, d, d + m, e + m};
                for (int k = 0; k < 6; ++k) out[6 * d + k] = static_cast<uint16_t>(quad[k]);
            }
        }
    }
    indexedPoints = n;
}

void TrailEffect::BuildRing(TrailPoint& point, int n, Vec3 dir, float r) {
    const float length = FastSqrt(Dot(dir, dir));
    if (!(length > 0.0f) || !std::isfinite(length)) {
        dir = {0.0f, 0.0f, 1.0f};
    } else {
        dir.Scale(1.0f / length);
    }
    Vec3 up = {0.0f, 1.0f, 0.0f};
    if (dir.x == up.x && dir.y == up.y && dir.z == up.z) {
        up = {0.0f, 1.0f, 0.1f};
        Vec3Normalize(&up);
    }
    Vec3 side, up2;
    Vec3Cross(&side, up, dir);
    Vec3Normalize(&side);
    Vec3Cross(&up2, dir, side);
    point.ring.resize(static_cast<size_t>(n > 0 ? n : 0));
    if (n <= 0) return;  // a ring of no vertices has no angle step to divide out
    const float step = kTwoPiF / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        const float a = static_cast<float>(i) * step;
        const float x = r * FastCos(a), y = r * FastSin(a);
        const Vec3& p = point.position;
        point.ring[static_cast<size_t>(i)] = {p.x + x * side.x + y * up2.x, p.y + x * side.y + y * up2.y,
                                              p.z + x * side.z + y * up2.z};
    }
}

void TrailEffect::SetPosition(const Vec3& point) {
    Effect::SetPosition(point);
    if (!(stateFlags & kEffectRunning)) {
        lastPos = point;
        return;
    }
    if (type == kParticle)
        EmitParticles(point);
    else
        EmitRingPoint(point);
}

void TrailEffect::EmitParticles(const Vec3& point) {
    Vec3 d;
    Vec3Sub(&d, point, lastPos);
    const float length = FastSqrt(Dot(d, d));
    const float steps = length / dist;
    // Short moves add up until they reach dist. A negative dist gives a negative count, which makes
    // no points: counted down, it would never end.
    if (!(steps >= 1.0f)) return;
    Vec3 step;
    Vec3Scale(&step, d, dist / length);
    int n = kMaxNewPoints;
    if (steps < static_cast<float>(kMaxNewPoints)) {
        n = static_cast<int>(steps);
    } else {
        // A jump longer than that keeps the newest points: the older ones are skipped over.
        const float skipped = std::floor(steps) - static_cast<float>(kMaxNewPoints);
        lastPos.x += step.x * skipped;
        lastPos.y += step.y * skipped;
        lastPos.z += step.z * skipped;
    }
    SetPointCount(pointCount + n);
    float age = points.empty() ? 0.6f : points.front().age;
    const float ageStep = age / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        age -= ageStep;
        lastPos.AddInPlace(step);
        TrailPoint fresh;
        fresh.position = lastPos;
        fresh.age = age;
        points.push_front(std::move(fresh));
    }
}

void TrailEffect::EmitRingPoint(const Vec3& point) {
    lastPos = point;
    if (randPos != 0.0f) {
        lastPos.x += RandomWhole(-randPos, randPos);
        lastPos.y += RandomWhole(-randPos, randPos);
        lastPos.z += RandomWhole(-randPos, randPos);
    }
    TrailPoint fresh;
    fresh.position = lastPos;
    fresh.ring.resize(ringSize);
    fresh.age = 0.7f;
    points.push_front(std::move(fresh));
    // One draw holds at most 65,535 vertices with 16-bit indices: the oldest points make room. A
    // trail of no form keeps as many points as one of rings of 1.
    const size_t perPoint = ringSize > 0 ? ringSize : 1;
    while (points.size() > 1 && points.size() * perPoint > static_cast<size_t>(kMaxVertices)) points.pop_back();
    SetPointCount(static_cast<int>(points.size()));
    if (points.size() < 2) return;

    TrailPoint& head = points[0];
    TrailPoint& prev = points[1];
    Vec3 seg;
    Vec3Sub(&seg, lastPos, prev.position);
    const float length = FastSqrt(Dot(seg, seg));
    head.v = moveV != 0 ? length / dist : length / dist + prev.v;
    if (HasZeroComponent(seg)) seg = {0.0f, 0.0f, 1.0f};
    BuildRing(head, ringSize, seg, size);
    const float age = prev.age - 2.5f * length / dist;
    head.age = age < 0.0f ? 0.0f : age;
    // Each ring is built once more with the size of its age, when its point is the second (while
    // there are only two) or the third newest.
    if (points.size() >= 3) {
        TrailPoint& prev2 = points[2];
        Vec3 seg2;
        Vec3Sub(&seg2, prev.position, prev2.position);
        Vec3 direction = seg;
        if (!HasZeroComponent(seg2)) LerpDirection(&direction, seg, seg2, 0.5f);
        BuildRing(prev2, ringSize, direction, SizeAt(prev2.age));
    } else {
        BuildRing(prev, ringSize, seg, SizeAt(prev.age));
    }
}

bool TrailEffect::Update() {
    const float step = ageRate * static_cast<float>(frameTime);
    textureTime += step;
    for (size_t i = 0; i < points.size(); ++i) {
        points[i].age += step;
        if (points[i].age >= 1.0f) {
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(i), points.end());
            SetPointCount(static_cast<int>(i));
            break;
        }
    }
    // A trail on an object lasts as long as the object keeps it.
    if (owner && !owner->IsSaved()) return true;
    return pointCount != 0;
}

void TrailEffect::Render(int, uint32_t) {
    RenderDevice* device = renderDevice;
    if (points.empty() || !device || (type != kParticle && type != kCross && type != kPipe)) return;
    if (textures.Count() < 2) BindFrame(textures, 0);
    device->SetWorldMatrix(identityMatrix);
    SetBlendFactors(D3DBLEND_SRCALPHA, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
    if (type == kParticle)
        DrawParticles();
    else
        DrawMesh();
    if (additive) SetBlendFactors(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
}

void TrailEffect::DrawParticles() {
    SetCulling(true);
    const int frames = textures.Count();
    for (const TrailPoint& point : points) {
        if (frames >= 2) BindFrame(textures, FrameAt(static_cast<float>(frames) * point.age, frames));
        const float s = SizeAt(point.age);
        DrawBillboardQuad(point.position, s, s, point.age * rot, LerpColour(colour1, colour2, point.age), nullptr);
    }
}

void TrailEffect::DrawMesh() {
    // Ribbons are seen from both sides; a tube only from outside. Culling stays as set here.
    SetCulling(type == kCross);
    if (points.size() < 2) return;
    const size_t indexCount = (points.size() - 1) * static_cast<size_t>(IndicesPerSegment());
    if (indexCount < 1 || indexCount > indices.size()) return;
    const int frames = textures.Count();
    if (frames >= 2) BindFrame(textures, FrameAt(static_cast<float>(frames) * textureTime, frames));
    const int vertexCount = ringSize * static_cast<int>(points.size());
    int start = 0;
    SharedVertex* out = LockSharedVertices(vertexCount, &start);
    if (!out) return;
    float v = moveV != 0 ? 0.0f : points[0].v;
    for (size_t p = 0; p < points.size(); ++p) {
        const TrailPoint& point = points[p];
        const uint32_t colour = LerpColour(colour1, colour2, point.age);
        for (int i = 0; i < ringSize; ++i)
            SetVertex(*out++, point.ring[static_cast<size_t>(i)], colour, u[static_cast<size_t>(i)], v);
        if (p + 1 == points.size()) break;
        TrailPoint& older = points[p + 1];
        if (moveV == 0) {
            v = older.v;
            continue;
        }
        v += older.v;
        // One texture length behind the head is where a moveV 2 trail ends: the rest goes at the
        // next update.
        if (moveV == 2 && v > 1.0f) {
            v = 1.0f;
            older.age = 1.0f;
        }
    }
    UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLELIST, start, vertexCount, indices.data(),
                  static_cast<int>(indexCount));
}

void TrailEffect::SetModifier(int bit, float value) {
    // The base stores the value under the lowest of the four bits; the scale is bit 2.
    const unsigned bits = static_cast<unsigned>(bit) & kModifierBits;
    if ((bits & (~bits + 1u)) == kModifierScale) {
        size *= value;
        sizeDelta *= value;
        dist *= value;
        // A scale of 0 leaves no spacing: the next PARTICLE move would make points without end.
        if (dist == 0.0f || std::isnan(dist)) dist = kSmallestDist;
        rot *= value;
        randPos *= value;
        // Nor is the ageing rate divided by 0: the points keep the rate they had.
        if (value != 0.0f) ageRate /= value;
    }
    Effect::SetModifier(bit, value);
}
