/*
 * Runs the texture manager's pending loads through one short-lived stream.
 */
#include "app/load_pending_textures.h"

#include "app/texture_manager.h"
#include "foundation/pak_stream.h"

void LoadPendingTextures() {
    PakStream stream;
    textureManager.LoadPending(stream, "");
}
