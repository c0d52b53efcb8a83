#pragma once
// Stand-in for the active box (portals, gateways and triggers) until level events land: its kind
// bit, its type and the object it leads to.

#include <cstdint>

#include "models/model_object.h"

class ActiveBox : public ModelObject {
public:
    ActiveBox() { kindMask |= 0x100; }

    // Looks up the object the box leads to; the stand-in keeps it in target.
    GameObject* ResolveTarget();

    int32_t boxType = 0;  // 3: the location's entry point
    GameObject* target = nullptr;  // not owned
};
