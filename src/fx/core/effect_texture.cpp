/*
 * Holds one texture reference for an effect, from reading its key to binding it for drawing. Read
 * and CopyFrom both secure the new reference before Release drops the old one.
 */
#include "fx/core/effect_texture.h"

#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "foundation/draw/texture_ref.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"

void EffectTexture::Read(ParconCursor& key) {
    const char* file = key.list && key.list->sourceFile ? key.list->sourceFile : "?";
    const int line = key.list ? key.list->line : 0;
    const char* name = key.NextPath(nullptr, true, "");
    if (!name[0]) {
        debugLog->Printf("%s, line %d: \"txr\" names no texture; ignored\n", file, line);
        return;
    }
    if (!IsSafeGamePath(name)) {
        debugLog->Printf("%s, line %d: texture \"%s\" lies outside the data folders; ignored\n", file, line, name);
        return;
    }
    // Fetched before Release, so naming the texture already held never lets its count reach zero
    // in between.
    Texture* fresh = textureManager.GetTexture(0, name);
    Release();
    texture = fresh;
    LoadPendingTextures();  // drawn from the first frame on
}

void EffectTexture::CopyFrom(const EffectTexture& other) {
    if (&other == this) return;
    // When both share one texture with two references, the count goes 2, 3, 2.
    if (other.texture) ++other.texture->refCount;
    Release();
    texture = other.texture;
}

void EffectTexture::Release() {
    if (texture) textureManager.ReleaseTexture(texture);
    // Clearing the pointer makes a second Release, such as the destructor's, do nothing.
    texture = nullptr;
}

void EffectTexture::Bind() const {
    if (texture && renderDevice) renderDevice->SetTexture(0, texture->handle);
}
