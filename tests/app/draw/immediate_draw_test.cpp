// Immediate shapes, the 2D brackets and the ground point under a pixel, on the Null backend.

#include "app/draw/immediate_draw.h"

#include <cstring>

#include "support/draw_test_util.h"

namespace {

using ImmediateDrawTest = DrawTest;

TEST_F(ImmediateDrawTest, ShapesWriteTheirVerticesInOrder) {
    DrawLine3D(Vec3{1, 2, 3}, Vec3{4, 5, 6}, 0xFF0000FF);
    DrawMarker3D(Vec3{10, 20, 30}, 0xFF00FF00, 2);
    DrawTriangle3D(Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, 0xFFFFFFFF);
    DrawQuad(Vec3{5, 6, 7}, 10, 20, 0xFF808080);
    DrawWireBox(Vec3{0, 0, 0}, Vec3{1, 2, 3}, 0xFFFFFFFF);
    EXPECT_EQ(Draws(), (std::vector<std::string>{Draw(D3DPT_LINELIST, 2, 0), Draw(D3DPT_LINELIST, 6, 0),
                                                 Draw(D3DPT_TRIANGLEFAN, 3, 0), Draw(D3DPT_TRIANGLEFAN, 4, 0),
                                                 Draw(D3DPT_LINELIST, 8, 24)}));
    const std::vector<SharedVertex> v = Written();
    ASSERT_EQ(v.size(), 2u + 6 + 3 + 4 + 8);
    EXPECT_VEC3_NEAR(v[1], 4, 5, 6, 0);
    EXPECT_EQ(v[1].colour, 0xFF0000FFu);
    EXPECT_EQ(v[1].nz, 0.0f);
    EXPECT_VEC3_NEAR(v[2], 8, 20, 30, 0);   // marker: x - s, x + s, then y, then z
    EXPECT_VEC3_NEAR(v[5], 10, 22, 30, 0);
    EXPECT_VEC3_NEAR(v[7], 10, 20, 32, 0);
    const SharedVertex& t2 = v[10];  // triangle: default pairs (0, 0) (0, 1) (1, 1), normal +z
    EXPECT_EQ(t2.u, 1.0f);
    EXPECT_EQ(t2.v, 1.0f);
    EXPECT_EQ(t2.nz, 1.0f);
    const SharedVertex* q = &v[11];  // quad: (x, y + h) (x, y) (x + w, y) (x + w, y + h)
    EXPECT_VEC3_NEAR(q[0], 5, 26, 7, 0);
    EXPECT_VEC3_NEAR(q[2], 15, 6, 7, 0);
    EXPECT_EQ(q[0].u, 0.0f);
    EXPECT_EQ(q[0].v, 0.0f);
    EXPECT_EQ(q[3].u, 1.0f);
    EXPECT_EQ(q[3].v, 0.0f);
    EXPECT_VEC3_NEAR(v[15 + 2], 1, 0, 3, 0);  // box corner 2 (max.x, min.y, max.z)
    EXPECT_VEC3_NEAR(v[15 + 6], 1, 2, 3, 0);
    const std::vector<uint16_t> box = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    EXPECT_EQ(nd.backend->lastIndices, box);

    const uint32_t colours[3] = {1, 2, 3};
    const float pairs[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    DrawTriangle3DColours(Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, colours, pairs);
    const std::vector<SharedVertex> t = Last();
    EXPECT_EQ(t[2].colour, 3u);
    EXPECT_FLOAT_EQ(t[2].u, 0.5f);
    EXPECT_FLOAT_EQ(t[2].v, 0.6f);
}

TEST_F(ImmediateDrawTest, BeamRunsAlongTheSegmentAndLeavesIdentityMatrix) {
    Mat34 callers = Identity();
    callers.pos = {1000, 0, 0};
    d.SetWorldMatrix(callers);
    const Vec3 from{10, 0, 0}, to{10, 0, 40};
    DrawBeam(from, to, Vec3{0, 1, 0}, 0xFFFFFFFF, 2);
    ASSERT_EQ(Draws(), std::vector<std::string>{Draw(D3DPT_TRIANGLELIST, 8, 12)});
    const std::vector<SharedVertex> v = Last();
    EXPECT_VEC3_NEAR(v[1], -2, 0, 40, 1e-3);  // local frame, z along the beam
    EXPECT_FLOAT_EQ(v[1].u, 0.01f);
    EXPECT_FLOAT_EQ(v[3].v, 0.99f);
    // The world matrix of the draw maps the local z axis onto the segment.
    const float* w = nd.backend->lastState.world;
    auto apply = [w](Vec3 p) {
        return Vec3{w[0] * p.x + w[1] * p.y + w[2] * p.z + w[9], w[3] * p.x + w[4] * p.y + w[5] * p.z + w[10],
                    w[6] * p.x + w[7] * p.y + w[8] * p.z + w[11]};
    };
    EXPECT_VEC3_NEAR(apply(Vec3{0, 0, 0}), 10, 0, 0, 1e-3);
    EXPECT_VEC3_NEAR(apply(Vec3{0, 0, 40}), 10, 0, 40, 1e-2);
    // The second quad's width (local y) stands upright: across the beam and the up vector's cross.
    const Vec3 side = apply(Vec3{0, 2, 0});
    EXPECT_NEAR(std::fabs(side.y), 2, 1e-3);
    EXPECT_EQ(std::memcmp(&d.worldMatrix, &identityMatrix, sizeof(Mat34)), 0);
}

TEST_F(ImmediateDrawTest, TwoDBracketsPutTheOriginBottomLeft) {
    identityMatrix.rot.m[4] = 3.0f;
    d.SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
    d.SetViewport({100, 100, 200, 200, 0, 1});
    Begin2D();
    EXPECT_EQ(std::memcmp(&identityMatrix, &d.worldMatrix, sizeof(Mat34)), 0);
    EXPECT_EQ(identityMatrix.rot.m[4], 1.0f);
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_ZWRITEENABLE), 0u);
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_ZFUNC), D3DCMP_ALWAYS);
    EXPECT_EQ(d.stageTextures[0], 0u);
    EXPECT_EQ(d.GetViewport().width, 800u);
    EXPECT_EQ(d.GetViewport().x, 0u);
    float x = 0, y = 0;
    ToScreen(d, Vec3{0, 0, 0}, &x, &y);
    EXPECT_NEAR(x, 0, 1e-3);
    EXPECT_NEAR(y, 600, 1e-3);
    ToScreen(d, Vec3{800, 600, 0}, &x, &y);
    EXPECT_NEAR(x, 800, 1e-3);
    EXPECT_NEAR(y, 0, 1e-3);
    End2D();
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_ZWRITEENABLE), 1u);
    EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_ZFUNC), D3DCMP_LESSEQUAL);

    Begin2D(400, 300);  // a smaller 2D space stretched over the screen
    ToScreen(d, Vec3{400, 300, 0}, &x, &y);
    EXPECT_NEAR(x, 800, 1e-3);
    EXPECT_NEAR(y, 0, 1e-3);
    End2D();
}

TEST_F(ImmediateDrawTest, GroundPointUnderTheCentreOfALookDown) {
    ApplyPerspective(d, Vec3{10, 500, 20}, Vec3{0, -1, 0}, 60, 0.75f, 1, 5000);
    d.SetLookAt(Vec3{10, 499, 20}, Vec3{0, 1, 0}, Vec3{0, 0, -1});
    Vec3 p;
    ScreenToGroundPoint(&p, 400, 300, 5);
    EXPECT_VEC3_NEAR(p, 10, 5, 20, 0.05);
}

class ClippedRectTest : public DrawTest {
protected:
    ClippedRectTest() : DrawTest(640) {}
};

TEST_F(ClippedRectTest, OffScreenRectanglesDrawNothing) {
    const float rects[][4] = {{-100, 10, -10, 20}, {-100, 10, 0, 20}, {10, -50, 20, 0}, {640, 10, 700, 20},
                              {10, 480, 20, 500}};
    for (const auto& r : rects) DrawClippedScreenRect(r[0], r[1], r[2], r[3], 0);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(ClippedRectTest, ClippingCutsTheTextureCoordinatesToMatch) {
    DrawClippedScreenRect(-50, 10, 50, 20, 0.25f);
    ASSERT_EQ(Draws(), std::vector<std::string>{Draw(D3DPT_TRIANGLEFAN, 4, 0, kScreenVertexFormat)});
    std::vector<ScreenVertex> v = Last<ScreenVertex>();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].x, 0.0f);
    EXPECT_EQ(v[2].x, 50.0f);
    EXPECT_FLOAT_EQ(v[0].u, 0.505f);
    EXPECT_FLOAT_EQ(v[2].u, 1.0f);
    EXPECT_EQ(v[1].y, 20.0f);
    EXPECT_EQ(v[1].v, 1.0f);
    EXPECT_EQ(v[3].z, 0.25f);
    EXPECT_EQ(v[3].rhw, 1.0f);

    // Cut on both sides: the scales stay those of the whole rectangle, and the right and bottom
    // coordinates run from the left and top edges as clipped.
    DrawClippedScreenRect(-50, -20, 1000, 500, 0);
    v = Last<ScreenVertex>();
    EXPECT_EQ(v[2].x, 640.0f);
    EXPECT_EQ(v[2].y, 480.0f);
    EXPECT_FLOAT_EQ(v[0].u, 50.5f / 1050.0f);
    EXPECT_FLOAT_EQ(v[2].u, 640.5f / 1050.0f);
    EXPECT_FLOAT_EQ(v[0].v, 20.5f / 520.0f);
    EXPECT_FLOAT_EQ(v[2].v, 480.5f / 520.0f);

    // Cut on the far sides alone: the near edges are the rectangle's own.
    DrawClippedScreenRect(600, 400, 700, 600, 0);
    v = Last<ScreenVertex>();
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[0].v, 0.0f);
    EXPECT_FLOAT_EQ(v[2].u, 40.5f / 100.0f);
    EXPECT_FLOAT_EQ(v[2].v, 80.5f / 200.0f);
}

}  // namespace
