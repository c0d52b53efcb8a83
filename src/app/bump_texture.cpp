/*
 * Makes no texture: returns null and clears the caller's pointer if given.
 */
#include "app/bump_texture.h"

void* CreateBumpTexture(const char* /*name*/, Texture** texture) {
    if (texture) *texture = nullptr;
    return nullptr;
}
