// The radius query of the dynamic-object registry, which visits only the grid cells its box covers,
// against a linear scan of every registered object with the same filters and distance measure.
//
// 5,000 objects spread evenly (a fixed pseudo-random pattern) over a grid of 40 x 40 cells of 250
// units; each query asks for a radius of 300 around one of a fixed set of points, with a height
// band, a kind mask and the object radius subtracted.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "characters/objects/dynamic_object.h"
#include "foundation/math/fast_math.h"
#include "level/dynamic_object_manager.h"
#include "world/location/location.h"

namespace {

constexpr int kCells = 40;
constexpr int kObjects = 5000;
constexpr float kRadius = 300.0f;
constexpr float kBand = 100.0f;
constexpr uint32_t kKinds = 0x11;

class Post : public DynamicObject {
public:
    float GetRadius() override { return 8.0f; }
};

struct World {
    World() {
        InitMathTables();
        location.dynamicObjects->SetGrid(kCells, kCells);
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 214013u + 2531011u;
            return static_cast<float>((seed >> 16) & 0x7FFF) / 32768.0f;
        };
        const float half = kCells * 125.0f;
        for (int i = 0; i < kObjects; ++i) {
            auto* post = new Post;
            post->position = {next() * 2 * half - half, next() * 50.0f, next() * 2 * half - half};
            post->kindMask = i % 3 == 0 ? 0x10 : (i % 3 == 1 ? 1 : 0x100);
            location.dynamicObjects->Add(post, true);
        }
        for (int i = 0; i < 64; ++i) points.push_back({next() * 2 * half - half, 0.0f, next() * 2 * half - half});
    }
    Location location;
    std::vector<Vec3> points;
};

World& TheWorld() {
    static World world;
    return world;
}

// The same filters and measure as the registry's query, over every object.
int LinearFindInRadius(const std::vector<DynamicObject*>& objects, const Vec3& point, float radius,
                       std::vector<DynamicObject*>& out) {
    int accepted = 0;
    for (DynamicObject* object : objects) {
        if (!object->queryable || object->disabled) continue;
        if (!(object->kindMask & kKinds)) continue;
        if (std::fabs(point.y - object->position.y) > kBand) continue;
        const float dx = point.x - object->position.x, dz = point.z - object->position.z;
        const float d = FastSqrt(dx * dx + dz * dz) - object->GetRadius();
        if (!(d <= radius)) continue;
        object->queryDistance = d;
        out.push_back(object);
        ++accepted;
    }
    return accepted;
}

// One query per iteration, round the fixed points.
template <class Query>
void RunQueries(benchmark::State& state, Query query) {
    World& world = TheWorld();
    std::vector<DynamicObject*> out;
    size_t i = 0;
    for (auto _ : state) {
        out.clear();
        benchmark::DoNotOptimize(query(world, world.points[i++ % world.points.size()], out));
    }
}

void FindInRadiusOurs(benchmark::State& state) {
    RunQueries(state, [](World& world, const Vec3& p, std::vector<DynamicObject*>& out) {
        return world.location.dynamicObjects->FindInRadius(p, kRadius, kBand, kKinds, 0, &out, nullptr, nullptr, true);
    });
}

void FindInRadiusRef(benchmark::State& state) {
    RunQueries(state, [](World& world, const Vec3& p, std::vector<DynamicObject*>& out) {
        return LinearFindInRadius(world.location.dynamicObjects->objects, p, kRadius, out);
    });
}

BENCHMARK(FindInRadiusOurs)->Name("FindInRadius/ours");
BENCHMARK(FindInRadiusRef)->Name("FindInRadius/ref");

}  // namespace
