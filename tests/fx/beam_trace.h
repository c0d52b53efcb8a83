#pragma once
// The beam of the last draw on the Null backend, read back into the world through the draw's world
// matrix, and the draw lines beams leave in the trace.

#include <cstdio>
#include <string>

#include "foundation/draw/basic_draw.h"
#include "foundation/math/vector.h"
#include "fx/fx_draw_scope.h"
#include "platform/render/render_types.h"

struct DrawnBeam {
    Vec3 from, to;
    uint32_t colour;
    float halfWidth;
};

// A point of the last draw's local frame in the world.
inline Vec3 LastDrawToWorld(const FxDrawScope& draw, const Vec3& p) {
    const float* w = draw.nd.backend->lastState.world;
    return Vec3{w[0] * p.x + w[1] * p.y + w[2] * p.z + w[9], w[3] * p.x + w[4] * p.y + w[5] * p.z + w[10],
                w[6] * p.x + w[7] * p.y + w[8] * p.z + w[11]};
}

// The beam's corners lie at (+-r, 0, 0 .. length) and (0, +-r, 0 .. length) of its local frame.
inline DrawnBeam LastBeam(const FxDrawScope& draw) {
    const SharedVertex* v = draw.LastVertices();
    return DrawnBeam{LastDrawToWorld(draw, Vec3{0, 0, 0}), LastDrawToWorld(draw, Vec3{0, 0, v[1].z}), v[0].colour,
                     v[2].x};
}

// The trace line of one indexed draw of 8 vertices and 12 indices, as a beam or a cross leaves.
inline std::string EightVertexDraw(unsigned texture = 0) {
    char line[96];
    std::snprintf(line, sizeof line, "draw type=%d fvf=0x152 vertices=8 indices=12 texture0=%u", D3DPT_TRIANGLELIST,
                  texture);
    return line;
}
