#pragma once
// A game started by an earlier test leaves its random table loaded, shifted by the time it was
// loaded, and every random draw would come from there. Tests that seed the runtime set the table
// aside for their own span, so their draws do not depend on what ran before.

#include <utility>

#include "foundation/math/random.h"

struct RandomTableAside {
    RandomTable kept;
    RandomTableAside() { Swap(); }
    ~RandomTableAside() { Swap(); }
    RandomTableAside(const RandomTableAside&) = delete;
    RandomTableAside& operator=(const RandomTableAside&) = delete;

private:
    void Swap() {
        std::swap(kept.values, randomTable.values);
        std::swap(kept.count, randomTable.count);
        std::swap(kept.cursor, randomTable.cursor);
    }
};
