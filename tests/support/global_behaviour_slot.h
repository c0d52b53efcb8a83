#pragma once
// The slot of a location's own behaviour lists that holds the id, or null.

#include <cstdint>

#include "events/behaviour/global_behaviours.h"

inline GlobalBehaviourSlot* FindGlobalSlot(const GlobalBehaviours& globals, int32_t id) {
    for (const auto& slot : globals.slots)
        if (slot->id == id) return slot.get();
    return nullptr;
}
