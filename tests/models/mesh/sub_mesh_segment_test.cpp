// Segments against sub-mesh chains: the strict triangle test and its planes and edges, the caller's
// limit and the local limits, which of several hits wins, content masks, the collision pieces, the
// special parts and the instance's world matrix.

#include <gtest/gtest.h>

#include <vector>

#include "models/mesh_test_util.h"
#include "models/mesh/mesh_instance.h"
#include "models/definitions/model_definition.h"
#include "support/identity.h"

namespace {

class SegmentTestTest : public MeshTest {
protected:
    // A right triangle in the plane z = z0 with its right angle at (x0, 0): its normal is +z.
    SubMesh* Flat(MeshInstance& mesh, float x0, float z0, const TextureRef* holder = nullptr) {
        return Add(mesh, {Vec3{x0, 0, z0}, Vec3{x0 + 1, 0, z0}, Vec3{x0, 1, z0}}, 0xFFFFFFFF, holder);
    }
    // Along z through (0.25, 0.25).
    static Vec3 At(float z) { return {0.25f, 0.25f, z}; }
};

TEST_F(SegmentTestTest, OnlyStrictCrossingsInsideATriangleHit) {
    MeshInstance mesh;
    Flat(mesh, 0, 0);
    mesh.ComputeBox();
    struct Case {
        Vec3 start, end;
        bool hit;
        const char* why;
    };
    const Case cases[] = {
        {At(-1), At(1), true, "through the middle"},
        {At(1), At(-1), true, "from the front side too"},
        {At(-1), At(0), true, "an end on the plane, the start on the negative side"},
        {At(1), At(0), false, "an end on the plane, the start on the positive side"},
        {At(-2), At(-1), false, "short of the plane"},
        {{0.5f, 0, -1}, {0.5f, 0, 1}, false, "crossing on the edge a-b"},
        {{0.5f, 0.5f, -1}, {0.5f, 0.5f, 1}, false, "crossing on the edge b-c"},
        {{0.75f, 0.75f, -1}, {0.75f, 0.75f, 1}, false, "beside the triangle"},
        {{-1, 0.25f, 0}, {2, 0.25f, 0}, false, "in the plane"},
    };
    for (const Case& c : cases) {
        Vec3 hit{9, 9, 9};
        float limit = 100;
        EXPECT_EQ(mesh.SegmentTest(kIdentity, c.start, c.end, &hit, &limit, 0) != nullptr, c.hit) << c.why;
        EXPECT_EQ(mesh.SegmentTest(kIdentity, c.start, c.end, nullptr, nullptr, 0) != nullptr, c.hit) << c.why;
        if (c.hit) {
            EXPECT_FLOAT_EQ(hit.z, 0) << c.why;
            EXPECT_FLOAT_EQ(hit.x, c.start.x) << c.why;
            EXPECT_FLOAT_EQ(limit, (c.start.z) * (c.start.z)) << c.why;
        } else {
            EXPECT_EQ(hit.x, 9) << c.why;
            EXPECT_EQ(limit, 100) << c.why;
        }
    }
}

TEST_F(SegmentTestTest, TheCallersLimitAndTheLocalLimits) {
    MeshInstance mesh;
    Flat(mesh, 0, 0);
    mesh.ComputeBox();
    // A hit at exactly the limit counts; one just beyond leaves the point and the limit alone.
    Vec3 hit{9, 9, 9};
    float limit = 4;
    EXPECT_NE(mesh.SegmentTest(kIdentity, At(-2), At(1), &hit, &limit, 0), nullptr);
    EXPECT_EQ(limit, 4);
    limit = 3.999f;
    hit = {9, 9, 9};
    EXPECT_EQ(mesh.SegmentTest(kIdentity, At(-2), At(1), &hit, &limit, 0), nullptr);
    EXPECT_EQ(limit, 3.999f);
    EXPECT_EQ(hit.x, 9);

    // Far hits in local space: 40,000 away (1.6e9 squared) is beyond the chain's limit but within the
    // parts'; 200,000 away (4e10) is beyond both. Without a caller's limit there is none at all.
    struct Case {
        float distance;
        bool chain, part, chainWithoutLimit;
    };
    for (const Case& c : {Case{40000, false, true, true}, Case{200000, false, false, true}}) {
        MeshInstance far;
        SubMesh* piece = Flat(far, 0, c.distance);
        far.ComputeBox();
        float huge = 1e12f;
        EXPECT_EQ(far.SegmentTest(kIdentity, At(0), At(c.distance + 1), &hit, &huge, 0) != nullptr, c.chain)
            << c.distance;
        huge = 1e12f;
        EXPECT_EQ(far.SegmentTestPart(piece, kIdentity, At(0), At(c.distance + 1), &hit, &huge, nullptr), c.part)
            << c.distance;
        EXPECT_EQ(far.SegmentTest(kIdentity, At(0), At(c.distance + 1), nullptr, nullptr, 0) != nullptr,
                  c.chainWithoutLimit)
            << c.distance;
    }
}

TEST_F(SegmentTestTest, WhichOfSeveralHitsWins) {
    MeshInstance mesh;
    SubMesh* near = Flat(mesh, 0, 0);
    SubMesh* far = Flat(mesh, 0, 1);
    mesh.ComputeBox();
    // Without a limit the first hit found answers: the last piece is tested first.
    EXPECT_EQ(mesh.SegmentTest(kIdentity, At(-1), At(2), nullptr, nullptr, 0), far);
    float limit = 100;
    Vec3 hit;
    EXPECT_EQ(mesh.SegmentTest(kIdentity, At(-1), At(2), &hit, &limit, 0), near);
    EXPECT_FLOAT_EQ(limit, 1);

    // At one distance the later piece wins, and within a piece the lower-numbered triangle.
    MeshInstance twins;
    Flat(twins, 0, 0);
    SubMesh* second = Flat(twins, 0, 0);
    twins.ComputeBox();
    limit = 100;
    EXPECT_EQ(twins.SegmentTest(kIdentity, At(-1), At(2), &hit, &limit, 0), second);
    MeshInstance part;
    SubMesh* two = Add(part, {Vec3{0, 0, 1}, Vec3{1, 0, 1}, Vec3{0, 1, 1}, Vec3{0, 0, 0}, Vec3{1, 0, 0},
                              Vec3{0, 1, 0}, Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}},
                       0xFFFFFFFF);
    part.ComputeBox();
    int32_t triangle = -1;
    limit = 100;
    EXPECT_TRUE(part.SegmentTestPart(two, kIdentity, At(-1), At(2), &hit, &limit, &triangle));
    EXPECT_EQ(triangle, 1);
    EXPECT_FLOAT_EQ(limit, 1);
    EXPECT_FALSE(part.SegmentTestPart(nullptr, kIdentity, At(-1), At(2), &hit, &limit, &triangle));
}

TEST_F(SegmentTestTest, ContentMasksChoosePieces) {
    MeshInstance mesh;
    SubMesh* drawn = Flat(mesh, 0, 0);
    SubMesh* never = Flat(mesh, 0, -0.5f);
    never->contentFlags = 0;
    mesh.ComputeBox();
    mesh.RefreshContentFlags(false);
    float limit = 100;
    Vec3 hit;
    // Mask 0 tests every piece, those never drawn too.
    EXPECT_EQ(mesh.SegmentTest(kIdentity, At(-1), At(2), &hit, &limit, 0), never);
    limit = 100;
    EXPECT_EQ(mesh.SegmentTest(kIdentity, At(-1), At(2), &hit, &limit, kContentOpaque), drawn);
    EXPECT_EQ(mesh.SegmentTest(kIdentity, At(-1), At(2), &hit, &limit, 8), nullptr);
    // The instance's union decides before any piece.
    drawn->contentFlags = 8;
    EXPECT_EQ(mesh.SegmentTest(kIdentity, At(-1), At(2), &hit, &limit, 8), nullptr);
}

TEST_F(SegmentTestTest, TheWorldMatrixCarriesTheSegmentAndTheHit) {
    MeshInstance mesh;
    Flat(mesh, 0, 0);
    mesh.ComputeBox();
    // Scaled by 2 and moved to x = 10: the triangle covers x 10..12 at z = 0.
    const Mat34 world = {{{2, 0, 0, 0, 2, 0, 0, 0, 2}}, {10, 0, 0}};
    Vec3 hit;
    float limit = 100;
    EXPECT_NE(mesh.SegmentTest(world, {11, 0.5f, -3}, {11, 0.5f, 1}, &hit, &limit, 0), nullptr);
    EXPECT_FLOAT_EQ(hit.x, 11);
    EXPECT_FLOAT_EQ(hit.z, 0);
    EXPECT_FLOAT_EQ(limit, 9);  // world distance
    EXPECT_EQ(mesh.SegmentTest(world, At(-1), At(1), nullptr, nullptr, 0), nullptr);

    // A singular world matrix: the segment is used as it stands.
    const Mat34 flat = {{{0, 0, 0, 0, 0, 0, 0, 0, 0}}, {10, 0, 0}};
    EXPECT_NE(mesh.SegmentTest(flat, At(-1), At(1), nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(mesh.SegmentTest(flat, {11, 0.5f, -3}, {11, 0.5f, 1}, nullptr, nullptr, 0), nullptr);
}

TEST_F(SegmentTestTest, CollisionPiecesAreTheFirstEightChosenByTheMask) {
    ModelDefinition definition;
    MeshInstance mesh;
    mesh.definition = &definition;
    // Nine pieces: piece i (i < 8) is crossed at x = 3i + 0.25, the ninth at x = 50.25.
    std::vector<SubMesh*> pieces;
    for (int i = 0; i < 8; ++i) pieces.push_back(Flat(mesh, static_cast<float>(i * 3), 0));
    pieces.push_back(Flat(mesh, 50, 0));
    mesh.ComputeBox();
    auto through = [&](float x, float* limit) {
        Vec3 hit;
        return mesh.SegmentTestCollision(kIdentity, {x, 0.25f, -1}, {x, 0.25f, 2}, &hit, limit);
    };
    float limit = 100;
    EXPECT_EQ(through(9.25f, &limit), nullptr) << "no mask";
    definition.collisionMask = 0xFF;
    EXPECT_EQ(through(50.25f, &limit), nullptr) << "the ninth piece is never tested";
    EXPECT_EQ(through(21.25f, &limit), pieces[7]) << "the eighth is";
    pieces[3]->contentFlags = 0;
    pieces[3]->hidden = 1;
    definition.collisionMask = 0x08;
    limit = 100;
    EXPECT_EQ(through(9.25f, &limit), pieces[3]) << "hidden and never-drawn pieces count";
    EXPECT_FLOAT_EQ(limit, 1);
    EXPECT_EQ(through(9.25f, nullptr), pieces[3]);
    definition.collisionMask = 0x10;
    EXPECT_EQ(through(9.25f, &limit), nullptr);
    mesh.definition = nullptr;
    EXPECT_EQ(through(9.25f, nullptr), nullptr);
}

TEST_F(SegmentTestTest, APartOutsideTheInstanceBoxIsReachedOnlyThroughIt) {
    MeshInstance mesh;
    Flat(mesh, 0, 0);
    Flat(mesh, 0, 5, &Holder("_wall"));
    ASSERT_NE(mesh.wallPart, nullptr);
    mesh.ComputeBox();
    Vec3 hit;
    float limit = 100;
    // The half-line from z = 4 up never meets the drawn box at z = 0.
    EXPECT_FALSE(mesh.SegmentTestPart(mesh.wallPart, kIdentity, At(4), At(6), &hit, &limit, nullptr));
    EXPECT_TRUE(mesh.SegmentTestPart(mesh.wallPart, kIdentity, At(-1), At(6), &hit, &limit, nullptr));
    EXPECT_FLOAT_EQ(limit, 36);
    EXPECT_FLOAT_EQ(hit.z, 5);
}

}  // namespace
