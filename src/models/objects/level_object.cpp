/*
 * Implements placement, naming, grouping and gliding for the static objects of a location. Setters
 * for position, shift and angles store the value and call a hook that by default leads to
 * OnTransformChanged, which rebuilds the world box and shadow footprint and has the manager sort
 * the object into its sectors. World queries consult groupLink first and fall back on the object's
 * own fields. Update glides the object toward moveTarget through SetPosition, so the box follows
 * each step. ShadowFootprint and ProjectToPlaneY do the projection behind the footprint.
 */
#include "models/objects/level_object.h"

#include <cstring>

#include "app/shell/frame_loop.h"
#include "events/behaviour/behaviour_manager.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "level/level_object_manager.h"
#include "level/building.h"
#include "world/location/location.h"

LevelObject::LevelObject() { classFlags |= kLevelObjectClass; }

LevelObject::~LevelObject() {
    // A container still listing this object must not reach it through its link any more.
    if (groupLink && groupLink->member == this) groupLink->member = nullptr;
    // An object destroyed by its owner rather than by the manager must not stay listed there.
    if (id != 0 && location && location->levelObjects) location->levelObjects->Forget(this);
}

void LevelObject::SetPosition(const Vec3& newPosition) {
    position = newPosition;
    OnPositionChanged(0);
}

Vec3& LevelObject::GetPosition(Vec3& out) {
    out = position;
    return out;
}

ObjectContainer* LevelObject::GetContainer() const { return groupLink ? groupLink->container : nullptr; }

Vec3& LevelObject::GetWorldPosition(Vec3& out) {
    // The link's matrix gives the whole position of a grouped object; shiftY is added only on the
    // ungrouped path.
    if (groupLink) {
        out = groupLink->GetWorldMatrix().pos;
        return out;
    }
    GetPosition(out);
    out.y += shiftY;
    return out;
}

void LevelObject::SetShiftY(float shift) {
    shiftY = shift;
    OnPositionChanged(0);
}

Vec3& LevelObject::GetWorldScale(Vec3& out) {
    GetScale(out);
    if (ObjectContainer* c = GetContainer()) {
        Vec3 s;
        // Uses the container's own scale, not its world scale: an object scale of 2 in a container
        // of 1.5 gives 3 on that axis.
        c->GetScale(s);
        out.x *= s.x;
        out.y *= s.y;
        out.z *= s.z;
    }
    return out;
}

const Mat34* LevelObject::GetWorldMatrix() {
    if (groupLink) return &groupLink->GetWorldMatrix();
    return GetLocalMatrix();
}

const Mat34* LevelObject::GetLocalMatrix() { return &identityMatrix; }

GameObject* LevelObject::GetTopObject() {
    if (ObjectContainer* c = GetContainer()) return c;
    return this;
}

bool LevelObject::SetOff(bool off) {
    GameObject::SetOff(off);
    if (!location || id < 1) return false;
    // The request is queued for both values of off. The state set above tells them apart: 3 has
    // the kStateOff bit, 1 does not.
    location->levelObjects->QueueRemoval(this);
    return true;
}

const char* LevelObject::GetTypeName(char* buffer) {
    std::memcpy(buffer, "BASE", 5);
    return buffer;
}

void LevelObject::SetAngles(const Vec3& newAngles) {
    angles = newAngles;
    OnAnglesChanged(0);
}

Vec3& LevelObject::GetAngles(Vec3& out) {
    out = angles;
    return out;
}

Vec3& LevelObject::GetWorldAngles(Vec3& out) {
    out = angles;
    // The container's own angles only: a container inside another adds nothing of the outer one.
    if (ObjectContainer* c = GetContainer()) out.AddInPlace(c->angles);
    return out;
}

void LevelObject::SetAngleX(float angle) {
    angles.x = angle;
    OnAnglesChanged(0);
}

void LevelObject::SetAngleY(float angle) {
    angles.y = angle;
    OnAnglesChanged(0);
}

void LevelObject::SetAngleZ(float angle) {
    angles.z = angle;
    OnAnglesChanged(0);
}

// Fields are assigned directly instead of through the setters, so no change hook runs here; the
// box and footprint are copied along with the placement they belong to.
void LevelObject::CopyFrom(const LevelObject& other) {
    shiftY = other.shiftY;
    position = other.position;
    angles = other.angles;
    timeMask = other.timeMask;
    pickBits = other.pickBits;
    mirror = other.mirror;
    boxMin = other.boxMin;
    boxMax = other.boxMax;
    boxCentre = other.boxCentre;
    boxRadius = other.boxRadius;
    std::memcpy(footprintMin, other.footprintMin, sizeof footprintMin);
    std::memcpy(footprintMax, other.footprintMax, sizeof footprintMax);
    buildPartBits = other.buildPartBits;
    const std::string otherName = other.name;  // other may be this object
    SetName(otherName.c_str(), false);
}

// Only cuts the pointers between link and object. Unlike LeaveContainer, it neither calls
// RemoveMember nor attaches the object to the terrain.
void LevelObject::DetachFromGroup() {
    if (!groupLink) return;
    groupLink->member = nullptr;
    groupLink = nullptr;
}

bool LevelObject::OnTransformChanged() {
    Mat34 local;
    // On success boxMin and boxMax hold the local box until TransformBounds replaces them, in
    // place, with the world-aligned one.
    if (!GetBoundingBox(boxMin, boxMax, local)) {
        GetPosition(boxMin);
        boxMax = boxCentre = boxMin;
        boxRadius = 0.0f;
        return false;
    }
    TransformBounds(boxMin, boxMax, local);
    boxCentre = {boxMin.x + (boxMax.x - boxMin.x) * 0.5f, boxMin.y + (boxMax.y - boxMin.y) * 0.5f,
                 boxMin.z + (boxMax.z - boxMin.z) * 0.5f};
    const Vec3 d = {boxMax.x - boxCentre.x, boxMax.y - boxCentre.y, boxMax.z - boxCentre.z};
    // Half the box diagonal: a box of 2 by 4 by 4 has half sizes 1, 2, 2 and a radius of about 3.
    boxRadius = FastSqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    UpdateShadowFootprint();
    // Comes last because the box must already be in world space when the manager sorts by it.
    if (location) location->levelObjects->PlaceInSectors(this);
    return true;
}

void LevelObject::UpdateShadowFootprint() {
    if (location) ShadowFootprint(boxMin, boxMax, footprintMin, footprintMax, 0.0f, location->sunDirection);
}

void LevelObject::SetName(const char* newName, bool throughManager) {
    // From here on null stands for no name, so "" and null both clear it, and clearing an unnamed
    // object returns early.
    if (newName && !*newName) newName = nullptr;
    if (!newName && name.empty()) return;
    if (throughManager && location) {
        location->levelObjects->Rename(this, newName);
        return;
    }
    if (newName) name = newName;
    else name.clear();
}

void LevelObject::SetMoveTarget(const Vec3& target, float speed, int eventId) {
    // A second call during a glide reuses the allocation and redirects the object; OnMoveStarted
    // runs again.
    if (!moveTarget) moveTarget = std::make_unique<MoveTarget>();
    *moveTarget = {target, speed, eventId};
    OnMoveStarted();
}

void LevelObject::ClearMoveTarget() {
    moveTarget.reset();
    OnMoveStopped();
}

void LevelObject::Update() {
    if (!moveTarget) return;
    Vec3 p;
    GetPosition(p);
    Vec3 v = {moveTarget->target.x - p.x, moveTarget->target.y - p.y, moveTarget->target.z - p.z};
    const float dist = FastSqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const float step = moveTarget->speed * static_cast<float>(frameTime);
    // With speed 10 and a frame of 0.1 s the step is 1: an object 0.8 away lands exactly on the
    // target, one 5 away moves by 1. Distance 0 also ends here, as long as speed is not negative,
    // which keeps the division below from dividing by zero.
    if (dist <= step) {
        // Copied out because ClearMoveTarget frees the MoveTarget. The event runs last, so a new
        // glide it starts is not cleared by this arrival.
        const Vec3 target = moveTarget->target;
        const int eventId = moveTarget->eventId;
        SetPosition(target);
        ClearMoveTarget();
        if (eventId != 0 && location && location->behaviours) location->behaviours->RunEventById(eventId);
        return;
    }
    Vec3 move;
    Vec3Div(&move, v, dist);
    Vec3Scale(&move, move, step);
    Vec3Add(&p, p, move);
    SetPosition(p);
    OnMovedBy(move);
}

void LevelObject::SetTerrainCell(TerrainVertex* vertex) {
    // Detaching from the old vertex comes before attaching to the new one; a null vertex only
    // detaches.
    if (vertex == terrainCell) return;
    if (terrainCell) terrainCell->DetachObject(this);
    terrainCell = vertex;
    if (vertex) vertex->AttachObject(this);
}

void LevelObject::LeaveTerrainCell() {
    if (terrainCell) terrainCell->DetachObject(this);
    terrainCell = nullptr;
}

bool LevelObject::LeaveContainer() {
    if (!groupLink) return false;
    ObjectContainer* c = groupLink->container;
    if (c) c->RemoveMember(groupLink);
    groupLink = nullptr;
    // The container's location is preferred, the object's own is the fallback. This must be read
    // before the container may be deleted below.
    Location* where = c && c->location ? c->location : location;
    if (where) where->AttachToNearestVertex(this);
    if (c && c->MemberCount() == 0) {
        // The manager destroys what it holds; a container it refuses (or one outside any location)
        // would otherwise be lost, unless someone holds it.
        if ((!c->location || !c->location->levelObjects->Unregister(c, true)) && !c->heldByOwner) delete c;
    }
    // By now groupLink is null and the container may be gone, so an override cannot reach it
    // through GetContainer.
    OnContainerLeft();
    return true;
}

bool LevelObject::IsInSameGroup(const GroupMemberLink* link) const {
    return link && groupLink && groupLink->container && link->container == groupLink->container;
}

Vec3& LevelObject::GetFacing(Vec3& out) const {
    DirectionFromYaw(&out, angles.y);
    out.x = -out.x;
    return out;
}

const Mat34* WorldMatrixOf(LevelObject* object) { return object->GetWorldMatrix(); }

bool ProjectToPlaneY(Vec3& out, float height, const Vec3& p, const Vec3& e) {
    // Tested first, so a parallel line fails and leaves out untouched even when p already lies on
    // the plane.
    if (e.y == p.y) return false;
    if (height == p.y) {
        out = p;
        return true;
    }
    // t is not clamped, so the plane may lie on either side of p. With p.y 10, e.y 6 and height 0,
    // t is 2.5; x going from 3 to 5 then lands at 8.
    const float t = (height - p.y) / (e.y - p.y);
    out = {p.x + t * (e.x - p.x), height, p.z + t * (e.z - p.z)};
    return true;
}

void ShadowFootprint(const Vec3& boxMin, const Vec3& boxMax, float outMin[2], float outMax[2], float height,
                     const Vec3& direction) {
    Vec3 corners[8];
    BoxCorners(boxMin, boxMax, corners, false);
    Vec3 q = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 8; ++i) {
        const Vec3& p = corners[i];
        const Vec3 e = {p.x + direction.x, p.y + direction.y, p.z + direction.z};
        ProjectToPlaneY(q, height, p, e);  // a parallel line keeps the previous point
        // The first corner seeds both limits, so the rectangle starts from a real point and the
        // other seven can only widen it.
        if (i == 0) {
            outMin[0] = outMax[0] = q.x;
            outMin[1] = outMax[1] = q.z;
            continue;
        }
        if (q.x < outMin[0]) outMin[0] = q.x;
        if (q.x > outMax[0]) outMax[0] = q.x;
        if (q.z < outMin[1]) outMin[1] = q.z;
        if (q.z > outMax[1]) outMax[1] = q.z;
    }
}
