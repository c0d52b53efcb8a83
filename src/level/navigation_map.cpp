/*
 * Manages a location's walk network: it lays out the cell grid, answers which cell or quad lies at
 * a point, tracks quads carried by objects and handles editor picking and drawing. The cell tree
 * owns the cells and through them the quads, while the flat cells array, the carrier records and
 * the selection merely point at them. Teardown therefore drops those references along with the
 * quads. BuildCells makes an empty grid, and lookups find no quads until the cells are filled.
 */
#include "level/navigation_map.h"

#include <cmath>

#include "foundation/draw/basic_draw.h"
#include "foundation/containers/binary_search.h"
#include "models/objects/level_object.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"
#include "world/terrain/terrain_vertex.h"


NavigationMap::NavigationMap() : area(0x509696FFu, 0x5096FF96u, 0x9664FF64u) {
    // Build copies this pointer into each node it makes, and cells need it to reach the area's
    // geometry.
    root.map = this;
    ownPos = area.CreatePos();
}

NavigationMap::~NavigationMap() { Clear(); }

void NavigationMap::DeleteCarriers() {
    // The records are owned here, but the quads they list belong to the cells and are not deleted.
    for (CarrierRecord* record : carriers) delete record;
    carriers.Clear();
}

void NavigationMap::ClearNetwork() {
    // Zones hold the quads about to go.
    ClearZones();
    // The selection, the last search result and both picks hold pointers to quads or triangles
    // that are about to go.
    selectedQuad = nullptr;
    selectedTriangle = nullptr;
    lastQuad = nullptr;
    lastTriangle = nullptr;
    mouseRayPick = NavRayPick{};
    walkablePick = NavWalkablePick{};
    root.Clear();
    DeleteCarriers();
    // The area's own positions stay; only the network goes. None keeps a path (as a rebuild leaves
    // them; a path of the map's walkers leads over the network or a bridge) or a triangle of it.
    for (AreaPos* pos = area.positions; pos; pos = pos->next) pos->Reset();
    // Positions refer to triangles, so they are detached before the triangle array is emptied.
    area.DetachAllPos();
    for (AreaPos* pos = area.positions; pos; pos = pos->next) pos->ForgetArea(&area);
    area.triangles.Clear();
    area.vertices.Clear();
    area.indexPairs.Clear();
    area.walkableCount = 0;
    area.AllocateHeap();
}

void NavigationMap::Clear() {
    ClearZones();
    if (ownPos) {
        // The map's own position goes first, so the loops over the area's positions in
        // ClearNetwork no longer meet it.
        area.DestroyPos(ownPos);
        ownPos = nullptr;
    }
    ClearNetwork();
    root.DestroyChildren();
    // The array does not own its cells; destroying the tree has just deleted them, so the pointers
    // must go too.
    cells.Clear();
}

void NavigationMap::BuildCells(Location* owner) {
    ClearNetwork();
    root.DestroyChildren();
    cells.Clear();
    location = owner;
    // Two navigation cells per terrain cell in each direction: 16 x 16 terrain cells give 32 x 32
    // navigation cells.
    cellsX = owner ? 2 * owner->cellsX : 0;
    cellsZ = owner ? 2 * owner->cellsZ : 0;
    // Leaving here can keep positive cell counts with an empty cells array, which is why lookups
    // also check cells.count.
    if (!owner || owner->vertexBlocks.empty() || cellsX <= 0 || cellsZ <= 0) return;
    // The first and last vertex blocks serve as the low and high corners of the grid, so the
    // result depends on the order of the blocks.
    const Vec3& first = owner->vertexBlocks.front()->position;
    const Vec3& last = owner->vertexBlocks.back()->position;
    root.Build(cellsX, cellsZ, first.x, first.z, last.x, last.z, cells, 0, 0, 0);
}

// With a grid from 0 to 100 and 4 x 4 cells, the point (60, 30) scales to 2.4 and 1.2, giving cell
// x 2, z 1 and index 1 * 4 + 2 = 6.
int32_t NavigationMap::CellIndexAt(float x, float z, int32_t* cellX, int32_t* cellZ) const {
    if (cellsX < 1 || cellsZ < 1) return -2;
    const float width = (root.boundsMax.x - root.boundsMin.x) / static_cast<float>(cellsX);
    const float depth = (root.boundsMax.z - root.boundsMin.z) / static_cast<float>(cellsZ);
    const float fx = (x - root.boundsMin.x) / width, fz = (z - root.boundsMin.z) / depth;
    // Truncation toward zero: a point less than a cell below the low edge still lands in cell 0.
    if (!(fx > -1.0f && fx < static_cast<float>(cellsX) && fz > -1.0f && fz < static_cast<float>(cellsZ))) return -1;
    // The range test comes before the conversion because casting a float that does not fit an
    // int32_t is undefined. Its negated form also turns away NaN.
    const int32_t ix = static_cast<int32_t>(fx), iz = static_cast<int32_t>(fz);
    if (cellX) *cellX = ix;
    if (cellZ) *cellZ = iz;
    if (ix < 0 || ix >= cellsX || iz < 0 || iz >= cellsZ) return -1;
    return iz * cellsX + ix;
}

NavCell* NavigationMap::CellAt(float x, float z) const {
    const int32_t index = CellIndexAt(x, z, nullptr, nullptr);
    return index >= 0 && index < cells.count ? cells[index] : nullptr;
}

// Looks only in the cell that contains the point and picks among its stacked quads by squared
// distance. Blocked quads are not excluded, so callers check that themselves. The outputs stay
// untouched when nothing is found.
bool NavigationMap::NearestWalkablePoint(const Vec3& point, Vec3* out, AreaTriangle** triangle, NavQuad** quad) {
    NavCell* cell = CellAt(point.x, point.z);
    if (!cell) return false;
    float best = 1e9f;
    bool found = false;
    for (NavQuad* candidate : cell->quads) {
        Vec3 hit;
        AreaTriangle* hitTriangle = nullptr;
        if (!candidate->NearestPoint(area, &point, &hit, &hitTriangle)) continue;
        const float d = Area::DistanceSquared(hit, point);
        if (d >= best) continue;
        best = d;
        found = true;
        if (out) *out = hit;
        if (triangle) *triangle = hitTriangle;
        if (quad) *quad = candidate;
    }
    return found;
}

int32_t NavigationMap::NextSearchStamp() {
    // Going past the maximum would overflow. Starting again at 1 requires wiping the old stamps,
    // or a quad marked long ago would pass for visited in a new search.
    if (searchStamp == 0x7FFFFFFF) {
        searchStamp = 1;
        for (NavCell* cell : cells)
            if (cell)
                for (NavQuad* quad : cell->quads) quad->stamp = 0;
        return searchStamp;
    }
    return ++searchStamp;
}

// Compares centre heights, not the surface at (x, z). With centres at 0 and 40 and y at 25, the
// differences are 25 and 15, so the quad at 40 wins.
bool NavigationMap::QuadNearestHeight(float x, float& y, float z, NavQuad*& quad) const {
    NavCell* cell = CellAt(x, z);
    if (!cell) return false;
    NavQuad* best = nullptr;
    for (int32_t i = cell->quads.count - 1; i >= 0; --i) {
        NavQuad* q = cell->quads[i];
        if (!best || std::fabs(q->centre.y - y) < std::fabs(best->centre.y - y)) best = q;
    }
    if (!best) return false;
    quad = best;
    y = best->centre.y;
    return true;
}

bool NavigationMap::QuadBelowHeight(float x, float& y, float z, NavQuad*& quad) const {
    NavCell* cell = CellAt(x, z);
    if (!cell) return false;
    NavQuad* best = nullptr;
    for (int32_t i = cell->quads.count - 1; i >= 0; --i) {
        NavQuad* q = cell->quads[i];
        // A centre exactly at y is accepted. With centres at 0 and 40 and y at 25 the result is
        // the quad at 0, unlike the nearest-height search.
        if (q->centre.y > y) continue;
        if (!best || q->centre.y > best->centre.y) best = q;
    }
    if (!best) return false;
    quad = best;
    y = best->centre.y;
    return true;
}

NavQuad* NavigationMap::QuadFromPackedId(int32_t value) const {
    // Shifted as unsigned so that an index of 128 or more does not come out negative. For example,
    // 0x02003005 is quad 2 of the cell at x 3, z 5.
    const uint32_t bits = static_cast<uint32_t>(value);
    const int32_t index = static_cast<int32_t>(bits >> 24);
    const int32_t x = static_cast<int32_t>((bits >> 12) & 0xFFFu), z = static_cast<int32_t>(bits & 0xFFFu);
    if (x >= cellsX || z >= cellsZ) return nullptr;
    const int32_t at = z * cellsX + x;
    if (at >= cells.count || !cells[at]) return nullptr;
    NavCell* cell = cells[at];
    return index < cell->quads.count ? cell->quads[index] : nullptr;
}

void NavigationMap::AddCarriedQuad(NavQuad* quad) {
    if (!quad || !quad->carrier) return;
    const int32_t id = quad->carrier->id;
    int32_t at;
    // On a miss the search leaves the insertion place in at, which keeps the list sorted for the
    // next binary search.
    if (!BinarySearch(carriers.data, carriers.count, id, CarrierRecord::CompareId, &at)) {
        auto* record = new CarrierRecord{id, {}};
        carriers.Insert(at, &record);
    }
    carriers[at]->quads.Append(quad);
}

void NavigationMap::RemoveCarrier(int32_t objectId) {
    int32_t at;
    if (!BinarySearch(carriers.data, carriers.count, objectId, CarrierRecord::CompareId, &at)) return;
    CarrierRecord* record = carriers[at];
    // The quads remain in the network and only lose their link to the object.
    for (NavQuad* quad : record->quads) quad->carrier = nullptr;
    delete record;
    carriers.RemoveAt(at);
}

void NavigationMap::Render(bool withSelection) {
    if (!renderDevice) return;
    renderDevice->SetWorldMatrix(identityMatrix);
    renderDevice->SetTexture(0, 0);
    // Quads are drawn deep inside the tree, so the one to leave out is passed through this member
    // and reset afterwards.
    hiddenQuad = withSelection ? nullptr : selectedQuad;
    root.Render();
    hiddenQuad = nullptr;
}

void NavigationMap::UpdateTreeVisibility() {
    if (!renderDevice) return;
    // Node boxes are in world coordinates, so a matrix left from earlier drawing must not apply to
    // the view test.
    renderDevice->SetWorldMatrix(identityMatrix);
    root.UpdateVisibility();
}

void NavigationMap::EditorPick() {
    if (!location) return;
    EditorPick(location->camera.Eye(), location->cursorFarPoint);
}

// Results are gathered in locals and stored only on a hit, so a miss keeps the previous selection.
// Only nodes marked visible by the last UpdateTreeVisibility can be picked.
void NavigationMap::EditorPick(const Vec3& start, const Vec3& end) {
    float best = 1e10f;
    Vec3 point{0.0f, 0.0f, 0.0f};
    NavQuad* quad = nullptr;
    AreaTriangle* triangle = nullptr;
    if (!root.RayHit(start, end, &point, &best, &quad, &triangle, true)) return;
    pickPoint = point;
    pickDistance = best;
    selectedQuad = quad;
    selectedTriangle = triangle;
}

float NavigationMap::WalkableSurface(float r) const {
    if (r == 0.0f) r = cellSize;
    // Each triangle is half a square: 8 triangles at r = 25 give 8 * 0.5 * 625 = 2500. Slopes are
    // not counted.
    return static_cast<float>(area.triangles.count) * 0.5f * r * r;
}

int32_t NavigationMap::QuadCount() const {
    int32_t count = 0;
    for (NavCell* cell : cells)
        if (cell) count += cell->quads.count;
    return count;
}
