#pragma once
// The editor's marker, emitter and light-shaft kinds by their kind words, for the object text fuzz
// target: the input's kind word picks the class that reads the entry.

#include <cstring>
#include <memory>

#include "models/objects/dev_fx.h"
#include "models/objects/dev_markers.h"
#include "models/objects/dev_sound.h"
#include "models/objects/light_shaft.h"
#include "models/placed/placed_model.h"

// Null for a word that names none of them.
inline std::unique_ptr<LevelObject> MakeEditorObject(const char* kind) {
    if (!kind) return nullptr;
    if (std::strcmp(kind, "DEV_INVIS_MODEL") == 0) return std::make_unique<DevInvisModel>();
    if (std::strcmp(kind, "DEV_WATER") == 0) return std::make_unique<DevWater>();
    if (std::strcmp(kind, "DEV_POINT") == 0) return std::make_unique<DevPoint>();
    if (std::strcmp(kind, "DEV_FX") == 0) return std::make_unique<DevFx>();
    if (std::strcmp(kind, "DEV_SOUND") == 0) return std::make_unique<DevSound>();
    if (std::strcmp(kind, "SHAFT") == 0) return std::make_unique<LightShaft>();
    if (std::strcmp(kind, "MODEL") == 0) return std::make_unique<PlacedModel>();
    return nullptr;
}
