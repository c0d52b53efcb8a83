// Skeletal instances drawn on the Null backend: the passes that take each submesh, texture
// overrides, the environment-mapped reflection over masked submeshes, the skeleton's chains, and the
// pose copied into a sub-mesh chain.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "models/mesh/mesh_instance.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal_scene.h"

namespace {

using namespace skeletal_fixture;

class SkeletalDraw : public SkeletalSceneTest {
protected:
    // Each draw's primitive type and the colour of its first vertex, in order, for the draws in the
    // trace whose vertices were written from the buffer's vertex first on.
    std::vector<std::pair<int, uint32_t>> DrawColours(size_t first) const {
        std::vector<std::pair<int, uint32_t>> out;
        const std::vector<SharedVertex> written = Written();
        size_t at = first;
        for (const std::string& line : Draws()) {
            int type = 0, vertices = 0;
            std::sscanf(line.c_str(), "draw type=%d fvf=%*x vertices=%d", &type, &vertices);
            out.emplace_back(type, at < written.size() ? written[at].colour : 0u);
            at += static_cast<size_t>(vertices);
        }
        return out;
    }
};

constexpr int kLines = 2;     // a line list
constexpr int kTriangles = 4;  // a triangle list: the highlight beam

TEST_F(SkeletalDraw, PassesTakeSubmeshesByMaterialAndVertexColour) {
    SkeletalModelInstance* instance = ThreeParts();
    ASSERT_NE(instance, nullptr);
    const std::string a = DrawLine(4, 6, MaterialTexture(instance, 0));
    const std::string b = DrawLine(6, 12, MaterialTexture(instance, 1));  // its key blends
    const std::string c = DrawLine(8, 18, MaterialTexture(instance, 2));
    struct Case {
        uint32_t colour;
        int pass;
        std::vector<std::string> draws;
    } cases[] = {
        {0xFFFFFFFFu, 1, {a, c}},     {0xFFFFFFFFu, 8, {b}}, {0xFFFFFFFFu, 63, {a, b, c}},
        {0xFFFFFFFFu, 2, {}},         {0x80FFFFFFu, 1, {}},  {0x80FFFFFFu, 8, {a, b, c}},
        {0x80FFFFFFu, 63, {a, b, c}},
    };
    const Mat34 world = Translation(1, 2, 3);
    for (const Case& t : cases) {
        nd.backend->trace.clear();
        vertexColour = t.colour;
        instance->verticesDirty = 1;
        instance->Render(world, t.pass);
        EXPECT_EQ(Draws(), t.draws) << std::hex << t.colour << std::dec << " pass " << t.pass;
        EXPECT_EQ(instance->verticesDirty, t.draws.empty() ? 1 : 0) << "cleared once something was drawn";
        if (!t.draws.empty()) {
            EXPECT_EQ(Last().front().colour, t.colour) << "the skin read again in the colour";
        }
    }
    // The world matrix goes through the shared immediate-drawing matrix.
    identityMatrix.rot.m[4] = 2;
    instance->Render(world, 63);
    EXPECT_EQ(d.worldMatrix.rot.m[4], 2.0f);
    EXPECT_EQ(d.worldMatrix.pos.y, 4.0f);
}

TEST_F(SkeletalDraw, OverridesReplaceOnlyTheTexturesOfTheirSubmeshes) {
    SkeletalModelInstance* instance = ThreeParts();
    ASSERT_NE(instance, nullptr);
    Texture* moss = DeviceTexture("moss");
    Texture* const overrides[3] = {nullptr, nullptr, moss};
    instance->Render(Translation(0, 0, 0), 63, overrides);
    EXPECT_EQ(Draws(), (std::vector<std::string>{DrawLine(4, 6, MaterialTexture(instance, 0)),
                                                 DrawLine(6, 12, MaterialTexture(instance, 1)),
                                                 DrawLine(8, 18, moss)}));
    // A list shorter than the submeshes leaves the rest alone.
    nd.backend->trace.clear();
    Texture* const first[1] = {moss};
    instance->Render(Translation(0, 0, 0), 8, first);
    EXPECT_EQ(Draws(), (std::vector<std::string>{DrawLine(6, 12, MaterialTexture(instance, 1))}));
}

TEST_F(SkeletalDraw, ReflectionDrawsMaskedSubmeshesWithCoordinatesFromTheirNormals) {
    SkeletalModelInstance* instance = ThreeParts();
    ASSERT_NE(instance, nullptr);
    d.SetTexture(0, 0);
    // U along z and V along y in model space; vertex 0 sits at the origin with normal (0, 0, 1).
    const Mat3 basis = {{0, 0, 0, 0, 1, 0, 1, 0, 0}};
    instance->verticesDirty = 1;
    instance->RenderReflection(Translation(0, 0, 0), basis, 0x80, 5, 0.25f, -0.5f, 1);
    EXPECT_EQ(Draws(), (std::vector<std::string>{DrawLine(4, 6, nullptr), DrawLine(8, 18, nullptr)}))
        << "submeshes 0 and 2";
    EXPECT_EQ(instance->verticesDirty, 0);
    std::vector<SharedVertex> written = Written();
    ASSERT_EQ(written.size(), 12u);
    EXPECT_FLOAT_EQ(written[0].u, 1.25f);
    EXPECT_FLOAT_EQ(written[0].v, 0.0f);
    EXPECT_EQ(written[0].colour, 0x80FFFFFFu);

    // The axes are carried back through the world's rotation (a quarter turn about z), then scaled:
    // vertex 1 at (0, 1, 0) gives q = (0, 0.6, 1), U = (0, -2, 0), V = (2, 0, 0).
    nd.backend->trace.clear();
    const Mat34 turned = {{{0, -1, 0, 1, 0, 0, 0, 0, 1}}, {0, 0, 0}};
    const Mat3 identity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    instance->RenderReflection(turned, identity, 0xFF, 1, 0, 0, 2);
    written = Written();
    ASSERT_EQ(written.size(), 16u);
    EXPECT_NEAR(written[13].u, -0.1f, 1e-6f);
    EXPECT_NEAR(written[13].v, 0.5f, 1e-6f);
    EXPECT_EQ(d.worldMatrix.rot.m[1], -1.0f);
}

TEST_F(SkeletalDraw, ReflectionMaskReachesTheFirst32SubmeshesOnly) {
    Put("two.csf", SkeletonBytes(2));
    Put("many.cmf", ChainsBytes(std::vector<int>(34, 2)));
    SkeletalModelInstance* instance = Make("(skeleton two.csf) (mesh many.cmf)", "many.mdl");
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->CountSubmeshes(), 34);
    instance->RenderReflection(Translation(0, 0, 0), {{1, 0, 0, 0, 1, 0, 0, 0, 1}}, 0xFF, 0xFFFFFFFFu, 0, 0, 1);
    EXPECT_EQ(Draws().size(), 32u);
    nd.backend->trace.clear();
    instance->RenderReflection(Translation(0, 0, 0), {{1, 0, 0, 0, 1, 0, 0, 0, 1}}, 0xFF, 0x80000000u, 0, 0, 1);
    EXPECT_EQ(Draws().size(), 1u) << "bit 31 is the 32nd submesh";
}

TEST_F(SkeletalDraw, SkeletonDrawsEachChainWithAxesAndHighlightsOne) {
    Put("tails.csf", SkeletonBytes(5, {"tail_0", "tail_1", "tail_2", "leg_0", "leg_1"}));
    SkeletalModelInstance* instance = Make("(skeleton tails.csf)", "tails.mdl");
    ASSERT_NE(instance, nullptr);
    const uint32_t yellow = 0xFFFFFF00u, lime = 0xFFAFFF00u, red = 0xFFFF0000u, orange = 0xFFFF8800u;
    const uint32_t blue = 0xFF66CCFFu, green = 0xFF00FF00u;
    using Draw = std::pair<int, uint32_t>;
    // The first bone's axes, then per further bone the line back to the one before and its axes.
    auto chain = [&](int bones, uint32_t colour, bool beams, uint32_t first, uint32_t axes) {
        std::vector<Draw> out(3, {kLines, first});
        for (int j = 1; j < bones; ++j) {
            out.push_back({kLines, colour});
            if (beams) out.push_back({kTriangles, colour});
            out.insert(out.end(), 3, {kLines, axes});
        }
        return out;
    };
    auto join = [](std::vector<Draw> a, const std::vector<Draw>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* highlight;
        uint32_t colour;
        std::vector<Draw> draws;
    } cases[] = {
        {nullptr, 0xFFFFFFFFu, join(chain(3, yellow, false, orange, red), chain(2, yellow, false, orange, red))},
        {"leg_0", 0xFFFFFFFFu, join(chain(3, lime, false, orange, red), chain(2, blue, true, orange, red))},
        {"leg_1", 0xFFFFFFFFu, join(chain(3, lime, false, orange, red), chain(2, lime, false, orange, red))},
        {nullptr, green, join(chain(3, green, true, green, green), chain(2, green, true, green, green))},
    };
    for (const Case& c : cases) {
        nd.backend->trace.clear();
        const size_t first = Written().size();
        instance->highlightBone = c.highlight ? instance->FindBone(c.highlight) : nullptr;
        vertexColour = c.colour;
        instance->DrawSkeleton(Translation(10, 0, 0));
        EXPECT_EQ(DrawColours(first), c.draws) << (c.highlight ? c.highlight : "none") << std::hex << c.colour;
    }
    // Bones lie one unit apart along x: the first axes cross at the world's origin with half length
    // 0.26; the first chain line runs from tail_1 back to tail_0.
    const std::vector<SharedVertex> written = Written();
    EXPECT_NEAR(written[0].x - written[1].x, 0.52f, 1e-5f);
    EXPECT_NEAR((written[0].x + written[1].x) / 2, 10.0f, 1e-5f);
    EXPECT_EQ(written[6].x, 11.0f);
    EXPECT_EQ(written[7].x, 10.0f);

    // A chain counts its bones, not their numbers: tail_0 and tail_2 make a chain of two, whose
    // second bone would be tail_1.
    Put("gap.csf", SkeletonBytes(2, {"tail_0", "tail_2"}));
    SkeletalModelInstance* gap = Make("(skeleton gap.csf)", "gap.mdl");
    ASSERT_NE(gap, nullptr);
    nd.backend->trace.clear();
    const size_t first = Written().size();
    vertexColour = 0xFFFFFFFFu;
    gap->DrawSkeleton(Translation(0, 0, 0));
    EXPECT_EQ(DrawColours(first), chain(1, yellow, false, orange, red));
}

TEST_F(SkeletalDraw, FrameMeshTakesThePoseAndKeepsItsColoursWhenAsked) {
    Put("bend.caf", AnimationBytes(4, 2.0f));
    SkeletalModelInstance* instance = ThreeParts("(animation bend.caf bend)");
    ASSERT_NE(instance, nullptr);
    MeshInstance frames;
    EXPECT_EQ(instance->ExportToFrameMesh(&frames), &frames);
    ASSERT_EQ(frames.subMeshCount, 3);
    EXPECT_EQ(instance->verticesDirty, 0);
    const int counts[3] = {4, 6, 8};
    int part = 0;
    for (SubMesh* piece = frames.First(); piece; piece = piece->next, ++part) {
        ASSERT_LT(part, 3);
        EXPECT_EQ(piece->vertexCount, counts[part]);
        const SubmeshCache& cache = instance->vertexCache[0][static_cast<size_t>(part)];
        ASSERT_EQ(piece->indexCount, cache.faceCount * 3);
        EXPECT_TRUE(std::equal(piece->indices, piece->indices + piece->indexCount, cache.faces));
        EXPECT_NE(piece->indices, cache.faces) << "an owned copy";
        EXPECT_EQ(piece->vertices[counts[part] - 1].y, 1.0f);
        EXPECT_EQ(piece->material.texture, MaterialTexture(instance, part));
        EXPECT_EQ(piece->material.holdsRef, 0);
        EXPECT_EQ(piece->contentFlags, part == 1 ? kContentBlended : kContentOpaque);
        for (int i = 0; i < piece->vertexCount; ++i) piece->vertices[i].colour = 0xFF123456u;
    }

    instance->PlayAnimation(0, instance->FindAnimation("bend"), 0, -1, 1);
    ASSERT_EQ(instance->Update(0.5f), 1);
    SubMesh* last = frames.First()->next->next;
    const float before = last->vertices[7].x;
    EXPECT_TRUE(instance->RefreshFrameMesh(frames.First(), true));
    ASSERT_TRUE(instance->RefreshVertices());
    const std::vector<SharedVertex>& posed = instance->vertexCache[0][2].vertices;
    EXPECT_NE(last->vertices[7].x, before) << "the chain's end turned";
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(last->vertices[i].x, posed[i].x) << i;
        EXPECT_EQ(last->vertices[i].y, posed[i].y) << i;
        EXPECT_EQ(last->vertices[i].colour, 0xFF123456u) << i;
    }
    EXPECT_TRUE(instance->RefreshFrameMesh(frames.First(), false));
    EXPECT_EQ(last->vertices[0].colour, 0xFFFFFFFFu);
    EXPECT_TRUE(instance->RefreshFrameMesh(nullptr, false));
}

}  // namespace
