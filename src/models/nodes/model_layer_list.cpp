/*
 * Keeps definitions sorted by name without duplicates, and deletes the shared list with its last
 * user.
 */
#include "models/nodes/model_layer_list.h"

#include <cstring>

#include "foundation/containers/binary_search.h"
#include "models/effects/model_effect_definition.h"

bool ModelLayerList::Insert(ModelEffectDefinition* definition) {
    int32_t at = 0;
    const auto byName = [](const char* name, const ModelEffectDefinition* element) {
        return std::strcmp(name, element->name.c_str());
    };
    if (BinarySearch(definitions.data, definitions.count, definition->name.c_str(), byName, &at)) return true;
    // The failed search left in at the place that keeps the names in strcmp order.
    definitions.Insert(at, &definition);
    return false;
}

void ModelLayerList::Release(ModelLayerList* list) {
    if (list && --list->refCount < 1) delete list;
}
