#pragma once
// Gives a sky layer its texture name directly, as its text form's "txr" key would.

#include <cstring>
#include <memory>

#include "world/sky/sky_dome.h"

inline void SetLayerTexture(SkyLayer& layer, const char* name) {
    layer.textureName.reset();
    if (!name || !*name) return;
    layer.textureName = std::make_unique<char[]>(std::strlen(name) + 1);
    std::strcpy(layer.textureName.get(), name);
}
