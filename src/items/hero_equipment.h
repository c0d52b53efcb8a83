#pragma once
// Stand-in for the hero's equipment window until it lands: the tab of the active hand set, and the
// loading by name and copying an actor's "guiInv" needs.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/stand_in_trace.h"

class Actor;
class GUIPlace;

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
    // The place widget of that name ("pMain", "pHead", "pTrunk", "pRing0", "pHandL_0" ...); null when
    // the window has none. Stand-in: the places a caller put into places.
    GUIPlace* FindPlace(const std::string& name) const {
        for (const auto& [placeName, place] : places)
            if (placeName == name) return place;
        return nullptr;
    }
    std::vector<std::pair<std::string, GUIPlace*>> places;  // not owned
    int32_t shownHandSet = -1;
    Actor* owner = nullptr;
};
