// Reading the demo worm's idle animation from disk into a core animation: our animation text reader
// against the library's own loader on the same animation saved in its binary format. Both read the
// file, build the tracks and free them again.
#include <benchmark/benchmark.h>
#include <cal3d/cal3d.h>
#include <cal3d/coretrack.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "demo_models.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "platform/path_resolver.h"

namespace {

struct Files {
    std::filesystem::path folder;
    std::string text = "data\\worm_idle.raw";
    std::string library;  // host path of the .caf
};

const Files& BenchFiles() {
    static const Files files = [] {
        Files f;
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_bench_anim_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        f.folder = pattern;
        std::filesystem::create_directories(f.folder / "data");
        std::ofstream(f.folder / "data" / "worm_idle.raw", std::ios::binary) << MakeWormIdle();
        SetDataRoot(f.folder.string());
        SkeletalModelManager manager;
        std::shared_ptr<CoreAnimationRecord> animation = manager.ReadAnimationFile(f.text);
        if (!animation) std::abort();
        f.library = (f.folder / "worm_idle.caf").string();
        if (!CalSaver::saveCoreAnimation(f.library, animation->Animation())) std::abort();
        return f;
    }();
    SetDataRoot(files.folder.string());
    return files;
}

void AnimReadOurs(benchmark::State& state) {
    const Files& files = BenchFiles();
    SkeletalModelManager manager;
    for (auto _ : state) {
        std::shared_ptr<CoreAnimationRecord> animation = manager.ReadAnimationFile(files.text);
        benchmark::DoNotOptimize(animation.get());
    }
}

void AnimReadRef(benchmark::State& state) {
    const Files& files = BenchFiles();
    for (auto _ : state) {
        CalCoreAnimationPtr animation = CalLoader::loadCoreAnimation(files.library);
        if (!animation) std::abort();
        benchmark::DoNotOptimize(animation.get());
        // The library's animation leaves its tracks to whoever built it.
        for (CalCoreTrack* track : animation->getListCoreTrack()) {
            track->destroy();
            delete track;
        }
        animation->getListCoreTrack().clear();
    }
}

}  // namespace

BENCHMARK(AnimReadOurs)->Name("AnimRead/ours");
BENCHMARK(AnimReadRef)->Name("AnimRead/ref");
