#pragma once
// Vertex processing on the CPU, for a driver that draws but neither transforms nor lights (driver
// level 1): the device hands such a driver a draw's vertices already transformed, lit, fogged and
// clipped, as pre-transformed vertices, the work a Direct3D 7 device without hardware transform
// and lighting leaves to the runtime. The lighting is Direct3D 7's: material colours taken from the
// material or from the vertex colours, point, spot and directional lights with range and
// attenuation, and specular highlights seen from the vertex's eye position or from far away.

#include <cstdint>
#include <vector>

#include "platform/render/render_backend.h"

class VertexProcessor {
public:
    // Turns a draw of untransformed (XYZ) vertices into a draw of whole primitives (a triangle,
    // line or point list, not indexed) of pre-transformed vertices: XYZRHW, the lit diffuse colour,
    // the specular colour with the fog factor as its alpha, and the draw's texture coordinates.
    // outState is state with render states that say so: no lighting, and the fog taken from the
    // specular alpha. False when nothing of the draw lies inside the view volume and the enabled
    // clip planes. What out and outState point to stays valid until the next call.
    bool Process(const DrawCall& in, const DrawState& state, DrawCall& out, DrawState& outState);

    // One vertex on its way: clip-space position, distances to the user clip planes, colours as
    // floats (ARGB order: r, g, b, a) and texture coordinates.
    static constexpr int kClip = 0, kPlanes = 4, kDiffuse = kPlanes + kClipPlanes, kSpecular = kDiffuse + 4,
                         kTex = kSpecular + 4, kMaxTexSets = 8, kFloats = kTex + 2 * kMaxTexSets;
    struct Vertex {
        float f[kFloats];
    };

private:
    void Emit(const Vertex& v);
    void EmitClipped(const Vertex* const* corners, int count);

    uint32_t states_[kRenderStateCount] = {};
    std::vector<Vertex> processed_;
    std::vector<uint8_t> output_;
    int outputCount_ = 0;
    int texSets_ = 0;
    int stride_ = 0;
    uint32_t planeMask_ = 0;
    Viewport viewport_ = {};
};
