#pragma once
// Stand-in for the active box (portals, gateways and triggers) until level events land: its kind
// bit, its kind, the location and entry it leads to and the object it reveals.

#include <cstdint>
#include <string>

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

    // Where a traveller arriving at the box stands and looks. Stand-in: the box's own position and
    // facing.
    void TargetPosition(Vec3& position, Vec3* direction);

    int32_t kind = 0;      // 2: return portal; 3: gateway and the location's entry point
    std::string parStr0;   // the location it leads to
    std::string parStr1;   // the entry object there; empty: none
    uint8_t parBool0 = 0;  // keep: the location left stays in memory
    uint8_t parBool1 = 0;  // reverse: arrivals look along the box's facing, not against it
    GameObject* target = nullptr;  // not owned
};
