// A quick save's own cost against the disk's: the demo game's save tree built and written as a
// ".sav" (a temporary file made whole, then renamed) against one fwrite of as many bytes to a file
// in the same folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "characters/objects/dynamic_object.h"
#include "foundation/formats/bin_file.h"
#include "foundation/math/fast_math.h"
#include "game/session/game_session.h"
#include "platform/path_resolver.h"
#include "platform/render/direct_draw.h"
#include "platform/render_test_util.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {

constexpr const char* kSavePath = "saves\\bench.sav";

// The demo location visited as the current one, saves going to a temporary user folder.
class DemoGame {
public:
    // Each early return leaves ready false, which the benchmarks test before using anything. The
    // old data root is kept before it is replaced, and the path cache is cleared after, so no path
    // resolved under the old root is used.
    DemoGame() {
        const std::filesystem::path root = VELTOR_SOURCE_DIR;
        if (!std::filesystem::exists(root / "data" / "levels" / "demo" / "demo.trn")) return;
        previousRoot_ = DataRoot();
        SetDataRoot(root.string());
        ClearPathCache();
        InitMathTables();
        RegisterCharacterKinds();
        renderDevice = device_.device.get();
        AttachDirectDraw(*device_.device);
        // Set before the save path is resolved, so that saves land in the temporary folder and not
        // among the user's own.
        setenv("VELTOR_DATA_DIR", user_.path.c_str(), 1);
        gameSession.SetSaveDir("saves");
        if (!gameSession.LoadLocation("data\\levels\\demo\\demo.trn", 1)) return;
        std::string host;
        ready = gameSession.ResolveSavePath(kSavePath, host);
        hostPath = host;
        // The reference opens its file here with fopen, which does not create missing folders.
        std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
    }
    // Runs after an early return as well, hence the tests: an empty previousRoot_ means the root
    // was not changed, and the device is detached only if this object's is the current one. The
    // locations are released first, while device_ still exists.
    ~DemoGame() {
        gameSession.ReleaseLocations();
        gameSession.FreeSaveTree();
        gameSession.SetSaveDir(nullptr);
        if (renderDevice == device_.device.get()) {
            DetachDirectDraw(*device_.device);
            renderDevice = nullptr;
        }
        if (!previousRoot_.empty()) SetDataRoot(previousRoot_);
        ClearPathCache();
    }

    bool ready = false;
    std::string hostPath;

private:
    NullDevice device_;
    TempFolder user_{"veltor_bench_save"};
    std::string previousRoot_;
};

// The benchmark library may call this several times to settle its iteration count, and the demo is
// loaded anew each time, outside the timed loop.
void QuickSaveOurs(benchmark::State& state) {
    DemoGame game;
    if (!game.ready) {
        state.SkipWithError("the demo location is missing");
        return;
    }
    for (auto _ : state) {
        gameSession.BuildSaveTree(1);
        benchmark::DoNotOptimize(SaveBinFile(gameSession.saveTree, game.hostPath.c_str()));
    }
    // The size is read once, after the last save, and stands for every pass.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(game.hostPath)));
}

void QuickSaveRef(benchmark::State& state) {
    DemoGame game;
    if (!game.ready) {
        state.SkipWithError("the demo location is missing");
        return;
    }
    gameSession.BuildSaveTree(1);
    // One real save first, to learn how many bytes the plain write must match.
    SaveBinFile(gameSession.saveTree, game.hostPath.c_str());
    const std::vector<char> bytes(std::filesystem::file_size(game.hostPath), '\x5a');
    const std::string path = game.hostPath + ".ref";
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        // A range-for benchmark loop does not stop by itself on an error, so the return is needed
        // to keep fwrite from a null file.
        if (!file) {
            state.SkipWithError("cannot write beside the save");
            return;
        }
        benchmark::DoNotOptimize(std::fwrite(bytes.data(), 1, bytes.size(), file));
        // Closing is inside the timed part because fwrite may leave the tail of the data in the C
        // library's buffer until then.
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

}  // namespace

BENCHMARK(QuickSaveOurs)->Name("QuickSave/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(QuickSaveRef)->Name("QuickSave/ref")->Unit(benchmark::kMicrosecond);
