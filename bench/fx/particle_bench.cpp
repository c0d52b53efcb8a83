// A frame of 100 particle effects of one kind, 200 live particles each: the oriented update (age,
// move, land, kill, emit) and the draw's fill of one strip per emitter. Ours takes the cone's sines
// and cosines from the tables; ref is the same update with libm's sinf and cosf (the oriented
// update takes no square roots, and the draw, shared by both, neither roots nor angles).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/display_mode.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/math/random.h"
#include "fx/particles/particle_manager.h"
#include "fx/particles/particle_system.h"
#include "platform/path_resolver.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"

namespace {

constexpr int kEffects = 100;
// 20 frames a second. With the flow of 200 in the definition, each emitter adds about 10 particles
// a frame.
constexpr float kStep = 0.05f;

// 200 a second living a second: the rings stay full and overwrite their oldest.
constexpr char kDefinition[] =
    "generator\n"
    "alpha t 0 f 0 a 255\nalpha t 1000 f 0 a 0\n"
    "color t 0 f 0 c ffc040\ncolor t 1000 f 0 c 802000\n"
    "radius t 0 f 0 r 2\nradius t 1000 f 0 r 4\n"
    "flow t 0 f 0 n 200\n"
    "angle t 0 f 0 lo 0 hi 35\n"
    "initvel t 0 f 0 lo 20 hi 60\n";

// Members are destroyed in reverse order, so the systems go before the device they were made
// under. The destructor body runs ahead of both, while each system still exists to give its
// managerEntry.
struct Scene {
    std::unique_ptr<RenderDevice> device;
    std::vector<std::unique_ptr<ParticleSystem>> systems;
    std::vector<Vec3> positions;
    Mat3 orientation = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};

    Scene() {
        InitMathTables();
        CrtSeed(7);
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "veltor_bench_fx";
        std::filesystem::create_directories(folder / "data");
        // The unnamed stream closes at the end of the statement, so the definition is fully on
        // disk before the manager is asked for it. The folder name is fixed; a later Scene finds
        // the folder there and writes the file again.
        std::ofstream(folder / "data" / "spray.par", std::ios::binary) << kDefinition;
        SetDataRoot(folder.string());
        NullBackendConfig config = DefaultNullBackendConfig();
        config.trace = false;
        device = std::make_unique<RenderDevice>(std::make_unique<NullBackend>(config));
        device->Init();
        device->SetVideoMode(nullptr, device->drivers->next, 0, 1);
        renderDevice = device.get();
        CreateSharedVertexBuffers();
        for (int i = 0; i < kEffects; ++i) {
            systems.push_back(particleManager.Get("data\\spray.par"));
            systems.back()->SetGravity(40.0f);
            systems.back()->SetFloor(0.0f, 0.0f, 0.9f);
            systems.back()->Enable(true);
            // A grid of 10 by 10 emitters, 50 apart and 10 up: number 37 stands at x 350, z 150.
            positions.push_back(Vec3{static_cast<float>(i % 10) * 50.0f, 10.0f, static_cast<float>(i / 10) * 50.0f});
        }
    }
    ~Scene() {
        for (auto& system : systems) particleManager.Release(system->managerEntry);
        renderDevice = nullptr;
    }
};

// Whole milliseconds, with the fraction cut off: 0.0509 gives 50. The definition's tracks and
// lifetimes are compared in this unit.
int32_t Ms(double seconds) { return static_cast<int32_t>(seconds * 1000.0); }

// UpdateOriented of a one-emitter system as the library does it, with libm in place of the tables.
int RefUpdateOriented(ParticleSystem& e, const Vec3& position, const Mat3& orientation, float step) {
    if (e.ring.empty()) return 0;
    e.age += step;
    const ParticleDefinition& d = *e.definition;
    const int capacity = static_cast<int>(e.ring.size());
    const int before = e.liveCount;
    int toVisit = e.liveCount;
    // ringIndex is the next slot to write, so the walk starts one before it, at the newest
    // particle, and goes back in time. In a ring of 200 with ringIndex 0 the first slot visited is
    // 199.
    for (int i = e.ringIndex; toVisit > 0;) {
        i = (i == 0 ? capacity : i) - 1;
        ParticleRecord& p = e.ring[static_cast<size_t>(i)];
        // Slots are filled in order of birth and the oldest die first, so behind a dead record
        // there is nothing alive. Whatever was still to be visited comes off the count and the
        // walk ends.
        if (!p.alive) {
            e.liveCount -= toVisit;
            break;
        }
        --toVisit;
        // The age is tested before the step is added. With a life of 1000 and steps of 0.05, a
        // particle aged 0.98 passes, becomes 1.03, and is killed only in the next update.
        if (Ms(p.age) > d.particleLife) {
            p.alive = 0;
            --e.liveCount;
            continue;
        }
        p.age += step;
        p.position.x += step * p.velocity.x;
        p.position.y += step * p.velocity.y;
        p.position.z += step * p.velocity.z;
        if (e.gravity != 0.0f) p.velocity.y -= step * e.gravity;
        // Only a falling particle lands. One already on its way up is left alone, or a bounce
        // could be turned back down.
        if (p.position.y < e.floorHeight && p.velocity.y < 0.0f) {
            p.position.y = e.floorHeight + 0.001f;
            // A bounce reverses and scales the vertical speed alone: -20 with a bounce of 0.5
            // becomes 10. It skips the friction and the stop below.
            if (e.bounce != 0.0f) {
                p.velocity.y = -p.velocity.y * e.bounce;
                continue;
            }
            if (p.velocity.x != 0.0f || p.velocity.z != 0.0f) {
                p.velocity.x *= e.floorFriction;
                p.velocity.z *= e.floorFriction;
                const float s = std::fabs(p.velocity.x + p.velocity.z);
                if (e.impartFactor != 0.0f && s != 0.0f) {
                    // Part of the landing speed is turned into speed along the floor, so this must
                    // come before velocity.y is zeroed. With x 3, z 1, y -20 and a factor of 0.5,
                    // s is 4 and w is 10, giving x 10.5 and z 3.5. The test for s above keeps the
                    // division from zero.
                    const float w = std::fabs(p.velocity.y * e.impartFactor);
                    p.velocity.x += p.velocity.x / s * w;
                    p.velocity.z += p.velocity.z / s * w;
                }
            }
            p.velocity.y = 0.0f;
        }
    }
    const float rate = d.flow.EvaluateScalar(Ms(e.age) % d.generatorPeriod);
    // Written as a negation so that a NaN rate also stops here. Moving emittedTime up to the
    // present means a pause in the flow is not made up for by a burst when it resumes.
    if (!(rate > 0.0f)) {
        e.emittedTime = e.age;
        return before;
    }
    const double interval = 1.0 / rate;
    // Emits one particle per interval until the emission clock reaches the system's age. The clock
    // may end a little past it; that remainder carries over, so the rate holds over many frames.
    while (e.emittedTime < e.age) {
        ParticleRecord& p = e.ring[static_cast<size_t>(e.ringIndex)];
        // Only a dead slot raises the count. In a full ring the oldest live particle is
        // overwritten and the count stays at the capacity.
        if (!p.alive) ++e.liveCount;
        p.alive = 1;
        // Each particle is born at its own moment within the step and moved on from there below,
        // so a frame's particles are spread along their paths. At 200 a second and a step of 0.05
        // the ages run 0.05, 0.045, 0.04 and so on.
        p.age = e.age - e.emittedTime;
        const int32_t b = Ms(p.age);
        const Vec3 cone = d.angle.Evaluate(b);
        const float alpha = RandomWhole(cone.x, cone.y) * kDegToRad;
        const float beta = RandomWhole(0.0f, kTwoPi);
        const Vec3 speeds = d.initvel.Evaluate(b);
        const float speed = RandomWhole(speeds.x, speeds.y);
        // alpha is the tilt away from the y axis and beta the turn around it, so alpha 0 gives {0,
        // speed, 0}. The length is always speed; the orientation then turns the cone to the
        // emitter's axis.
        Vec3 v = {sinf(alpha) * sinf(beta) * speed, cosf(alpha) * speed, sinf(alpha) * cosf(beta) * speed};
        orientation.Transform(&v);
        p.velocity = v;
        const float age = static_cast<float>(p.age);
        p.position = {position.x + v.x * age, position.y + v.y * age, position.z + v.z * age};
        e.ringIndex = e.ringIndex + 1 == capacity ? 0 : e.ringIndex + 1;
        e.emittedTime += interval;
    }
    return before;
}

// Both sides warm up with the library's own update and differ only inside the timed loop. The draw
// is timed too, so the gap between the two results is smaller in proportion than that of the
// update alone.
void Frame(benchmark::State& state, bool ours) {
    Scene scene;
    // Two seconds first, so every ring is full.
    for (int f = 0; f < 40; ++f)
        for (int i = 0; i < kEffects; ++i)
            scene.systems[static_cast<size_t>(i)]->UpdateOriented(scene.positions[static_cast<size_t>(i)],
                                                                   scene.orientation, kStep);
    int64_t particles = 0;
    for (auto _ : state) {
        for (int i = 0; i < kEffects; ++i) {
            ParticleSystem& system = *scene.systems[static_cast<size_t>(i)];
            const Vec3& at = scene.positions[static_cast<size_t>(i)];
            particles += ours ? system.UpdateOriented(at, scene.orientation, kStep)
                              : RefUpdateOriented(system, at, scene.orientation, kStep);
            system.Render(0, 255, 1.0f);
        }
    }
    state.SetItemsProcessed(particles);
}

void ParticleUpdateOurs(benchmark::State& state) { Frame(state, true); }
void ParticleUpdateRef(benchmark::State& state) { Frame(state, false); }

}  // namespace

BENCHMARK(ParticleUpdateOurs)->Name("ParticleUpdate/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(ParticleUpdateRef)->Name("ParticleUpdate/ref")->Unit(benchmark::kMicrosecond);
