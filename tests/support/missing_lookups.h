#pragma once
// The misses the run has logged, for tests that check or start afresh.

#include <mutex>
#include <vector>

#include "foundation/logging/missing_lookup.h"

// Every miss of the run in the order first met.
inline std::vector<MissingLookup> MissingLookups() {
    MissingLookupRecord& run = MissingLookupsOfTheRun();
    std::lock_guard<std::mutex> hold(run.lock);
    return run.misses;
}

// Forgets the misses (a test's fresh start).
inline void ClearMissingLookups() {
    MissingLookupRecord& run = MissingLookupsOfTheRun();
    std::lock_guard<std::mutex> hold(run.lock);
    run.misses.clear();
}
