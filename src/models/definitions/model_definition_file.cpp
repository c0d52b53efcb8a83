/*
 * Loads a file's alternative definitions and hands one out by position or by a weighted draw.
 * Loading adds the weights into a total that the draw uses as its upper bound, so a changed weight
 * needs the total changed with it. The file owns its definitions, and a picked one lives only as
 * long as the file does.
 */
#include "models/definitions/model_definition_file.h"

#include <cstring>

#include "foundation/formats/parcon.h"
#include "foundation/formats/parcon_place.h"
#include "foundation/math/random.h"
#include "foundation/formats/key_table.h"

namespace {

// The list a model definition file holds.
constexpr auto kModelFileKeys = MakeKeyTable("model definition file", "*.model",
    "model");
const KeyTableRegistration kModelFileKeysRegistered(kModelFileKeys);

}  // namespace

ModelDefinitionFile::~ModelDefinitionFile() = default;

bool ModelDefinitionFile::Load(const char* path) {
    Parcon parcon;
    if (!parcon.Load(path, false)) return false;
    name = path;
    ReadingPlace& place = DefinitionReadingPlace();
    // The place is shared between files, so a list left over from an earlier one is forgotten
    // first.
    place.list = nullptr;
    place.Run([&] {
        ParconCursor root(parcon.root);
        while (root.Next()) {
            ParconList* list = root.CurrentList();
            if (!list || !list->Name() || std::strcmp(list->Name(), kModelFileKeys("model")) != 0) continue;
            ReadingPlace::Scope scope(place, list);
            auto definition = std::make_unique<ModelDefinition>();
            // Set before reading, because sub-models copy this pointer while they are being read.
            definition->file = this;
            definition->index = static_cast<uint8_t>(definitions.size());
            ParconCursor cursor(list);
            definition->Read(cursor);
            totalWeight += definition->weight;
            definitions.push_back(std::move(definition));
        }
    });
    return true;
}

ModelDefinition* ModelDefinitionFile::Pick(int32_t index) {
    if (index >= 0 && static_cast<size_t>(index) < definitions.size()) {
        ++useCount;
        return definitions[static_cast<size_t>(index)].get();
    }
    const float r = RandomWhole(0, totalWeight);
    float sum = 0;
    // With three definitions of weight 100 and a draw of 150, the sum goes 100, then 200, so the
    // second is taken. An empty file skips the loop and counts no use.
    for (auto& definition : definitions) {
        sum += definition->weight;
        if (!(sum < r)) {
            ++useCount;
            return definition.get();
        }
    }
    return nullptr;
}
