// Shadows of skeletal instances: edge meshes built from the skinned submeshes or from a shadow model,
// saved, loaded, copied and linked to the cache, and moved with the pose into both kinds of shadow.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/mesh/mesh_model.h"
#include "models/mesh/mesh_model_instance.h"
#include "models/skeletal/edge_mesh.h"
#include "models/skeletal_scene.h"

namespace {

using namespace skeletal_fixture;

class SkeletalShadow : public SkeletalSceneTest {
protected:
    void TearDown() override {
        FreeShadowIndexBuffer();
        SkeletalSceneTest::TearDown();
    }
    // Two submeshes over the same two bones: each a quad of 4 vertices, (0, 0, 0) to (1, 1, 0).
    SkeletalModelInstance* TwoQuads() {
        Put("two.csf", SkeletonBytes(2));
        Put("quads.cmf", ChainsBytes({2, 2}));
        return Make("(skeleton two.csf) (mesh quads.cmf)", "quads.mdl");
    }
    static std::vector<int16_t> Sources(const EdgeMesh& mesh) {
        std::vector<int16_t> out;
        for (const EdgeVertex& v : mesh.vertices) out.push_back(v.sourceIndex);
        return out;
    }
};

TEST_F(SkeletalShadow, OwnSubmeshesJoinAndTheirSeamsWeld) {
    SkeletalModelInstance* instance = TwoQuads();
    ASSERT_NE(instance, nullptr);
    // Both quads lie on one another: the second one's vertices weld into the first one's.
    instance->BuildEdgeMesh();
    ASSERT_NE(instance->edgeMesh, nullptr);
    EXPECT_EQ(instance->edgeMesh->vertexCount, 4);
    EXPECT_EQ(instance->edgeMesh->indices, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3, 0, 2, 1, 1, 2, 3}));
    EXPECT_EQ(Sources(*instance->edgeMesh), (std::vector<int16_t>{0, 1, 2, 3}));

    // Apart, the second quad's face list is moved past the first quad's vertices.
    for (SharedVertex& v : instance->vertexCache[0][1].vertices) v.z = 5;
    instance->BuildEdgeMesh();
    ASSERT_NE(instance->edgeMesh, nullptr);
    EXPECT_EQ(instance->edgeMesh->vertexCount, 8);
    EXPECT_EQ(instance->edgeMesh->indices, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7}));
    EXPECT_EQ(Sources(*instance->edgeMesh), (std::vector<int16_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(instance->edgeMesh->edgeCount, 10);
    EXPECT_EQ(instance->edgeMesh->vertices[5].source, nullptr) << "linked at the first update";

    // A cache of 32768 vertices or more cannot be followed with 16-bit sources: no edge mesh, no
    // shadow.
    SubmeshCache& big = instance->vertexCache[0][1];
    big.vertices.resize(EdgeMesh::kMaxSourceVertices - 4);
    big.vertexCount = EdgeMesh::kMaxSourceVertices - 4;
    instance->BuildEdgeMesh();
    EXPECT_EQ(instance->edgeMesh, nullptr);
    MeshModel shadow;
    shadow.meshes = new Mesh;
    ASSERT_TRUE(shadow.meshes->CreateEmpty(3, 3));
    MeshModelInstance holder;
    holder.model = &shadow;
    instance->BuildEdgeMeshFromModel(&holder, 1);
    EXPECT_EQ(instance->edgeMesh, nullptr);
    holder.model = nullptr;
}

TEST_F(SkeletalShadow, ShadowModelVerticesFollowTheNearestCachedVerticesWithinTheTolerance) {
    SkeletalModelInstance* instance = TwoQuads();
    ASSERT_NE(instance, nullptr);
    MeshModel shadow;
    shadow.meshes = new Mesh;
    ASSERT_TRUE(shadow.meshes->CreateEmpty(4, 6));
    shadow.meshes->indices = {0, 1, 2, 2, 1, 3};
    MeshModelInstance holder;
    holder.model = &shadow;
    struct Case {
        float offset;
        bool built;
    } cases[] = {{0.005f, true}, {0.02f, false}};  // squared 0.000025 and 0.0004 against 0.0001
    for (const Case& c : cases) {
        // Near cached vertices 3, 1 and 2 (the first quad's, found before the second's); the last
        // one on the first again.
        shadow.meshes->positions = {{1 + c.offset, 1, 0}, {0, 1, c.offset}, {1, 0, 0}, {1 + c.offset, 1, 0}};
        instance->BuildEdgeMeshFromModel(&holder, 0.0001f);
        if (!c.built) {
            EXPECT_EQ(instance->edgeMesh, nullptr) << c.offset;
            continue;
        }
        ASSERT_NE(instance->edgeMesh, nullptr) << c.offset;
        const EdgeMesh& mesh = *instance->edgeMesh;
        // The shadow model's own points, welded among themselves; each keeps the cached vertex it
        // found.
        ASSERT_EQ(mesh.vertexCount, 3);
        EXPECT_EQ(Sources(mesh), (std::vector<int16_t>{3, 1, 2}));
        EXPECT_EQ(mesh.vertices[0].position.x, 1 + c.offset);
        EXPECT_EQ(mesh.vertices[0].source, &instance->vertexCache[0][0].vertices[3]);
        EXPECT_EQ(mesh.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 0}));
    }
    holder.model = nullptr;
}

TEST_F(SkeletalShadow, SavedEdgeMeshesLoadAndCopyLinkedToTheCache) {
    SkeletalModelInstance* first = TwoQuads();
    ASSERT_NE(first, nullptr);
    for (SharedVertex& v : first->vertexCache[0][1].vertices) v.z = 5;
    first->BuildEdgeMesh();
    ASSERT_TRUE(first->SaveEdgeMesh("data\\models\\m\\quads.sv"));

    instances.push_back(manager.CreateInstance("data\\models\\m\\quads.mdl"));
    SkeletalModelInstance* second = instances.back().get();
    ASSERT_TRUE(second->LoadEdgeMesh("data\\models\\m\\QUADS.SV"));
    ASSERT_EQ(second->edgeMesh->vertexCount, 8);
    EXPECT_EQ(second->edgeMesh->indices, first->edgeMesh->indices);
    // Linked to its own cache, where the second quad still lies at z = 0.
    const EdgeVertex& v = second->edgeMesh->vertices[7];
    EXPECT_EQ(v.source, &second->vertexCache[0][1].vertices[3]);
    EXPECT_EQ(v.position.x, 1.0f);
    EXPECT_EQ(v.position.z, 0.0f);

    ASSERT_TRUE(second->CopyEdgeMesh(first->edgeMesh.get()));
    EXPECT_EQ(second->edgeMesh->edgeCount, first->edgeMesh->edgeCount);
    EXPECT_EQ(second->edgeMesh->vertices[7].source, &second->vertexCache[0][1].vertices[3]);
    EXPECT_FALSE(second->CopyEdgeMesh(nullptr));

    // Files that do not fit the model leave no edge mesh: a source past the cache's 8 vertices, and
    // a file that does not load.
    const std::string past = std::string("\x01\x00\x00\x00\x08\x00\x00\x00\x00\x00", 10);
    Put("past.sv", past);
    Put("short.sv", "abc");
    for (const char* file : {"data\\models\\m\\past.sv", "data\\models\\m\\short.sv", "data\\models\\m\\none.sv"}) {
        ASSERT_TRUE(second->CopyEdgeMesh(first->edgeMesh.get()));
        EXPECT_FALSE(second->LoadEdgeMesh(file)) << file;
        EXPECT_EQ(second->edgeMesh, nullptr) << file;
    }
    EXPECT_FALSE(second->SaveEdgeMesh("data\\models\\m\\none.sv"));

    first->Release();
    EXPECT_EQ(first->edgeMesh, nullptr);
}

TEST_F(SkeletalShadow, ShadowsFollowThePoseInWorldSpace) {
    Put("body.csf", SkeletonBytes(3));
    Put("skin.cmf", MeshBytes(3));
    Put("bend.caf", AnimationBytes(3, 2.0f));
    SkeletalModelInstance* instance = Make("(skeleton body.csf) (mesh skin.cmf) (animation bend.caf bend)");
    ASSERT_NE(instance, nullptr);
    const Mat34 world = Translation(10, 0, 0);
    const Vec3 light{0.5f, -1, 0};
    EXPECT_FALSE(instance->UpdateProjectedShadow(world, light, 0));
    EXPECT_FALSE(instance->RenderProjectedShadow(0x80000000u));
    instance->UpdateShadowVolume(world, light, 0);
    instance->RenderShadowVolume();
    EXPECT_TRUE(Draws().empty()) << "no edge mesh, no shadow";

    instance->BuildEdgeMesh();
    ASSERT_NE(instance->edgeMesh, nullptr);
    const EdgeMesh& mesh = *instance->edgeMesh;
    ASSERT_EQ(mesh.vertexCount, 6);
    instance->PlayAnimation(0, instance->FindAnimation("bend"), 0, -1, 1);
    ASSERT_EQ(instance->Update(0.5f), 1);
    ASSERT_TRUE(instance->RefreshVertices());
    const std::vector<SharedVertex>& posed = instance->vertexCache[0][0].vertices;
    ASSERT_NE(posed[5].y, 1.0f) << "the chain's end has turned";

    // Flattened: each point of the posed skin, moved 10 along x, slides along the light to y = 0.
    ASSERT_TRUE(instance->UpdateProjectedShadow(world, light, 0));
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(mesh.vertices[static_cast<size_t>(i)].position.x, posed[static_cast<size_t>(i)].x + 10 +
                    0.5f * posed[static_cast<size_t>(i)].y, 1e-5f) << i;
        EXPECT_EQ(mesh.vertices[static_cast<size_t>(i)].position.y, 0.0f) << i;
    }
    ASSERT_TRUE(instance->RenderProjectedShadow(0x80000000u));
    EXPECT_EQ(Draws(), (std::vector<std::string>{DrawLine(6, 12, nullptr)}));
    EXPECT_EQ(Last()[5].colour, 0x80000000u);

    // The volume: the skin is one open sheet in the plane z = 0 turned away from this light, so its
    // silhouette is its border (all but the middle edge and the two diagonals), every vertex on it.
    nd.backend->trace.clear();
    instance->UpdateShadowVolume(world, {0.2f, -1, 1}, -1);
    EXPECT_NEAR(mesh.vertices[5].position.x, posed[5].x + 10, 1e-5f) << "taken to world space again";
    EXPECT_NEAR(mesh.vertices[5].position.y, posed[5].y, 1e-5f);
    EXPECT_EQ(mesh.edgeCount, 9);
    EXPECT_EQ(mesh.silhouetteCount, 6);
    instance->RenderShadowVolume();
    EXPECT_EQ(Draws(), (std::vector<std::string>{DrawLine(12, 36, nullptr)}));
}

}  // namespace
