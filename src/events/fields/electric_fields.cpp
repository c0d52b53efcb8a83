/*
 * Implements two electric areas: a disc filled with cloned pieces on a square grid, and a line
 * that throws bolts between two points and acts on a strip around it. Both build their geometry in
 * Setup, which ReadState runs again on the restored values. The disc's hit test uses only its
 * centre and radiusSquared. The line replaces the base update with its own: Update counts down
 * life and hands whole intervals to Tick, which adds bolts to the location's effects and then runs
 * the base tick.
 */
#include "events/fields/electric_fields.h"

#include <algorithm>
#include <cmath>

#include "characters/objects/dynamic_object.h"
#include "events/fields/field_tags.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/math/collision.h"
#include "foundation/logging/debug_log.h"
#include "foundation/math/random.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"
#include "fx/core/effect_list.h"
#include "models/objects/level_object.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"

namespace {

constexpr float kThunderQuarterTurn = 1.57079632679f;
// A grid of this many rows and columns holds the most pieces a field may have.
constexpr int32_t kElectricMaxGridSide = 64;
static_assert(kElectricMaxGridSide * kElectricMaxGridSide == kFieldMaxPieces);

bool ThunderInsideStrip(const std::vector<ThunderGenerator::Corner>& corners, float x, float z) {
    if (corners.size() != 4) return false;
    const float* points[4] = {&corners[0].x, &corners[1].x, &corners[2].x, &corners[3].x};
    return PointInPolygonCrossing(x, z, points, 4);
}

bool ElectricWithinDisc(const Vec3& centre, const Vec3& point, float radiusSquared) {
    // Fractions are cut off first, so the edge is coarse: with radiusSquared 25 and the centre at
    // 0, a point at (3.9, 4.9) counts as (3, 4) and is inside.
    const float dx = std::trunc(point.x) - std::trunc(centre.x);
    const float dz = std::trunc(point.z) - std::trunc(centre.z);
    return dx * dx + dz * dz <= radiusSquared;
}

}  // namespace

// --- electric disc ---

void ElectricField::Setup(const Vec3& centre, float discRadiusValue, float damageValue, float lifeValue,
                          LevelObject* source, float gridSpacing, float noiseValue) {
    // Returns before storing anything, so a field being loaded must get its SetLocation before
    // ReadState, or no pieces are laid.
    if (!location) return;
    discRadius = discRadiusValue;
    spacing = gridSpacing;
    if (!prototype && source) prototype = CloneFieldPiece(*source);
    if (!prototype) return;
    pieceKind = PieceKindOf(prototype.get());
    if (lifeValue != 0.0f) life = lifeValue;
    if (damageValue != 0.0f) damage = damageValue;
    radiusSquared = discRadius * discRadius;
    radius = discRadius;
    position = centre;
    if (noiseValue != 0.0f) noise = noiseValue;
    // Passes the argument, not noise: with 0 the pieces stand on the plain grid even if the field
    // keeps an earlier noise.
    LayPieces(noiseValue);
    RestartFieldSound(*this);
    boxMin = {position.x - radius, position.y - height, position.z - radius};
    boxMax = {position.x + radius, position.y + height, position.z + radius};
}

void ElectricField::LayPieces(float noiseValue) {
    // One-point field actions pass their spacing unchecked; 0 would make the grid infinite.
    float step = spacing > 0.0f ? spacing : kDefaultSpacing;
    // Cells needed to span the diameter: radius 25 and step 10 give 5 per side, with points at
    // -20, -10, 0, 10 and 20 from the centre. Without noise the four corner points fall outside
    // the disc, which leaves 21.
    const double wanted = std::ceil(2.0 * static_cast<double>(discRadius) / step);
    int32_t side = 0;
    if (wanted > kElectricMaxGridSide) {
        debugLog->Printf("electric field \"%s\": radius %g / spacing %g asks for %g x %g pieces; capped at %d\n",
                         name ? name->c_str() : "", static_cast<double>(discRadius), static_cast<double>(step),
                         wanted, wanted, kFieldMaxPieces);
        side = kElectricMaxGridSide;
        // Radius 500 and step 10 would need 100 per side; the 64 allowed widen the step to 15.625.
        step = 2.0f * discRadius / static_cast<float>(side);  // the capped grid still spans the disc
    } else if (wanted > 0.0) {
        side = static_cast<int32_t>(wanted);
    }
    const Vec3 first = {position.x - discRadius + step * 0.5f, position.y, position.z + discRadius - step * 0.5f};
    for (int32_t row = 0; row < side; ++row) {
        for (int32_t column = 0; column < side; ++column) {
            Vec3 p = {first.x + step * static_cast<float>(column), first.y, first.z - step * static_cast<float>(row)};
            if (noiseValue != 0.0f) {
                p.x += RandomWhole(-noiseValue, noiseValue);
                p.z += RandomWhole(-noiseValue, noiseValue);
            }
            const float dx = p.x - position.x, dy = p.y - position.y, dz = p.z - position.z;
            // Tested after the jitter, so an offset cannot carry a piece out of the disc, and
            // before the clone, so rejected points cost no copy.
            if (!(dx * dx + dy * dy + dz * dz < radiusSquared)) continue;
            std::unique_ptr<LevelObject> piece = CloneFieldPiece(*prototype);
            if (!piece) continue;
            if (location && !straight) {
                const float ground = FieldFloorHeight(*location, p);
                if (p.y - ground < kFieldPieceDropHeight) AppendVisual({p.x, ground, p.z}, std::move(piece));
            } else {
                AppendVisual(p, std::move(piece));
            }
        }
    }
}

bool ElectricField::ContainsPoint(const Vec3& point) { return ElectricWithinDisc(position, point, radiusSquared); }

int32_t ElectricField::TypeTag() { return static_cast<int32_t>(FieldTag("CIRC")); }

void ElectricField::WriteState(ChunkWriter& writer) {
    FieldEffect::WriteState(writer);
    writer.AddFloat("nois", noise);
    writer.AddFloat("dsq", radiusSquared);
    writer.AddFloat("rad", discRadius);
    writer.AddFloat("dist", spacing);
}

void ElectricField::ReadStateKey(ChunkReader& reader) {
    switch (reader.tag) {
        case FieldTag("rad"): discRadius = reader.GetFloat(discRadius, false); break;
        // Setup replaces this with the square of discRadius; the saved value stands only if Setup
        // stops early.
        case FieldTag("dsq"): radiusSquared = reader.GetFloat(radiusSquared, false); break;
        case FieldTag("nois"): noise = reader.GetFloat(noise, false); break;
        case FieldTag("dist"): spacing = reader.GetFloat(spacing, false); break;
        default: FieldEffect::ReadStateKey(reader); break;
    }
}

void ElectricField::ReadState(ChunkReader& reader) {
    FieldEffect::ReadState(reader);
    Setup(position, discRadius, damage, life, nullptr, spacing, noise);
}

// --- thunder line ---

ThunderGenerator::~ThunderGenerator() {
    if (boltEffect) effectLibrary.Release(boltEffect);
}

void ThunderGenerator::Setup(const Vec3& from, const Vec3& to, const char* file, float stripHalfWidth,
                             float damageValue, int32_t boltsPerTick) {
    // Without a file the line, strip and box stay as they were; a new generator then has no
    // corners and contains no point.
    if (!file) return;
    LerpVec3(&position, from.x, from.y, from.z, to.x, to.y, to.z, 0.5f);
    point1 = from;
    point2 = to;
    boltCount = boltsPerTick != 0 ? boltsPerTick : 1;
    boltFile = file;
    thickness = stripHalfWidth;
    savedBoltCount = boltCount;
    // Each use taken by Get needs one Release: here when the line is set up again, otherwise in
    // the destructor.
    if (boltEffect) effectLibrary.Release(boltEffect);
    boltEffect = effectLibrary.Get(file);
    damage = damageValue;
    const float dx = to.x - from.x, dz = to.z - from.z;
    length = std::sqrt(dx * dx + dz * dz);
    radius = length;
    float sx = 0.0f, sz = 0.0f;
    // The side vector is the line's direction scaled to thickness and turned a quarter: from (0,
    // 0) to (30, 40) with thickness 10 it starts as (6, 8), and the strip is 20 wide. A line of
    // length 0 skips the division and leaves all four corners on one point.
    if (length > 0.0f) RotatePoint(dx * thickness / length, dz * thickness / length, -kThunderQuarterTurn, &sx, &sz);
    corners = {{from.x - sx, from.z - sz}, {to.x - sx, to.z - sz}, {to.x + sx, to.z + sz}, {from.x + sx, from.z + sz}};
    boxMin.x = boxMax.x = corners[0].x;
    boxMin.z = boxMax.z = corners[0].z;
    for (const Corner& c : corners) {
        boxMin.x = std::min(boxMin.x, c.x);
        boxMax.x = std::max(boxMax.x, c.x);
        boxMin.z = std::min(boxMin.z, c.z);
        boxMax.z = std::max(boxMax.z, c.z);
    }
    boxMin.y = position.y - height;
    boxMax.y = position.y + height;
}

void ThunderGenerator::FilterTargets(std::vector<DynamicObject*>& found) {
    std::erase_if(found, [this](DynamicObject* object) {
        return !object || !ThunderInsideStrip(corners, object->position.x, object->position.z);
    });
}

bool ThunderGenerator::Update(float dt) {
    // An immortal generator only stops losing life; the result still requires life above 0.
    if (!immortal) life -= dt;
    elapsed += dt;
    if (elapsed >= interval) {
        // A long frame gives one tick for several intervals: with interval 0.5 and elapsed 1.3,
        // Tick gets 1.0 and 0.3 is carried over. Life is tested afterwards, so a tick due in the
        // last frame still happens.
        const float rest = std::fmod(elapsed, interval);
        Tick(elapsed - rest);
        elapsed = rest;
    }
    return life > 0.0f;
}

bool ThunderGenerator::Tick(float t) {
    // Update drops the interval either way, so ticks missed out of view are not made up later.
    if (!visible) return true;
    Location* owner = location ? location : OwnLocation();
    for (int32_t i = 0; i < boltCount; ++i) {
        // Missing bolts do not stop the damage: the loop ends and the base tick still runs.
        if (!boltEffect || !owner || !owner->effects) break;
        std::unique_ptr<EffectInstance> made = boltEffect->Instantiate();
        if (!made) continue;
        // The effect list takes ownership, so bolt is only borrowed. Both ends are set before
        // Start.
        EffectInstance* bolt = owner->effects->Add(std::move(made));
        bolt->SetPosition(point1);
        bolt->SetEndPosition(point2);
        bolt->Start();
    }
    return FieldEffect::Tick(t);
}

bool ThunderGenerator::ContainsPoint(const Vec3& point) {
    return FieldEffect::ContainsPoint(point) && ThunderInsideStrip(corners, point.x, point.z);
}

int32_t ThunderGenerator::TypeTag() { return static_cast<int32_t>(FieldTag("thun")); }

void ThunderGenerator::WriteState(ChunkWriter& writer) {
    FieldEffect::WriteState(writer);
    writer.AddFloats(3, "pos1", point1.x, point1.y, point1.z);
    writer.AddFloats(3, "pos2", point2.x, point2.y, point2.z);
    if (boltFile) writer.AddString("fnme", boltFile->c_str());
    writer.AddInt("id", id);
    // A second "time" record of three values: read after the first, it leaves the status time at 0.
    writer.AddFloats(3, "time", interval, life, elapsed);
    writer.AddInt("objt", targetMask);
    writer.AddFloat("thc", thickness);
    writer.AddInt("quan", boltCount);
}

void ThunderGenerator::ReadStateKey(ChunkReader& reader) {
    auto point = [&reader](Vec3& out) {
        const float* v = reader.GetVec3(false);
        out = {v[0], v[1], v[2]};
    };
    switch (reader.tag) {
        case FieldTag("time"):
            // Past the values of the three-value record the status time reads as 0.
            interval = reader.GetFloat(interval, true);
            // Interval, life, elapsed: the order must match the record in WriteState.
            life = reader.GetFloat(life, true);
            elapsed = reader.GetFloat(elapsed, true);
            effectTime = reader.GetFloat(0.0f, true);
            return;
        case FieldTag("id"): id = reader.GetInt(id, false); return;
        // Written as a float: read as one, so a fractional width comes back whole and unchanged.
        case FieldTag("thc"): thickness = reader.GetFloat(thickness, false); return;
        case FieldTag("pos1"): point(point1); return;
        case FieldTag("pos2"): point(point2); return;
        case FieldTag("fnme"):
            if (const char* text = reader.GetString(nullptr, false)) {
                // A refused name leaves boltFile unchanged; if there is none yet, Setup gets null
                // and builds nothing.
                if (IsSafeGamePath(text)) boltFile = text;
                else
                    debugLog->Printf("thunder generator: saved \"fnme\" name \"%.80s\" lies outside the data folders; "
                                     "ignored\n",
                                     text);
            }
            return;
        // Kept apart from boltCount until ReadState passes it to Setup, which turns 0 into 1.
        case FieldTag("quan"): savedBoltCount = reader.GetInt(savedBoltCount, false); return;
        default: FieldEffect::ReadStateKey(reader); return;
    }
}

void ThunderGenerator::ReadState(ChunkReader& reader) {
    // Must come first, since Setup's arguments are read from the restored fields.
    FieldEffect::ReadState(reader);
    Setup(point1, point2, boltFile ? boltFile->c_str() : nullptr, thickness, damage, savedBoltCount);
}
