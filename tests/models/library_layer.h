#pragma once
// A model effect definition put into the process-wide library by hand, so that model trees can
// start it by name; the library frees it when cleared.

#include <string>

#include "models/effects/model_effect_definition.h"
#include "models/effects/model_effect_library.h"

inline ModelEffectDefinition* AddLibraryLayer(const char* name, int32_t level = 0, uint8_t flags = 0) {
    auto* definition = new ModelEffectDefinition;
    definition->name = name;
    definition->fileName = std::string(name) + ".txt";
    definition->level = level;
    definition->flags = flags;
    // Found by a binary search: kept in name order.
    DynArray<ModelEffectDefinition*>& byName = modelEffectLibrary.byName;
    int32_t at = 0;
    while (at < byName.count && byName[at]->name < definition->name) ++at;
    byName.Insert(at, &definition);
    modelEffectLibrary.byFile.Append(definition);
    return definition;
}
