/*
 * Drains the texture manager's queue through a stream that lives only for this call.
 */
#include "app/textures/load_pending_textures.h"

#include "app/textures/texture_manager.h"
#include "foundation/files/pak_stream.h"

void LoadPendingTextures() {
    PakStream stream;
    textureManager.LoadPending(stream, "");
}
