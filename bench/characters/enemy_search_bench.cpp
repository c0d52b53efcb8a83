// The AI's enemy search: the registry's radius query over the grid cells the hearing circle
// covers, against a distance scan over every actor with the same filters.
//
// 500 actors of two hostile sides spread evenly (a fixed pseudo-random pattern) over a grid of
// 20 x 20 cells of 250 units; each search is one actor's, round the actors, with a hearing radius of
// 600, the AI's height band of 200, the enemy side's mask, the actors' radius subtracted and the
// controller's candidate states; the nearest accepted actor is the result.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "characters/ai/ai_controller.h"
#include "characters/objects/dynamic_object.h"
#include "characters/objects/object_side.h"
#include "foundation/math/fast_math.h"
#include "level/dynamic_object_manager.h"
#include "world/location/location.h"

namespace {

constexpr int kCells = 20;
constexpr int kActors = 500;
constexpr float kHearRadius = 600.0f;
constexpr float kHeightBand = 200.0f;

class Walker : public DynamicObject {
public:
    float GetRadius() override { return 20.0f; }
};

bool Candidate(DynamicObject* object, void*) { return (object->actionState & AiController::kCandidateStates) != 0; }

struct World {
    World() {
        InitMathTables();
        location.dynamicObjects->SetGrid(kCells, kCells);
        uint32_t seed = 2024;
        auto next = [&seed] {
            seed = seed * 214013u + 2531011u;
            return static_cast<float>((seed >> 16) & 0x7FFF) / 32768.0f;
        };
        const float half = kCells * 125.0f;
        for (int i = 0; i < kActors; ++i) {
            auto* walker = new Walker;
            walker->position = {next() * 2 * half - half, next() * 300.0f, next() * 2 * half - half};
            walker->kindMask = static_cast<uint32_t>(kKindActorBit) | (i % 2 ? kSideHero : kSideEnemy0);
            // Every eighth lies dead: no candidate.
            walker->actionState = i % 8 == 0 ? 0x40u : 1u;
            location.dynamicObjects->Add(walker, true);
            actors.push_back(walker);
        }
    }
    Location location;
    std::vector<DynamicObject*> actors;
};

World& TheWorld() {
    static World world;
    return world;
}

uint32_t EnemiesOf(const DynamicObject* actor) { return (actor->kindMask & kSideHero) ? kSideEnemy0 : kSideHero; }

DynamicObject* ScanNearest(const std::vector<DynamicObject*>& objects, DynamicObject* searcher) {
    const uint32_t sides = EnemiesOf(searcher);
    DynamicObject* nearest = nullptr;
    float best = 0.0f;
    for (DynamicObject* object : objects) {
        if (object == searcher || !object->queryable || object->disabled || !(object->kindMask & sides)) continue;
        if (!Candidate(object, nullptr)) continue;
        if (std::fabs(searcher->position.y - object->position.y) > kHeightBand) continue;
        const float dx = searcher->position.x - object->position.x, dz = searcher->position.z - object->position.z;
        const float d = FastSqrt(dx * dx + dz * dz) - object->GetRadius();
        if (!(d <= kHearRadius) || (nearest && d >= best)) continue;
        nearest = object;
        best = d;
    }
    return nearest;
}

template <class Search>
void RunSearches(benchmark::State& state, Search search) {
    World& world = TheWorld();
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(search(world, world.actors[i++ % world.actors.size()]));
}

void EnemySearchOurs(benchmark::State& state) {
    RunSearches(state, [](World& world, DynamicObject* searcher) {
        DynamicObject* nearest = nullptr;
        world.location.dynamicObjects->FindInRadius(searcher->position, kHearRadius, kHeightBand, EnemiesOf(searcher),
                                                    0, nullptr, searcher, &nearest, true, Candidate, nullptr);
        return nearest;
    });
}

void EnemySearchRef(benchmark::State& state) {
    RunSearches(state, [](World& world, DynamicObject* searcher) { return ScanNearest(world.actors, searcher); });
}

BENCHMARK(EnemySearchOurs)->Name("EnemySearch/ours");
BENCHMARK(EnemySearchRef)->Name("EnemySearch/ref");

}  // namespace
