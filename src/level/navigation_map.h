#pragma once
// The walk network of a location's terrain: an Area whose triangles come in pairs, one pair per
// NavQuad, a 25-unit square of walkable ground (a quarter of a terrain cell). Quads sit in a grid of
// NavCells (stacked quads share a cell), and the cells in a tree for drawing and picking. The map is
// rebuilt from the terrain and the placed models, written beside the location file and read back.

#include <cstdint>
#include <vector>

#include "foundation/math/collision.h"
#include "foundation/containers/dyn_array.h"
#include "foundation/math/vector.h"
#include "level/area.h"

class DynamicObject;
class EffectInstance;
class LevelObject;
class PriorityItem;
class Location;
class NavigationMap;
class NavZone;
struct NavCell;
struct NavFileData;
using NavZoneCallback = void (*)(DynamicObject* object, PriorityItem* item, NavZone* zone);

struct NavQuad {
    int32_t triangleA = -1;  // corners (c0, c2, c1)
    int32_t triangleB = -1;  // corners (c0, c3, c2)
    NavQuad* lowX = nullptr;
    NavQuad* lowZ = nullptr;
    NavQuad* highX = nullptr;
    NavQuad* highZ = nullptr;
    NavCell* cell = nullptr;
    int32_t stamp = 0;
    int16_t depth = 0;  // 0x7FFF: refused by the search
    Vec3 centre = {0.0f, 0.0f, 0.0f};
    LevelObject* carrier = nullptr;
    NavZone* zone = nullptr;

    // Makes both triangles, links them across the diagonal and computes the centre.
    void Build(Area& area, int32_t indexA, int32_t indexB, int32_t c0, int32_t c1, int32_t c2, int32_t c3);
    // Only records the quad in both (already linked) triangles and computes the centre.
    void Attach(Area& area, int32_t indexA, int32_t indexB);
    void ComputeCentre(const Area& area);
    // Corner c (0..3: low x low z, high x low z, high x high z, low x high z).
    const Vec3& Corner(const Area& area, int c) const;
    void HeightRange(const Area& area, float& lowest, float& highest) const;
    void LinkLowX(Area& area, NavQuad* neighbour);
    void LinkLowZ(Area& area, NavQuad* neighbour);
    int IndexInCell() const;
    // (index in cell << 24) | (cellX << 12) | cellZ; the index is 255 outside the cell's list.
    int32_t PackedId() const;
    bool IsBlocked() const;
    void SetBlocked(uint8_t value);
    bool FailsMask(int32_t mask) const;
    // Triangle A, then B. Without a best distance the first hit wins; with one, a nearer hit
    // replaces it.
    bool IntersectSegment(const Area& area, const Vec3& start, const Vec3& end, Vec3* point, float* best,
                          AreaTriangle** triangle) const;
    // The point of the quad straight above or below the point (clamped into the quad), or below its
    // centre without a point.
    bool NearestPoint(const Area& area, const Vec3* point, Vec3* out, AreaTriangle** triangle) const;
    // The triangles of this quad and of the neighbour on their shared side; false when they do not
    // touch.
    bool SharedEdgeTriangles(const NavQuad* neighbour, int32_t& own, int32_t& other) const;
    // The carrier's fade; effects bound to the quad hide while it exceeds 0.01.
    float CarrierHideValue() const;
    void Draw(NavigationMap& map) const;

    AreaTriangle& TriangleA(Area& area) const { return area.triangles[triangleA]; }
};

// Node of the tree over the cells.
class NavTreeNode {
public:
    NavTreeNode() = default;
    virtual ~NavTreeNode() = default;
    NavTreeNode(const NavTreeNode&) = delete;
    NavTreeNode& operator=(const NavTreeNode&) = delete;

    virtual void Render() {}
    virtual void UpdateBounds() {}
    // The view test of the box: 0 hidden, 1 partly, 2 wholly inside.
    virtual void UpdateVisibility();
    virtual void SetVisible(int value) { visible = value; }
    virtual bool RayHit(const Vec3& start, const Vec3& end, Vec3* point, float* best, NavQuad** quad,
                        AreaTriangle** triangle, bool onlyVisible);
    virtual bool CollectInBox(DynArray<NavQuad*>& /*out*/, const OrientedBox& /*box*/) { return false; }
    virtual void Clear() {}

    Vec3 boundsMin = {0.0f, 0.0f, 0.0f};
    Vec3 boundsMax = {0.0f, 0.0f, 0.0f};
    OrientedBox box = {};
    NavTreeNode* parent = nullptr;
    int32_t visible = 0;
    NavigationMap* map = nullptr;
};

class NavTreeBranch : public NavTreeNode {
public:
    ~NavTreeBranch() override { DestroyChildren(); }

    void Render() override;
    void UpdateBounds() override;
    void UpdateVisibility() override;
    void SetVisible(int value) override;
    bool RayHit(const Vec3& start, const Vec3& end, Vec3* point, float* best, NavQuad** quad, AreaTriangle** triangle,
                bool onlyVisible) override;
    bool CollectInBox(DynArray<NavQuad*>& out, const OrientedBox& box) override;
    void Clear() override;

    // The subtree of nx x nz cells over the rectangle, split at powers of two. At the top level
    // (stride 0) the bounds are set and cells is sized to nx x nz null entries; each cell is stored
    // at cellZ x stride + cellX.
    void Build(int nx, int nz, float minX, float minZ, float maxX, float maxZ, DynArray<NavCell*>& cells, int baseX,
               int baseZ, int stride);
    void DestroyChildren();

    NavTreeNode* children[4] = {nullptr, nullptr, nullptr, nullptr};  // owned
    int32_t childCount = 0;
};

struct NavCell : public NavTreeNode {
    ~NavCell() override { Clear(); }

    void Render() override;
    void UpdateBounds() override;
    bool RayHit(const Vec3& start, const Vec3& end, Vec3* point, float* best, NavQuad** quad, AreaTriangle** triangle,
                bool onlyVisible) override;
    bool CollectInBox(DynArray<NavQuad*>& out, const OrientedBox& box) override;
    // Deletes the quads.
    void Clear() override;

    int16_t cellX = 0;
    int16_t cellZ = 0;
    DynArray<NavQuad*> quads;  // owned
};

struct CarrierRecord {
    int32_t objectId;
    DynArray<NavQuad*> quads;
    // Orders the records by object id (the carriers list is sorted so).
    static int CompareId(const int32_t& key, CarrierRecord* const& record) {
        return key < record->objectId ? -1 : (key > record->objectId ? 1 : 0);
    }
};

// Where the ray through the mouse pointer met the walk network at the last renewal.
struct NavRayPick {
    Vec3 point = {0.0f, 0.0f, 0.0f};
    NavQuad* element = nullptr;  // the element hit; null when nothing was
    float distance = 1e10f;      // 1e10: nothing hit
};

// A walkable position near a point, as the last search found it.
struct NavWalkablePick {
    Vec3 position = {0.0f, 0.0f, 0.0f};
    NavQuad* reference = nullptr;  // null: the last search found nothing
};

class NavigationMap {
public:
    static constexpr float kCellSize = 25.0f;
    static constexpr uint8_t kNoNeighbour = 255;

    NavigationMap();
    ~NavigationMap();
    NavigationMap(const NavigationMap&) = delete;
    NavigationMap& operator=(const NavigationMap&) = delete;

    // Zones, the own position, the network, the cells and tree, the carrier records.
    void Clear();
    // A grid of twice the location's terrain cells and the tree over it; no quads.
    void BuildCells(Location* owner);
    // The network anew from the terrain and the placed models. With a start point only ground
    // reachable from it gets quads.
    void Rebuild(const Vec3* start);
    // False, with a log line naming the file, when it cannot be written or a cell holds more quads
    // than the file can count; the previous file then stays.
    bool Write(const char* fileName);
    // False when the file cannot be opened (the map stays as it was) or fails its checks (logged
    // naming the file; the map is left empty).
    bool Read(const char* fileName);

    // Cell index of a ground point: -2 without a grid, -1 outside it.
    int32_t CellIndexAt(float x, float z, int32_t* cellX, int32_t* cellZ) const;
    NavCell* CellAt(float x, float z) const;
    bool NearestWalkablePoint(const Vec3& point, Vec3* out, AreaTriangle** triangle, NavQuad** quad);
    int32_t NextSearchStamp();
    // Of the cell at (x, z): the quad whose centre height is nearest y, or the highest one not above
    // y; y receives its centre height. False, nothing changed, when there is none.
    bool QuadNearestHeight(float x, float& y, float z, NavQuad*& quad) const;
    bool QuadBelowHeight(float x, float& y, float z, NavQuad*& quad) const;
    NavQuad* QuadFromPackedId(int32_t value) const;
    void AddCarriedQuad(NavQuad* quad);
    void RemoveCarrier(int32_t objectId);
    // Editor drawing of the quads in view; without withSelection the selected quad is left out.
    void Render(bool withSelection);
    void UpdateTreeVisibility();
    // The quad under the location's editor pick ray becomes the selection.
    void EditorPick();
    void EditorPick(const Vec3& start, const Vec3& end);
    void CollectInBox(DynArray<NavQuad*>& out, const OrientedBox& box) { root.CollectInBox(out, box); }
    // (triangles x 0.5) x r², r the cell size when 0.
    float WalkableSurface(float r) const;
    int32_t QuadCount() const;
    // Takes over a checked navigation file (ParseNavigationFile): the network, the quads and their
    // neighbours, and the carriers whose objects exist.
    void Apply(const NavFileData& data);


    // --- route search ---
    // The nearest unblocked quad to the point within n cells (and, with from, within depth steps of
    // it); the result goes to lastQuad, lastTriangle and lastPoint.
    bool NearestQuad(const Vec3& point, int32_t n, NavQuad* from, int32_t depth);
    // Breadth-first over the four sides (eight for the diagonal form) up to depth levels; with list,
    // the quads from from to to. A mask of 0 enters everywhere.
    bool SearchQuads(NavQuad* from, NavQuad* to, int32_t depth, DynArray<NavQuad*>* list, int32_t mask);
    bool SearchQuadsDiagonal(NavQuad* from, NavQuad* to, int32_t depth, DynArray<NavQuad*>* list, int32_t mask);
    // Side steps from from to to over unblocked quads (1 when equal), 0 when not met within limit.
    int32_t QuadDistance(NavQuad* from, NavQuad* to, int32_t limit);
    // Links a chain of triangles from from to to; from, or null when there is no route.
    AreaTriangle* FindQuadRoute(AreaTriangle* from, AreaTriangle* to, int32_t depth, int32_t mask);
    void QuadRouteToTriangles(AreaTriangle* from, AreaTriangle* to, const DynArray<NavQuad*>& quads);
    // The position's point, the middles of the edges along the triangle chain, then end.
    bool BuildPathFromTriangles(AreaPos* pos, PathBuffer* path, const Vec3& end);
    bool PlanRoute(AreaPos* pos, const Vec3& target, AreaTriangle* targetTriangle, int32_t depth, int32_t mask);
    // The smoothed route into path; false (path untouched) when there is none.
    bool FindRoute(AreaPos* pos, const Vec3& target, AreaTriangle* targetTriangle, PathBuffer* path, int32_t depth,
                   int32_t mask);
    bool RouteToPos(AreaPos* pos, const AreaPos& target, PathBuffer* path, int32_t depth, int32_t mask);
    void SmoothRoute(AreaPos* pos, PathBuffer* path, int32_t mask);
    // A route leading distance away from from; on failure the position is reset.
    bool FindFleeRoute(AreaPos* pos, const Vec3& from, PathBuffer* path, float distance, float side, int32_t mask);
    bool PlanFlee(AreaPos* pos, const Vec3& from, float distance, float side, int32_t mask);
    AreaTriangle* FleeFrom(AreaTriangle* start, AreaPos* pos, const Vec3& from, float distance, float side,
                           int32_t mask);
    bool FleeQuads(NavQuad* start, AreaPos* pos, const Vec3& from, float distance, float side, DynArray<NavQuad*>& list,
                   int32_t mask);
    // One step along the position's path, side-stepping the nearest moving object; false tells the
    // mover to stop.
    bool MoveAlong(AreaPos* pos, float distance, int32_t depth, DynamicObject* self);
    // A walkable spot near point that no object occupies.
    bool FindFreePosition(const Vec3& point, float radius, Vec3* out, const Vec3* direction, AreaTriangle** triangle,
                          DynamicObject* self);
    struct Occupant {
        Vec3 position;
        float radius;
    };
    NavQuad* FindClearQuad(NavQuad* start, float radius, const std::vector<Occupant>& objects, const Vec3* direction);

    // --- zones ---
    NavZone* ClaimZone(uintptr_t key, NavQuad* start, NavZoneCallback callback, const PriorityItem* item,
                       int32_t depth);
    void SetZoneEffects(uintptr_t key, float lifetime, std::vector<EffectInstance*>* effects);
    bool InsertZone(NavZone* zone);
    NavZone* FindZone(uintptr_t key) const;
    void UpdateZones();
    void ClearZones();

    float cellSize = kCellSize;
    float halfCell = kCellSize * 0.5f;
    float cellDiagonal = kCellSize * 1.41421356f;
    DynArray<NavCell*> cells;
    DynArray<CarrierRecord*> carriers;  // sorted by object id
    NavTreeBranch root;
    int32_t cellsX = 0, cellsZ = 0;
    Location* location = nullptr;
    NavQuad* selectedQuad = nullptr;
    AreaTriangle* selectedTriangle = nullptr;
    Vec3 pickPoint = {0.0f, 0.0f, 0.0f};
    float pickDistance = 0.0f;
    NavQuad* lastQuad = nullptr;
    AreaTriangle* lastTriangle = nullptr;
    Vec3 lastPoint = {0.0f, 0.0f, 0.0f};
    Area area;
    AreaPos* ownPos = nullptr;
    int32_t searchStamp = 0;
    DynArray<NavZone*> zones;  // sorted by key
    // Renewed by the location's update; the GUI drops held items only while walkablePick has a
    // reference, at mouseRayPick's point.
    NavRayPick mouseRayPick;
    NavWalkablePick walkablePick;
    const NavQuad* hiddenQuad = nullptr;  // left out of the current draw

private:
    void ClearNetwork();
    void DeleteCarriers();
};

// -1 when point lies on the left of the line from pos's point through ahead, else 1.
int PointSide(const AreaPos& pos, const Vec3& ahead, const Vec3& point);
// Of objects, the first (firstOnly) or the deepest whose reach (factor x radii) overlaps point.
DynamicObject* NearestOverlappingObject(const std::vector<DynamicObject*>& objects, const Vec3& point, float radius,
                                        float factor, bool firstOnly);
