#pragma once
// Stand-in for the dynamic object until the characters land: what the GUI asks of the hero and of
// items, and what the effect lists read of an object that owns effect instances. It stays abstract;
// the object kinds come with the characters.

#include <cstdint>

#include "models/game_object.h"

class AnimationEventData;
class EffectInstance;
class ModelNode;
class GUIMemo;

class DynamicObject : public GameObject {
public:
    DynamicObject() { classFlags |= kDynamicObjectClass; }

    // True once the object's death has completed; a plain dynamic object never dies.
    virtual bool IsDead() { return false; }
    // Appends the parts of the object's description that the flag bits 1 .. 0x1000 select to the
    // memo; this stand-in has none to write.
    virtual void DescribeAllProperties(GUIMemo* /*memo*/, uint32_t /*flags*/) {}

    // The location's effect list is removing a finished instance of this object; the object's own
    // attachment records are not kept by this stand-in.
    void ForgetFxInstance(EffectInstance* /*instance*/) {}
    // Stops the attached effects whose state flags share a bit with mask (0: all); the model tree
    // calls it with 4 when one of the object's nodes is detached. This stand-in keeps none.
    virtual void StopFxByFlags(uint32_t /*mask*/) {}
    // The same with mask 1, when an animation cycle of the tree ended.
    void StopFlaggedFx() { StopFxByFlags(1); }

    // An animation event of the object's model tree (not the texture animation events, which the
    // tree starts itself): its type word, payload, the argument the object passed to the tree's
    // update, and the event's ordinal. This stand-in handles none.
    virtual void OnModelEvent(int32_t /*type*/, AnimationEventData* /*payload*/, void* /*argument*/,
                              int32_t /*ordinal*/) {}

    ModelNode* model = nullptr;  // the model tree; not owned by this stand-in
    uint8_t alpha = 255;         // opacity used this frame: 0 hidden, 255 opaque
    uint8_t dirtyFlags = 7;      // model-change flags: 1 model matrix, 2 grid cell, 4 pass flags
};
