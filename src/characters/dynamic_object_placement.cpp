// Placing, moving, picking and flights of a dynamic object, its attached effects, animation events
// and positional sounds. Until these land in full the operations keep the simple forms the level,
// world and effect code already rely on.

#include "characters/dynamic_object.h"

#include <cmath>

#include "app/shell/frame_loop.h"
#include "characters/flight_path.h"
#include "level/area.h"
#include "level/dynamic_object_manager.h"
#include "world/location/location.h"

// The position goes in first, because the cell has to follow the new place.
void DynamicObject::PlaceAt(LevelObject* /*areaObject*/, AreaTriangle* /*triangle*/, const Vec3& point) {
    SetPosition(point);
    UpdateCellIfMoved();
}

// Sets the vector and the yaw together so that the two agree, and marks the world matrix invalid
// because it was built for the old heading.
void DynamicObject::SetDirection(const Vec3& vector) {
    direction = vector;
    yaw = HeadingDegrees(vector);
    worldMatrixValid = 0;
}

// During a jump or a straight flight callers get the end point, not the point in the air. Any
// other flight kind, or no flight, gives the present position, which StepFlight keeps moving.
Vec3 DynamicObject::CurrentPosition() {
    if (flight && (flight->kind == FlightPath::kJump || flight->kind == FlightPath::kStraight)) return flight->end;
    return position;
}

// Without a location the answer is false and out keeps its old value.
bool DynamicObject::GetRootPosition(Vec3& out) {
    if (!location) return false;
    out = position;
    return true;
}

void DynamicObject::EnsureWalker() {}

void DynamicObject::RemoveWalker() {
    if (!walker) return;
    // The walker is destroyed through its owner; the object then drops its pointer, so a second
    // call finds nothing to do.
    if (walker->owner) walker->owner->DestroyPos(walker);
    walker = nullptr;
}

float DynamicObject::DistanceTo(DynamicObject* other) {
    if (!other) return 0.0f;
    const float dx = other->position.x - position.x, dy = other->position.y - position.y,
                dz = other->position.z - position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) - GetRadius() - other->GetRadius();
}

float DynamicObject::DistanceToPoint(const Vec3& point) {
    const float dx = point.x - position.x, dy = point.y - position.y, dz = point.z - position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) - GetRadius();
}

void DynamicObject::VerticalExtent(float& low, float& high) { low = high = position.y; }

float DynamicObject::SegmentDistance(const Segment& /*segment*/) { return 1000000000.0f; }

// The result is 0 and neither hit nor squaredDistance is written, so callers must test the result
// before reading them.
int DynamicObject::RayPick(Vec3& /*hit*/, const Vec3& /*from*/, const Vec3& /*to*/, float* /*squaredDistance*/,
                           bool /*visibleOnly*/, int /*spare*/) {
    return 0;
}

bool DynamicObject::ThrowTo(const Vec3& target, float highestAngle, float pathGravity) {
    return ThrowArc(target, highestAngle, pathGravity);
}

// The object owns at most one flight. The old one is deleted before the new path is tried, so a
// failed start leaves the object with no flight rather than the earlier one. The path begins at
// the present position.
bool DynamicObject::ThrowArc(const Vec3& target, float angle, float pathGravity) {
    delete flight;
    auto* path = new BallisticFlight;
    if (!path->Start(position, target, angle, pathGravity)) {
        delete path;
        flight = nullptr;
        return false;
    }
    flight = path;
    return true;
}

bool DynamicObject::Jump(float height, float landHeight, float pathGravity) {
    delete flight;
    // Cleared at once because two failing exits follow; otherwise a refused jump would leave a
    // pointer to the deleted flight.
    flight = nullptr;
    // The negated test refuses NaN along with zero and negative heights.
    if (!(height > 0.0f)) return false;
    auto* path = new JumpFlight;
    if (!path->Start(position, height, landHeight, pathGravity)) {
        delete path;
        return false;
    }
    flight = path;
    return true;
}

bool DynamicObject::FlyStraightTo(const Vec3& target, float speed) {
    delete flight;
    auto* path = new StraightFlight;
    if (!path->Start(position, target, speed, 500.0f)) {
        delete path;
        flight = nullptr;
        return false;
    }
    flight = path;
    return true;
}

void DynamicObject::StepFlight() {
    if (!flight) return;
    const int result = flight->Advance(static_cast<float>(frameTime));
    // Arrival goes to EndFlight, a step still under way to FollowFlight. The flight is done when
    // EndFlight returns true or FollowFlight returns false; any other result from Advance keeps it
    // and leaves the object where it is.
    const bool done = result == FlightPath::kArrived ? EndFlight() : result == FlightPath::kFlying && !FollowFlight();
    if (done) {
        delete flight;
        flight = nullptr;
    }
}

bool DynamicObject::FollowFlight() {
    SetPosition(flight->position);
    // The heading follows the path only for flights that ask for it; during the others the yaw
    // stays as it was.
    if (flight->turnToStep) SetDirection(flight->step);
    return true;
}

bool DynamicObject::EndFlight() {
    // Takes the exact end point instead of the position of the last step; returning true makes
    // StepFlight delete the flight.
    SetPosition(flight->end);
    return true;
}

void DynamicObject::OnModelEvent(int32_t /*type*/, AnimationEventData* /*payload*/, void* /*argument*/,
                                 int32_t /*ordinal*/) {}

void DynamicObject::OnAddedToLocation() {}

void DynamicObject::OnRemovedFromLocation() {}

void DynamicObject::StopAllFx() {}

void DynamicObject::CollectDrawnFx(std::vector<GameObject*>& /*drawList*/) {}

void DynamicObject::UpdateFx() {}

void DynamicObject::StopFxByFlags(uint32_t /*mask*/) {}

void DynamicObject::ReleaseFx(EffectList* /*list*/) {}

AttachedFx* DynamicObject::StartFx(FxAttachment* /*definition*/, const char* /*name*/, int32_t /*callerTag*/,
                                   EffectSetup /*setup*/, void* /*setupObject*/, int32_t /*setupValue*/,
                                   int32_t /*furtherValue*/, const char* /*firstBone*/, const char* /*secondBone*/) {
    return nullptr;
}

void DynamicObject::StartFxList(std::vector<FxAttachment*>& /*definitions*/, const char* /*name*/,
                                int32_t /*callerTag*/, EffectSetup /*setup*/, void* /*setupObject*/,
                                int32_t /*setupValue*/, int32_t /*furtherValue*/, const char* /*firstBone*/,
                                const char* /*secondBone*/) {}

// The result is the length of the list, whatever the mode: three definitions give 3, an empty list
// gives 0.
int DynamicObject::StartFxListAt(std::vector<FxAttachment*>& definitions, int /*mode*/, int32_t /*callerTag*/) {
    return static_cast<int>(definitions.size());
}

bool DynamicObject::StartFxCall(const char* /*name*/, int32_t /*callerTag*/) { return false; }

void DynamicObject::StartPermanentFxByFlags(uint32_t /*mask*/) {}

AttachedFx* DynamicObject::AttachFx(EffectInstance* /*instance*/, ModelNode* /*node*/, CalBone* /*firstBone*/,
                                    CalBone* /*secondBone*/, int32_t /*count*/, int /*mode*/) {
    return nullptr;
}

AttachedFx* DynamicObject::AttachFxToBones(EffectInstance* /*instance*/, const char* /*firstBone*/,
                                           const char* /*secondBone*/, int32_t /*count*/, int /*mode*/) {
    return nullptr;
}

int DynamicObject::StopFxIf(bool (*/*test*/)(AttachedFx* record, uint32_t value), uint32_t /*value*/) { return 0; }

void DynamicObject::StopFxByName(const char* /*name*/) {}

void DynamicObject::StopFxByState(uint32_t /*mask*/) {}

void DynamicObject::ForgetFxInstance(EffectInstance* /*instance*/) {}

int32_t DynamicObject::PlaySound3D(const char* /*file*/, bool /*loop*/, float /*radius*/, float /*volume*/,
                                   int32_t /*priority*/, int32_t /*furtherValue*/, bool /*remember*/) {
    return 0;
}

bool DynamicObject::StopSound3D(int32_t /*id*/) { return false; }

bool DynamicObject::IsSoundPlaying(int32_t /*id*/) { return false; }

void DynamicObject::UpdateSounds() {}

void DynamicObject::StopAllSounds() { soundIds.clear(); }
