#pragma once
// Stand-in for the dynamic object until the characters land: what the GUI asks of the hero and of
// items. It stays abstract; the object kinds come with the characters.

#include <cstdint>

#include "models/game_object.h"

class GUIMemo;

class DynamicObject : public GameObject {
public:
    DynamicObject() { classFlags |= kDynamicObjectClass; }

    // True once the object's death has completed; a plain dynamic object never dies.
    virtual bool IsDead() { return false; }
    // Appends the parts of the object's description that the flag bits 1 .. 0x1000 select to the
    // memo; this stand-in has none to write.
    virtual void DescribeAllProperties(GUIMemo* /*memo*/, uint32_t /*flags*/) {}
};
