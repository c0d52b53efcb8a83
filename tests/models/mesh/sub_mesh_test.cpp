// Building sub-mesh chains: appending, collision and path parts taken out by name, material flags,
// boxes, world copies, look-ups, the vertex colour store and material states.

#include "models/mesh/sub_mesh.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/textures/texture_manager.h"
#include "foundation/files/file_stream.h"
#include "models/mesh_test_util.h"
#include "models/mesh/material_state.h"
#include "models/mesh/mesh_instance.h"
#include "models/definitions/model_definition.h"

namespace {

using SubMeshTest = MeshTest;

// Collects the drawn pieces in order by following next from First(). Parts that were taken out by
// name hang on their own slots and do not appear, and an emptied instance gives an empty vector.
std::vector<SubMesh*> Chain(MeshInstance& mesh) {
    std::vector<SubMesh*> out;
    for (SubMesh* p = mesh.First(); p; p = p->next) out.push_back(p);
    return out;
}

// The instance is itself a sub-mesh and serves as its own first piece; only later pieces are
// separate objects linked behind it. That is why a equals &mesh, and why code walking the chain
// has to start from First() to notice an instance without pieces.
TEST_F(SubMeshTest, AppendingFillsTheInstanceFirstThenLinksPieces) {
    MeshInstance mesh;
    EXPECT_EQ(mesh.First(), nullptr);
    SubMesh* a = Triangle(mesh, 0, 0, 1, 0xFF000001);
    // Six vertices make two triangles, so the totals below are 3 + 6 + 3 = 12 vertices and 4
    // triangles.
    SubMesh* b = Add(mesh, {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 1, 0}, Vec3{2, 0, 0}, Vec3{2, 1, 0}},
                     0xFF000002);
    SubMesh* c = Triangle(mesh, 5, 0, 1, 0xFF000003);
    EXPECT_EQ(a, &mesh);
    EXPECT_EQ(Chain(mesh), (std::vector<SubMesh*>{a, b, c}));
    EXPECT_EQ(b->previous, a);
    EXPECT_EQ(c->previous, b);
    EXPECT_EQ(mesh.last, c);
    for (SubMesh* p : {a, b, c}) EXPECT_EQ(p->owner, &mesh);
    EXPECT_EQ(mesh.subMeshCount, 3);
    EXPECT_EQ(mesh.totalVertexCount, 12);
    EXPECT_EQ(mesh.CountTriangles(), 4);
    EXPECT_EQ(mesh.GetAt(2), c);
    EXPECT_EQ(mesh.GetAt(3), nullptr);
    EXPECT_EQ(mesh.GetAt(-1), nullptr);
    EXPECT_EQ(mesh.IndexOf(b), 1);
    // The search runs forward from the piece asked, so b does not find a, which lies before it.
    EXPECT_EQ(b->IndexOf(a), -1);

    // New room keeps the vertices it still has, zeroes the rest and empties the triangle list.
    b->AllocateVertices(8);
    // A vertex takes 36 bytes, so 8 of them take 288.
    EXPECT_EQ(b->vertexBytes, 8 * 36);
    // The sixth vertex was at x = 2 before the call and is still there; the eighth is new and
    // reads as zero.
    EXPECT_EQ(b->vertices[5].x, 2.0f);
    EXPECT_EQ(b->vertices[7].colour, 0u);
    EXPECT_EQ(b->indexCount, 0);
    EXPECT_EQ(b->indices, nullptr);
}

// The material's name decides, by an exact match that respects case: _Wall, _walls and wall stay
// ordinary pieces. The forced name has to be told apart from _cut_paths, which it begins with,
// since both fill the same slot and differ only in the mask.
TEST_F(SubMeshTest, SpecialNamesTakeTheLastPieceOutOfTheDrawnChain) {
    struct Case {
        const char* name;
        SubMesh* MeshInstance::*slot;  // null: stays in the drawn chain
        // A wall fills its slot but sets no bit, so specialMask cannot tell whether there is one.
        uint8_t mask;
    } cases[] = {
        {"_cut_paths", &MeshInstance::cutPathsPart, kSpecialCutPaths},
        {"_cut_paths_force", &MeshInstance::cutPathsPart, kSpecialCutPaths | kSpecialForcedCutPaths},
        {"_paths", &MeshInstance::pathsPart, kSpecialPaths},
        {"_wall", &MeshInstance::wallPart, 0},
        {"_Wall", nullptr, 0},
        {"_walls", nullptr, 0},
        {"_paths2", nullptr, 0},
        {"_cut_paths_forced", nullptr, 0},
        {"wall", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshInstance mesh;
        Triangle(mesh, 0, 0, 1, 0xFF000001);
        // The holder is applied while this piece is the last of the chain, which is the condition
        // for taking it out.
        SubMesh* special = Triangle(mesh, 3, 0, 1, 0xFF000002, &Holder(c.name));
        if (!c.slot) {
            EXPECT_EQ(mesh.last, special);
            EXPECT_EQ(mesh.subMeshCount, 2);
            EXPECT_EQ(mesh.specialMask, 0);
            continue;
        }
        EXPECT_EQ(mesh.*c.slot, special);
        // Taking the piece out cuts the links on both sides and takes its three vertices off the
        // totals, leaving the instance as a chain of one.
        EXPECT_EQ(mesh.last, &mesh);
        EXPECT_EQ(mesh.next, nullptr);
        EXPECT_EQ(special->previous, nullptr);
        EXPECT_EQ(mesh.subMeshCount, 1);
        EXPECT_EQ(mesh.totalVertexCount, 3);
        EXPECT_EQ(mesh.specialMask, c.mask);
    }
}

TEST_F(SubMeshTest, SpecialPartsReplaceEachOtherAndStayOnlyWhenLast) {
    MeshInstance mesh;
    Triangle(mesh, 0, 0, 1, 0xFF000001);
    Triangle(mesh, 1, 0, 1, 0xFF000002, &Holder("_cut_paths"));
    // Both names share one slot, so the later piece takes the place of the earlier one and its
    // forced bit joins the mask.
    SubMesh* forced = Triangle(mesh, 2, 0, 1, 0xFF000003, &Holder("_cut_paths_force"));
    EXPECT_EQ(mesh.cutPathsPart, forced);  // the earlier part is destroyed (a leak would show)
    EXPECT_EQ(mesh.specialMask, kSpecialCutPaths | kSpecialForcedCutPaths);

    // A paths piece that is no longer last when its material comes stays drawn.
    SubMesh* early = mesh.AppendSubMesh(3);
    SubMesh* later = Triangle(mesh, 4, 0, 1, 0xFF000004);
    // Only the last piece can leave the chain; early has one behind it, so the name has no effect
    // on the slot or the mask.
    early->SetMaterial(Holder("_paths"));
    EXPECT_EQ(mesh.pathsPart, nullptr);
    EXPECT_EQ(Chain(mesh), (std::vector<SubMesh*>{&mesh, early, later}));
    EXPECT_EQ(mesh.specialMask, kSpecialCutPaths | kSpecialForcedCutPaths);
}

// The first piece lives inside the instance and cannot be unlinked from it. Its vertices and
// indices are handed to a new sub-mesh that becomes the wall part, and the instance is left empty,
// with last null and its counts at zero, until the next piece is appended.
TEST_F(SubMeshTest, AFirstPieceNamedWallMovesTheInstancesOwnDataOut) {
    MeshInstance mesh;
    Triangle(mesh, 7, 0, 2, 0xFF123456, &Holder("_wall"));
    ASSERT_NE(mesh.wallPart, nullptr);
    EXPECT_NE(mesh.wallPart, &mesh);
    EXPECT_EQ(mesh.last, nullptr);
    EXPECT_EQ(mesh.First(), nullptr);
    EXPECT_EQ(mesh.subMeshCount, 0);
    EXPECT_EQ(mesh.totalVertexCount, 0);
    EXPECT_EQ(mesh.vertices, nullptr);
    EXPECT_EQ(mesh.indexCount, 0);
    ASSERT_EQ(mesh.wallPart->vertexCount, 3);
    EXPECT_EQ(mesh.wallPart->vertices[0].x, 7.0f);
    EXPECT_EQ(mesh.wallPart->indexCount, 3);
    // The moved part still belongs to the instance, although it is no longer in its chain.
    EXPECT_EQ(mesh.wallPart->owner, &mesh);

    // The next piece is the instance's own piece again.
    SubMesh* first = Triangle(mesh, 1, 0, 1, 0xFF000001);
    EXPECT_EQ(first, &mesh);
    EXPECT_EQ(mesh.vertices[0].x, 1.0f);
    EXPECT_EQ(mesh.subMeshCount, 1);
    EXPECT_EQ(mesh.totalVertexCount, 3);

    // The drawn box leaves the wall out; the path parts are inside it.
    Triangle(mesh, 20, 5, 9, 0xFF000002, &Holder("_paths"));
    mesh.ComputeBox();
    // The instance's own piece covers x 1..2 and y 0..1, the paths part x 20..21 and y 5..9;
    // together they give the corners (1, 0) and (21, 9).
    EXPECT_VEC3_NEAR(mesh.instanceMin, 1, 0, 0, 0);
    EXPECT_VEC3_NEAR(mesh.instanceMax, 21, 9, 0, 0);
}

// Several flags come in pairs, where one bit says that a setting is given and the next holds its
// value: 0x1 with 0x2 for transparency, 0x20 with 0x40 for two sides, 0x1000 with 0x2000 for
// sorting. A value counts only with its first bit, and a first bit alone means the setting is off.
// The pass bits 0x4, 0x8 and 0x10 go straight into the content flags of a transparent piece.
TEST_F(SubMeshTest, MaterialFlagsGiveContentFlagsAndRenderKey) {
    const uint32_t opaqueKey = MakeStateKey(false, 2, 1, false);
    const uint32_t blendKey = MakeStateKey(true, 2, 2, false);
    const uint32_t transparentKey = MakeStateKey(true, 5, 6, false);
    struct Case {
        const char* what;
        uint32_t textureKey, flags;
        // Without transparency flags the texture decides: 1 for an opaque one and 8 for a blending
        // one. Sorting adds 0x200, so sorted opaque faces give 0x201.
        int16_t content;
        // It is 0 without flags and for an invisible piece; the other cases start from the
        // texture's own key or the transparent one and then change single bits.
        uint32_t key;
        bool sorts;
    } cases[] = {
        {"no flags, opaque texture", opaqueKey, 0, 1, 0, false},
        {"no flags, blending texture", blendKey, 0, 8, 0, false},
        {"transparent in pass 8", opaqueKey, 0x1 | 0x2 | 0x8, 8, transparentKey, false},
        {"transparent in passes 4 and 0x10", blendKey, 0x1 | 0x2 | 0x4 | 0x10, 0x14, transparentKey, false},
        {"transparent in no pass", opaqueKey, 0x1 | 0x2, 0, transparentKey, false},
        {"opaque forced on a blending texture", blendKey, 0x1, 1, blendKey & ~kStateKeyBlend, false},
        {"invisible", blendKey, 0x80 | 0x1 | 0x2 | 0x8, 0, 0, false},
        {"sorted faces", opaqueKey, 0x1000 | 0x2000, 0x201, opaqueKey, true},
        {"sorted transparent faces", opaqueKey, 0x3000 | 0x1 | 0x2 | 0x8, 0x208, transparentKey, true},
        {"sorting given, not asked", opaqueKey, 0x1000, 1, opaqueKey, false},
        {"two-sided", opaqueKey, 0x20 | 0x40, 1, opaqueKey | kStateKeyTwoSided, false},
        {"two-sidedness given, not asked", opaqueKey, 0x20, 1, opaqueKey, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshInstance mesh;
        ModelDefinition definition;
        // The flags must be in place before the piece is added, because its content flags and
        // render key are worked out when it receives its material.
        definition.overrideFlags = c.flags;
        mesh.definition = &definition;
        // The second triangle lies at z = 1, so its centre for sorting is (1/3, 1/3, 1).
        SubMesh* piece = Add(mesh, {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}, Vec3{1, 0, 1}, Vec3{0, 1, 1}},
                             0xFFFFFFFF, &Holder("glass", c.textureKey));
        EXPECT_EQ(piece->contentFlags, c.content);
        EXPECT_EQ(piece->renderKey, c.key);
        EXPECT_EQ(piece->sortTriangles != nullptr, c.sorts);
        if (c.sorts) {
            EXPECT_EQ(piece->sortTriangleCount, 2);
            EXPECT_VEC3_NEAR(piece->sortTriangles[1].centre, 1 / 3.0f, 1 / 3.0f, 1, 1e-6);
        }
        // With a single piece, the instance's union equals that piece's content flags.
        EXPECT_EQ(mesh.RefreshContentFlags(false), c.content);
    }
}

// Each source names a different pass, so the resulting content tells which one was used: 0x4 for
// the definition, 0x10 for the set, and 0 for the state's material, which hides the piece.
TEST_F(SubMeshTest, FlagsComeFromTheStatesMaterialElseTheSetElseTheDefinition) {
    MeshInstance mesh;
    ModelDefinition definition;
    definition.overrideFlags = 0x1 | 0x2 | 0x4;
    SubMeshMaterials set;
    set.overrideFlags = 0x1 | 0x2 | 0x10;
    ModelMaterial material;
    material.overrideFlags = 0x80;
    mesh.definition = &definition;
    SubMesh* a = Triangle(mesh, 0, 0, 1, 0xFFFFFFFF);
    SubMesh* b = Triangle(mesh, 1, 0, 1, 0xFFFFFFFF);
    SubMesh* c = Triangle(mesh, 2, 0, 1, 0xFFFFFFFF);
    // A plain assignment recomputes nothing; the refresh with true below is what makes b follow
    // its set.
    b->materialSet = &set;
    c->materialSet = &set;
    auto* state = new MaterialState;
    state->material = &material;
    // The piece takes ownership of the state, so it must come from new and not be deleted here.
    c->SetMaterialState(state);
    EXPECT_EQ(c->contentFlags, 0);  // the state's material hides it at once
    // The union takes 0x4 from a and 0x10 from b, while the hidden c adds nothing.
    EXPECT_EQ(mesh.RefreshContentFlags(true), 0x4 | 0x10);
    EXPECT_EQ(a->contentFlags, 0x4);
    EXPECT_EQ(b->contentFlags, 0x10);
    EXPECT_EQ(mesh.contentUnion, 0x14);

    // A state without a material falls back to the set; replacing a state deletes the old one.
    c->SetMaterialState(new MaterialState);
    // Setting the state recomputes the flags at once, so no refresh is needed before this check.
    EXPECT_EQ(c->contentFlags, 0x10);
}

// World copies are a cache keyed by the matrix alone. A change to the vertices does not show in
// them until a different matrix arrives, so code that edits vertices under an unchanged matrix
// keeps seeing the old copies.
TEST_F(SubMeshTest, WorldCopiesFollowTheMatrixOnlyWhenItChanges) {
    MeshInstance mesh;
    Triangle(mesh, 0, 0, 2, 0xFFFFFFFF);
    SubMesh* b = Triangle(mesh, 4, 0, 2, 0xFFFFFFFF);
    b->vertices[0].nx = 3;  // not unit length: the copy's normal is
    b->vertices[0].ny = 0;
    mesh.UpdateWorldVertices(Translation(1, 2, 3));  // no world copy yet: nothing
    EXPECT_EQ(b->worldBoxMax.x, 0.0f);

    mesh.MakeWorldCopyChain();
    // A world entry is a position and a normal, six floats or 24 bytes.
    EXPECT_EQ(b->worldCopyBytes, 3 * 24);
    // A quarter turn about y (x goes to -z), then moved up by 10.
    const Mat34 turn = {{{0, 0, 1, 0, 1, 0, -1, 0, 0}}, {0, 10, 0}};
    mesh.UpdateWorldVertices(turn);
    // Vertex 1 is at (5, 0, 0) locally; the turn takes it to (0, 0, -5) and the move lifts it to y
    // = 10.
    EXPECT_VEC3_NEAR(b->worldCopy[1].position, 0, 10, -5, 1e-6);
    EXPECT_VEC3_NEAR(b->worldCopy[0].normal, 0, 0, -1, 1e-3);
    // The piece spans x 4..5 and y 0..2, which become z -5..-4 and y 10..12. Turning swaps which
    // end of x is the lower one, so the box has to be ordered again.
    EXPECT_VEC3_NEAR(b->worldBoxMin, 0, 10, -5, 1e-6);
    EXPECT_VEC3_NEAR(b->worldBoxMax, 0, 12, -4, 1e-6);

    // The same twelve values again: the copies are not touched.
    b->vertices[1].x = 100;
    mesh.UpdateWorldVertices(turn);
    EXPECT_VEC3_NEAR(b->worldCopy[1].position, 0, 10, -5, 1e-6);
    // A new matrix brings the edited x = 100 into the copy.
    mesh.UpdateWorldVertices(Translation(0, 0, 0));
    EXPECT_VEC3_NEAR(b->worldCopy[1].position, 100, 0, 0, 1e-6);

    // Moving the vertices after building keeps one world entry per vertex.
    b->AllocateVertices(40);
    // The copy grows along with the vertices to 960 bytes; otherwise the next update would write
    // past its end.
    EXPECT_EQ(b->worldCopyBytes, 40 * 24);
}

TEST_F(SubMeshTest, BoxesAndVisibility) {
    MeshInstance mesh;
    SubMesh* a = Triangle(mesh, -1, -1, 1, 0xFFFFFFFF);
    SubMesh* b = Triangle(mesh, 3, 0, 4, 0xFFFFFFFF);
    // A camera at z = 50 looking down -z sees the origin, not a point behind it.
    ApplyPerspective(d, Vec3{0, 0, 50}, Vec3{0, 0, -1}, 60, 0.75f, 1, 1000);
    // No box has been computed yet; the visibility test does that itself on first use and marks it
    // valid.
    EXPECT_TRUE(mesh.IsVisible(Translation(0, 0, 0)));
    EXPECT_EQ(a->boxValid, 1);
    EXPECT_VEC3_NEAR(mesh.instanceMin, -1, -1, 0, 0);
    EXPECT_VEC3_NEAR(mesh.instanceMax, 4, 4, 0, 0);
    // The two pieces together span -1..4 in x and in y, so the middle is 1.5 in both.
    EXPECT_VEC3_NEAR(mesh.instanceBox.centre, 1.5f, 1.5f, 0, 0);
    // Moved to z = 100, the mesh lies behind the camera at z = 50.
    EXPECT_FALSE(mesh.IsVisible(Translation(0, 0, 100)));
    // The test leaves its world matrix set on the device even when the answer is no.
    EXPECT_EQ(d.worldMatrix.pos.z, 100.0f);

    // UniteBoxes takes the boxes as they stand, without looking at the vertices again.
    b->vertices[0].x = 50;
    // The vertex and the box are made to disagree, so the result shows which of them each call
    // reads: UniteBoxes gives the 9 from the box, ComputeBox the 50 from the vertex and a maximum
    // y of 4 again.
    b->boxMax = {9, 9, 9};
    mesh.UniteBoxes();
    EXPECT_VEC3_NEAR(mesh.instanceMax, 9, 9, 9, 0);
    mesh.ComputeBox();
    EXPECT_VEC3_NEAR(mesh.instanceMax, 50, 4, 0, 0);
}

// A name is compared first, ignoring case. The texture counts only for pieces without a name, or
// for every piece when no name is asked for; then the first match along the chain wins, which is b
// and not c for moss.
TEST_F(SubMeshTest, FindByNameFallsBackToTheTextureName) {
    Texture stone, moss;
    stone.name = "txr\\stone";
    moss.name = "txr\\moss";
    MeshInstance mesh;
    SubMesh* a = Triangle(mesh, 0, 0, 1, 0xFFFFFFFF, &Holder("Door", 0, &stone));
    SubMesh* b = Triangle(mesh, 1, 0, 1, 0xFFFFFFFF, &Holder("", 0, &moss));
    SubMesh* c = Triangle(mesh, 2, 0, 1, 0xFFFFFFFF, &Holder("roof", 0, &moss));
    struct Case {
        const char* name;
        const char* texture;
        SubMesh* found;
    } cases[] = {
        {"door", nullptr, a},
        {"ROOF", "txr\\stone", c},      // a named piece matches by its name only
        {"nothing", "TXR\\Moss", b},    // b has no name: its texture decides
        {nullptr, "txr\\stone", a},
        {nullptr, "txr\\moss", b},
        {"nothing", nullptr, nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.name ? k.name : "-") + " / " + (k.texture ? k.texture : "-"));
        EXPECT_EQ(mesh.FindByName(k.name, k.texture), k.found);
    }
    EXPECT_EQ(b->FindByName("door", nullptr), nullptr);  // the walk starts at the piece asked
}

// The key is the squared distance from the eye to the triangle's centre, times 100, as an integer:
// 2.5 away gives 6.25 * 100 = 625. Squaring avoids a root and keeps the order by distance.
TEST_F(SubMeshTest, SortKeysGrowWithDistanceAndSaturate) {
    SortedTriangle t;
    t.Init(Vec3{0, 0, 0}, Vec3{3, 0, 0}, Vec3{0, 3, 0});
    EXPECT_VEC3_NEAR(t.centre, 1, 1, 0, 1e-6);
    struct Case {
        Vec3 eye;
        int32_t key;
    } cases[] = {
        {{1, 1, 0}, 0},
        {{1, 1, 2.5f}, 625},
        {{1, 1, 4000}, 1600000000},
        {{1, 1, 4700}, INT32_MAX},       // beyond the int range: saturates
        {{1, 1, 1e30f}, INT32_MAX},
        {{1, 1, std::nanf("")}, INT32_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.ComputeKey(c.eye), c.key) << c.eye.z;
        // The key is also stored in the triangle, ready for sorting.
        EXPECT_EQ(t.key, c.key);
    }
}

TEST_F(SubMeshTest, TextureProjectionUsesTheWorldPosition) {
    MeshInstance mesh;
    Triangle(mesh, 2, 0, 1, 0xFFFFFFFF);
    mesh.ProjectTextureCoords(Translation(10, 0, 4), 2, 4);
    // Vertex 1 is at (3, 0, 0) locally and (13, 0, 4) in the world; u comes from the world z and v
    // from the negated world x, each divided by its own size.
    EXPECT_FLOAT_EQ(mesh.vertices[1].u, 2.0f);    // z 4 / 2
    EXPECT_FLOAT_EQ(mesh.vertices[1].v, -3.25f);  // -x 13 / 4
    EXPECT_FLOAT_EQ(mesh.vertices[1].y, 0.0f);
}

// --- The colour store ---

class ColourStoreTest : public MeshTest {
protected:
    // Two instances of 3 + 6 and 3 vertices with distinct colours.
    void SetUp() override {
        MeshTest::SetUp();
        Triangle(first, 0, 0, 1, 0xFF000001);
        Add(first, {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 1, 0}, Vec3{2, 0, 0}, Vec3{2, 1, 0}},
            0xFF000002);
        Triangle(second, 0, 0, 1, 0xFF000003);
    }
    // Each vertex gets the base colour plus its index within the piece, so leftover paint can be
    // told from restored colours vertex by vertex.
    static void Paint(MeshInstance& mesh, uint32_t colour) {
        for (SubMesh* p = mesh.First(); p; p = p->next)
            for (int i = 0; i < p->vertexCount; ++i) p->vertices[i].colour = colour + i;
    }
    // Blocks follow each other without names or an index, so they have to be read in the order
    // they were stored. The buffer is sized from GetColoursSize alone, which makes it essential
    // that StoreColours writes exactly that many bytes.
    std::vector<uint8_t> Store(std::initializer_list<MeshInstance*> meshes) {
        int32_t size = 0;
        for (MeshInstance* m : meshes) size += m->GetColoursSize();
        std::vector<uint8_t> buffer(size);
        int32_t position = 0;
        for (MeshInstance* m : meshes) m->StoreColours(buffer.data(), &position);
        EXPECT_EQ(position, size);
        return buffer;
    }

    MeshInstance first, second;
};

TEST_F(ColourStoreTest, BlocksRoundTripThroughBufferStreamAndFile) {
    // A block is a 16-bit vertex count followed by four bytes per vertex, across all pieces of the
    // instance: 2 + 36 = 38 bytes here.
    EXPECT_EQ(first.GetColoursSize(), 2 + 4 * 9);
    std::vector<uint8_t> buffer = Store({&first, &second});
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(buffer[2 + 4 * 3], 2);  // the second piece's first colour, low byte first
    EXPECT_EQ(buffer[2 + 4 * 3 + 3], 0xFF);

    // Painting over the stored colours ensures that the checks below see what was read and not
    // what was there before.
    Paint(first, 0xAA000000);
    Paint(second, 0xBB000000);
    FileStream stream;
    stream.OpenMemory(buffer.data(), static_cast<int32_t>(buffer.size()));
    EXPECT_TRUE(first.ReadColoursFromStream(stream));
    EXPECT_TRUE(second.ReadColoursFromStream(stream));
    EXPECT_EQ(Colours(*first.next), std::vector<uint32_t>(6, 0xFF000002));
    EXPECT_EQ(Colours(second), std::vector<uint32_t>(3, 0xFF000003));

    // The same bytes through a file.
    const std::string path = testing::TempDir() + "sub_mesh_colours.bin";
    FileStream file;
    ASSERT_EQ(file.Open(path.c_str(), 'c'), 0);
    first.WriteColoursToFile(file);
    second.WriteColoursToFile(file);
    // Closing comes before reopening so that all written bytes have reached the file.
    file.Close();
    FileStream back;
    ASSERT_EQ(back.Open(path.c_str(), 'r'), 0);
    std::vector<uint8_t> written(back.Size());
    back.Read(written.data(), back.Size());
    EXPECT_EQ(written, buffer);
    std::remove(path.c_str());
}

// A block whose count differs from the instance's is stepped over by its own length, not by the
// instance's. The stream then stands at the next block, and one changed model does not spoil the
// colours of those after it.
TEST_F(ColourStoreTest, AMismatchedBlockIsSkippedWholeAndChangesNothing) {
    MeshInstance other;  // 4 vertices: its block does not fit first
    Add(other, {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 1, 0}}, 0xFF000004);
    std::vector<uint8_t> buffer = Store({&other, &second});
    Paint(first, 0xAA000000);
    Paint(second, 0xBB000000);
    FileStream stream;
    stream.OpenMemory(buffer.data(), static_cast<int32_t>(buffer.size()));
    EXPECT_FALSE(first.ReadColoursFromStream(stream));
    // The block of four vertices takes 2 + 16 = 18 bytes.
    EXPECT_EQ(stream.Tell(), 2 + 4 * 4);
    EXPECT_EQ(first.vertices[1].colour, 0xAA000001u);
    EXPECT_TRUE(second.ReadColoursFromStream(stream));
    EXPECT_EQ(second.vertices[2].colour, 0xFF000003u);

    // A block cut short leaves the colours as they were.
    FileStream cut;
    // The count promises three colours but only two follow. Neither of them is applied, so an
    // instance does not end up half restored.
    cut.OpenMemory(buffer.data() + 2 + 4 * 4, 2 + 4 * 2);
    Paint(second, 0xBB000000);
    EXPECT_FALSE(second.ReadColoursFromStream(cut));
    EXPECT_EQ(Colours(second), (std::vector<uint32_t>{0xBB000000, 0xBB000001, 0xBB000002}));
}

// The buffer holds three blocks: first at 0..38, other at 38..56 and second at 56..70. Locating
// records where an instance's colours begin, just past the count, and moves the position on
// whether or not the block fits.
TEST_F(ColourStoreTest, LocatingRemembersMatchingBlocksOnly) {
    MeshInstance other;
    Add(other, {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 1, 0}}, 0xFF000004);
    std::vector<uint8_t> buffer = Store({&first, &other, &second});
    const int32_t end = static_cast<int32_t>(buffer.size());
    int32_t position = 0;
    first.LocateColours(buffer.data(), &position, end);
    EXPECT_EQ(first.colourOffset, 2);
    EXPECT_EQ(position, 2 + 36);
    second.LocateColours(buffer.data(), &position, end);  // other's block: 4 vertices, skipped whole
    EXPECT_EQ(second.colourOffset, -1);
    EXPECT_EQ(position, 2 + 36 + 2 + 16);
    second.LocateColours(buffer.data(), &position, end);
    EXPECT_EQ(second.colourOffset, 2 + 36 + 2 + 16 + 2);
    EXPECT_EQ(position, end);
    first.LocateColours(buffer.data(), &position, end);  // nothing left
    // A failed search also clears the offset found earlier, so an old 2 cannot be applied to
    // another buffer.
    EXPECT_EQ(first.colourOffset, -1);
    EXPECT_EQ(position, end);
    position = 0;
    first.LocateColours(buffer.data(), &position, 30);  // shorter than the block
    // The block would end at 38, beyond the given end of 30, so the position stops at the end and
    // later searches find nothing.
    EXPECT_EQ(position, 30);

    // The callback is a plain function pointer and cannot capture, so its results travel through
    // the user pointer; -1 would show that it was not called.
    struct Seen {
        int32_t offset = -1, size = -1;
    } seen;
    Paint(second, 0xBB000000);
    second.ApplyLocatedColours(
        buffer.data(),
        [](int32_t offset, int32_t size, void* user) {
            *static_cast<Seen*>(user) = {offset, size};
        },
        &seen);
    EXPECT_EQ(seen.offset, 2 + 36 + 2 + 16 + 2);
    // Three colours of four bytes; the count in front is not part of the range.
    EXPECT_EQ(seen.size, 12);
    EXPECT_EQ(Colours(second), std::vector<uint32_t>(3, 0xFF000003));
    Paint(first, 0xAA000000);
    first.ApplyLocatedColours(buffer.data(), nullptr, nullptr);  // offset -1: nothing
    EXPECT_EQ(first.vertices[0].colour, 0xAA000000u);
}

TEST_F(ColourStoreTest, AnInstanceTooLargeForTheCountStoresAnEmptyBlock) {
    // 65536 vertices would wrap the 16-bit count to 0 and misplace every later block.
    MeshInstance large;
    SubMesh* piece = large.AppendSubMesh(40000);
    // 40000 + 25536 is exactly 65536, the first total that 16 bits cannot hold.
    large.AppendSubMesh(25536);
    for (int i = 0; i < piece->vertexCount; ++i) piece->vertices[i].colour = 0xCC000000;
    EXPECT_EQ(large.totalVertexCount, 65536);
    EXPECT_EQ(large.GetColoursSize(), 2);
    std::vector<uint8_t> buffer = Store({&large, &second});
    // Two bytes for the empty block, then 2 + 12 for the second instance.
    EXPECT_EQ(buffer.size(), 2u + 2 + 12);
    EXPECT_EQ(buffer[0] | buffer[1] << 8, 0);

    FileStream stream;
    stream.OpenMemory(buffer.data(), static_cast<int32_t>(buffer.size()));
    // Reading reports failure and leaves the colours alone, yet it consumes the two bytes, so the
    // next block is still found.
    EXPECT_FALSE(large.ReadColoursFromStream(stream));
    EXPECT_EQ(piece->vertices[7].colour, 0xCC000000u);
    Paint(second, 0xBB000000);
    EXPECT_TRUE(second.ReadColoursFromStream(stream));
    EXPECT_EQ(second.vertices[0].colour, 0xFF000003u);

    int32_t position = 0;
    large.LocateColours(buffer.data(), &position, static_cast<int32_t>(buffer.size()));
    EXPECT_EQ(large.colourOffset, -1);
    EXPECT_EQ(position, 2);
}

// --- Material states ---

TEST_F(SubMeshTest, MaterialStatesCopyTheirFramesWithReferences) {
    // Each call gives a counted reference, which is passed on to the state's list below.
    Texture* a = textureManager.GetTexture(0, "txr\\state_a");
    Texture* b = textureManager.GetTexture(0, "txr\\state_b");
    ModelMaterial material;
    {
        // The states live in an inner scope so that their destructors have returned the references
        // before the manager is purged.
        MaterialState source;
        source.frameTextures.Append(a);
        source.frameTextures.Append(b);
        a = b = nullptr;  // the state holds the references now
        source.currentTexture = source.frameTextures.data[1];
        source.frame = 1;
        source.frameTime = 0.25f;
        source.colour = 0x80FFFFFF;
        source.material = &material;

        MaterialState target;
        target.uvOffsets = std::make_unique<float[]>(2);
        target.uvOffsets[0] = 7;
        target.CopyFrom(source);
        ASSERT_EQ(target.frameTextures.count, 2);
        // The two references are one for each state's list; currentTexture points at an entry of
        // that list and adds none.
        EXPECT_EQ(target.frameTextures.data[0]->refCount, 2);
        EXPECT_EQ(target.currentTexture, source.currentTexture);
        EXPECT_EQ(target.frame, 1);
        EXPECT_EQ(target.frameTime, 0.25f);
        EXPECT_EQ(target.colour, 0x80FFFFFFu);
        EXPECT_EQ(target.material, &material);
        EXPECT_EQ(target.uvOffsets[0], 7.0f);  // the source has no offsets: the pair is kept

        source.uvOffsets = std::make_unique<float[]>(2);
        source.uvOffsets[1] = 0.5f;
        // Clone hands back a new object that the caller has to delete.
        std::unique_ptr<MaterialState> clone(source.Clone());
        EXPECT_EQ(clone->frameTextures.data[1]->refCount, 3);
        ASSERT_TRUE(clone->uvOffsets);
        EXPECT_EQ(clone->uvOffsets[1], 0.5f);

        // Releasing the old textures before taking the new ones would drop the state's own frames
        // here, so the count has to stay at 3: source, target and clone.
        target.CopyFrom(target);  // onto itself: nothing is given away
        EXPECT_EQ(target.frameTextures.data[0]->refCount, 3);
        target.ReleaseTextures();
        EXPECT_EQ(target.frameTextures.count, 0);
        EXPECT_EQ(target.currentTexture, nullptr);
        EXPECT_EQ(target.frame, -1);
        // Only the target's reference is gone; source and clone still hold theirs.
        EXPECT_EQ(source.frameTextures.data[0]->refCount, 2);
    }
    // Every reference went back: the records are gone from the manager.
    textureManager.Purge();
    for (int32_t i = 0; i < textureManager.registry.count; ++i)
        EXPECT_EQ(textureManager.registry.data[i]->name.find("state_"), std::string::npos);
}

}  // namespace
