#pragma once
// Stand-in for the hero's equipment window until it lands: the tab of the active hand set, and the
// loading by name and copying an actor's "guiInv" needs.

#include <cstdint>

#include "foundation/stand_in_trace.h"

class Actor;

class HeroEquipment {
public:
    virtual ~HeroEquipment() = default;
    // Shows the tab of the hero's active hand set when the window is visible. Stand-in: remembers it.
    void ShowActiveHandSet(int32_t set) {
        TraceStandIn("HeroEquipment::ShowActiveHandSet");
        shownHandSet = set;
    }
    // Loads the window of that name. Stand-in: nothing to load, false.
    bool Load(const char* /*name*/) {
        TraceStandIn("HeroEquipment::Load");
        return false;
    }
    HeroEquipment* Clone(Actor* newOwner) const {
        auto* copy = new HeroEquipment(*this);
        copy->owner = newOwner;
        return copy;
    }
    int32_t shownHandSet = -1;
    Actor* owner = nullptr;
};
