// Static models on the Null backend: the render group filter and the drawing options, picking,
// conversion into sub-mesh chains, the geometry operations, and the inverse placement.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/draw/light_manager.h"
#include "models/mesh_model_test_util.h"
#include "models/mesh_test_util.h"
#include "models/nodes/lerp_by_angle.h"
#include "models/mesh/mesh_instance.h"
#include "models/mesh/mesh_model.h"
#include "platform/render_test_util.h"
#include "support/identity.h"

namespace {

class MeshModelDrawTest : public MeshTest {
protected:
    void SetUp() override {
        MeshTest::SetUp();
        // Looking down -z at the origin from 50 away.
        ApplyPerspective(d, Vec3{0, 0, 50}, Vec3{0, 0, -1}, 60, 0.75f, 1, 1000);
    }
    void TearDown() override {
        lights.Clear();
        MeshTest::TearDown();
    }
    // Two upright triangles: the opaque "a" at x 0..1 and the blended "b" at x 2..3 (chain: b, a).
    void TwoMeshes(MeshModel& model) {
        ReadModel(model, WriteMdl2({Upright("a", "a", 0), Upright("b", "b", 2)}));
        ASSERT_EQ(model.meshCount, 2);
        model.meshes->material.stateKey = kStateKeyBlend | 0x00560000u;
    }
    int DrawCount() const { return static_cast<int>(Draws().size()); }
    std::vector<uint32_t> LastColours() const {
        std::vector<uint32_t> out;
        for (const SharedVertex& v : Last()) out.push_back(v.colour);
        return out;
    }

    LightManager lights;
};

TEST_F(MeshModelDrawTest, GroupsPickMaterialsByBlendingAndAlpha) {
    struct Case {
        int group;
        uint8_t alpha;
        int draws;
    };
    const Case cases[] = {
        {0, 255, 1},    // the opaque mesh
        {1, 255, 1},    // the blended one
        {2, 255, 1},    // as 1
        {3, 255, 2},    // every material
        {0, 200, 0},    // with alpha every material counts as blended
        {1, 200, 2},
    };
    MeshModel model;
    TwoMeshes(model);
    for (const Case& c : cases) {
        nd.backend->trace.clear();
        MeshRenderOptions o;
        o.group = c.group;
        o.alpha = c.alpha;
        model.Render(&kIdentity, o);
        EXPECT_EQ(DrawCount(), c.draws) << "group " << c.group << " alpha " << int{c.alpha};
    }
    // A key override decides instead of the meshes' keys.
    nd.backend->trace.clear();
    MeshRenderOptions o;
    o.group = 1;
    o.keyOverride = kStateKeyBlend | 0x00210000u;
    model.Render(&kIdentity, o);
    EXPECT_EQ(DrawCount(), 2);
    EXPECT_EQ(cachedStateKey, o.keyOverride);
}

TEST_F(MeshModelDrawTest, VertexColoursFollowTheOptions) {
    MeshModel model;
    TwoMeshes(model);
    const uint32_t b[] = {0x80102030u, 0xFF405060u, 0x00708090u};
    const uint32_t a[] = {0xFF000001u, 0xFF000002u, 0xFF000003u};
    const uint32_t* perVertex[] = {b, a};
    const uint32_t meshColours[] = {0xFF0000BBu, 0xFF0000AAu};
    struct Case {
        const char* what;
        uint32_t colour;
        bool vertexColours, meshColoursGiven;
        uint8_t alpha;
        std::vector<uint32_t> expected;  // mesh "b", drawn first
    };
    const Case cases[] = {
        {"nothing: white", 0, false, false, 255, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
        {"one colour", 0x12345678u, true, true, 255, {0x12345678u, 0x12345678u, 0x12345678u}},
        {"mesh colours", 0, true, true, 255, {0xFF0000BBu, 0xFF0000BBu, 0xFF0000BBu}},
        {"per vertex", 0, true, false, 255, {0x80102030u, 0xFF405060u, 0x00708090u}},
        {"per vertex, alpha scaled and truncated", 0, true, false, 200, {0x64102030u, 0xC8405060u, 0x00708090u}},
        {"one colour is never scaled", 0x80345678u, true, false, 200, {0x80345678u, 0x80345678u, 0x80345678u}},
    };
    for (const Case& c : cases) {
        nd.backend->trace.clear();
        MeshRenderOptions o;
        o.group = 3;
        o.colour = c.colour;
        o.alpha = c.alpha;
        o.vertexColours = c.vertexColours ? perVertex : nullptr;
        o.meshColours = c.meshColoursGiven ? meshColours : nullptr;
        model.Render(&kIdentity, o);
        ASSERT_EQ(DrawCount(), 2) << c.what;
        const std::vector<SharedVertex> written = Written();
        std::vector<uint32_t> colours;
        for (size_t i = written.size() - 6; i < written.size() - 3; ++i) colours.push_back(written[i].colour);
        EXPECT_EQ(colours, c.expected) << c.what;
    }
}

TEST_F(MeshModelDrawTest, TextureCoordinatesTexturesAndLights) {
    MeshModel model;
    ReadModel(model, WriteMdl2({Upright("a", "a", 0)}));
    Mesh& mesh = *model.meshes;
    mesh.uvSets[0][2] = 0.25f;  // vertex 1 at (0.25, 0.25): drawn v is 1 - 0.25
    mesh.uvSets[0][3] = 0.25f;
    Texture* own = DeviceTexture("own");
    Texture* other = DeviceTexture("other");
    mesh.material.texture = own;

    const UvShift shift[] = {{0.5f, 0.0f}};
    MeshRenderOptions o;
    o.group = 3;
    o.uvShifts = shift;
    model.Render(&kIdentity, o);
    EXPECT_FLOAT_EQ(Last()[1].u, 0.75f);
    EXPECT_FLOAT_EQ(Last()[1].v, 0.75f);
    EXPECT_NE(Draws().back().find(" texture0=" + std::to_string(TraceId(own))), std::string::npos);

    Texture* overrides[] = {other};
    o.textureOverrides = overrides;
    model.Render(&kIdentity, o);
    EXPECT_NE(Draws().back().find(" texture0=" + std::to_string(TraceId(other))), std::string::npos);
    o.untextured = true;
    model.Render(&kIdentity, o);
    EXPECT_NE(Draws().back().find(" texture0=0"), std::string::npos);

    // A point light at the origin reaches the vertices only where the world matrix leaves them.
    Light lamp{};
    InitPointLight(&lamp, Vec3{0, 0, 0}, 0xFFFFFFFFu, 10, 1, 0, 0, 1);
    lights.AddLight(&lamp, 0);
    ASSERT_EQ(lights.SelectStaticLights(Vec3{0, 0, 0}, 100, 8), 1);
    const uint32_t black[] = {0xFF000000u, 0xFF000000u, 0xFF000000u};
    const uint32_t* perVertex[] = {black};
    MeshRenderOptions lit;
    lit.group = 3;
    lit.vertexColours = perVertex;
    lit.lights = &lights;
    model.Render(&kIdentity, lit);
    EXPECT_EQ(LastColours(), std::vector<uint32_t>(3, 0xFFFFFFFFu));
    const Mat34 away = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {100, 0, 0}};
    model.Render(&away, lit);
    EXPECT_EQ(LastColours(), std::vector<uint32_t>(3, 0xFF000000u));
    EXPECT_EQ(d.worldMatrix.pos.x, 100.0f);
}

TEST_F(MeshModelDrawTest, BendMovesPerVertexColouredMeshesByHeight) {
    // A mesh from z = 0 to z = 2 in the program's frame: weight 0 at the bottom, 1 at the top.
    MeshModel model;
    ReadModel(model, WriteMdl2({MeshOf("a", "", {Vec3{0, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 0, 2}})}));
    const Vec3 bend = {4, 0, 0};
    const uint32_t white[] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    const uint32_t* perVertex[] = {white};
    struct Case {
        int fromTop;
        bool vertexColours;
        float x0, x1, x2;
    };
    const Case cases[] = {
        {0, true, 0, 1, 4},  // 4 x w^2 with w = 0, 0.5, 1
        {1, true, 4, 1, 0},
        {0, false, 0, 0, 0},  // the bend goes with per-vertex colours only
    };
    for (const Case& c : cases) {
        MeshRenderOptions o;
        o.group = 3;
        o.bend = &bend;
        o.bendFromTop = c.fromTop;
        o.vertexColours = c.vertexColours ? perVertex : nullptr;
        model.Render(&kIdentity, o);
        ASSERT_EQ(Last().size(), 3u);
        EXPECT_FLOAT_EQ(Last()[0].x, c.x0);
        EXPECT_FLOAT_EQ(Last()[1].x, c.x1);
        EXPECT_FLOAT_EQ(Last()[2].x, c.x2);
    }
}

TEST_F(MeshModelDrawTest, CullingAndPoseSource) {
    MeshModel model;
    ReadModel(model, WriteMdl2({Upright("far", "", 5000)}));
    MeshRenderOptions o;
    o.group = 3;
    o.cull = true;
    model.Render(&kIdentity, o);
    EXPECT_EQ(DrawCount(), 0);
    o.cull = false;
    model.Render(&kIdentity, o);
    EXPECT_EQ(DrawCount(), 1);

    // A pose in view draws the mesh with the pose's positions.
    MeshModel pose;
    ReadModel(pose, WriteMdl2({Upright("near", "", 0)}));
    o.cull = true;
    o.poseSource = pose.meshes;
    nd.backend->trace.clear();
    model.Render(&kIdentity, o);
    ASSERT_EQ(DrawCount(), 1);
    EXPECT_FLOAT_EQ(Last()[1].x, 1.0f);
}

class MeshModelPickTest : public MeshModelDrawTest {
protected:
    // Two triangles facing +z: the first at z = 0, the second at z = -5 (chain: far, near).
    void SetUp() override {
        MeshModelDrawTest::SetUp();
        ReadModel(model, WriteMdl2({Upright("near", "", 0, 0), Upright("far", "", 0, -5)}));
    }
    MeshModel model;
    // Scaled by 2 and moved by (10, 0, 0): the near triangle's point (0.25, 0.25, 0) is world (10.5, 0.5, 0).
    const Mat34 placed = {{{2, 0, 0, 0, 2, 0, 0, 0, 2}}, {10, 0, 0}};
    const Vec3 from = {10.5f, 0.5f, 10}, to = {10.5f, 0.5f, -20};
};

TEST_F(MeshModelPickTest, NearestHitInWorldUnits) {
    Vec3 hit = {0, 0, 0};
    float distance = 1e9f;
    ASSERT_TRUE(model.RayPick(&placed, from, to, hit, &distance));
    EXPECT_FLOAT_EQ(hit.x, 10.5f);
    EXPECT_FLOAT_EQ(hit.y, 0.5f);
    EXPECT_FLOAT_EQ(hit.z, 0.0f);
    EXPECT_FLOAT_EQ(distance, 100.0f);

    // A stored distance nearer than the model's nearest hit: false, nothing written.
    Vec3 untouched = {7, 7, 7};
    float nearer = 99.0f;
    EXPECT_FALSE(model.RayPick(&placed, from, to, untouched, &nearer));
    EXPECT_EQ(nearer, 99.0f);
    EXPECT_EQ(untouched.x, 7.0f);

    // Without a distance the first triangle tested answers (the far one: it is first in the chain),
    // and hit is left alone.
    EXPECT_TRUE(model.RayPick(&placed, from, to, untouched, nullptr));
    EXPECT_EQ(untouched.x, 7.0f);
}

TEST_F(MeshModelPickTest, ASegmentMustCrossThePlaneStrictly) {
    struct Case {
        const char* what;
        Vec3 a, b;
        bool hit;
    };
    const Case cases[] = {
        {"ends on the near plane", {10.5f, 0.5f, 10}, {10.5f, 0.5f, 0}, false},
        {"ends on it from behind", {10.5f, 0.5f, -1}, {10.5f, 0.5f, 0}, true},  // a zero distance counts as in front
        {"through it", {10.5f, 0.5f, 1}, {10.5f, 0.5f, -1}, true},
        {"beside the triangles", {14, 3, 10}, {14, 3, -20}, false},
        {"on an edge", {10.0f, 0.5f, 1}, {10.0f, 0.5f, -1}, false},
    };
    for (const Case& c : cases) {
        Vec3 hit;
        float distance = 1e9f;
        EXPECT_EQ(model.RayPick(&placed, c.a, c.b, hit, &distance), c.hit) << c.what;
    }
}

TEST_F(MeshModelDrawTest, MeshInstancesTakeTheMeshesInChainOrder) {
    Mdl2MeshDesc wall = Upright("w", "_wall", 4);
    Mdl2MeshDesc plain = Upright("p", "", 0);
    plain.uvSets[0] = {0.25f, 0.75f, 1, 1, 0, 0};
    MeshModel model;
    ReadModel(model, WriteMdl2({plain, wall, Upright("b", "blend", 2)}));
    // Chain: blend, wall, plain.
    model.meshes->material.stateKey = kStateKeyBlend;
    // An .x mesh has no colours: its pieces are white.
    model.meshes->colours.clear();
    for (Mesh* m = model.meshes; m; m = m->next) m->material.SetName(m->materialName, false);

    MeshInstance instance;
    EXPECT_EQ(model.BuildMeshInstance(&instance), &instance);
    EXPECT_EQ(instance.subMeshCount, 2);  // the wall left the drawn chain
    ASSERT_NE(instance.wallPart, nullptr);
    EXPECT_EQ(instance.vertices[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(instance.contentFlags, kContentBlended);
    const SubMesh* last = instance.GetAt(1);
    ASSERT_NE(last, nullptr);
    EXPECT_FLOAT_EQ(last->vertices[0].u, 0.25f);
    EXPECT_FLOAT_EQ(last->vertices[0].v, 0.25f);  // 1 - v
    EXPECT_EQ(last->vertices[0].colour, 0xFF000000u);
    EXPECT_FLOAT_EQ(last->vertices[2].y, 1.0f);
    EXPECT_EQ(last->indexCount, 3);
    EXPECT_EQ(instance.contentUnion, kContentBlended | kContentOpaque);

    // Writing the pose back: pieces of other sizes stop it.
    MeshModel moved;
    ReadModel(moved, WriteMdl2({Upright("p", "", 9), Upright("b", "", 7)}));
    MeshInstance two;
    ReadModel(model, WriteMdl2({Upright("p", "", 0), Upright("b", "", 2)}));
    model.BuildMeshInstance(&two);
    EXPECT_TRUE(moved.WritePoseTo(&two));
    EXPECT_FLOAT_EQ(two.vertices[0].x, 7.0f);
    EXPECT_FLOAT_EQ(two.GetAt(1)->vertices[0].x, 9.0f);
    MeshModel bigger;
    ReadModel(bigger, WriteMdl2({Upright("p", "", 3), MeshOf("b", "", {Vec3{5, 0, 0}, Vec3{6, 0, 0}, Vec3{5, 1, 0},
                                                                      Vec3{6, 1, 0}, Vec3{7, 0, 0}, Vec3{7, 1, 0}})}));
    EXPECT_FALSE(bigger.WritePoseTo(&two));
    EXPECT_FLOAT_EQ(two.vertices[0].x, 7.0f);          // the first pair differs: nothing written
    EXPECT_FLOAT_EQ(two.GetAt(1)->vertices[0].x, 9.0f);
}

TEST_F(MeshModelDrawTest, GeometryOperations) {
    MeshModel model;
    ReadModel(model, WriteMdl2({MeshOf("a", "", {Vec3{1, 2, 3}, Vec3{4, 5, 6}, Vec3{7, 8, 9}})}));
    Mesh& m = *model.meshes;
    m.normals[0] = {0, 1, 0};

    model.FlipWinding(121);  // y, as code 1
    EXPECT_FLOAT_EQ(m.positions[0].y, -2.0f);
    EXPECT_FLOAT_EQ(m.normals[0].y, -1.0f);
    EXPECT_FLOAT_EQ(m.positions[0].x, 1.0f);
    EXPECT_EQ(m.indices, (std::vector<uint16_t>{2, 1, 0}));
    model.FlipWinding(-1);  // winding only
    EXPECT_FLOAT_EQ(m.positions[0].y, -2.0f);
    EXPECT_EQ(m.indices, (std::vector<uint16_t>{0, 1, 2}));

    model.UpdateBounds();
    EXPECT_FLOAT_EQ(model.boxMin.y, -8.0f);
    EXPECT_FLOAT_EQ(model.boxMax.z, 9.0f);
    const Mat3 scaleAndTurn = {{0, 0, 2, 0, 2, 0, -2, 0, 0}};
    model.RotateVertices(scaleAndTurn);
    EXPECT_FLOAT_EQ(m.positions[0].x, 6.0f);
    EXPECT_FLOAT_EQ(m.positions[0].z, -2.0f);
    EXPECT_FLOAT_EQ(m.normals[0].y, -1.0f);  // back to unit length

    // A single vertex gives a box of no size at it; buffers are white and sized in bytes.
    MeshModel one;
    Mdl2MeshDesc single = MeshOf("a", "", {Vec3{3, 4, 5}});
    ReadModel(one, WriteMdl2({single, Upright("b", "", 0)}));
    one.UpdateBounds();
    const Mesh& last = *one.meshes->next;
    EXPECT_FLOAT_EQ(last.boxMin.x, 3.0f);
    EXPECT_FLOAT_EQ(last.boxMax.x, 3.0f);
    EXPECT_FLOAT_EQ(last.boxMax.z, 5.0f);
    EXPECT_FLOAT_EQ(one.boxMax.z, 5.0f);
}

TEST(PlacementMath, InverseUndoesAPlacement) {
    InitMathTables();
    Mat34 m;
    PlaceModelMatrix(m, 2, Vec3{1, 3, 0.5f}, Vec3{0.3f, 1.1f, -0.7f}, Vec3{5, -6, 7});
    Mat34 inverse;
    ASSERT_TRUE(Mat34Inverse(m, &inverse));
    Vec3 p = {1, 2, 3};
    m.Transform(&p);
    inverse.Transform(&p);
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.y, 2, 1e-4);
    EXPECT_NEAR(p.z, 3, 1e-4);

    const Mat34 flat = {{{1, 0, 0, 0, 0, 0, 0, 0, 1}}, {5, 5, 5}};
    EXPECT_FALSE(Mat34Inverse(flat, &inverse));
    EXPECT_EQ(inverse.rot.m[4], 1.0f);
    EXPECT_EQ(inverse.pos.x, 0.0f);
    EXPECT_EQ(SquaredDistance(Vec3{1, 2, 3}, Vec3{2, 4, 6}), 14.0f);

    // The facing lerp: the same direction is below any band, opposite ones above it.
    const Vec3 up = {0, 1, 0}, down = {0, -1, 0};
    EXPECT_EQ(LerpByAngle(up, up, 3, 9, 0.1f, 0.9f), 3.0f);
    EXPECT_EQ(LerpByAngle(up, down, 3, 9, 0.1f, 0.9f), 9.0f);
    EXPECT_FLOAT_EQ(LerpByAngle(up, Vec3{1, 0, 0}, 3, 9, 0.0f, 1.0f), 6.0f);
}

}  // namespace
