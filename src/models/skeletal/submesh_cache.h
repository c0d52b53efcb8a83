#pragma once
// The skinned vertices of one drawable submesh of a skeletal instance, kept between pose changes so
// that drawing, shadows and model effect layers reuse them, with a working copy for the layers.

#include <cstdint>
#include <vector>

#include "foundation/draw/basic_draw.h"
#include "foundation/math/vector.h"

class TextureRef;

struct SubmeshCache {
    int32_t vertexCount = 0;  // the library's last answer; the submesh's count at creation
    int32_t byteSize = 0;     // vertexCount at creation × 36
    std::vector<SharedVertex> vertices;
    std::vector<SharedVertex> layerVertices;
    const uint16_t* faces = nullptr;  // three per face, local to the submesh; the core model's
    int32_t faceCount = 0;
    TextureRef* material = nullptr;  // texture and MaterialFlags key of the material's map 0; the model's

    // layerVertices = vertices with du, dv added to the coordinates and color as diffuse; with a
    // distance, each position also moves distance ÷ |scaleVector| along its unit normal, so the
    // layer stands off the skin by distance in world units.
    void MakeLayerVertices(const Vec3& scaleVector, float distance, uint32_t color, float du, float dv);
    // color into the diffuse colour of every cached vertex.
    void SetColor(uint32_t color);
};
