// Drawing and vertex colouring of sub-mesh chains on the Null backend: draw order, passes, colour
// lists, material states, software lights, the view from above, stored lighting, fades, alpha and
// face sorting.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/draw/light_manager.h"
#include "models/mesh_test_util.h"
#include "models/mesh/material_state.h"
#include "models/mesh/mesh_instance.h"
#include "models/definitions/model_definition.h"
#include "support/identity.h"

namespace {

// Half a turn about x: up becomes down.
const Mat34 kUpsideDown = {{{1, 0, 0, 0, -1, 0, 0, 0, -1}}, {0, 0, 0}};

class MeshRenderTest : public MeshTest {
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
    std::string DrawLine(int vertices, int indices, const Texture* texture, uint32_t fvf = kSharedVertexFormat) const {
        char line[160];
        std::snprintf(line, sizeof line, "draw type=4 fvf=0x%x vertices=%d indices=%d texture0=%u", fvf, vertices,
                      indices, texture ? TraceId(texture) : 0u);
        return line;
    }
    // The colours written to the shared buffer, in order.
    std::vector<uint32_t> WrittenColours() const {
        std::vector<uint32_t> out;
        for (const SharedVertex& v : Written()) out.push_back(v.colour);
        return out;
    }
    // A white light shining straight down, selected for everything.
    void LightFromAbove() {
        lights.Reset();
        InitDirectionalLight(&sun, Vec3{0, -1, 0}, 0xFFFFFFFF, 1, 1);
        lights.AddLight(&sun, 0);
        ASSERT_EQ(lights.SelectStaticLights(Vec3{0, 0, 0}, 0, 8), 1);
    }

    LightManager lights;
    Light sun{};
};

TEST_F(MeshRenderTest, TheRestOfTheChainIsDrawnFirstAndOutOfViewPiecesAreSkipped) {
    Texture* rock = DeviceTexture("rock");
    Texture* moss = DeviceTexture("moss");
    MeshInstance mesh;
    Triangle(mesh, 0, 0, 1, 0xFF000001, &Holder("a", 0, rock));
    Add(mesh, {Vec3{1, 0, 0}, Vec3{2, 0, 0}, Vec3{1, 1, 0}, Vec3{2, 1, 0}, Vec3{3, 0, 0}, Vec3{3, 1, 0}}, 0xFF000002,
        &Holder("b", 0, moss));
    SubMesh* far = Triangle(mesh, 5000, 0, 1, 0xFF000003, &Holder("c", 0, moss));
    Triangle(mesh, 4, 0, 1, 0xFF000004);
    mesh.ComputeBox();

    const Mat34 world = Translation(0, 1, 0);
    mesh.Render(world, kContentOpaque, nullptr, nullptr);
    EXPECT_EQ(d.worldMatrix.pos.y, 1.0f);
    EXPECT_EQ(Draws(), (std::vector<std::string>{DrawLine(3, 3, nullptr), DrawLine(6, 6, moss), DrawLine(3, 3, rock)}));
    EXPECT_EQ(WrittenColours(), (std::vector<uint32_t>{0xFF000004, 0xFF000004, 0xFF000004, 0xFF000002, 0xFF000002,
                                                       0xFF000002, 0xFF000002, 0xFF000002, 0xFF000002, 0xFF000001,
                                                       0xFF000001, 0xFF000001}));
    EXPECT_EQ(nd.backend->lastIndices, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_FLOAT_EQ(Written()[3].x, 1.0f);  // vertices go to the buffer as stored, untransformed

    // Without the box test the far piece is drawn; hidden pieces and other passes never are.
    nd.backend->trace.clear();
    mesh.GetAt(1)->hidden = 1;
    far->contentFlags = 0x10;
    mesh.SubMesh::Render(kContentOpaque | 0x10, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(Draws(), (std::vector<std::string>{DrawLine(3, 3, nullptr), DrawLine(3, 3, moss), DrawLine(3, 3, rock)}));
    nd.backend->trace.clear();
    mesh.Render(world, 8, nullptr, nullptr);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(MeshRenderTest, EveryPieceTakesItsColourListEntryAndEntriesOverrideLights) {
    MeshInstance mesh;
    Triangle(mesh, 0, 0, 1, 0xFF000001);
    Triangle(mesh, 1, 0, 1, 0xFF000002, &Holder("blended", kStateKeyBlend));  // drawn in pass 8 only
    Triangle(mesh, 2, 0, 1, 0xFF000003);
    ASSERT_EQ(mesh.GetAt(1)->contentFlags, 8);
    LightFromAbove();
    const uint32_t list[] = {0xFF0000AA, 0xFF0000BB, 0};
    mesh.Render(kIdentity, kContentOpaque, list, &lights);
    // The third piece keeps its stored colours and gets no light; the first takes entry 0, not 1.
    EXPECT_EQ(WrittenColours(), (std::vector<uint32_t>{0xFF000003, 0xFF000003, 0xFF000003, 0xFF0000AA, 0xFF0000AA,
                                                       0xFF0000AA}));
    // The stored colours stay.
    EXPECT_EQ(Colours(mesh), std::vector<uint32_t>(3, 0xFF000001));
}

TEST_F(MeshRenderTest, SoftwareLightsUseTheWorldCopyElseTheWorldMatrix) {
    LightFromAbove();
    MeshInstance mesh;
    Triangle(mesh, 0, 0, 1, 0xFF000000);  // normals up: lit full from above
    mesh.Render(kIdentity, kContentOpaque, nullptr, &lights);
    EXPECT_EQ(nd.backend->lastVertices.size(), 3 * sizeof(SharedVertex));
    EXPECT_EQ(Last()[0].colour, 0xFFFFFFFFu);
    mesh.Render(kUpsideDown, kContentOpaque, nullptr, &lights);  // normals turned down: unlit
    EXPECT_EQ(Last()[0].colour, 0xFF000000u);

    // A world copy made under the identity decides, whatever matrix the draw gets.
    mesh.MakeWorldCopyChain();
    mesh.UpdateWorldVertices(kIdentity);
    mesh.Render(kUpsideDown, kContentOpaque, nullptr, &lights);
    EXPECT_EQ(Last()[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(mesh.vertices[0].colour, 0xFF000000u);

    lights.ClearSelection();
    mesh.Render(kIdentity, kContentOpaque, nullptr, &lights);
    EXPECT_EQ(Last()[0].colour, 0xFF000000u);
}

TEST_F(MeshRenderTest, MaterialStatesAndModifiersChangeOnlyTheBufferCopy) {
    Texture* rock = DeviceTexture("rock");
    Texture* frame = DeviceTexture("frame");
    struct Case {
        const char* what;
        float u, v;          // scroll offsets; both NaN: none
        uint32_t colour;     // the state's colour
        int mask;
        float expectU, expectV;
        uint32_t expectColour;
        const Texture* bound;
        uint32_t cull;
    } cases[] = {
        {"v only", 0, 0.5f, 0, kContentOpaque, 1, 0.5f, 0xFF000001, frame, D3DCULL_CW},
        {"u only", 0.5f, 0, 0, kContentOpaque, 1.5f, 0, 0xFF000001, frame, D3DCULL_CW},
        {"both and a colour", 0.25f, 0.5f, 0x80FF0000, kContentOpaque, 1.25f, 0.5f, 0x80FF0000, frame, D3DCULL_CW},
        {"no culling", 0, 0, 0, kContentOpaque | kRenderNoCulling, 1, 0, 0xFF000001, frame, D3DCULL_NONE},
        {"geometry only", 0.5f, 0.5f, 0x80FF0000, kContentOpaque | kRenderGeometryOnly, 1, 0, 0xFF000001, nullptr,
         D3DCULL_CW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshInstance mesh;
        Triangle(mesh, 0, 0, 1, 0xFF000001, &Holder("a", 0, rock));
        auto* state = new MaterialState;
        state->uvOffsets = std::make_unique<float[]>(2);
        state->uvOffsets[0] = c.u;
        state->uvOffsets[1] = c.v;
        state->colour = c.colour;
        state->currentTexture = frame;
        mesh.SetMaterialState(state);
        d.SetTexture(0, 0);
        d.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
        cachedStateKey = 0;
        nd.backend->trace.clear();
        mesh.Render(kIdentity, c.mask, nullptr, nullptr);
        ASSERT_EQ(Draws(), std::vector<std::string>{DrawLine(3, 3, c.bound)});
        EXPECT_FLOAT_EQ(Last()[1].u, c.expectU);  // vertex 1 stores u = 1, v = 0
        EXPECT_FLOAT_EQ(Last()[1].v, c.expectV);
        EXPECT_EQ(Last()[1].colour, c.expectColour);
        EXPECT_EQ(d.GetRenderState(D3DRENDERSTATE_CULLMODE), c.cull);
        EXPECT_EQ(mesh.vertices[1].u, 1.0f);
        EXPECT_EQ(mesh.vertices[1].colour, 0xFF000001u);
    }
}

TEST_F(MeshRenderTest, TopViewDrawsPreTransformedVerticesFromAbove) {
    Texture* frame = DeviceTexture("frame");
    MeshInstance mesh;
    Triangle(mesh, 2, 4, 8, 0xFF000001);
    SubMesh* b = Triangle(mesh, 0, 0, 1, 0xFF000002);
    b->MakeWorldCopy();
    b->worldCopy[2].position = {10, 6, 20};  // the world copy is used when there is one
    auto* state = new MaterialState;
    state->colour = 0xFF00FF00;
    state->currentTexture = frame;
    mesh.SetMaterialState(state);

    mesh.RenderTopView(kContentOpaque, 1, 2, 10, 0, 3, 0);
    ASSERT_EQ(Draws(), (std::vector<std::string>{DrawLine(3, 3, nullptr, kScreenVertexFormat),
                                                 DrawLine(3, 3, frame, kScreenVertexFormat)}));
    const VertexBuffer* vb = d.GetVertexBuffer(screenVertexBuffer);
    auto* v = reinterpret_cast<const ScreenVertex*>(vb->Range(0, 6));
    EXPECT_FLOAT_EQ(v[2].x, 27.0f);  // 3 x (10 - 1)
    EXPECT_FLOAT_EQ(v[2].y, 54.0f);  // 3 x (20 - 2)
    EXPECT_FLOAT_EQ(v[2].z, 0.4f);   // (10 - 6) / 10
    EXPECT_FLOAT_EQ(v[2].rhw, 1.0f);
    EXPECT_EQ(v[2].colour, 0xFF000002u);
    EXPECT_FLOAT_EQ(v[4].x, 6.0f);  // the first piece: local (3, 4, 0)
    EXPECT_FLOAT_EQ(v[4].z, 0.6f);
    EXPECT_FLOAT_EQ(v[4].u, 1.0f);
    EXPECT_EQ(v[4].colour, 0xFF00FF00u);  // the state's colour

    // A colour given replaces every colour, the state's too.
    mesh.RenderTopView(kContentOpaque, 0, 0, 10, 0, 1, 0xFF123456);
    EXPECT_EQ(Last<ScreenVertex>()[0].colour, 0xFF123456u);
}

// Stored lighting that writes the x of the lit position into blue and marks the normal's y in green.
uint32_t ColourByPosition(const Vec3& p, const Vec3& n, void* user) {
    ++*static_cast<int*>(user);
    return 0xFF000000u | (n.y > 0 ? 0xFF00u : 0u) | (static_cast<uint32_t>(p.x) & 0xFF);
}

TEST_F(MeshRenderTest, StoredLightingTakesListEntriesElseTheCallback) {
    SubMeshMaterials hidden;
    hidden.overrideFlags = kOverrideInvisible;
    MeshInstance mesh;
    SubMesh* a = Triangle(mesh, 0, 0, 1, 0xFF000001);
    a->materialSet = &hidden;
    mesh.RefreshContentFlags(true);
    SubMesh* b = Triangle(mesh, 1, 0, 1, 0xFF000002);
    SubMesh* c = Triangle(mesh, 2, 0, 1, 0xFF000003);
    const uint32_t list[] = {0xFFAAAAAA, 0xFFBBBBBB, 0};
    int calls = 0;
    mesh.ComputeColours(Translation(10, 0, 0), ColourByPosition, &calls, list);
    EXPECT_EQ(Colours(*a), std::vector<uint32_t>(3, 0xFF000001));  // never drawn: left alone
    EXPECT_EQ(Colours(*b), std::vector<uint32_t>(3, 0xFFBBBBBB));
    EXPECT_EQ(Colours(*c), (std::vector<uint32_t>{0xFF00FF0C, 0xFF00FF0D, 0xFF00FF0C}));
    EXPECT_EQ(calls, 3);

    // With world copies they are brought up to date first; turned upside down the normals face down.
    mesh.MakeWorldCopyChain();
    Mat34 turned = kUpsideDown;
    turned.pos = {20, 0, 0};
    mesh.ComputeColours(turned, ColourByPosition, &calls, nullptr);
    EXPECT_EQ(Colours(*c), (std::vector<uint32_t>{0xFF000016, 0xFF000017, 0xFF000016}));
    EXPECT_EQ(c->worldCopy[1].position.x, 23.0f);

    // On the local vertices.
    mesh.ColourVertices(ColourByPosition, &calls, nullptr);
    EXPECT_EQ(Colours(*b), (std::vector<uint32_t>{0xFF00FF01, 0xFF00FF02, 0xFF00FF01}));
    EXPECT_EQ(Colours(*a), std::vector<uint32_t>(3, 0xFF000001));
}

TEST_F(MeshRenderTest, LightingVerticesStoresTheLitColours) {
    MeshInstance mesh;
    Triangle(mesh, 0, 0, 1, 0xFF000000);
    SubMesh* b = Triangle(mesh, 1, 0, 1, 0xFF000000);
    mesh.LightVertices(&lights);  // nothing selected
    EXPECT_EQ(Colours(mesh), std::vector<uint32_t>(3, 0xFF000000));
    LightFromAbove();
    b->MakeWorldCopy();
    b->worldCopy[0].normal = {0, -1, 0};  // the world copy decides where there is one
    mesh.LightVertices(&lights);
    EXPECT_EQ(Colours(mesh), std::vector<uint32_t>(3, 0xFFFFFFFF));
    EXPECT_EQ(Colours(*b), (std::vector<uint32_t>{0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}));
}

// Alpha by height: a piece of six vertices at heights 0, 2, 5, 8, 10, 10 and a triangle from 20 to 32,
// placed 100 up.
class FadeTest : public MeshRenderTest {
protected:
    void Build(bool worldCopy) {
        Add(mesh, {Vec3{0, 0, 0}, Vec3{1, 2, 0}, Vec3{0, 5, 0}, Vec3{1, 8, 0}, Vec3{0, 10, 0}, Vec3{1, 10, 0}},
            0x10FFFFFF);
        Triangle(mesh, 0, 20, 32, 0x10FFFFFF);
        if (worldCopy) mesh.MakeWorldCopyChain();
    }
    std::vector<uint32_t> Alphas() {
        std::vector<uint32_t> out;
        for (SubMesh* p = mesh.First(); p; p = p->next)
            for (int i = 0; i < p->vertexCount; ++i) out.push_back(p->vertices[i].colour >> 24);
        return out;
    }

    MeshInstance mesh;
    const Mat34 world = Translation(0, 100, 0);
};

TEST_F(FadeTest, AlphaFollowsTheBandWithOrWithoutWorldCopies) {
    struct Case {
        const char* what;
        float low, high, fade;
        std::vector<uint32_t> alphas;
        bool hidden;  // the upper triangle
    } cases[] = {
        // fromY 102 keeps 255, toY 108 gets (1 - 0.5) x 255; 105 lies half-way.
        {"band in the first piece", 2, 8, 0.5f, {255, 255, 191, 127, 127, 127, 127, 127, 127}, false},
        // The band's top is clipped to the model's top, 132.
        {"band above the top", 0, 1000, 0.5f, {255, 247, 235, 223, 215, 215, 175, 175, 127}, false},
        {"everything below the band", 50, 60, 1.0f, {255, 255, 255, 255, 255, 255, 255, 255, 255}, false},
        // The triangle starts at the band's top (120): it lies across the band, so its one alpha
        // of 0 is not what hides it.
        {"faded away from the band's top up", 0, 20, 1.0f, {255, 229, 191, 153, 127, 127, 0, 0, 0}, false},
        {"faded away above the band", 0, 8, 1.0f, {255, 191, 95, 0, 0, 0, 0, 0, 0}, true},
    };
    for (bool worldCopy : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (worldCopy ? ", world copy" : ""));
            mesh.Clear();
            Build(worldCopy);
            mesh.FadeByHeight(world, c.low, c.high, c.fade);
            EXPECT_EQ(Alphas(), c.alphas);
            EXPECT_EQ(mesh.next->hidden, c.hidden);
            EXPECT_EQ(mesh.hidden, 0);
            EXPECT_EQ(mesh.vertices[0].colour & 0xFFFFFF, 0xFFFFFFu);
        }
    }
    // A hidden piece is not drawn until its alpha comes back.
    nd.backend->trace.clear();
    mesh.SubMesh::Render(kContentOpaque, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(Draws().size(), 1u);
    mesh.ResetAlpha();
    EXPECT_EQ(mesh.next->hidden, 0);
    EXPECT_EQ(Alphas(), std::vector<uint32_t>(9, 255));
    nd.backend->trace.clear();
    mesh.SubMesh::Render(kContentOpaque, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(Draws().size(), 2u);
    // Hidden, then crossed by a wider band that shows its lowest corners: drawn again.
    mesh.FadeByHeight(world, 0, 8, 1.0f);
    ASSERT_EQ(mesh.next->hidden, 1);
    mesh.FadeByHeight(world, 0, 30, 1.0f);
    EXPECT_EQ(mesh.next->hidden, 0);
    EXPECT_EQ(Alphas().back(), 0u);
}

TEST_F(FadeTest, SetAlphaScalesClampsAndSkipsUndrawnPieces) {
    Build(false);
    mesh.next->contentFlags = 0;
    struct Case {
        float factor;
        uint32_t alpha;
        uint8_t hidden;
    } cases[] = {{0.5f, 127, 0}, {1.0f, 255, 0}, {3.0f, 255, 0}, {0.0f, 0, 1}, {-2.0f, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        mesh.SetAlpha(c.factor);
        EXPECT_EQ(mesh.vertices[3].colour, c.alpha << 24 | 0xFFFFFF);
        EXPECT_EQ(mesh.hidden, c.hidden);
        EXPECT_EQ(mesh.next->vertices[0].colour, 0x10FFFFFFu);
        EXPECT_EQ(mesh.next->hidden, 0);
    }
}

TEST_F(MeshRenderTest, SortingOrdersTrianglesFarToNearFromTheEye) {
    ModelDefinition definition;
    definition.overrideFlags = kOverrideSortFacesGiven | kOverrideSortFaces;
    MeshInstance mesh;
    mesh.definition = &definition;
    SubMesh* plain = Add(mesh, {Vec3{0, 0, 20}, Vec3{1, 0, 20}, Vec3{0, 1, 20}, Vec3{0, 0, 0}, Vec3{1, 0, 0},
                                Vec3{0, 1, 0}},
                         0xFFFFFFFF);
    SubMesh* glass = Add(mesh, {Vec3{0, 0, 20}, Vec3{1, 0, 20}, Vec3{0, 1, 20}, Vec3{0, 0, 0}, Vec3{1, 0, 0},
                                Vec3{0, 1, 0}, Vec3{0, 0, 10}, Vec3{1, 0, 10}, Vec3{0, 1, 10}},
                         0xFFFFFFFF);
    ASSERT_NE(glass->sortTriangles, nullptr);
    ASSERT_TRUE(glass->contentFlags & kContentSortFaces);
    plain->contentFlags = kContentOpaque;  // sorting no longer asked: its sort triangles are left alone

    // A quarter turn about y, moved 50 along z: local z is world x.
    const Mat34 world = {{{0, 0, 1, 0, 1, 0, -1, 0, 0}}, {0, 0, 50}};
    auto order = [&] { return std::vector<uint16_t>(glass->indices, glass->indices + 9); };
    mesh.SortFaces(world, Vec3{100, 0, 50});
    EXPECT_EQ(order(), (std::vector<uint16_t>{3, 4, 5, 6, 7, 8, 0, 1, 2}));
    mesh.SortFaces(world, Vec3{-100, 0, 50});
    EXPECT_EQ(order(), (std::vector<uint16_t>{0, 1, 2, 6, 7, 8, 3, 4, 5}));
    EXPECT_EQ(std::vector<uint16_t>(plain->indices, plain->indices + 6), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));

    // A singular matrix leaves the eye untouched.
    const Mat34 flat = {{{0, 0, 0, 0, 0, 0, 0, 0, 0}}, {0, 0, 999}};
    mesh.SortFaces(flat, Vec3{0, 0, 100});
    EXPECT_EQ(order(), (std::vector<uint16_t>{3, 4, 5, 6, 7, 8, 0, 1, 2}));
}

TEST_F(MeshRenderTest, NormalsAreDrawnAsLinesFromEveryVertex) {
    MeshInstance mesh;
    Triangle(mesh, 0, 0, 1, 0xFFFFFFFF);
    Triangle(mesh, 3, 0, 1, 0xFFFFFFFF);
    mesh.DrawNormals(2, 0xFF00FF00);
    ASSERT_EQ(Draws().size(), 6u);
    std::vector<SharedVertex> v = Written();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_VEC3_NEAR((Vec3{v[10].x, v[10].y, v[10].z}), 3, 1, 0, 0);  // the second piece's third vertex
    EXPECT_VEC3_NEAR((Vec3{v[11].x, v[11].y, v[11].z}), 3, 3, 0, 0);
    EXPECT_EQ(v[11].colour, 0xFF00FF00u);
}

}  // namespace
