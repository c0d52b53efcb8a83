#pragma once
// Stand-in for the actor until characters land: only the view record the actor view is filled with.

#include "foundation/dyn_array.h"

class Dialogue;

class Actor {
public:
    virtual ~Actor() = default;

    // The actor's dialogues the actor view lists; null: the actor has no view.
    const DynArray<Dialogue*>* viewRecord = nullptr;
};
