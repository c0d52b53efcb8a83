// One frame of a 30-bone model playing a looping animation: our single-track mixer with its
// skeleton update against the library's own mixer cycling the same animation.
#include <benchmark/benchmark.h>

#include <string>

#include "../../tests/models/skeletal_fixture.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/library_model.h"
#include "models/skeletal/single_track_mixer.h"

namespace {

constexpr int kBones = 30;
constexpr float kFrame = 1.0f / 60;

struct Thirty {
    // Owned by each benchmark function and declared before the instance built on it, so it is
    // destroyed after that instance.
    CoreModelRecord core{"bench.mdl"};
    Thirty() {
        std::string error;
        // The skeleton goes in first, then a mesh and an animation made for the same bone count;
        // the benchmarks address both by index 0.
        core.SetCoreSkeleton(skeletal_fixture::MakeChainSkeleton(kBones), "bench.csf", &error);
        core.AddCoreMesh(skeletal_fixture::MakeChainMesh(kBones), "bench.cmf", &error);
        core.AddAnimation(skeletal_fixture::MakeBendAnimation(kBones, 2.0f));
    }
};

void SkeletalUpdateOurs(benchmark::State& state) {
    Thirty model;
    LibraryModel instance;
    std::string error;
    instance.Create(model.core, &error);
    instance.AttachMesh(0);
    // Played with kForever so that the action does not run out, however many iterations are timed.
    instance.Mixer()->ExecuteAction(0, 0, 0, 0, 1, SingleTrackMixer::kForever);
    for (auto _ : state) benchmark::DoNotOptimize(instance.Update(kFrame));
}

void SkeletalUpdateRef(benchmark::State& state) {
    Thirty model;
    CalModel instance(model.core.Core());
    instance.attachMesh(0);
    // Full weight with no fade-in, so the library's mixer blends the cycle completely from the
    // first frame.
    instance.getMixer()->blendCycle(0, 1.0f, 0.0f);
    // Each pass advances the time by 1/60 s, so a new pose is worked out instead of one being
    // repeated.
    for (auto _ : state) {
        instance.update(kFrame);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(SkeletalUpdateOurs)->Name("SkeletalUpdate/ours");
BENCHMARK(SkeletalUpdateRef)->Name("SkeletalUpdate/ref");
