#pragma once
// Stand-in for the hero's equipment window until it lands: only the tab of the active hand set.

#include <cstdint>

#include "foundation/stand_in_trace.h"

class HeroEquipment {
public:
    // Shows the tab of the hero's active hand set when the window is visible. Stand-in: remembers it.
    void ShowActiveHandSet(int32_t set) {
        TraceStandIn("HeroEquipment::ShowActiveHandSet");
        shownHandSet = set;
    }
    int32_t shownHandSet = -1;
};
