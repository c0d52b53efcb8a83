#pragma once
// Stand-in for the dynamic object until the characters land: what the effect lists read of an
// object that owns effect instances. It stays abstract; the object kinds come with the characters.

#include <cstdint>

#include "models/game_object.h"

class EffectInstance;
class ModelNode;

class DynamicObject : public GameObject {
public:
    DynamicObject() { classFlags |= kDynamicObjectClass; }

    // The location's effect list is removing a finished instance of this object; the object's own
    // attachment records are not kept by this stand-in.
    void ForgetFxInstance(EffectInstance* /*instance*/) {}

    ModelNode* model = nullptr;  // the model tree; not owned by this stand-in
    uint8_t alpha = 255;         // opacity used this frame: 0 hidden, 255 opaque
};
