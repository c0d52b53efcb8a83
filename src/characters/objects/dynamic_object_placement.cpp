// Placing, moving and picking a dynamic object, and its flights through the air.

#include "characters/objects/dynamic_object.h"

#include <algorithm>
#include <cmath>

#include "app/shell/frame_loop.h"
#include "characters/objects/flight_path.h"
#include "foundation/math/collision.h"
#include "foundation/math/fast_math.h"
#include "level/area.h"
#include "level/dynamic_object_manager.h"
#include "level/navigation_map.h"
#include "models/nodes/model_node.h"
#include "world/location/location.h"

namespace {

// A flight this far from its start has left the world: it ends.
constexpr float kFlightReach = 10000.0f;

// Whether the segment's ground projection (a to b in x and z) meets the square lo .. hi. The
// segment is walked along its longer ground axis: clipped to the square's span on that axis, the
// other coordinate over the clipped part must reach the square's span.
bool SegmentMeetsSquare(float ax, float az, float bx, float bz, float loX, float loZ, float hiX, float hiZ) {
    const float dx = bx - ax, dz = bz - az;
    // Taking the longer axis means the divisor below is zero only when the segment is a single
    // point, which is handled separately.
    const bool alongX = std::fabs(dx) >= std::fabs(dz);
    const float a0 = alongX ? ax : az, d0 = alongX ? dx : dz, a1 = alongX ? az : ax, d1 = alongX ? dz : dx;
    const float lo0 = alongX ? loX : loZ, hi0 = alongX ? hiX : hiZ, lo1 = alongX ? loZ : loX, hi1 = alongX ? hiZ : hiX;
    if (d0 == 0.0f) return a0 >= lo0 && a0 <= hi0 && a1 >= lo1 && a1 <= hi1;  // a point
    // From (0, 0) to (10, 5) against a square from 4 to 6 on both axes, the clip gives 0.4 to 0.6.
    // There the other coordinate runs from 2 to 3, short of 4, so it is a miss.
    float t0 = (lo0 - a0) / d0, t1 = (hi0 - a0) / d0;
    // A segment running towards lower coordinates meets the high edge first, so the two limits
    // change places.
    if (t0 > t1) std::swap(t0, t1);
    t0 = std::max(t0, 0.0f);
    t1 = std::min(t1, 1.0f);
    if (t0 > t1) return false;
    const float c0 = a1 + d1 * t0, c1 = a1 + d1 * t1;
    return std::max(c0, c1) >= lo1 && std::min(c0, c1) <= hi1;
}

}  // namespace

// --- Position and facing ---

void DynamicObject::SetDirection(const Vec3& vector) {
    direction = vector;
    yaw = HeadingDegrees(vector);
    // The cached world matrix was built from the old facing and has to be rebuilt before its next
    // use.
    worldMatrixValid = 0;
}

// During a jump or a straight flight this answers with the landing point, not the point in the
// air; during a thrown arc it gives the actual position.
Vec3 DynamicObject::CurrentPosition() {
    if (flight && (flight->kind == FlightPath::kJump || flight->kind == FlightPath::kStraight)) return flight->end;
    return position;
}

bool DynamicObject::GetRootPosition(Vec3& out) {
    if (model) return model->GetCarrierPosition(out);
    // Without model and location it fails and leaves the output untouched.
    if (!location) return false;
    out = position;
    return true;
}

// --- Placing and the walker ---

void DynamicObject::PlaceAt(LevelObject* /*areaObject*/, AreaTriangle* triangle, const Vec3& point) {
    // A given triangle means the point is already on the ground and is taken as it is. Otherwise
    // the nearest walkable point is used, and the raw point when there is no map or none is found.
    NavigationMap* map = location ? location->navigationMap : nullptr;
    if (!walker) {
        Vec3 ground = point;
        if (!triangle && map && map->NearestWalkablePoint(point, &ground, nullptr, nullptr)) {
            SetPosition(ground);
        } else {
            SetPosition(point);
        }
    } else if (triangle) {
        // AttachPos leaves the region the walker stood in.
        if (triangle->owner) triangle->owner->AttachPos(walker);
        walker->point = point;
        walker->triangle = triangle;
        // The search writes straight into the walker, so the object is then placed at the walker's
        // point to keep the two together.
        SetPosition(point);
    } else if (map && map->NearestWalkablePoint(point, &walker->point, &walker->triangle, nullptr)) {
        Area* region = walker->triangle ? walker->triangle->owner : nullptr;
        // The walker leaves its old region only if the new triangle belongs to another one.
        if (walker->attachedTo && walker->attachedTo != region) walker->attachedTo->DetachPos(walker);
        SetPosition(walker->point);
    } else {
        SetPosition(point);
    }
    UpdateCellIfMoved();
}

void DynamicObject::EnsureWalker() {
    if (!location || !location->navigationMap) return;
    Area* area = &location->navigationMap->area;
    // The owner is compared because a walker from another map's area is of no use on this one; it
    // is destroyed and a new one made.
    if (walker && walker->owner == area) return;
    RemoveWalker();
    walker = area->CreatePos();
    // A new walker stands where the object stands: a map rebuild moves every walker to its nearest
    // walkable point and the objects after them.
    walker->point = position;
    // Copied when the walker is made; EnsureWalker does not refresh it for a walker it keeps.
    walker->radius = radius;
    walker->listener = this;
}

void DynamicObject::RemoveWalker() {
    if (!walker) return;
    // A walker belongs to the area that made it and is given back there, not deleted here.
    if (walker->owner) walker->owner->DestroyPos(walker);
    walker = nullptr;
}

// --- Distances and picking ---

float DynamicObject::DistanceTo(DynamicObject* other) {
    // The result is the gap between the two radii, negative on overlap: centres 10 apart with
    // radii 6 and 5 give -1. A missing object gives 0.
    if (!other) return 0.0f;
    Vec3 mine, theirs;
    GetPosition(mine);
    other->GetPosition(theirs);
    const float dx = theirs.x - mine.x, dy = theirs.y - mine.y, dz = theirs.z - mine.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) - GetRadius() - other->GetRadius();
}

float DynamicObject::DistanceToPoint(const Vec3& point) {
    const float dx = point.x - position.x, dy = point.y - position.y, dz = point.z - position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) - GetRadius();
}

void DynamicObject::VerticalExtent(float& low, float& high) {
    if (!model) {
        low = high = position.y;
        return;
    }
    // Only the upright share of the axis counts: a height of 60 with an axis y of 0.5 reaches 15
    // either way. An axis pointing down swaps the ends, which the last line puts right.
    const float half = 0.5f * model->boundHeight * model->boundAxis.y;
    low = model->boundCenter.y - half;
    high = model->boundCenter.y + half;
    if (low > high) std::swap(low, high);
}

float DynamicObject::SegmentDistance(const Segment& segment) {
    // So large that an object without a model loses any search for the nearest.
    if (!model) return 1000000000.0f;
    const Capsule shape{model->boundCenter, model->boundAxis, model->boundHeight, model->boundRadius};
    return shape.DistanceToSegment(segment);
}

int DynamicObject::RayPick(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance, bool thirdRadius,
                           int /*spare*/) {
    if (!model) return 0;
    const float r = thirdRadius ? radius3 : radius2;
    // A radius of 0 makes the object impossible to pick.
    if (r == 0.0f) return 0;
    const Vec3& c = model->boundCenter;
    const float reach = r + 0.01f;
    // A cheap test on the ground plane rejects most rays before the capsule is worked out.
    if (!SegmentMeetsSquare(from.x, from.z, to.x, to.z, c.x - reach, c.z - reach, c.x + reach, c.z + reach)) return 0;
    // This changes the model itself: SegmentDistance reads the same field and uses the radius of
    // the last pick that got this far.
    model->boundRadius = r;
    const Segment segment{from, Vec3{to.x - from.x, to.y - from.y, to.z - from.z}};
    const Capsule shape{c, model->boundAxis, model->boundHeight, r};
    return RayHitPoint(segment, shape, &hit, squaredDistance);
}

// --- Flights ---

bool DynamicObject::ThrowTo(const Vec3& target, float highestAngle, float pathGravity) {
    const float dx = target.x - position.x, dy = target.y - position.y, dz = target.z - position.z;
    const float h = FastSqrt(dx * dx + dz * dz);
    float elevation = 0.0f;
    // A target straight above or below would divide by zero, so its elevation is set directly; a
    // target at the object's own position counts as straight up.
    if (std::fabs(h) < 0.0000001f) {
        elevation = dy < 0.0f ? -90.0f : 90.0f;
    } else if (dy != 0.0f) {
        elevation = std::atan(dy / h) * 180.0f / 3.14159265f;
    }
    // With a highest angle of 30, a target at elevation 10 is thrown at 35, one at 45 at 54, and
    // one at -20 at 30.
    const float a = std::clamp(highestAngle, 0.01f, 80.0f);
    // Upward throws rise above the line to the target; downward ones keep the highest angle.
    const float angle = elevation < 0.0f ? a : std::max(a + 5.0f, elevation + (90.0f - elevation) * 0.2f);
    return ThrowArc(target, angle, pathGravity);
}

bool DynamicObject::ThrowArc(const Vec3& target, float angle, float pathGravity) {
    // Any running flight is given up first, so a failed start leaves the object with no flight at
    // all.
    CancelFlight();
    auto* path = new BallisticFlight;
    flight = path;
    // The object already owns the new path here, so on failure CancelFlight both frees it and
    // clears the pointer.
    if (path->Start(position, target, angle, pathGravity)) return true;
    CancelFlight();
    return false;
}

bool DynamicObject::Jump(float height, float landHeight, float pathGravity) {
    CancelFlight();
    // The earlier flight is already gone when a height is refused. Written this way round, the
    // test also refuses a height that is not a number.
    if (!(height > 0.0f)) return false;
    auto* path = new JumpFlight;
    flight = path;
    if (path->Start(position, height, landHeight, pathGravity)) return true;
    CancelFlight();
    return false;
}

bool DynamicObject::FlyStraightTo(const Vec3& target, float speed) {
    CancelFlight();
    auto* path = new StraightFlight;
    flight = path;
    if (path->Start(position, target, speed, 500.0f)) return true;
    CancelFlight();
    return false;
}

void DynamicObject::CancelFlight() {
    delete flight;
    // Clearing the pointer makes a repeated call harmless and tells StepFlight that nothing is in
    // the air.
    flight = nullptr;
}

void DynamicObject::StepFlight() {
    if (!flight) return;
    const float dt = static_cast<float>(frameTime);
    // Objects nobody sees move every other frame, with the time of both.
    if (!visibleInPass[0] && (frameCounter & 1)) {
        // The skipped frame only adds its time to the path; position and facing wait for the next
        // even frame.
        flight->time += dt;
        return;
    }
    int result = flight->Advance(dt);
    if (result == FlightPath::kFlying) {
        const float x = flight->position.x - flight->start.x, y = flight->position.y - flight->start.y,
                    z = flight->position.z - flight->start.z;
        // Treated as an arrival, so EndFlight puts the object at the path's end instead of leaving
        // it far away.
        if (x * x + y * y + z * z > kFlightReach * kFlightReach) result = FlightPath::kArrived;
    }
    if (result == FlightPath::kFlying) {
        if (FollowFlight()) return;
        // EndFlight must come before CancelFlight, because it reads the end point from the path
        // that CancelFlight deletes.
        EndFlight();
        CancelFlight();
    } else if (result == FlightPath::kArrived) {
        if (EndFlight()) {
            CancelFlight();
        } else {
            FollowFlight();
        }
    }
}

bool DynamicObject::FollowFlight() {
    SetPosition(flight->position);
    // Only paths that ask for it turn the object along its latest step; on others it keeps its
    // facing.
    if (flight->turnToStep) SetDirection(flight->step);
    return true;
}

bool DynamicObject::EndFlight() {
    // Placing the object exactly on the end point removes whatever the last step overshot or fell
    // short by.
    SetPosition(flight->end);
    return true;
}
