/*
 * Moves a position along a path by distance, keeping the segment, the length travelled on it and
 * its direction in step, so that the point is the segment's start plus direction times travelled.
 * StartPath comes before Advance, and the mask can stop the walk at triangles it does not admit.
 * The path buffer is borrowed, and its points refer to triangles owned by areas, so ForgetArea has
 * to run while the area still has its triangle array.
 */
#include "level/area.h"

#include <cstdint>

namespace {

// Direction from a to b, normalised unless they meet, and the distance between them (FastSqrt).
void Heading(const PathPoint& a, const PathPoint& b, Vec3* direction, float* length) {
    direction->Set(b.x - a.x, b.y - a.y, b.z - a.z);
    Vec3NormalizeWithLength(direction, length);
}

}  // namespace

// The point, triangle and mask stay as they were; what goes is the path and the progress along it.
void AreaPos::Reset() {
    path = nullptr;
    direction.Set(0.0f, 0.0f, 1.0f);
    travelled = 0.0f;
    segmentLength = 0.0f;
    segment = 0;
    stepState = 0;
}

// Clears stepState too, which is why SmoothPath saves it around its call.
void AreaPos::StartPath(const PathPoint& start, PathBuffer* newPath) {
    point = start.Point();
    triangle = start.triangle;
    travelled = 0.0f;
    segment = 0;
    stepState = 0;
    pathFlag = 0;
    path = newPath;
    if (path) {
        Heading(path->points[0], path->points[1], &direction, &segmentLength);
        if (segmentLength == 0.0f) direction.Set(0.0f, 0.0f, 1.0f);
    } else {
        direction.Set(0.0f, 0.0f, 1.0f);
        segmentLength = 0.0f;
    }
}

// A triangle sharing no bit with the mask is still admitted when its flags equal those of the
// current one. With mask 1 and next flags 2, a walker on flags 2 goes on, while one on flags 4 is
// stopped.
bool AreaPos::Refuses(const AreaTriangle* next) const {
    if (mask == 0 || !next || (next->passageFlags & mask) != 0) return false;
    return !triangle || next->passageFlags != triangle->passageFlags;
}

// On segments 3 and 4 long, advancing 5 from the start leaves segment 1 with travelled 2. False
// means the end was reached, with the point set on it, or the way was refused.
bool AreaPos::Advance(float distance) {
    if (!path || segment + 1 >= path->count) return false;
    const PathPoint* p = path->points;
    travelled += distance;
    if (travelled >= segmentLength) {
        do {
            ++segment;
            if (segment == path->count - 1) {
                if (Refuses(p[segment].triangle)) return false;
                point = p[segment].Point();
                triangle = p[segment].triangle;
                return false;
            }
            // The stretch from point k to k + 1 lies in the triangle recorded with point k + 1.
            if (Refuses(p[segment + 1].triangle)) return false;
            triangle = p[segment + 1].triangle;
            direction.Set(p[segment + 1].x - p[segment].x, p[segment + 1].y - p[segment].y,
                          p[segment + 1].z - p[segment].z);
            travelled -= segmentLength;
            segmentLength = Vec3Length(direction);
        } while (segmentLength < travelled);
        // Inside the loop the direction keeps its full length; the segment stopped on is
        // normalised here, unless its ends meet.
        if (segmentLength != 0.0f) direction.Scale(1.0f / segmentLength);
    } else if (Refuses(p[segment].triangle)) {
        return false;
    }
    point.Set(p[segment].x + direction.x * travelled, p[segment].y + direction.y * travelled,
              p[segment].z + direction.z * travelled);
    return true;
}

// Counts from the start of the current segment, so 0 is the point last passed and a negative n
// looks back. The result points into the path buffer itself.
PathPoint* AreaPos::PeekPoint(int32_t n) {
    if (!path) return nullptr;
    const int32_t index = segment + n;
    if (index < 0 || index >= path->count) return nullptr;
    PathPoint* p = &path->points[index];
    return Refuses(p->triangle) ? nullptr : p;
}

bool AreaPos::JumpAhead(int32_t n) {
    if (!path) return false;
    const int32_t index = segment + n;
    if (index < 0 || index >= path->count) return false;
    segment = index;
    point = path->points[index].Point();
    triangle = path->points[index].triangle;
    if (index + 1 < path->count) {
        Heading(path->points[index], path->points[index + 1], &direction, &segmentLength);
        travelled = 0.0f;
    }
    return false;
}

void AreaPos::ForgetArea(const Area* area) {
    // Told by address, not read: a triangle of the path may belong to an area gone before.
    const auto begin = reinterpret_cast<uintptr_t>(area->triangles.data);
    const auto end = reinterpret_cast<uintptr_t>(area->triangles.data + area->triangles.count);
    const auto inArea = [begin, end](const AreaTriangle* t) {
        const auto at = reinterpret_cast<uintptr_t>(t);
        return at >= begin && at < end;
    };
    if (inArea(triangle)) triangle = nullptr;
    if (!path) return;
    // One triangle from the area is enough to drop the whole path.
    for (int32_t i = 0; i < path->count; ++i)
        if (inArea(path->points[i].triangle)) {
            Reset();
            return;
        }
}

bool AreaPos::GetPathEnd(Vec3* out) const {
    if (!path || path->count < 1) return false;
    *out = path->points[path->count - 1].Point();
    return true;
}
