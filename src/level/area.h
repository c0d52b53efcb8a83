#pragma once
// A walkable surface made of triangles: the navigation map's network over the terrain, or the path
// mesh of a placed model that moves and turns with it. Objects stand on it through an AreaPos and
// follow paths written into a PathBuffer.
//
// Triangles are held by value and their addresses are their identity: positions, paths and search
// links point into the triangle array, so it is never reallocated while any of them is in use.

#include <cstdint>

#include "foundation/containers/dyn_array.h"
#include "foundation/containers/weak_ref.h"
#include "foundation/math/vector.h"
#include "level/path_buffer.h"

class Area;
class LevelObject;
struct AreaPos;
struct NavQuad;

struct AreaTriangle {
    int32_t corners[3];  // indices into the area's vertices
    // cost, heapIndex and link belong to the area's search numbered search (0: none); a triangle
    // the current search has not reached counts as unreached, whatever they hold.
    float cost;
    int32_t heapIndex;   // slot in the search heap, -1 when not in it
    uint32_t search;
    // Across edge 0 (corner 0 to 1), 1 (1 to 2) and 2 (2 to 0); null at a border.
    AreaTriangle* neighbours[3];
    float edgeCosts[3];  // of stepping to each neighbour
    // While searching the previous triangle; afterwards the next one of the found chain.
    AreaTriangle* link;
    NavQuad* quad;  // null in model areas
    Area* owner;
    Vec3 centre;
    int32_t groundType;
    int32_t exclusionFlags;
    uint8_t blocked;       // not 0: cannot be entered
    int32_t passageFlags;  // a mover's mask must share a bit with these; -1 admits everyone

    // Everything not given is cleared; passage flags -1.
    void Init(int32_t corner0, int32_t corner1, int32_t corner2, int32_t groundType, int32_t exclusionFlags,
              Area* owner);
};

// Told when the area a position is attached to moves or turns, so the object standing there follows.
class AreaPosListener {
public:
    virtual void MoveBy(const Vec3& displacement) = 0;         // operation 0
    virtual void RotateAbout(const Vec3& centre, float angle) = 0;  // operation 1, radians

protected:
    ~AreaPosListener() = default;
};

// An object's place on an area and its progress along a path. Made by Area::CreatePos; the path
// search also uses one on the stack.
struct AreaPos {
    Vec3 point{0.0f, 0.0f, 0.0f};
    AreaTriangle* triangle = nullptr;  // under the point; null when off any area
    AreaPos* next = nullptr;           // in the creating area's list
    PathBuffer* path = nullptr;
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit, of the current segment
    float travelled = 0.0f;            // along the current segment
    float segmentLength = 0.0f;
    int32_t segment = 0;  // path point at which the current segment starts
    int32_t stepState = 0;
    float radius = 0.0f;
    int32_t pathFlag = 0;
    int32_t mask = 0;  // passage mask; 0 goes everywhere
    Area* owner = nullptr;
    Area* attachedTo = nullptr;
    AreaPosListener* listener = nullptr;

    PathPoint Where() const { return PathPoint{point.x, point.y, point.z, triangle}; }

    // Drops the path; the point and triangle stay.
    void Reset();
    // Stands on start and begins path (null: none).
    void StartPath(const PathPoint& start, PathBuffer* path);
    // Walks distance along the path. False on arrival (standing exactly on the last point), without
    // a path, or when the mask refuses the next triangle (the point then stays where it was).
    bool Advance(float distance);
    // Path point segment + n; null past the end or when the mask refuses its triangle.
    PathPoint* PeekPoint(int32_t n);
    // Moves to path point segment + n (nothing past the end). Always false.
    bool JumpAhead(int32_t n);
    bool GetPathEnd(Vec3* out) const;
    void SetRadius(float r) { radius = r; }
    // Called before the area's triangles are freed: the triangle under the point is dropped when it
    // is the area's, and the path when it leads over the area (the path is reset), so that no
    // later step reads a freed triangle.
    void ForgetArea(const Area* area);

private:
    // With a mask, a triangle that shares no passage bit with it, unless its flags equal those of
    // the current triangle (so a mover already inside a zone may walk on through it).
    bool Refuses(const AreaTriangle* next) const;
};

// {ground type, colour} of the editor display.
struct GroundTypeColour {
    int32_t groundType;
    uint32_t colour;
};

class Area : public Referable {
public:
    // Display colours: triangles past walkableCount, walkable triangles, the triangle under the
    // cursor.
    Area(uint32_t colourA, uint32_t colourB, uint32_t colourC);
    // Destroys every position this area made, detaching each from wherever it stands.
    ~Area();
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;

    // Detaches every position, frees the triangles, vertices, index pairs and heap, and destroys
    // ownPos.
    void Clear();
    // After the triangles and vertices are filled (model areas): a degenerate or downward triangle
    // becomes a copy of triangle 0, which must itself be sound (an assertion stops the program
    // otherwise); edges with the same two corner positions run the other way are linked, with costs
    // centre - edge middle - centre; the search heap is made. Compares every pair: never per frame.
    void Build();
    // One search heap slot per triangle (Build makes it; owners that link triangles themselves call
    // it after filling them).
    void AllocateHeap();
    void ComputeBounds();

    AreaPos* CreatePos();
    // Null allowed.
    void DestroyPos(AreaPos* pos);
    // Detaches pos from any other area first.
    void AttachPos(AreaPos* pos);
    // False when pos is not attached here. Clears its triangle only when it belongs to this area.
    bool DetachPos(AreaPos* pos);
    void DetachAllPos();
    // Vertices, centres and attached positions move; each attached position's listener is told once.
    void Translate(const Vec3& v);
    // Vertices and centres turn about the vertical through centre; attached positions are left to
    // their listeners.
    void Rotate(const Vec3& centre, float angle);

    // Triangles tested from the last to the first. Without bestDistanceSquared the first hit wins;
    // with it, the nearest to p0 below *bestDistanceSquared, which it then replaces. hit is written
    // only for a counted hit.
    AreaTriangle* TraceSegment(const Vec3& p0, const Vec3& p1, Vec3* hit, float* bestDistanceSquared);
    // The triangle above or below the point (within 10000): the highest one, or with firstHit the
    // first met.
    bool FindTriangleBelow(const Vec3& point, Vec3* hit, AreaTriangle** triangle, bool firstHit);
    // A point just inside the border nearest the point within the square of half-side radius:
    // the middle of the nearest clipped border edge, moved 5% toward its triangle's centre. With no
    // border in reach, the point itself with no triangle.
    PathPoint* GetNearestValidPos(PathPoint* result, const Vec3& point, float radius);

    // Editor: the walkable triangle under the screen pixel nearest the reference (default: the near
    // end of the pick ray), or -1; hit receives the point when given.
    int32_t PickTriangle(int screenX, int screenY, const Vec3* reference, Vec3* hit, int32_t skipFlags,
                         bool skipBlocked);
    void DrawDebug();

    // Least-cost search without heuristic from start to goal over the neighbour links: the start
    // with each triangle's link leading to the next one toward the goal, or null when the goal
    // cannot be reached or is itself blocked or excluded. Only triangles the search reaches enter
    // its heap, so a search costs what it visits, not what the area holds.
    AreaTriangle* SearchTriangles(AreaTriangle* start, AreaTriangle* goal);
    // The path from -> the middles of the crossed edges -> to. A path longer than the buffer ends at
    // the last middle that fits.
    bool FindPath(const PathPoint& from, const PathPoint& to, PathBuffer* path);
    // A straight walk in the x-z plane from from toward to, appending to path where the line leaves
    // each triangle, then to. With to off the area (no triangle) the walk stops after *maxDistance.
    // False at a border, a triangle the walk may not enter, or a full buffer; *maxDistance then
    // receives the distance walked (0 unless walking a distance). The appended points stay.
    bool TracePath(const PathPoint& from, const PathPoint& to, float* maxDistance, PathBuffer* path,
                   int32_t mask);
    // Steps of at most step away from awayFrom, forward for distance and aside (one side only once
    // it stepped to the positive side) for sideDistance while blocked. Returns the triangle last
    // reached, with the point's x and z moved there, or null when no step was possible.
    AreaTriangle* ProbeWalk(AreaTriangle* start, Vec3* point, const Vec3& awayFrom, float step, float distance,
                            float sideDistance);
    bool FindPathAway(const PathPoint& from, PathBuffer* path, const Vec3& awayFrom, float step, float distance,
                      float sideDistance);
    void HeapSiftUp(int32_t slot);
    void HeapSiftDown(int32_t slot);

    // Blocked, of the excluded ground type or sharing a bit with the excluded flags.
    bool IsExcluded(const AreaTriangle& triangle) const {
        return triangle.blocked != 0 || triangle.groundType == excludedGroundType ||
               (triangle.exclusionFlags & excludedFlags) != 0;
    }
    const Vec3& Corner(const AreaTriangle& triangle, int corner) const {
        return vertices[triangle.corners[corner]];
    }
    // The middle of edge e (corner e to corner e + 1).
    Vec3 EdgeMiddle(const AreaTriangle& triangle, int edge) const {
        const Vec3& a = Corner(triangle, edge);
        const Vec3& b = Corner(triangle, (edge + 1) % 3);
        return Vec3{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
    }
    static float DistanceSquared(const Vec3& a, const Vec3& b) {
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return dx * dx + dy * dy + dz * dz;
    }

    DynArray<AreaTriangle> triangles;
    DynArray<Vec3> vertices;
    DynArray<int16_t> indexPairs;  // drawn by the editor; the first index of a pair is taken as |i|
    int32_t drawMode = 0;          // 1: the editor also draws debugLine
    int32_t walkableCount = 0;     // leading triangles the editor treats as walkable
    Vec3 debugLine[2] = {};
    float displayFactors[2] = {1.0f, 8.0f};  // [0]: size of the editor's vertex markers
    uint32_t colours[3];
    AreaTriangle** heap = nullptr;
    int32_t heapSize = 0;
    int32_t groundTypeColourCount = 0;
    const GroundTypeColour* groundTypeColours = nullptr;
    int32_t excludedGroundType = -1;
    int32_t excludedFlags = 0;
    // Editor selection: while a ground type is selected (not -1), walkable triangles take their
    // colours from the selection list (selectionCount records) instead of groundTypeColours.
    int32_t selectionCount = 0;
    int32_t selectedGroundType = -1;
    const GroundTypeColour* selectionList = nullptr;
    Vec3 boundsMin{0.0f, 0.0f, 0.0f};
    Vec3 boundsMax{0.0f, 0.0f, 0.0f};
    AreaPos* ownPos = nullptr;  // the owner's own position, destroyed by Clear
    DynArray<AreaPos*> attached{128};  // sorted by address
    uint8_t dirty = 0;  // model areas: 1 copy the vertices again, 2 build again
    uint8_t spare = 0;
    AreaPos* positions = nullptr;  // made by this area, newest first
    LevelObject* carrier = nullptr;  // the placed model whose path mesh this is; null for the map's network

private:
    void FreeHeap();
    uint32_t WalkableColour(const AreaTriangle& triangle, bool underCursor) const;

    int32_t heapCapacity = 0;
    uint32_t searchCount = 0;  // numbers the searches, so none has to clear the triangles first
};

// Replaces the raw path in routeScratchPath by straight stretches wherever the straight walk
// succeeds, in two passes (the second over the first's result resampled every 5 units for the first
// 150), writes the result into path and restarts pos on it from its own point, keeping its step state.
void SmoothPath(Area* area, AreaPos* pos, PathBuffer* path, int32_t mask);
