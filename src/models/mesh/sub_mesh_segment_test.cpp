// Where a segment first meets a sub-mesh chain: picking, ray picks, the camera and walkable areas.
// Everything runs in the instance's local space; distances are squared.

#include "level/intersect_segment_triangle.h"
#include "models/mesh/mesh_instance.h"
#include "models/definitions/model_definition.h"

namespace {

// Squared local distances beyond these are never found: the whole drawn chain, and the collision
// pieces and special parts.
constexpr float kChainLocalLimit = 1e9f;
constexpr float kPartLocalLimit = 1e10f;

// A segment carried into an instance's local space.
struct LocalSegment {
    Vec3 start;
    Vec3 end;
};

// The segment under the inverse of world (the untransformed segment when world's rotation part is
// singular), and whether its half-line meets the instance's box.
bool ToLocal(MeshInstance& instance, const Mat34& world, const Vec3& start, const Vec3& end, LocalSegment* out) {
    Mat34 inverse;
    Mat34Inverse(world, &inverse);
    out->start = start;
    out->end = end;
    inverse.Transform(&out->start);
    inverse.Transform(&out->end);
    if (!instance.instanceBoxValid) instance.ComputeBox();
    Segment ray{out->start, {}};
    Vec3Sub(&ray.direction, out->end, out->start);
    return RayHitsBox(ray, instance.instanceBox);
}

// A local hit carried back to world space and held against the caller's limit (equal passes).
bool AcceptHit(const Mat34& world, const Vec3& start, const Vec3& localHit, Vec3* hitOut, float* maxDistanceSquared) {
    Vec3 hit = localHit;
    world.Transform(&hit);
    const float d = SquaredDistance(start, hit);
    if (d > *maxDistanceSquared) return false;
    *maxDistanceSquared = d;
    if (hitOut) *hitOut = hit;
    return true;
}

}  // namespace

SubMesh* SubMesh::SegmentTest(const Vec3& start, const Vec3& end, Vec3* hitOut, float* bestDistanceSquared,
                              int contentMask, bool wholeChain, int32_t* triangleOut) {
    // The rest of the chain goes first, the last piece first: walked back along the links rather
    // than by recursion, since chains can be long.
    SubMesh* piece = this;
    if (wholeChain) {
        while (piece->next) piece = piece->next;
    }
    Segment ray{start, {}};
    Vec3Sub(&ray.direction, end, start);
    SubMesh* result = nullptr;
    for (;;) {
        if (result && !bestDistanceSquared) return result;
        const bool tested = contentMask == 0 || (contentMask & piece->contentFlags) != 0;
        // A piece whose box was never computed cannot be rejected by it.
        if (tested && (!piece->boxValid || RayHitsBox(ray, piece->orientedBox))) {
            const MeshVertex* v = piece->vertices;
            for (int32_t i = 0; i + 2 < piece->indexCount; i += 3) {
                const MeshVertex& a = v[piece->indices[i]];
                const MeshVertex& b = v[piece->indices[i + 1]];
                const MeshVertex& c = v[piece->indices[i + 2]];
                Vec3 crossing;
                if (!IntersectSegmentTriangle(&crossing, {a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}, start,
                                              end, 0.0f)) {
                    continue;
                }
                if (!bestDistanceSquared) return piece;
                const float d = SquaredDistance(start, crossing);
                // Strictly nearer only: of two hits at one distance the first found stays.
                if (d < *bestDistanceSquared) {
                    result = piece;
                    *bestDistanceSquared = d;
                    if (hitOut) *hitOut = crossing;
                    if (triangleOut && piece == this) *triangleOut = i / 3;
                }
            }
        }
        if (piece == this || !piece->previous) break;
        piece = piece->previous;
    }
    return result;
}

SubMesh* MeshInstance::SegmentTest(const Mat34& world, const Vec3& start, const Vec3& end, Vec3* hitOut,
                                   float* maxDistanceSquared, int contentMask) {
    if (contentMask != 0 && (contentMask & contentUnion) == 0) return nullptr;
    SubMesh* first = First();
    if (!first) return nullptr;
    float limit = kChainLocalLimit;
    LocalSegment local;
    if (!ToLocal(*this, world, start, end, &local)) return nullptr;
    Vec3 localHit{0, 0, 0};
    SubMesh* hit = first->SubMesh::SegmentTest(local.start, local.end, &localHit,
                                               maxDistanceSquared ? &limit : nullptr, contentMask, true, nullptr);
    if (!hit || !maxDistanceSquared) return hit;
    return AcceptHit(world, start, localHit, hitOut, maxDistanceSquared) ? hit : nullptr;
}

SubMesh* MeshInstance::SegmentTestCollision(const Mat34& world, const Vec3& start, const Vec3& end, Vec3* hitOut,
                                            float* maxDistanceSquared) {
    if (!definition || definition->collisionMask == 0) return nullptr;
    float limit = kPartLocalLimit;
    float* best = maxDistanceSquared ? &limit : nullptr;
    LocalSegment local;
    if (!ToLocal(*this, world, start, end, &local)) return nullptr;
    Vec3 localHit{0, 0, 0};
    SubMesh* result = nullptr;
    // The mask is one byte: only the first eight pieces can be collision pieces.
    unsigned bit = 1;
    for (SubMesh* piece = First(); piece && bit <= 0x80; piece = piece->next, bit <<= 1) {
        if ((definition->collisionMask & bit) == 0) continue;
        if (SubMesh* hit = piece->SegmentTest(local.start, local.end, &localHit, best, 0, false, nullptr)) {
            result = hit;
        }
    }
    if (!result || !maxDistanceSquared) return result;
    return AcceptHit(world, start, localHit, hitOut, maxDistanceSquared) ? result : nullptr;
}

bool MeshInstance::SegmentTestPart(SubMesh* part, const Mat34& world, const Vec3& start, const Vec3& end,
                                   Vec3* hitOut, float* maxDistanceSquared, int32_t* triangleOut) {
    if (!part) return false;
    float limit = kPartLocalLimit;
    // The wall stands outside the instance's box, yet a segment must pass that box to reach it.
    LocalSegment local;
    if (!ToLocal(*this, world, start, end, &local)) return false;
    Vec3 localHit{0, 0, 0};
    if (!part->SegmentTest(local.start, local.end, &localHit, maxDistanceSquared ? &limit : nullptr, 0, false,
                           triangleOut)) {
        return false;
    }
    return !maxDistanceSquared || AcceptHit(world, start, localHit, hitOut, maxDistanceSquared);
}
