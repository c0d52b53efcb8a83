#pragma once
// A Null device as the program's render device while a test draws: the shared vertex buffer, the
// identity world matrix, a camera whose right is +x and up +y, no render states known to have been
// sent (cached key 0), and the texture manager on the same device. Everything is put back after.

#include "app/textures/texture_manager.h"
#include "foundation/basic_draw.h"
#include "foundation/texture_ref.h"
#include "platform/render_test_util.h"

struct FxDrawScope {
    FxDrawScope() {
        renderDevice = d;
        textureManager.device = d;
        sharedVertexBuffer = d->CreateVertexBuffer(kSharedVertexFormat, kSharedVertexCapacity, 36);
        identityMatrix = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
        d->viewMatrix.rot = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        cachedStateKey = 0;
    }
    ~FxDrawScope() {
        textureManager.Clear();
        textureManager.device = nullptr;
        renderDevice = nullptr;
        sharedVertexBuffer = 0;
        cachedStateKey = 0;
    }
    FxDrawScope(const FxDrawScope&) = delete;
    FxDrawScope& operator=(const FxDrawScope&) = delete;

    // The vertices of the last draw.
    const SharedVertex* LastVertices() const {
        return reinterpret_cast<const SharedVertex*>(nd.backend->lastVertices.data());
    }

    NullDevice nd;
    RenderDevice* d = nd.device.get();
};
