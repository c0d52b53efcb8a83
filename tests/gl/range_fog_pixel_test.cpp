#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gl_test_util.h"
#include "platform/render/render_types.h"
#include "support/pixels.h"

namespace {

struct LitVertex {  // 0x152
    float x, y, z, nx, ny, nz;
    uint32_t diffuse;
    float u, v;
};

uint32_t FloatBits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

// A white square of side 1 facing the eye, centred on (x, 0, z).
bool DrawSquare(RenderDevice& d, float x, float z) {
    const LitVertex v[6] = {{x - 0.5f, 0.5f, z, 0, 0, 1, 0xFFFFFFFFu, 0, 0},  {x + 0.5f, 0.5f, z, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
                            {x - 0.5f, -0.5f, z, 0, 0, 1, 0xFFFFFFFFu, 0, 0}, {x + 0.5f, 0.5f, z, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
                            {x + 0.5f, -0.5f, z, 0, 0, 1, 0xFFFFFFFFu, 0, 0}, {x - 0.5f, -0.5f, z, 0, 0, 1, 0xFFFFFFFFu, 0, 0}};
    const int vb = d.CreateVertexBuffer(0x152, 16, sizeof(LitVertex));
    int start = 0;
    void* room = d.LockVertexBuffer(vb, &start, 6);
    if (!room) return false;
    std::memcpy(room, v, sizeof v);
    d.UnlockVertexBuffer(vb);
    const bool drawn = d.DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, start, 6);
    d.ReleaseVertexBuffer(vb);
    return drawn;
}

using RangeFogTest = GlDeviceTest;

// Two squares at the same depth, one straight ahead and one near the view's right edge: linear
// vertex fog from 9 to 15 fogs them alike by depth (10), but by eye distance (10 and about 13.2)
// once range fog is on.
TEST_F(RangeFogTest, RangeFogCountsTheDistanceFromTheEye) {
    RenderDevice& d = *device;
    d.SetProjection(0, -1, -1, 1, 1, -1, -100, {0, 0, 0});  // 90 degrees, eye at the origin
    d.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    d.SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
    d.SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_NONE);
    d.SetRenderState(D3DRENDERSTATE_FOGVERTEXMODE, D3DFOG_LINEAR);
    d.SetRenderState(D3DRENDERSTATE_FOGSTART, FloatBits(9.0f));
    d.SetRenderState(D3DRENDERSTATE_FOGEND, FloatBits(15.0f));
    d.SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0xFF0000FFu);

    struct Seen {
        int centre, edge;
    };
    auto drawBoth = [&](bool range) {
        d.SetRenderState(D3DRENDERSTATE_RANGEFOGENABLE, range ? 1 : 0);
        d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        EXPECT_TRUE(DrawSquare(d, 0.0f, -10.0f));
        EXPECT_TRUE(DrawSquare(d, 8.5f, -10.0f));
        const std::vector<uint32_t> pixels = Colours(d);
        return Seen{Red(WorldPixel(pixels, {0.0f, 0.0f, -10.0f})), Red(WorldPixel(pixels, {8.5f, 0.0f, -10.0f}))};
    };

    const Seen byDepth = drawBoth(false);
    EXPECT_NEAR(byDepth.centre, 212, 6);  // (15 - 10) / 6 of white
    EXPECT_NEAR(byDepth.edge, byDepth.centre, 3);

    const Seen byRange = drawBoth(true);
    EXPECT_NEAR(byRange.centre, 212, 6);
    EXPECT_NEAR(byRange.edge, 77, 12);  // (15 - 13.2) / 6 of white
}

}  // namespace
