#pragma once
// The permanent model effects (layers) of a model tree node, sorted by definition name. Copies of a
// node share one list; the last node to let go of it frees it.

#include <cstdint>

#include "foundation/containers/dyn_array.h"

class ModelEffectDefinition;

class ModelLayerList {
public:
    // Puts the definition at its place by name; true, and nothing changes, when one of that name is
    // already listed.
    bool Insert(ModelEffectDefinition* definition);
    // One more node uses the list.
    ModelLayerList* Share() {
        ++refCount;
        return this;
    }
    // One user less; the list is deleted when none is left.
    static void Release(ModelLayerList* list);

    DynArray<ModelEffectDefinition*> definitions;  // not owned; the library keeps them
    int32_t refCount = 1;
};
