// Enabling the nearest lights for each object drawn: 64 registered lights and 1,000 object positions
// a frame. Ours keeps the few nearest while it walks the lights; ref gathers every candidate and
// orders the nearest with std::partial_sort. Both switch the same device lights on and off.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/draw/light_manager.h"
#include "foundation/math/fast_math.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"

namespace {

// Measures how fast the nearest lights are chosen and enabled for many positions. Scene builds a
// Null device, registers pseudo-random lights with a LightManager and makes the object positions,
// the same ones for each benchmark. One benchmark calls the manager's own EnableLightsNear. The
// other runs EnableNearestByPartialSort, which works directly on the manager's list and its record
// of enabled lights.
constexpr int kLights = 64;
constexpr int kObjects = 1000;
constexpr int kMaxLights = 8;

struct Scene {
    std::unique_ptr<RenderDevice> device;
    // Sized at once and never grown, because the manager is handed pointers to the elements.
    std::vector<Light> lights = std::vector<Light>(kLights);
    std::vector<Vec3> objects;
    LightManager manager;

    Scene() {
        InitMathTables();
        NullBackendConfig config = DefaultNullBackendConfig();
        config.trace = false;
        device = std::make_unique<RenderDevice>(std::make_unique<NullBackend>(config));
        device->Init();
        RenderDriver* driver = device->drivers->next;
        device->SetVideoMode(nullptr, driver, 0, 1);
        renderDevice = device.get();
        manager.Reset();
        // The fixed seed gives both benchmarks the same lights and positions.
        uint32_t seed = 12345;
        auto next = [&seed](float scale) {
            // The unsigned product wraps modulo 2^32. The upper 24 bits divided by 2^24 give a
            // value from 0 to just under 1, which is then scaled.
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / 16777216.0f * scale;
        };
        for (Light& l : lights) {
            InitPointLight(&l, Vec3{next(2000), next(200), next(2000)}, 0xFFFFFFFF, 200 + next(400), 1, 0.5f,
                           0.5f, 1);
            manager.AddLight(&l, 0);
        }
        for (int i = 0; i < kObjects; ++i) objects.push_back(Vec3{next(2000), next(50), next(2000)});
    }
    ~Scene() {
        // Clears the manager while the lights, the device and the global pointer to it still
        // exist.
        manager.Clear();
        renderDevice = nullptr;
    }
};

// The same selection with every candidate gathered, then the nearest ordered by std::partial_sort.
int EnableNearestByPartialSort(LightManager& m, std::vector<LightEntry*>& candidates, const Vec3& p, float margin,
                               int maximum) {
    const int n = std::min(maximum, m.currentLimit);
    // Undoes the previous object's selection before a new one is made.
    m.ClearEnabled();
    candidates.clear();
    // A light with any of these flags is passed over; dynamic lights are left out only under
    // software lighting.
    const int mask = kLightStaticOnly | kLightIgnored | (m.softwareLighting ? kLightDynamic : 0);
    for (int32_t i = 0; i < m.lights.count && static_cast<int>(candidates.size()) < LightManager::kMaxCandidates; ++i) {
        LightEntry* e = m.lights.data[i];
        const Light& l = *e->light;
        if ((e->flags & mask) || l.diffuse.r + l.diffuse.g + l.diffuse.b < 0.0001f) continue;
        const float dx = p.x - l.position.x, dy = p.y - l.position.y, dz = p.z - l.position.z;
        // A light flagged kLightNearest counts as distance 0, so it passes the range test and
        // sorts to the front.
        e->distance = (e->flags & kLightNearest) ? 0.0f : FastSqrt(dx * dx + dy * dy + dz * dz);
        // Keeps lights whose range, widened by the margin, reaches the point: range 300 and margin
        // 30 accept distances up to 330.
        if (e->distance - l.range - margin > 0.0f) continue;
        candidates.push_back(e);
    }
    const int count = std::min(n, static_cast<int>(candidates.size()));
    // Only the first count entries are put in order. As count never exceeds the number of
    // candidates, the middle iterator is valid even for an empty list.
    std::partial_sort(candidates.begin(), candidates.begin() + count, candidates.end(),
                      [](const LightEntry* a, const LightEntry* b) { return a->distance < b->distance; });
    for (int i = 0; i < count; ++i) {
        renderDevice->LightEnable(candidates[i]->deviceIndex, true);
        // The manager's own record is filled in too, so that the next ClearEnabled knows which
        // lights are on.
        m.enabled[i] = candidates[i];
    }
    m.enabledCount = count;
    return count;
}

void BM_EnableLightsNear_ours(benchmark::State& state) {
    Scene scene;
    int64_t enabled = 0;
    // One iteration is a whole frame of 1,000 objects, which is why the rate multiplies by
    // kObjects.
    for (auto _ : state)
        for (const Vec3& p : scene.objects) enabled += scene.manager.EnableLightsNear(p, 30, 0, kMaxLights);
    benchmark::DoNotOptimize(enabled);
    state.counters["objects/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kObjects, benchmark::Counter::kIsRate);
}

void BM_EnableLightsNear_ref(benchmark::State& state) {
    Scene scene;
    std::vector<LightEntry*> candidates;
    // Reserved once to the gathering loop's limit; clear() keeps the capacity, so the timed loop
    // does not allocate for candidates.
    candidates.reserve(LightManager::kMaxCandidates);
    int64_t enabled = 0;
    for (auto _ : state)
        for (const Vec3& p : scene.objects)
            enabled += EnableNearestByPartialSort(scene.manager, candidates, p, 30, kMaxLights);
    benchmark::DoNotOptimize(enabled);
    state.counters["objects/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kObjects, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_EnableLightsNear_ours)->Name("EnableLightsNear/ours");
BENCHMARK(BM_EnableLightsNear_ref)->Name("EnableLightsNear/ref");
