// The breadth-first quad route search against A* (std::priority_queue, Euclidean heuristic) over the
// same quad graph, both ending in the same triangle chain.
//
// The map is 128 x 128 quads with a blocked wall across the middle column from the low-z edge to
// seven eighths of the way. Argument 0 crosses the map round the wall; argument 1 asks for a goal ten
// quads away.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

#include "foundation/math/fast_math.h"
#include "level/navigation_map.h"

namespace {

// Times two searches over one grid that is built on first use and then shared by every run, so
// neither timing includes building the map. Each iteration starts from the first triangle of two
// quads. One benchmark hands them to the map's own route call, while the other runs AStar to get a
// list of quads and passes that list to QuadRouteToTriangles. Quads, cells and triangle pairs
// share the numbering z * kQuads + x, which lets the search keep its costs and parents in flat
// arrays.
constexpr int kQuads = 128;

struct Grid {
    std::unique_ptr<NavigationMap> map = std::make_unique<NavigationMap>();
    std::vector<NavQuad*> quads;  // z * kQuads + x

    Grid() {
        InitMathTables();
        NavigationMap& m = *map;
        m.cellsX = m.cellsZ = kQuads;
        // The cells have to exist before the loop below, which takes m.cells[k] for each quad.
        m.root.Build(kQuads, kQuads, 0.0f, 0.0f, kQuads * 25.0f, kQuads * 25.0f, m.cells, 0, 0, 0);
        for (int z = 0; z <= kQuads; ++z)
            for (int x = 0; x <= kQuads; ++x) m.area.vertices.Append(Vec3{x * 25.0f, 0.0f, z * 25.0f});
        m.area.triangles.Resize(2 * kQuads * kQuads);
        quads.resize(kQuads * kQuads);
        for (int z = 0; z < kQuads; ++z)
            for (int x = 0; x < kQuads; ++x) {
                const int k = z * kQuads + x;
                auto* q = new NavQuad;
                // A vertex row holds kQuads + 1 entries, one more than a quad row. Quad x = 3, z =
                // 2 has k = 259 but c0 = 261, and its corners are 261, 262, 391 and 390.
                const int c0 = z * (kQuads + 1) + x;
                q->Build(m.area, 2 * k, 2 * k + 1, c0, c0 + 1, c0 + kQuads + 2, c0 + kQuads + 1);
                q->cell = m.cells[k];
                m.cells[k]->quads.Append(q);
                // Scan order guarantees that the quads at x - 1 and z - 1 are already built.
                if (x > 0) q->LinkLowX(m.area, quads[k - 1]);
                if (z > 0) q->LinkLowZ(m.area, quads[k - kQuads]);
                quads[k] = q;
                // Blocks column 64 for rows 0 to 111, leaving rows 112 to 127 as the way round.
                if (x == kQuads / 2 && z < kQuads * 7 / 8) q->SetBlocked(1);
            }
    }
    int Index(const NavQuad* q) const {
        return static_cast<int>(q->centre.z / 25.0f) * kQuads + static_cast<int>(q->centre.x / 25.0f);
    }
    AreaTriangle* A(int x, int z) { return &map->area.triangles[quads[z * kQuads + x]->triangleA]; }
};

Grid& TheGrid() {
    static Grid grid;
    return grid;
}

// Both goals lie on row 0 like the start: x = 127 is behind the wall, x = 10 in front of it.
std::pair<int, int> Goal(int64_t kind) { return kind == 0 ? std::pair{kQuads - 1, 0} : std::pair{10, 0}; }

void FindQuadRouteOurs(benchmark::State& state) {
    Grid& g = TheGrid();
    const auto [gx, gz] = Goal(state.range(0));
    for (auto _ : state) {
        AreaTriangle* from = g.map->FindQuadRoute(g.A(0, 0), g.A(gx, gz), kQuads * kQuads, 0);
        benchmark::DoNotOptimize(from);
        if (!from) state.SkipWithError("no route");
    }
}

// A* over the four side links: cost 1 per step, Euclidean distance in steps as the estimate.
bool AStar(Grid& g, NavQuad* from, NavQuad* to, DynArray<NavQuad*>& list) {
    const int n = kQuads * kQuads;
    // Static so the storage is reused between calls; assign resets every entry.
    static std::vector<float> cost;
    static std::vector<int> parent;
    cost.assign(n, 1e30f);
    parent.assign(n, -1);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    const auto estimate = [&](const NavQuad* q) {
        const float dx = (q->centre.x - to->centre.x) / 25.0f, dz = (q->centre.z - to->centre.z) / 25.0f;
        return std::sqrt(dx * dx + dz * dz);
    };
    const int start = g.Index(from), goal = g.Index(to);
    cost[start] = 0.0f;
    open.push({estimate(from), start});
    while (!open.empty()) {
        const auto [f, i] = open.top();
        open.pop();
        // The straight-line estimate never exceeds the steps left, so the goal's cost is final
        // once popped.
        if (i == goal) break;
        NavQuad* q = g.quads[i];
        // Subtracting the estimate recovers the cost at push time. An entry pushed at 7 whose quad
        // has since dropped to 5 is skipped; the margin only absorbs rounding, as costs differ by
        // whole steps.
        if (f - estimate(q) > cost[i] + 1e-3f) continue;  // stale entry
        for (NavQuad* nq : {q->lowX, q->lowZ, q->highX, q->highZ}) {
            if (!nq || nq->IsBlocked()) continue;
            const int j = g.Index(nq);
            if (cost[i] + 1.0f >= cost[j]) continue;
            cost[j] = cost[i] + 1.0f;
            parent[j] = i;
            open.push({cost[j] + estimate(nq), j});
        }
    }
    // The start has no parent either, so a goal equal to the start still yields a one-quad route.
    if (parent[goal] < 0 && goal != start) return false;
    std::vector<NavQuad*> reversed;
    for (int i = goal; i >= 0; i = parent[i]) reversed.push_back(g.quads[i]);
    list.Clear();
    for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) list.Append(*it);
    return true;
}

void FindQuadRouteRef(benchmark::State& state) {
    Grid& g = TheGrid();
    const auto [gx, gz] = Goal(state.range(0));
    DynArray<NavQuad*> list(32);
    for (auto _ : state) {
        AreaTriangle* from = g.A(0, 0);
        AreaTriangle* to = g.A(gx, gz);
        if (!AStar(g, from->quad, to->quad, list)) state.SkipWithError("no route");
        g.map->QuadRouteToTriangles(from, to, list);
        benchmark::DoNotOptimize(from->link);
    }
}

BENCHMARK(FindQuadRouteOurs)->Name("FindQuadRoute/ours")->Arg(0)->Arg(1);
BENCHMARK(FindQuadRouteRef)->Name("FindQuadRoute/ref")->Arg(0)->Arg(1);

}  // namespace
