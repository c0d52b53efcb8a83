#pragma once
// Stand-in for the trader's shop window until it lands: loaded by name and copied for a new owner.

#include "foundation/stand_in_trace.h"

class Actor;

class GUIShop {
public:
    virtual ~GUIShop() = default;
    // Loads the window of that name; the stand-in has nothing to load and answers false.
    bool Load(const char* /*name*/) {
        TraceStandIn("GUIShop::Load");
        return false;
    }
    GUIShop* Clone(Actor* newOwner) const {
        auto* copy = new GUIShop(*this);
        copy->owner = newOwner;
        return copy;
    }
    Actor* owner = nullptr;
};
