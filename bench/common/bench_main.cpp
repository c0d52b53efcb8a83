// The benchmark programs' entry. Every benchmark times warm state, whatever ran before it:
// - the C library keeps the memory a benchmark frees instead of handing it back to the system, so
//   an iteration reuses pages already touched rather than faulting fresh ones in (how warm a pair
//   ran used to depend on whether the benchmark before it had grown the heap);
// - each benchmark runs untimed for a while first (heap, files, caches, driver), unless the
//   command line asks for another warm-up with --benchmark_min_warmup_time.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <vector>

int main(int argc, char** argv) {
    // The largest threshold the C library takes; nothing below it is mapped apart or trimmed away.
    constexpr int kKeep = 32 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kKeep);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, kKeep);
    char warmUp[] = "--benchmark_min_warmup_time=0.5";
    std::vector<char*> args(argv, argv + argc);
    // Before the caller's own switches, so that theirs win.
    args.insert(args.begin() + 1, warmUp);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
