// The triangle search of a walkable area against a textbook least-cost search (binary heap of the
// standard library, stale entries skipped when popped) over the same links and costs, both writing
// the same path of edge middles.
//
// The area is 128 x 128 quads (32,768 triangles) linked by index as the navigation map links its
// quads, with a blocked wall across the middle column from the low-z edge to seven eighths of the
// way. Argument 0 crosses the map round the wall; argument 1 asks for a goal ten quads away.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

#include "foundation/math/fast_math.h"
#include "level/area.h"

namespace {

constexpr int kQuads = 128;

// Links a's edge ea with b's edge eb, costed through the edge's middle as Area::Build does.
void Link(Area& area, AreaTriangle& a, int ea, AreaTriangle& b, int eb) {
    const Vec3 m = area.EdgeMiddle(a, ea);
    Vec3 d0, d1;
    const float cost = Vec3Length(*Vec3Sub(&d0, a.centre, m)) + Vec3Length(*Vec3Sub(&d1, m, b.centre));
    a.neighbours[ea] = &b;
    b.neighbours[eb] = &a;
    a.edgeCosts[ea] = b.edgeCosts[eb] = cost;
}

std::unique_ptr<Area> MakeGridArea() {
    InitMathTables();
    auto area = std::make_unique<Area>(0, 0, 0);
    Area& a = *area;
    const float cell = 25.0f;
    for (int z = 0; z <= kQuads; ++z)
        for (int x = 0; x <= kQuads; ++x) a.vertices.Append(Vec3{x * cell, 0.0f, z * cell});
    a.triangles.Resize(2 * kQuads * kQuads);
    for (int z = 0; z < kQuads; ++z) {
        for (int x = 0; x < kQuads; ++x) {
            const int32_t c0 = z * (kQuads + 1) + x, c1 = c0 + 1, c2 = c1 + kQuads + 1, c3 = c0 + kQuads + 1;
            const int q = z * kQuads + x;
            AreaTriangle& ta = a.triangles[2 * q];
            AreaTriangle& tb = a.triangles[2 * q + 1];
            ta.Init(c0, c2, c1, 0, 0, &a);
            tb.Init(c0, c3, c2, 0, 0, &a);
            for (AreaTriangle* t : {&ta, &tb}) {
                const Vec3 &p0 = a.Corner(*t, 0), &p1 = a.Corner(*t, 1), &p2 = a.Corner(*t, 2);
                t->centre.Set((p0.x + p1.x + p2.x) * 0.33333334f, 0.0f, (p0.z + p1.z + p2.z) * 0.33333334f);
                t->blocked = x == kQuads / 2 && z < kQuads * 7 / 8;
            }
            Link(a, ta, 0, tb, 2);                                              // the diagonal
            if (x > 0) Link(a, tb, 0, a.triangles[2 * (q - 1)], 1);             // low x
            if (z > 0) Link(a, ta, 2, a.triangles[2 * (q - kQuads) + 1], 1);    // low z
        }
    }
    a.walkableCount = a.triangles.count;
    a.AllocateHeap();
    return area;
}

Area& GridArea() {
    static std::unique_ptr<Area> area = MakeGridArea();
    return *area;
}

PathPoint QuadPoint(Area& a, int x, int z) {
    AreaTriangle* t = &a.triangles[2 * (z * kQuads + x)];
    return PathPoint{t->centre.x, t->centre.y, t->centre.z, t};
}

void Ends(benchmark::State& state, Area& a, PathPoint* from, PathPoint* to) {
    *from = QuadPoint(a, 4, 4);
    *to = state.range(0) == 0 ? QuadPoint(a, kQuads - 5, 4) : QuadPoint(a, 14, 4);
}

void AreaFindPath_ours(benchmark::State& state) {
    Area& a = GridArea();
    PathPoint from, to;
    Ends(state, a, &from, &to);
    PathBuffer* path = PathBuffer::Create(1024);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.FindPath(from, to, path));
        benchmark::DoNotOptimize(path->points[path->count - 1]);
    }
    state.counters["points"] = path->count;
    PathBuffer::Free(path);
}

void AreaFindPath_ref(benchmark::State& state) {
    Area& a = GridArea();
    PathPoint from, to;
    Ends(state, a, &from, &to);
    const AreaTriangle* base = a.triangles.data;
    const size_t n = static_cast<size_t>(a.triangles.count);
    std::vector<float> cost(n);
    std::vector<int> back(n);
    std::vector<PathPoint> points;
    points.reserve(1024);
    using Entry = std::pair<float, int>;
    for (auto _ : state) {
        std::fill(cost.begin(), cost.end(), 1e30f);
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
        const int start = static_cast<int>(from.triangle - base), goal = static_cast<int>(to.triangle - base);
        cost[static_cast<size_t>(start)] = 0;
        back[static_cast<size_t>(start)] = -1;
        open.push({0.0f, start});
        bool found = false;
        while (!open.empty()) {
            const auto [c, i] = open.top();
            open.pop();
            if (c > cost[static_cast<size_t>(i)]) continue;
            const AreaTriangle& t = base[i];
            if (i == goal) {
                found = !a.IsExcluded(t);
                break;
            }
            if (i != start && a.IsExcluded(t)) continue;
            for (int e = 0; e < 3; ++e) {
                const AreaTriangle* nb = t.neighbours[e];
                if (!nb || a.IsExcluded(*nb)) continue;
                const int j = static_cast<int>(nb - base);
                const float x = c + t.edgeCosts[e];
                if (x < cost[static_cast<size_t>(j)]) {
                    cost[static_cast<size_t>(j)] = x;
                    back[static_cast<size_t>(j)] = i;
                    open.push({x, j});
                }
            }
        }
        // The same path as Area::FindPath: the start, the middles of the crossed edges, the goal.
        points.clear();
        if (found) {
            std::vector<int> chain;
            for (int i = goal; i >= 0; i = back[static_cast<size_t>(i)]) chain.push_back(i);
            points.push_back(from);
            for (size_t k = chain.size(); k-- > 1;) {
                const AreaTriangle& t = base[chain[k]];
                const AreaTriangle* next = &base[chain[k - 1]];
                const int edge = t.neighbours[0] == next ? 0 : (t.neighbours[1] == next ? 1 : 2);
                const Vec3 m = a.EdgeMiddle(t, edge);
                points.push_back(PathPoint{m.x, m.y, m.z, const_cast<AreaTriangle*>(&t)});
            }
            points.push_back(PathPoint{to.x, to.y, to.z, to.triangle});
        }
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["points"] = static_cast<double>(points.size());
}

BENCHMARK(AreaFindPath_ours)->Name("AreaFindPath/ours")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(AreaFindPath_ref)->Name("AreaFindPath/ref")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
