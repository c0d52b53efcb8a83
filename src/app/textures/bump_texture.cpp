#include "app/textures/bump_texture.h"

DirectDrawSurface7* CreateBumpTexture(const char* /*name*/, Texture** texture) {
    if (texture) *texture = nullptr;
    return nullptr;
}
