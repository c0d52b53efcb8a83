// The projection conventions the drawing code relies on, against hand-computed points.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/render/direct3d_device.h"
#include "platform/render/render_math.h"
#include "platform/render_test_util.h"

namespace {

// Direct3D depth of a model-space point as the backend receives it.
float DrawnDepth(NullDevice& nd, Vec3 p) {
    int vb = nd.device->CreateVertexBuffer(0x152, 16, 36);
    int start = 0;
    nd.device->LockVertexBuffer(vb, &start, 3);
    nd.device->UnlockVertexBuffer(vb);
    EXPECT_TRUE(nd.device->DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, start, 3));
    const float* c = nd.backend->lastState.clip;
    float z = c[8] * p.x + c[9] * p.y + c[10] * p.z + c[11];
    float w = c[12] * p.x + c[13] * p.y + c[14] * p.z + c[15];
    return z / w;
}

class PerspectiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nd.device->driver, nullptr);
        ApplyPerspective(*nd.device, {0, 0, 0}, {0, 0, -1}, 90, 0.75f, 5, 12000);
    }
    NullDevice nd;
};

TEST_F(PerspectiveTest, PointsLandWhereTheCameraSeesThem) {
    struct Case {
        Vec3 point;
        float x, y;
    } cases[] = {
        {{0, 0, -100}, 400, 300},   // on the axis: the centre
        {{50, 0, -100}, 600, 300},  // to the right
        {{0, 50, -100}, 400, 100},  // above the camera: top half, y counted downwards
        {{-50, -50, -100}, 200, 500},
        {{0, 0, -5000}, 400, 300},
    };
    for (const Case& c : cases) {
        float x, y;
        ToScreen(*nd.device, c.point, &x, &y);
        EXPECT_NEAR(x, c.x, 1e-3) << c.point.x << " " << c.point.y << " " << c.point.z;
        EXPECT_NEAR(y, c.y, 1e-3) << c.point.x << " " << c.point.y << " " << c.point.z;
    }
}

TEST_F(PerspectiveTest, DepthConventions) {
    RenderDevice& d = *nd.device;
    // farPlane is the projected depth of the near plane; the far plane projects to -1.
    EXPECT_FLOAT_EQ(d.farPlane, -5.0f / 12000.0f);
    EXPECT_NEAR(Project(d, {0, 0, -5}).z, d.farPlane, 1e-7);
    EXPECT_NEAR(Project(d, {0, 0, -12000}).z, -1.0f, 1e-6);
    EXPECT_NEAR(Project(d, {0, 0, -100}).z, -100.0f / 12000.0f, 1e-7);
    EXPECT_FALSE(d.viewportTransform.orthographic);
    // The viewport's z pair turns the projected depth into 0 (eye) .. 1 (far plane).
    EXPECT_FLOAT_EQ(d.viewportTransform.scaleZ, -1.0f);
    EXPECT_FLOAT_EQ(d.viewportTransform.offsetZ, 0.0f);
    // Drawn depth follows Direct3D: 0 at the near plane, 1 at the far plane, hyperbolic between.
    EXPECT_NEAR(DrawnDepth(nd, {0, 0, -5}), 0.0f, 1e-5);
    EXPECT_NEAR(DrawnDepth(nd, {0, 0, -12000}), 1.0f, 1e-5);
    EXPECT_NEAR(DrawnDepth(nd, {0, 0, -100}), 12000.0f * 95.0f / (11995.0f * 100.0f), 1e-5);
}

TEST_F(PerspectiveTest, ViewOverPartOfThePictureShowsThatPart) {
    RenderDevice& d = *nd.device;
    float x, y;
    // Left half of the picture: its left edge and its middle fill the screen.
    ApplyPerspective(d, {0, 0, 0}, {0, 0, -1}, 90, 0.75f, 5, 12000, 0, 0, 400, 600);
    ToScreen(d, {-100, 0, -100}, &x, &y);
    EXPECT_NEAR(x, 0, 1e-3);
    ToScreen(d, {-50, 0, -100}, &x, &y);
    EXPECT_NEAR(x, 400, 1e-3);
    ToScreen(d, {0, 0, -100}, &x, &y);
    EXPECT_NEAR(x, 800, 1e-3);
    // Top half: a point above the axis is inside, one below is not.
    ApplyPerspective(d, {0, 0, 0}, {0, 0, -1}, 90, 0.75f, 5, 12000, 0, 0, 800, 300);
    ToScreen(d, {0, 50, -100}, &x, &y);
    EXPECT_NEAR(y, 200, 1e-3);
    ToScreen(d, {0, 75, -100}, &x, &y);
    EXPECT_NEAR(y, 0, 1e-3);
    ToScreen(d, {0, 0, -100}, &x, &y);
    EXPECT_NEAR(y, 600, 1e-3);
}

TEST_F(PerspectiveTest, ViewMatrixRowsAreTheCameraAxes) {
    RenderDevice& d = *nd.device;
    ApplyPerspective(d, {10, 20, 30}, {1, 0, 0}, 90, 0.75f, 5, 12000);
    const float* r = d.viewMatrix.rot.m;
    // Looking along +x: right is +z, up is +y, back is -x.
    EXPECT_NEAR(r[0], 0, 1e-6);
    EXPECT_NEAR(r[2], 1, 1e-6);
    EXPECT_NEAR(r[4], 1, 1e-6);
    EXPECT_NEAR(r[6], -1, 1e-6);
    float x, y;
    ToScreen(d, {110, 0, 30}, &x, &y);  // below the eye's height
    EXPECT_NEAR(x, 400, 1e-3);
    EXPECT_GT(y, 300);
    ToScreen(d, {110, 20, 130}, &x, &y);  // +z is to the camera's right
    EXPECT_GT(x, 400);
}

TEST_F(PerspectiveTest, DirectEscapesMatchTheDeviceMatrices) {
    RenderDevice& d = *nd.device;
    ApplyPerspective(d, {3, 4, 5}, {1, -1, -2}, 60, 0.75f, 5, 12000);
    void* out = nullptr;
    ASSERT_EQ(d.QueryInterface(IID_IDirect3DDevice7, &out), D3D_OK);
    auto* d3d = static_cast<Direct3DDevice7*>(out);
    Mat4 view, projection;
    ASSERT_EQ(d3d->GetTransform(D3DTRANSFORMSTATE_VIEW, &view), D3D_OK);
    ASSERT_EQ(d3d->GetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection), D3D_OK);
    // The Direct3D view is the plain transpose of the view matrix.
    const float* e = view.m;
    const float expectView[12] = {e[0], e[4], e[8], e[1], e[5], e[9], e[2], e[6], e[10], e[12], e[13], e[14]};
    float actual[12];
    Mat34ToFloats(d.viewMatrix, actual);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(actual[i], expectView[i], 1e-6) << i;
    // The projection transform the camera view builds from the public matrix and far plane.
    const float* p = d.projMatrix.rot.m;
    const Vec3& t = d.projMatrix.pos;
    float m[16] = {p[0], p[3], -p[6], 0, p[1], p[4], -p[7], 0, p[2], p[5], -p[8], 0, t.x, t.y, -t.z, 1};
    float a = -1.0f / m[10], f = d.farPlane;
    float q[16] = {a, 0, 0, 0, 0, a, 0, 0, 0, 0, a / (f + 1), a, 0, 0, a * f / (f + 1), 0};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[r * 4 + k] * q[k * 4 + c];
            EXPECT_NEAR(projection.m[r * 4 + c], sum, 1e-5f * (1 + std::fabs(sum))) << r << c;
        }
    // A view mirrored in the plane y = 0 set through the escape becomes the device's view: a
    // point below the plane is drawn where its mirror image above it was.
    float before[2], after[2];
    ToScreen(d, {15.25f, -8.25f, -19.5f}, &before[0], &before[1]);  // on the camera's axis
    Mat4 reflect{{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    Mat4 mirrored;
    MultiplyMatrix4(&mirrored, reflect, view);
    d3d->SetTransform(D3DTRANSFORMSTATE_VIEW, mirrored);
    ToScreen(d, {15.25f, 8.25f, -19.5f}, &after[0], &after[1]);
    EXPECT_NEAR(after[0], before[0], 1e-3);
    EXPECT_NEAR(after[1], before[1], 1e-3);
    EXPECT_NEAR(after[0], 400, 1e-2);
    EXPECT_EQ(d.IsBoxVisible({14, 7, -20}, {16, 9, -19}, 0), 2);
    EXPECT_EQ(d.IsBoxVisible({14, -9, -20}, {16, -7, -19}, 0), 0);
    d3d->SetTransform(D3DTRANSFORMSTATE_VIEW, view);
    EXPECT_EQ(d.IsBoxVisible({14, -9, -20}, {16, -7, -19}, 0), 2);
}

TEST_F(PerspectiveTest, ProcessVerticesPutsTheAxisEndsAtDepthZeroAndOne) {
    RenderDevice& d = *nd.device;
    Mat34 pv, inv;
    Mat34Multiply(&pv, d.projMatrix, d.viewMatrix);
    InverseMat34(pv, &inv);
    Vec3 nearEnd{0, 0, d.farPlane}, farEnd{0, 0, -1};
    inv.Transform(&nearEnd);
    inv.Transform(&farEnd);
    EXPECT_NEAR(nearEnd.z, -5, 1e-3);
    EXPECT_NEAR(farEnd.z, -12000, 0.5);

    void* out = nullptr;
    ASSERT_EQ(d.QueryInterface(IID_IDirect3DDevice7, &out), D3D_OK);
    auto* device = static_cast<Direct3DDevice7*>(out);
    Direct3D7* d3d = nullptr;
    ASSERT_EQ(device->GetDirect3D(&d3d), D3D_OK);
    Direct3DVertexBuffer7 *src = nullptr, *dst = nullptr;
    ASSERT_EQ(d3d->CreateVertexBuffer(D3DFVF_XYZ, 3, D3DVBCAPS_SYSTEMMEMORY, &src), D3D_OK);
    ASSERT_EQ(d3d->CreateVertexBuffer(D3DFVF_XYZRHW, 3, D3DVBCAPS_SYSTEMMEMORY, &dst), D3D_OK);
    void* data = nullptr;
    src->Lock(&data);
    Vec3 points[3] = {farEnd, {0, 0, -100}, nearEnd};
    std::memcpy(data, points, sizeof points);
    src->Unlock();
    ASSERT_EQ(dst->ProcessVertices(D3DVOP_TRANSFORM, 0, 3, src, 0, device, 0), D3D_OK);
    EXPECT_EQ(dst->ProcessVertices(D3DVOP_TRANSFORM, 1, 3, src, 0, device, 0), DDERR_INVALIDPARAMS);
    dst->Lock(&data);
    const float* v = static_cast<const float*>(data);
    EXPECT_NEAR(v[0], 400, 1e-2);
    EXPECT_NEAR(v[1], 300, 1e-2);
    EXPECT_NEAR(v[2], 1.0f, 1e-4);
    EXPECT_NEAR(v[6], 12000.0f * 95.0f / (11995.0f * 100.0f), 1e-4);
    EXPECT_NEAR(v[10], 0.0f, 1e-4);
    src->Release();
    dst->Release();
}

TEST_F(PerspectiveTest, InverseUnprojectsScreenDepthsOntoEyeAndFarPlane) {
    RenderDevice& d = *nd.device;
    d.UpdateInverseViewProjection();
    // A screen point (a, b) at depth m unprojects from (-m a, -m b, m), m = (z - offsetZ) / scaleZ.
    for (float z : {0.0f, 1.0f}) {
        float m = (z - d.viewportTransform.offsetZ) / d.viewportTransform.scaleZ;
        Vec3 v{-m * 0.5f, -m * 0.0f, m};
        d.inverseViewProjection.Transform(&v);
        if (z == 0.0f) {
            EXPECT_NEAR(v.x, 0, 1e-3);
            EXPECT_NEAR(v.z, 0, 1e-3);  // the eye
        } else {
            EXPECT_NEAR(v.z, -12000, 1);  // the far plane, half way to the right edge
            EXPECT_NEAR(v.x, 6000, 1);
        }
    }
}

TEST(OrthographicTest, TwoDimensionalSpaceHasItsOriginBottomLeft) {
    NullDevice nd;
    RenderDevice& d = *nd.device;
    d.SetProjection(1, -400, -300, 400, 300, 0.01f, -1.01f, {0, 0, 1});
    d.SetLookAt({400, 300, 0}, {0, 0, 1}, {0, 1, 0});
    EXPECT_TRUE(d.viewportTransform.orthographic);
    EXPECT_EQ(d.farPlane, 0.0f);
    float x, y;
    ToScreen(d, {0, 0, 0}, &x, &y);
    EXPECT_NEAR(x, 0, 1e-3);
    EXPECT_NEAR(y, 600, 1e-3);
    ToScreen(d, {800, 600, 0}, &x, &y);
    EXPECT_NEAR(x, 800, 1e-3);
    EXPECT_NEAR(y, 0, 1e-3);
    EXPECT_NEAR(DrawnDepth(nd, {5, 5, 0}), 0.01f / 1.02f, 1e-6);
    EXPECT_NEAR(Project(d, {5, 5, -1.01f}).z, -1.0f, 1e-6);
}

TEST(OrthographicTest, TiltedParallelViewShiftsHeightUpTheScreen) {
    NullDevice nd;
    RenderDevice& d = *nd.device;
    // Tilt of 60 degrees: the axis (0, -sin, cos) * front distance.
    d.SetProjection(1, -100, -100, 100, 100, 100, -100, {0, -86.60254f, 50});
    d.SetLookAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    EXPECT_NEAR(Project(d, {0, 0, 10}).y, 2 * 1.7320508f * 10 / 200, 1e-5);
    EXPECT_NEAR(Project(d, {0, 0, 0}).y, 0, 1e-6);
    EXPECT_NEAR(Project(d, {0, 0, 100}).z, 0, 1e-6);    // front distance: the near end
    EXPECT_NEAR(Project(d, {0, 0, -100}).z, -1, 1e-6);  // back distance: the far end
}

TEST(OrthographicTest, DegenerateWindowKeepsTheLastProjection) {
    NullDevice nd;
    RenderDevice& d = *nd.device;
    d.SetProjection(1, -400, -300, 400, 300, 0.01f, -1.01f, {0, 0, 1});
    Mat34 before = d.projMatrix;
    d.SetProjection(0, 5, -3, 5, 3, 0, -100, {0, 0, 5});
    d.SetProjection(0, -5, -3, 5, 3, 0, 0, {0, 0, 5});
    d.SetProjection(0, -5, -3, 5, 3, 0, 10, {0, 0, 5});   // far plane before the near one
    d.SetProjection(0, -5, -3, 5, 3, 0, -100, {0, 0, 0});  // centre on the window
    EXPECT_EQ(std::memcmp(&before, &d.projMatrix, sizeof before), 0);
    EXPECT_TRUE(d.viewportTransform.orthographic);
}

}  // namespace
