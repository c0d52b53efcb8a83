#pragma once
// Stand-in for the active box (portals, gateways and triggers) until level events land: its kind
// bit, its type and the object it leads to.

#include <cstdint>

#include "models/model_object.h"

class Actor;

class ActiveBox : public ModelObject {
public:
    ActiveBox() { kindMask |= 0x100; }

    // Looks up the object the box leads to; the stand-in keeps it in target.
    GameObject* ResolveTarget();
    // The text the info window shows while the mouse is over the box (written into buffer, 256
    // bytes); null for none, as every box of this stand-in.
    virtual const char* Caption(char* /*buffer*/) { return nullptr; }
    // The actor clicked the box: a portal, gateway or event box does its work; nothing yet.
    virtual void TryUse(Actor* /*actor*/) {}

    int32_t boxType = 0;  // 3: the location's entry point
    GameObject* target = nullptr;  // not owned
};
