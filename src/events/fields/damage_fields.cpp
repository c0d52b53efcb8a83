/*
 * Implements two areas of effect: a wall, whose pieces and four-cornered footprint come from a
 * centre, a direction and a length, and a disc that grows to a full radius. DamageField::Setup
 * stores the values, LayPieces then places clones of the prototype and builds corners, and the box
 * is taken from those. FilterTargets and ContainsPoint both test corners, so a wall holds no point
 * before its setup. AreaField has no footprint: Update advances radius and radiusSquared, and
 * ContainsPoint reads the latter.
 */
#include "events/fields/damage_fields.h"

#include <algorithm>
#include <cmath>

#include "characters/objects/dynamic_object.h"
#include "events/fields/field_tags.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/math/collision.h"
#include "foundation/logging/debug_log.h"
#include "level/navigation_map.h"
#include "models/objects/level_object.h"
#include "models/placed/placed_model.h"
#include "sound/sound3d.h"
#include "world/location/location.h"

namespace {

constexpr float kWallQuarterTurn = 1.57079632679f;
constexpr float kWallEighthTurn = 0.78539816340f;

// The vector at the given length; a zero vector stays zero.
Vec3 WallScaledTo(const Vec3& v, float to) {
    const float size = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(size > 0.0f)) return {0.0f, 0.0f, 0.0f};
    const float k = to / size;
    return {v.x * k, v.y * k, v.z * k};
}

// Turned in the x-z plane; y kept.
Vec3 WallTurnedXZ(const Vec3& v, float angle) {
    Vec3 out = v;
    RotatePoint(v.x, v.z, angle, &out.x, &out.z);
    return out;
}

bool WallInsideCorners(const std::vector<DamageField::Corner>& corners, float x, float z) {
    if (corners.size() != 4) return false;
    // Each pointer leads to an x with its z right behind it, so Corner has to stay two adjacent
    // floats in that order.
    const float* points[4] = {&corners[0].x, &corners[1].x, &corners[2].x, &corners[3].x};
    return PointInPolygonCrossing(x, z, points, 4);
}

}  // namespace

float FieldFloorHeight(const Location& location, const Vec3& point) {
    if (location.navigationMap) {
        float y = point.y;
        NavQuad* quad = nullptr;
        // y goes in as the point's own height, which picks between floors lying above one another,
        // and holds the chosen level on success.
        if (location.navigationMap->QuadNearestHeight(point.x, y, point.z, quad)) return y;
    }
    return location.TerrainHeightAt(point.x, point.z);
}

std::unique_ptr<LevelObject> CloneFieldPiece(LevelObject& prototype) {
    GameObject* copy = prototype.Clone();
    auto* piece = dynamic_cast<LevelObject*>(copy);
    if (!piece) delete copy;
    return std::unique_ptr<LevelObject>(piece);
}

void RestartFieldSound(FieldEffect& field) {
    if (field.soundId != 0) sound3D.Stop(field.soundId);
    field.soundId = 0;
    if (!field.soundFile) return;
    const float reach = field.soundReach != 0.0f ? field.soundReach : 300.0f;
    const float volume = field.soundVolume != 0.0f ? field.soundVolume : 1.0f;
    const int32_t priority = field.soundPriority != 0 ? field.soundPriority : 5;
    field.soundId = sound3D.Play(field.soundFile->c_str(), true, &field.position, reach, volume, true, priority, nullptr);
}

// --- wall ---

void DamageField::Setup(const Vec3& centre, const Vec3& wallDirection, LevelObject* source, float wallLength,
                        float pieceSpacing, float footprintHalfWidth, float damageValue, float motiValue,
                        float healValue, const FxAttachmentList* effects, const char* layerName,
                        float effectTimeValue, float fxScaleValue) {
    if (!prototype && source) prototype = CloneFieldPiece(*source);
    // Nothing but the prototype has been touched yet, so a failed clone leaves the field's values
    // as they were.
    if (!prototype) return;
    direction = wallDirection;
    length = wallLength;
    spacing = pieceSpacing;
    halfWidth = footprintHalfWidth;
    pieceKind = PieceKindOf(prototype.get());
    position = centre;
    fxScale = fxScaleValue;
    if (damageValue != 0.0f) damage = damageValue;
    if (healValue != 0.0f) healPercent = healValue;
    if (motiValue != 0.0f) moti = motiValue;
    if (effectTimeValue != 0.0f) effectTime = effectTimeValue;
    if (layerName) layer = layerName;
    if (effects) FxAttachment::CopyList(fxList, *effects, nullptr);
    // Needs position, direction, length, spacing and halfWidth from above, and must precede the
    // box, which encloses the corners it builds.
    LayPieces();
    RestartFieldSound(*this);
    boxMin = boxMax = position;
    if (!corners.empty()) {
        boxMin.x = boxMax.x = corners[0].x;
        boxMin.z = boxMax.z = corners[0].z;
        for (const Corner& c : corners) {
            boxMin.x = std::min(boxMin.x, c.x);
            boxMax.x = std::max(boxMax.x, c.x);
            boxMin.z = std::min(boxMin.z, c.z);
            boxMax.z = std::max(boxMax.z, c.z);
        }
    }
    boxMin.y = position.y - height;
    boxMax.y = position.y + height;
}

void DamageField::LayPieces() {
    int32_t count = 1;
    if (spacing > 0.0f) {
        // Length 100 and spacing 30 give floor(3.33) + 1 = 4 pieces. The result is compared with
        // the cap before the cast, since a huge quotient would not fit an int32_t.
        const double wanted = std::floor(static_cast<double>(length) / spacing) + 1.0;
        if (wanted > kFieldMaxPieces) {
            debugLog->Printf("damage field \"%s\": length %g / spacing %g asks for %g pieces; capped at %d\n",
                             name ? name->c_str() : "", static_cast<double>(length), static_cast<double>(spacing),
                             wanted, kFieldMaxPieces);
            count = kFieldMaxPieces;
        } else if (wanted > 1.0) {
            count = static_cast<int32_t>(wanted);
        }
    }
    corners.clear();
    // A single piece gets an axis-aligned square whatever the direction: centre (10, 10) and
    // halfWidth 5 span 5 to 15 on both axes.
    if (count <= 1) {
        AppendVisual(position, CloneFieldPiece(*prototype));
        const float h = halfWidth;
        corners = {{position.x - h, position.z - h},
                   {position.x + h, position.z - h},
                   {position.x + h, position.z + h},
                   {position.x - h, position.z + h}};
        radius = halfWidth;
        return;
    }
    // The gaps are stretched so that the outer pieces sit on the ends: 4 pieces over 100 stand
    // 33.3 apart, not 30. count is at least 2 here, so the divisor is not 0.
    const float step = length / static_cast<float>(count - 1);
    // v is first half the wall, at a right angle to direction, to find the start; it is then
    // shortened to one step for the loop.
    Vec3 v = WallTurnedXZ(WallScaledTo(direction, length * 0.5f), -kWallQuarterTurn);
    const Vec3 start = {position.x - v.x, position.y - v.y, position.z - v.z};
    v = WallScaledTo(v, step);
    const float yaw = std::atan2(direction.x, direction.z);
    Vec3 last = start;
    for (int32_t i = 0; i < count; ++i) {
        const float k = static_cast<float>(i);
        const Vec3 p = {start.x + v.x * k, start.y + v.y * k, start.z + v.z * k};
        // Recorded before the clone and the drop test, so the footprint spans the full row even
        // where pieces are left out.
        last = p;
        std::unique_ptr<LevelObject> piece = CloneFieldPiece(*prototype);
        if (!piece) continue;
        piece->SetAngleY(yaw);
        if (location && !straight) {
            // Only the drop is limited: at height 50 a floor at 25 takes the piece, one at 15 does
            // not, and one above the point lifts it.
            const float ground = FieldFloorHeight(*location, p);
            // Too far above the floor (a cliff edge): the clone goes unplaced.
            if (p.y - ground < kFieldPieceDropHeight) AppendVisual({p.x, ground, p.z}, std::move(piece));
        } else {
            AppendVisual(p, std::move(piece));
        }
    }
    // w points diagonally between the row and its normal, so halfWidth is the distance from a row
    // end to its corners: 10 reaches about 7.07 past the end and 7.07 to each side.
    Vec3 w = WallTurnedXZ(WallScaledTo(direction, halfWidth), -kWallEighthTurn);
    corners.resize(4);
    corners[0] = {start.x - w.x, start.z - w.z};
    corners[2] = {last.x + w.x, last.z + w.z};
    // The second turn gives the other diagonal. The indices run round the rectangle; swapping two
    // neighbours would cross its edges and break the inside test.
    w = WallTurnedXZ(w, -kWallQuarterTurn);
    corners[3] = {start.x - w.x, start.z - w.z};
    corners[1] = {last.x + w.x, last.z + w.z};
    const float dx = corners[0].x - position.x, dz = corners[0].z - position.z;
    radius = std::sqrt(dx * dx + dz * dz);
}

void DamageField::FilterTargets(std::vector<DynamicObject*>& found) {
    std::erase_if(found, [this](DynamicObject* object) {
        return !object || !WallInsideCorners(corners, object->position.x, object->position.z);
    });
}

bool DamageField::ContainsPoint(const Vec3& point) {
    return FieldEffect::ContainsPoint(point) && WallInsideCorners(corners, point.x, point.z);
}

void DamageField::PlayStartAnimation(PlacedModel* piece) {
    piece->PlayAnimation("start_wall", 1.0f, 1.0f, 0, 0.0f, false);
}

void DamageField::PlayIdleAnimation(PlacedModel* piece) {
    piece->PlayAnimation("idle_wall", -1.0f, 1.0f, 0, 0.3f, false);
}

void DamageField::PlayStopAnimation(PlacedModel* piece) {
    piece->PlayAnimation("stop_wall", 1.0f, 1.0f, 0, 0.3f, false);
}

int32_t DamageField::TypeTag() { return static_cast<int32_t>(FieldTag("WALL")); }

void DamageField::WriteState(ChunkWriter& writer) {
    FieldEffect::WriteState(writer);
    writer.AddFloats(3, "dir", direction.x, direction.y, direction.z);
    if (length > 0.0f || spacing > 0.0f || halfWidth > 0.0f) writer.AddFloats(3, "wdt", length, spacing, halfWidth);
}

void DamageField::ReadStateKey(ChunkReader& reader) {
    if (reader.tag == FieldTag("dir")) {
        const float* v = reader.GetVec3(false);
        direction = {v[0], v[1], v[2]};
    } else if (reader.tag == FieldTag("wdt")) {
        const float* v = reader.GetVec3(false);
        length = v[0];
        spacing = v[1];
        halfWidth = v[2];
    } else {
        FieldEffect::ReadStateKey(reader);
    }
}

void DamageField::ReadState(ChunkReader& reader) {
    // Must come first, as Setup takes its arguments from the restored fields. No source is passed,
    // so the wall is laid only if the field already has its prototype.
    FieldEffect::ReadState(reader);
    Setup(position, direction, nullptr, length, spacing, halfWidth, damage, moti, healPercent, nullptr, nullptr,
          effectTime, fxScale);
}

// --- growing disc ---

void AreaField::Setup(const Vec3& centre, float fullRadius, float lifeValue, float damageValue, float motiValue,
                      const FxAttachmentList* effects, const char* layerName, float effectTimeValue,
                      int32_t hitValue) {
    if (effectTimeValue != 0.0f) effectTime = effectTimeValue;
    if (motiValue != 0.0f) moti = motiValue;
    if (damageValue != 0.0f) damage = damageValue;
    if (lifeValue != 0.0f) life = lifeValue;
    if (fullRadius != 0.0f) maxRadius = fullRadius;
    if (hitValue != 0) hitParam = hitValue;
    position = centre;
    if (layerName) layer = layerName;
    ComputeBox();
    // Uses the life and full radius settled above, not the arguments, which may be 0: 60 over 3
    // seconds grows 20 per second.
    growthRate = maxRadius / life;
    if (effects) FxAttachment::CopyList(fxList, *effects, nullptr);
}

void AreaField::ComputeBox() {
    boxMin = {position.x - radius, position.y - height, position.z - radius};
    boxMax = {position.x + radius, position.y + height, position.z + radius};
}

bool AreaField::Update(float dt) {
    ComputeBox();
    radius += growthRate * dt;
    radiusSquared = radius * radius;
    // Exactly at the full radius the disc still acts; past it the frame ends without the base
    // update.
    if (radius > maxRadius) return false;
    return FieldEffect::Update(dt);
}

bool AreaField::ContainsPoint(const Vec3& point) {
    // Coordinates lose their fractions first: 10.9 and 13.2 count as 3 apart, not 2.3. Height is
    // ignored.
    const float dx = std::trunc(point.x) - std::trunc(position.x);
    const float dz = std::trunc(point.z) - std::trunc(position.z);
    return dx * dx + dz * dz <= radiusSquared;
}
