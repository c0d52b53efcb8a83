// Edge meshes on their own: edges and their face flags, welding, the silhouette of a closed and of
// an open mesh and its extrusion on the Null trace, projection onto the ground, the flat drawing, the
// shared index buffer, and edge mesh files with their refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/data_folder.h"
#include "support/draw_test_util.h"
#include "models/skeletal/edge_mesh.h"

namespace {

// A mesh of these positions (each its own source) and faces, welded and built.
void Build(EdgeMesh& mesh, const std::vector<Vec3>& positions, const std::vector<uint16_t>& indices) {
    mesh.AddVertices(static_cast<int32_t>(positions.size()));
    for (size_t i = 0; i < positions.size(); ++i) {
        mesh.SetVertex(static_cast<int32_t>(i), positions[i], static_cast<int32_t>(i), nullptr);
    }
    mesh.AddIndices(static_cast<int32_t>(indices.size()));
    for (size_t i = 0; i < indices.size(); ++i) mesh.SetIndex(static_cast<int32_t>(i), indices[i]);
    ASSERT_TRUE(mesh.WeldAndBuild());
}

// The unit cube from (0, 0, 0) to (1, 1, 1), each face two triangles whose (P1 - P0) x (P2 - P1) points
// outwards.
void Cube(EdgeMesh& mesh) {
    std::vector<Vec3> corners;
    for (int i = 0; i < 8; ++i) corners.push_back({float(i & 1), float(i >> 1 & 1), float(i >> 2 & 1)});
    // Corners of each face, counter-clockwise seen from outside.
    const uint16_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<uint16_t> indices;
    for (const auto& q : quads) {
        for (uint16_t i : {q[0], q[1], q[2], q[0], q[2], q[3]}) indices.push_back(i);
    }
    Build(mesh, corners, indices);
}

std::string Bytes(std::initializer_list<int32_t> counts, const std::vector<int16_t>& sources,
                  const std::vector<uint16_t>& indices) {
    std::string out;
    auto put = [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    const int32_t* count = counts.begin();
    put(count, 4);
    for (int16_t s : sources) put(&s, 2);
    if (counts.size() > 1) put(count + 1, 4);
    for (uint16_t i : indices) put(&i, 2);
    return out;
}

class EdgeMeshDraw : public DrawTest {
protected:
    void TearDown() override {
        FreeShadowIndexBuffer();
        DrawTest::TearDown();
    }
};

TEST(EdgeMeshBuild, SharedEdgesKeepTheirFacesAndDirections) {
    EdgeMesh mesh;
    Build(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3});
    EXPECT_EQ(mesh.faceCount, 2);
    ASSERT_EQ(mesh.edgeCount, 5);
    const MeshEdge& shared = mesh.edges[1];
    EXPECT_EQ(shared.startVertex, 1);
    EXPECT_EQ(shared.endVertex, 2);
    ASSERT_EQ(shared.faceCount, 2);
    EXPECT_EQ(shared.faces[0], 0);
    EXPECT_EQ(shared.faces[1], 1);
    EXPECT_EQ(shared.reversed[0], 0);
    EXPECT_EQ(shared.reversed[1], 1) << "face 1 runs it from 2 to 1";
    for (int e : {0, 2, 3, 4}) EXPECT_EQ(mesh.edges[static_cast<size_t>(e)].faceCount, 1) << e;

    // Five faces on one edge: the fifth is not recorded; a face with a repeated corner adds no edge
    // from a vertex to itself.
    EdgeMesh fan;
    Build(fan, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, -1}, {1, 1, 1}},
          {0, 1, 2, 1, 0, 3, 0, 1, 4, 0, 1, 5, 0, 1, 6, 2, 2, 3});
    EXPECT_EQ(fan.edges[0].faceCount, 4);
    EXPECT_EQ(std::vector<uint8_t>(fan.edges[0].reversed, fan.edges[0].reversed + 4),
              (std::vector<uint8_t>{0, 1, 0, 0}));
    for (int32_t e = 0; e < fan.edgeCount; ++e)
        EXPECT_NE(fan.edges[static_cast<size_t>(e)].startVertex, fan.edges[static_cast<size_t>(e)].endVertex);
}

TEST(EdgeMeshBuild, NearVerticesWeldIntoTheFirstAndIndicesFollow) {
    struct Case {
        float offset;
        int32_t vertices;
        std::vector<uint16_t> indices;
    } cases[] = {
        {0.000005f, 3, {0, 1, 2, 0, 2, 1}},   // vertex 3 welds into vertex 0
        {0.00002f, 4, {0, 1, 2, 3, 2, 1}},    // too far: kept
    };
    for (const Case& c : cases) {
        EdgeMesh mesh;
        Build(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, c.offset}}, {0, 1, 2, 3, 2, 1});
        EXPECT_EQ(mesh.vertexCount, c.vertices) << c.offset;
        EXPECT_EQ(mesh.indices, c.indices) << c.offset;
        for (int32_t i = 0; i < mesh.vertexCount; ++i) {
            const EdgeVertex& v = mesh.vertices[static_cast<size_t>(i)];
            EXPECT_EQ(v.slot, i);
            EXPECT_EQ(v.hasProjection, 1);
        }
    }

    // A weld in the middle moves the later vertices down and sends the welded vertex's indices to the
    // first one, whose source stays. Keeping sources, the slots (given here as source numbers) are
    // reset before welding.
    EdgeMesh mesh;
    const Vec3 p[5] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0.000001f}, {0, 1, 0}, {2, 2, 2}};
    mesh.AddVertices(5);
    for (int32_t i = 0; i < 5; ++i) mesh.SetVertex(i, p[i], 10 + i, nullptr);
    mesh.AddIndices(6);
    const uint16_t indices[6] = {0, 2, 3, 2, 4, 3};
    for (int32_t i = 0; i < 6; ++i) mesh.SetIndex(i, indices[i]);
    ASSERT_TRUE(mesh.WeldKeepingSources());
    ASSERT_EQ(mesh.vertexCount, 4);
    EXPECT_EQ(mesh.indices, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
    std::vector<int16_t> sources;
    for (const EdgeVertex& v : mesh.vertices) sources.push_back(v.sourceIndex);
    EXPECT_EQ(sources, (std::vector<int16_t>{10, 11, 13, 14}));
    EXPECT_EQ(mesh.vertices[3].position.x, 2.0f);
}

TEST(EdgeMeshBuild, MoreFacesThanTheRecordsHoldBuildNothing) {
    EdgeMesh mesh;
    mesh.AddVertices(3);
    mesh.AddIndices((EdgeMesh::kMaxFaces + 1) * 3);
    EXPECT_FALSE(mesh.BuildEdges());
    EXPECT_EQ(mesh.faceCount, 0);
    EXPECT_EQ(mesh.edgeCount, 0);
    mesh.Clear();
    mesh.AddVertices(3);
    mesh.AddIndices(EdgeMesh::kMaxFaces * 3);
    EXPECT_TRUE(mesh.BuildEdges());
    EXPECT_EQ(mesh.faceCount, EdgeMesh::kMaxFaces);
}

TEST_F(EdgeMeshDraw, SilhouetteOfAClosedMeshIsTheLoopBetweenLitAndUnlitFaces) {
    EdgeMesh cube;
    Cube(cube);
    ASSERT_EQ(cube.vertexCount, 8);
    ASSERT_EQ(cube.edgeCount, 18);
    // Light falling down and toward +x and +z: the bottom, +x and +z faces turn away from it and are
    // marked.
    const Vec3 light{0.3f, -1, 0.2f};
    cube.FindSilhouette(light, -5);
    int marked = 0;
    for (uint8_t flag : cube.faceFlags) marked += flag;
    EXPECT_EQ(marked, 6);
    ASSERT_EQ(cube.silhouetteCount, 6);
    EXPECT_EQ(cube.outputCount, 12) << "two output vertices for each of the loop's six corners";
    // The corner where three marked faces meet, (1, 0, 1), and the one where three unmarked faces
    // meet, (0, 1, 0), are off the loop; every other corner is on it.
    for (int32_t s = 0; s < cube.silhouetteCount; ++s) {
        const MeshEdge& edge = cube.edges[cube.silhouette[static_cast<size_t>(s)]];
        for (uint16_t v : {edge.startVertex, edge.endVertex}) {
            EXPECT_NE(v, 5);
            EXPECT_NE(v, 2);
        }
    }
    // A top corner drops 6 to the ground at -5, moving 1.8 along x and 1.2 along z.
    const EdgeVertex& top = cube.vertices[3];  // (1, 1, 0)
    EXPECT_NEAR(top.projection.x, 2.8f, 1e-5f);
    EXPECT_EQ(top.projection.y, -5.0f);
    EXPECT_NEAR(top.projection.z, 1.2f, 1e-5f);

    cube.DrawExtrusion();
    EXPECT_EQ(Draws(), (std::vector<std::string>{Draw(4, 12, 36)}));
    const std::vector<uint16_t>& drawn = nd.backend->lastIndices;
    ASSERT_EQ(drawn.size(), 36u);
    // Each silhouette vertex s has its position at s and its projection at s + 1; each edge is two
    // triangles over its four output vertices, wound by the edge's front flag.
    const std::vector<SharedVertex> out = Last();
    ASSERT_EQ(out.size(), 12u);
    for (int32_t s = 0; s < cube.silhouetteCount; ++s) {
        const MeshEdge& edge = cube.edges[cube.silhouette[static_cast<size_t>(s)]];
        const EdgeVertex& start = cube.vertices[edge.startVertex];
        const EdgeVertex& end = cube.vertices[edge.endVertex];
        const uint16_t a = static_cast<uint16_t>(start.slot), b = static_cast<uint16_t>(end.slot);
        const std::vector<uint16_t> expected =
            edge.front ? std::vector<uint16_t>{uint16_t(a + 1), a, b, uint16_t(b + 1), uint16_t(a + 1), b}
                       : std::vector<uint16_t>{uint16_t(b + 1), b, a, uint16_t(a + 1), uint16_t(b + 1), a};
        EXPECT_EQ(std::vector<uint16_t>(drawn.begin() + s * 6, drawn.begin() + s * 6 + 6), expected) << s;
        EXPECT_EQ(out[a].x, start.position.x);
        EXPECT_EQ(out[a].y, start.position.y);
        EXPECT_EQ(out[a + 1].y, -5.0f);
        EXPECT_EQ(out[b + 1].x, end.projection.x);
    }
    // The index list is shared and kept for the next volume.
    EXPECT_GE(EdgeMesh::shadowIndexBuffer.size(), 36u);
}

TEST_F(EdgeMeshDraw, OpenBorderEdgesOfAMarkedFaceFormTheSilhouette) {
    EdgeMesh triangle;
    Build(triangle, {{0, 1, 0}, {1, 1, 0}, {0, 1, 1}}, {0, 1, 2});
    // Its normal (P1 - P0) x (P2 - P1) points down: a light from above marks it.
    triangle.FindSilhouette({0, -1, 0}, 0);
    ASSERT_EQ(triangle.silhouetteCount, 3);
    EXPECT_EQ(triangle.outputCount, 6);
    triangle.DrawExtrusion();
    // Every border edge runs as its face does (front 0): (b + 1, b, a), (a + 1, b + 1, a).
    EXPECT_EQ(nd.backend->lastIndices,
              (std::vector<uint16_t>{3, 2, 0, 1, 3, 0, 5, 4, 2, 3, 5, 2, 1, 0, 4, 5, 1, 4}));
    EXPECT_EQ(Last()[1].y, 0.0f);

    // Lit from below it faces the light: no silhouette, nothing drawn.
    nd.backend->trace.clear();
    triangle.FindSilhouette({0, 1, 0}, 0);
    EXPECT_EQ(triangle.silhouetteCount, 0);
    triangle.DrawExtrusion();
    EXPECT_TRUE(Draws().empty());

    // A face whose normal is not a number counts as marked.
    EdgeMesh broken;
    Build(broken, {{0, 1, 0}, {1, 1, 0}, {NAN, 1, 1}}, {0, 1, 2});
    broken.FindSilhouette({0, 1, 0}, 0);
    EXPECT_EQ(broken.faceFlags[0], 1);
}

TEST(EdgeMeshProjection, PointsOnTheGroundStayAndFlatLightsMoveNothing) {
    struct Case {
        Vec3 light;
        float groundY;
        Vec3 expected;  // the projection of (2, 3, 4), which starts at (9, 9, 9)
    } cases[] = {
        {{1, -2, 0.5f}, 1, {3, 1, 4.5f}},
        {{1, -2, 0.5f}, 3, {2, 3, 4}},    // on the ground: itself
        {{1, 0, 0.5f}, 1, {9, 9, 9}},     // no vertical part: as it was
    };
    for (const Case& c : cases) {
        EdgeMesh mesh;
        Build(mesh, {{2, 3, 4}, {3, 3, 4}, {2, 4, 4}}, {0, 1, 2});
        mesh.vertices[0].projection = {9, 9, 9};
        mesh.FindSilhouette(c.light, c.groundY);
        ASSERT_EQ(mesh.silhouetteCount, 3) << c.groundY;
        EXPECT_VEC3_NEAR(mesh.vertices[0].projection, c.expected.x, c.expected.y, c.expected.z, 1e-5f);

        // The flat shadow moves the points themselves by the same rule.
        mesh.ProjectOntoGround(c.light, c.groundY);
        const Vec3 flat = c.light.y == 0 ? Vec3{2, 3, 4} : c.expected;
        EXPECT_VEC3_NEAR(mesh.vertices[0].position, flat.x, flat.y, flat.z, 1e-5f);
    }
}

TEST_F(EdgeMeshDraw, FlatShadowDrawsEveryFaceInOneColour) {
    EdgeMesh mesh;
    Build(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3});
    mesh.DrawFlat(0x80000000u);
    EXPECT_EQ(Draws(), (std::vector<std::string>{Draw(4, 4, 6)}));
    EXPECT_EQ(nd.backend->lastIndices, mesh.indices);
    for (const SharedVertex& v : Last()) EXPECT_EQ(v.colour, 0x80000000u);
    EXPECT_EQ(Last()[3].x, 1.0f);
}

TEST(EdgeMeshBuffer, SharedIndexBufferOnlyGrowsUntilFreed) {
    GrowShadowIndexBuffer(12);
    GrowShadowIndexBuffer(6);
    EXPECT_EQ(EdgeMesh::shadowIndexBuffer.size(), 12u);
    FreeShadowIndexBuffer();
    EXPECT_EQ(EdgeMesh::shadowIndexBuffer.capacity(), 0u);
}

TEST(EdgeMeshFile, LoadsFacesAndRefusesFilesThatDoNotHoldThem) {
    DataFolder data;
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;  // null: loads
    } cases[] = {
        {"one.sv", Bytes({2, 3}, {7, 9}, {0, 1, 1}), nullptr},
        {"three.sv", "abc", "ends inside its vertex count"},
        {"negative.sv", Bytes({-1, 0}, {}, {}), "vertex count is -1"},
        {"short.sv", Bytes({3}, {1, 2}, {}), "fewer than its 3 source indices"},
        {"nocount.sv", Bytes({1}, {0}, {}), "ends inside its index count"},
        {"negm.sv", Bytes({1, -3}, {0}, {}), "index count is -3"},
        {"shortm.sv", Bytes({1, 3}, {0}, {0, 0}), "fewer than its 3 indices"},
        {"past.sv", Bytes({2, 3}, {0, 1}, {0, 1, 2}), "index 2 names vertex 2 of 2"},
    };
    for (const Case& c : cases) {
        data.Write(std::string("data\\") + c.name, c.bytes);
        EdgeMesh mesh;
        std::string error;
        const bool loaded = mesh.Load((std::string("data\\") + c.name).c_str(), &error);
        if (!c.reason) {
            ASSERT_TRUE(loaded) << c.name << ": " << error;
            EXPECT_EQ(c.bytes.size(), 18u);
            EXPECT_EQ(mesh.vertexCount, 2);
            EXPECT_EQ(mesh.faceCount, 1);
            EXPECT_EQ(mesh.vertices[1].sourceIndex, 9);
            EXPECT_EQ(mesh.vertices[1].hasProjection, 1);
            EXPECT_EQ(mesh.vertices[1].source, nullptr);
            continue;
        }
        EXPECT_FALSE(loaded) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(mesh.vertexCount, 0) << c.name;
        EXPECT_EQ(mesh.indexCount, 0) << c.name;
    }
    EdgeMesh mesh;
    std::string error;
    EXPECT_FALSE(mesh.Load("data\\missing.sv", &error));
    EXPECT_EQ(error, "cannot open the file");

    // More faces than the edge records can number.
    data.Write("data\\huge.sv", Bytes({1, (EdgeMesh::kMaxFaces + 1) * 3}, {0},
                                      std::vector<uint16_t>((EdgeMesh::kMaxFaces + 1) * 3, 0)));
    EXPECT_FALSE(mesh.Load("data\\huge.sv", &error));
    EXPECT_NE(error.find("65536 faces"), std::string::npos) << error;
}

TEST(EdgeMeshFile, SavesInsideTheDataRootThroughAReplacedFile) {
    DataFolder data;
    data.Write("data\\m\\old.sv", "old contents");
    EdgeMesh mesh;
    Build(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3});
    mesh.vertices[2].sourceIndex = -2;
    ASSERT_TRUE(mesh.Save("data\\M\\OLD.sv"));
    EdgeMesh loaded;
    ASSERT_TRUE(loaded.Load("data\\m\\old.sv"));
    EXPECT_EQ(loaded.vertexCount, 4);
    EXPECT_EQ(loaded.indices, mesh.indices);
    EXPECT_EQ(loaded.vertices[2].sourceIndex, -2);
    EXPECT_EQ(loaded.edgeCount, 5);
    EXPECT_EQ(std::filesystem::file_size(data.dir / "data" / "m" / "old.sv"), 8u + 2 * 4 + 2 * 6);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data.dir / "data" / "m")) files += entry.exists();
    EXPECT_EQ(files, 1u) << "no temporary file is left";

    // Paths from definition data stay inside the root.
    const std::string outside = (data.dir.parent_path() / "escaped.sv").string();
    for (const std::string& path : {outside, std::string("..\\escaped.sv"), std::string("data\\..\\..\\escaped.sv"),
                                    std::string("C:\\escaped.sv")}) {
        EXPECT_FALSE(mesh.Save(path.c_str())) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(mesh.Save("data\\no_such_folder\\a.sv"));
}

TEST(EdgeMeshFile, CopyTakesSourcesProjectionsAndFacesButNoPositions) {
    EdgeMesh from;
    Build(from, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3});
    from.vertices[1].projection = {5, 6, 7};
    from.vertices[3].sourceIndex = 42;
    SharedVertex cached{};
    from.vertices[0].source = &cached;
    EdgeMesh copy;
    copy.CopyFrom(from);
    EXPECT_EQ(copy.vertexCount, 4);
    EXPECT_EQ(copy.indices, from.indices);
    EXPECT_EQ(copy.edgeCount, 5);
    EXPECT_EQ(copy.vertices[3].sourceIndex, 42);
    EXPECT_EQ(copy.vertices[1].projection.z, 7.0f);
    EXPECT_EQ(copy.vertices[1].position.x, 0.0f);
    EXPECT_EQ(copy.vertices[0].source, nullptr);
}

}  // namespace
