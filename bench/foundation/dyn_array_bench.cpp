// The growable array and the sorted search against the standard library over the same work.
#include "foundation/containers/binary_search.h"
#include "foundation/containers/dyn_array.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {
// Times growing an array by appending, growing it by inserting at scattered places, and searching
// a sorted array, each against std::vector or std::lower_bound. The append and insert loops build
// their container from empty in every timed pass, so the cost of growth and release is part of the
// result. The search loops fill their array once, before timing starts. Results are handed to
// DoNotOptimize, which keeps the measured work from being dropped. The sizes set here, 64, 1024
// and 16384 elements, apply to every pair, so keep them shared.
void SizeArgs(benchmark::internal::Benchmark* b) { b->Arg(64)->Arg(1024)->Arg(16384); }

void Append_ours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        DynArray<int> a;
        for (int i = 0; i < n; ++i) a.Append(i);
        benchmark::DoNotOptimize(a.data);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
void Append_ref(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<int> a;
        // No reserve is made on this side either, so both sides pay for their own growth policy.
        for (int i = 0; i < n; ++i) a.push_back(i);
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(Append_ours)->Name("Append/ours")->Apply(SizeArgs);
BENCHMARK(Append_ref)->Name("Append/ref")->Apply(SizeArgs);

// Pointers inserted at pseudo-random places, the way registries grow.
std::vector<int> InsertPlaces(int n) {
    std::vector<int> places(n);
    // The fixed seed gives both sides the same places in every run.
    std::mt19937 random(11);
    // Element i goes into an array that holds i elements, so the valid places are 0 to i. With i =
    // 3 the remainder is 0 to 3, where 3 means after the last element.
    for (int i = 0; i < n; ++i) places[i] = static_cast<int>(random() % static_cast<unsigned>(i + 1));
    return places;
}
void Insert_ours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<int> places = InsertPlaces(n);
    for (auto _ : state) {
        DynArray<void*> a;
        for (int i = 0; i < n; ++i) {
            // Insert is handed the address of the element, so the pointer to store first needs a
            // variable of its own.
            void* p = &places[i];
            a.Insert(places[i], &p);
        }
        benchmark::DoNotOptimize(a.data);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
void Insert_ref(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<int> places = InsertPlaces(n);
    for (auto _ : state) {
        std::vector<void*> a;
        // begin() is taken again for each insert, since an insert that reallocates invalidates
        // earlier iterators.
        for (int i = 0; i < n; ++i) a.insert(a.begin() + places[i], &places[i]);
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(Insert_ours)->Name("Insert/ours")->Apply(SizeArgs);
BENCHMARK(Insert_ref)->Name("Insert/ref")->Apply(SizeArgs);

// Even keys in the array, every key 0 .. 2n probed: half found, half missing.
int CompareIds(const int32_t& key, const int32_t& element) { return key < element ? -1 : key > element ? 1 : 0; }
// Same order as CompareIds, with the key as the first argument. Comparing instead of subtracting
// keeps the sign right where a difference would overflow.
int CompareIdsUntyped(const void* key, const void* element) {
    int32_t k = *static_cast<const int32_t*>(key), e = *static_cast<const int32_t*>(element);
    return k < e ? -1 : k > e ? 1 : 0;
}

void BinarySearch_ours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    DynArray<int32_t> a;
    for (int i = 0; i < n; ++i) a.Append(2 * i);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t key = 0; key < 2 * n; ++key) {
            int32_t index;
            sum += BinarySearch(a.data, a.count, key, CompareIds, &index) + index;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 2 * n);
}
void BinarySearch_ref(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<int32_t> a;
    for (int i = 0; i < n; ++i) a.push_back(2 * i);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t key = 0; key < 2 * n; ++key) {
            auto it = std::lower_bound(a.begin(), a.end(), key);
            // Adds the hit flag and the position. With 0 2 4 6, key 4 gives 1 + 2 and key 3 gives
            // 0 + 2. Key 7 gives end(), which must be tested before it is dereferenced, and adds
            // 4.
            sum += (it != a.end() && *it == key) + (it - a.begin());
        }
        benchmark::DoNotOptimize(sum);
    }
    // Each pass probes 2n keys, so the rate is per lookup and not per array element.
    state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BinarySearch_ours)->Name("BinarySearch/ours")->Apply(SizeArgs);
BENCHMARK(BinarySearch_ref)->Name("BinarySearch/ref")->Apply(SizeArgs);

// The untyped form with a compare function, as the registries call it.
void BinarySearchUntyped_ours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    DynArray<int32_t> a;
    for (int i = 0; i < n; ++i) a.Append(2 * i);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t key = 0; key < 2 * n; ++key) {
            int32_t index;
            sum += BinarySearch(a.data, a.count, sizeof(int32_t), &key, CompareIdsUntyped, &index) + index;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BinarySearchUntyped_ours)->Name("BinarySearchUntyped/ours")->Apply(SizeArgs);
// The typed reference is registered a second time under this name, so the untyped form has a
// partner in the report.
BENCHMARK(BinarySearch_ref)->Name("BinarySearchUntyped/ref")->Apply(SizeArgs);
}  // namespace
