#pragma once
// The files the model definition cache holds, for tests that check what it loaded and that every use
// was given back.

#include <vector>

#include "models/definitions/model_definition_cache.h"

struct ModelDefinitionCacheProbe {
    static const std::vector<ModelDefinitionFile*>& Files() { return ModelDefinitionCache::Loaded(); }
};
