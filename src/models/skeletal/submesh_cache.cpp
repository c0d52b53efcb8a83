/*
 * Builds a recoloured, texture-shifted and optionally inflated copy of the cached vertices for a
 * layer, or recolours the cached vertices themselves in place.
 */
#include "models/skeletal/submesh_cache.h"

#include "foundation/math/fast_math.h"

void SubmeshCache::MakeLayerVertices(const Vec3& scaleVector, float distance, uint32_t color, float du, float dv) {
    // A negative vertexCount becomes a huge size_t here, so the vector's own size is then the
    // limit.
    const size_t count = static_cast<size_t>(vertexCount) < vertices.size() ? static_cast<size_t>(vertexCount)
                                                                             : vertices.size();
    layerVertices.assign(vertices.begin(), vertices.end());
    float k0 = 0;
    if (distance != 0) {
        // A model scaled to nothing, or a vertex without a normal, has no direction to move in.
        const float s = Vec3Length(scaleVector);
        k0 = s > 0 ? distance / s : 0;
    }
    for (size_t i = 0; i < count; ++i) {
        SharedVertex& v = layerVertices[i];
        if (k0 != 0) {
            // The normal need not be unit length: with k0 = 2, a normal (0, 0, 4) gives k of about
            // 0.5 and moves z by about 2.
            const float l = FastSqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz);
            if (l > 0) {
                const float k = k0 / l;
                v.x += v.nx * k;
                v.y += v.ny * k;
                v.z += v.nz * k;
            }
        }
        v.u += du;
        v.v += dv;
        v.colour = color;
    }
}

void SubmeshCache::SetColor(uint32_t color) {
    for (SharedVertex& v : vertices) v.colour = color;
}
