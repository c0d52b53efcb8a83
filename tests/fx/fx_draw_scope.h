#pragma once
// A Null device as the program's render device while a test draws: the shared vertex buffer, the
// identity world matrix, a camera whose right is +x and up +y, no render states known to have been
// sent (cached key 0), and the texture manager on the same device. Everything is put back after.

#include "app/textures/texture_manager.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/draw/texture_ref.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"
#include "support/shared_vertex_buffers.h"

struct FxDrawScope {
    FxDrawScope() {
        identityMatrix = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
        d->viewMatrix.rot = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        cachedStateKey = 0;
    }
    ~FxDrawScope() {
        textureManager.Clear();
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
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, d};
    ScopedValue<RenderDevice*> textureDevice{textureManager.device, d};
    SharedVertexBuffers buffers{*d};
};
