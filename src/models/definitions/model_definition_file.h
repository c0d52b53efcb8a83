#pragma once
// A model definition file (extension "model"): the alternative definitions of one level model, one
// per top-level "model" list. A placed model picks one of them by index or at random; files are
// shared through ModelDefinitionCache (models/definitions/model_definition_cache.h).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "models/definitions/model_definition.h"

class ModelDefinitionFile {
public:
    ModelDefinitionFile() = default;
    ~ModelDefinitionFile();
    ModelDefinitionFile(const ModelDefinitionFile&) = delete;
    ModelDefinitionFile& operator=(const ModelDefinitionFile&) = delete;

    // Parses the file and reads every root list named exactly "model" into a definition, in file
    // order; other root lists are ignored. False only when the file cannot be opened. A missing
    // required value is the Parcon reader's error, with the line of the list it was missing from.
    bool Load(const char* path);
    // The definition at index when there is one, else one drawn at random by weight; null when the
    // file has none. A definition handed out counts one more use.
    ModelDefinition* Pick(int32_t index);

    int32_t useCount = 0;  // live uses, counted by Pick and by holders that share a definition
    std::string name;      // as it was asked for; the cache's key
    float totalWeight = 0;
    std::vector<std::unique_ptr<ModelDefinition>> definitions;  // in file order
};
