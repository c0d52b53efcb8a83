// Terrain vertices: neighbours, followed heights, escarpment levels, normals, colours, the pending
// updates, the objects standing on them and their text form.

#include "world/terrain/terrain_vertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/data_folder.h"
#include "support/draw_test_util.h"
#include "foundation/files/file_stream.h"
#include "foundation/formats/parcon.h"
#include "models/test_level_object.h"
#include "game/session/game_session.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {

class TerrainVertexTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(location.CreateTerrainGrid(2, 2, "test.trn")); }
    void TearDown() override { SetEscarpmentStep(55.0f); }

    TerrainVertex* At(int i, int j) { return location.VertexAt(i, j); }
    TerrainCornerVertex* Corner(int i, int j) { return static_cast<TerrainCornerVertex*>(At(i, j)); }

    Location location;
};

TEST_F(TerrainVertexTest, NeighboursGoRoundFromLowX) {
    const int kRound[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
    for (int d = 0; d < 8; ++d) EXPECT_EQ(At(2, 2)->Neighbour(d), At(2 + kRound[d][0], 2 + kRound[d][1])) << d;
    EXPECT_EQ(At(2, 2)->Neighbour(8), nullptr);
    EXPECT_EQ(At(2, 2)->Neighbour(-1), nullptr);
    // At the grid's corner only the inner ones exist.
    for (int d : {0, 1, 2, 3, 7}) EXPECT_EQ(At(0, 0)->Neighbour(d), nullptr) << d;
    EXPECT_EQ(At(0, 0)->NeighbourHighX(), At(1, 0));
    EXPECT_EQ(At(0, 0)->NeighbourHighZ(), At(0, 1));
    EXPECT_EQ(At(4, 4)->NeighbourLowZ(), At(4, 3));
}

TEST_F(TerrainVertexTest, InterpolationFollowsItsKind) {
    Corner(0, 0)->baseHeight = 10.0f;
    Corner(2, 2)->baseHeight = 30.0f;
    Corner(2, 0)->baseHeight = 500.0f;  // the other diagonal does not count
    Corner(0, 2)->baseHeight = 500.0f;
    const struct {
        int i, j;
        bool changes;
        float height;
    } kCases[] = {
        {1, 1, true, 20.0f},    // centre: corners 0 and 2 of its cell
        {0, 1, true, 255.0f},   // side along z: (0, 0) and (0, 2)
        {1, 0, true, 255.0f},   // side along x: (0, 0) and (2, 0)
        {2, 2, false, 30.0f},   // a corner follows nothing
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(At(c.i, c.j)->Interpolate(false), c.changes) << c.i << "," << c.j;
        EXPECT_FLOAT_EQ(At(c.i, c.j)->baseHeight, c.height) << c.i << "," << c.j;
        if (c.changes) {
            EXPECT_FLOAT_EQ(At(c.i, c.j)->position.y, c.height) << c.i << "," << c.j;
        }
    }
}

TEST_F(TerrainVertexTest, EscarpmentLevelsRaiseByTheConfiguredStep) {
    TerrainCornerVertex* corner = Corner(2, 0);
    corner->baseHeight = 4.0f;
    corner->level = 1;
    corner->RefreshHeight(false);
    EXPECT_FLOAT_EQ(corner->position.y, 59.0f);  // 55 until config.txt sets skarpHeight

    SetEscarpmentStep(2.0f * kTerrainCellSize);  // skarpHeight 2
    corner->RefreshHeight(false);
    EXPECT_FLOAT_EQ(corner->position.y, 104.0f);
    // The side vertex after it in z takes this corner's level.
    At(2, 1)->RefreshHeight(false);
    EXPECT_FLOAT_EQ(At(2, 1)->position.y, 100.0f);
    // Refreshing marks the vertices for their normal and colour.
    EXPECT_EQ(corner->pendingUpdate, TerrainVertex::kRecompute);
    EXPECT_EQ(location.dirtyVertexRect.minX, 2);
    EXPECT_EQ(location.dirtyVertexRect.maxZ, 1);
}

// config.txt's skarpHeight sets the step once read; a configuration without the key leaves it.
TEST_F(TerrainVertexTest, ConfigurationSetsTheEscarpmentStep) {
    DataFolder data;
    data.Write("data\\config\\config.txt", "(shortCutKeys)\n");
    gameSession.Init();
    EXPECT_FLOAT_EQ(escarpmentStep, 55.0f);
    data.Write("data\\config\\config.txt", "(skarpHeight 2)\n");
    gameSession.Init();
    EXPECT_FLOAT_EQ(gameSession.skarpHeight, 100.0f);
    EXPECT_FLOAT_EQ(escarpmentStep, 100.0f);
    Corner(0, 0)->level = 1;
    Corner(0, 0)->RefreshHeight(false);
    EXPECT_FLOAT_EQ(Corner(0, 0)->position.y, 100.0f);
    gameSession.skarpHeight = 0.0f;
}

// The objects a vertex lists, in its order.
std::vector<LevelObject*> Attached(const TerrainVertex& vertex) {
    return {vertex.attachedObjects.begin(), vertex.attachedObjects.end()};
}

TEST_F(TerrainVertexTest, HeightChangesCarryAttachedObjects) {
    TestLevelObject a, b;
    a.id = 7;
    b.id = 3;
    a.position = {0.0f, 5.0f, 0.0f};
    b.position = {0.0f, -2.0f, 0.0f};
    TerrainVertex* v = At(2, 2);
    v->AttachObject(&a);
    v->AttachObject(&b);
    v->AttachObject(&a);
    EXPECT_EQ(Attached(*v), (std::vector<LevelObject*>{&b, &a}));

    v->baseHeight = 12.0f;
    v->RefreshHeight(true);
    EXPECT_FLOAT_EQ(a.position.y, 17.0f);
    EXPECT_FLOAT_EQ(b.position.y, 10.0f);
    EXPECT_EQ(v->pendingUpdate, TerrainVertex::kRecompute | TerrainVertex::kMoveObjects);
    v->SetHeight(20.0f, false);
    EXPECT_FLOAT_EQ(a.position.y, 17.0f);

    TestLevelObject stranger;
    stranger.id = 3;  // same id, another object
    v->DetachObject(&stranger);
    EXPECT_EQ(v->attachedObjects.size(), 2u);
    v->DetachObject(&b);
    EXPECT_EQ(Attached(*v), (std::vector<LevelObject*>{&a}));
    v->DetachObject(&a);
}

TEST_F(TerrainVertexTest, ShadowPointFollowsTheSun) {
    TerrainVertex* v = At(3, 1);  // at (25, -25)
    location.sunDirection = {0.5f, -1.0f, 0.25f};
    const struct {
        float y;
        float sunY;
        float x, z;
    } kCases[] = {
        {0.0f, -1.0f, 25.0f, -25.0f},  // on the ground: itself
        {10.0f, -1.0f, 30.0f, -22.5f},
        {10.0f, 0.0f, 0.0f, 0.0f},     // a horizontal sun: the origin
    };
    for (const auto& c : kCases) {
        location.sunDirection.y = c.sunY;
        v->SetHeight(c.y, false);
        EXPECT_FLOAT_EQ(v->shadowPoint[0], c.x) << c.y << " " << c.sunY;
        EXPECT_FLOAT_EQ(v->shadowPoint[1], c.z) << c.y << " " << c.sunY;
    }
}

TEST_F(TerrainVertexTest, NormalsAverageTheQuadrantsOnBaseHeights) {
    // A plane rising 0.5 per unit along x, in base heights; escarpment levels leave normals alone.
    for (TerrainVertex* v : location.vertexBlocks) v->baseHeight = 0.5f * v->position.x;
    Corner(2, 0)->level = 3;
    Corner(2, 0)->RefreshHeight(false);
    const float k = 1.0f / std::sqrt(1.25f);
    for (auto [i, j] : {std::pair{0, 0}, std::pair{2, 2}, std::pair{4, 4}, std::pair{2, 0}}) {
        TerrainVertex* v = At(i, j);
        v->UpdateNormal(false);
        EXPECT_NEAR(v->normal.x, -0.5f * k, 1e-5f) << i << "," << j;
        EXPECT_NEAR(v->normal.y, k, 1e-5f) << i << "," << j;
        EXPECT_NEAR(v->normal.z, 0.0f, 1e-5f) << i << "," << j;
    }
    // A grid corner has one quadrant: a bump outside it does not reach it.
    Corner(4, 0)->baseHeight = 900.0f;
    At(0, 0)->UpdateNormal(false);
    EXPECT_NEAR(At(0, 0)->normal.x, -0.5f * k, 1e-5f);
    // With recolour the shadows are switched off and the colour follows.
    location.lightingShadows = 1;
    At(0, 0)->colour = 0;
    At(0, 0)->UpdateNormal(true);
    EXPECT_EQ(location.lightingShadows, 0);
    EXPECT_NE(At(0, 0)->colour, 0u);
}

TEST_F(TerrainVertexTest, ColourRampsBetweenAmbientAndLight) {
    TerrainVertex* v = At(1, 1);
    location.sunDirection = {0.0f, -1.0f, 0.0f};
    location.lightColour = {1.0f, 0.5f, 0.0f, 1.0f, 0xFFFF7F00u};
    location.ambientColour = {0.25f, 0.25f, 0.25f, 1.0f, 0xFF3F3F3Fu};
    location.lightRampLow = 0.25f;
    location.lightRampHigh = 0.75f;
    const struct {
        Vec3 normal;
        uint32_t colour;
    } kCases[] = {
        {{0.0f, 1.0f, 0.0f}, 0xFFFF7F00u},   // facing the sun: e = 1, the light
        {{0.0f, -1.0f, 0.0f}, 0xFF3F3F3Fu},  // away: e = 0, the ambient
        {{1.0f, 0.0f, 0.0f}, 0xFF9F5F1Fu},   // side-on: e = 0.5, half way
    };
    for (const auto& c : kCases) {
        v->normal = c.normal;
        v->ComputeColour();
        EXPECT_EQ(v->colour, c.colour) << std::hex << c.colour;
    }
}

TEST_F(TerrainVertexTest, DirtyVerticesAreRefreshedOnce) {
    TerrainVertex* centre = At(1, 1);
    centre->SetInterpolated(true);
    Corner(0, 0)->baseHeight = 40.0f;
    Corner(2, 2)->baseHeight = 0.0f;
    location.MarkVertexDirty(centre, TerrainVertex::kRecompute);
    location.MarkVertexDirty(At(3, 3), TerrainVertex::kRecompute);
    EXPECT_EQ(location.dirtyVertexRect.minX, 1);
    EXPECT_EQ(location.dirtyVertexRect.maxX, 3);

    EXPECT_TRUE(location.RefreshDirtyVertices());
    EXPECT_FLOAT_EQ(centre->baseHeight, 20.0f);
    EXPECT_EQ(centre->pendingUpdate, 0);
    EXPECT_LT(centre->normal.y, 1.0f);  // the slope is taken
    EXPECT_TRUE(location.dirtyVertexRect.IsEmpty());
    EXPECT_FALSE(location.RefreshDirtyVertices());

    // Switching interpolation on takes the height at once; off keeps it.
    Corner(2, 0)->baseHeight = 8.0f;
    At(1, 0)->SetInterpolated(true, false);
    EXPECT_FLOAT_EQ(At(1, 0)->baseHeight, 24.0f);
    At(1, 0)->SetInterpolated(false, false);
    EXPECT_FALSE(At(1, 0)->IsInterpolated());
}

TEST_F(TerrainVertexTest, TextFormsRoundTripWithTheirColours) {
    TerrainCornerVertex* corner = Corner(2, 2);
    corner->baseHeight = 12.5f;
    corner->level = -2;
    corner->paintedType = 71;
    corner->imposedType = 0;
    corner->escarpmentKind = 3;
    corner->spareNumber = 7;
    corner->colour = 0x11223344u;
    TerrainVertex* side = At(2, 1);
    side->baseHeight = -0.25f;
    side->colour = 0xAABBCCDDu;

    TempFolder folder;
    const std::string textPath = (folder.path / "verts.txt").string(), colourPath = (folder.path / "verts.col").string();
    {
        FileStream text, colours;
        ASSERT_EQ(text.Open(textPath.c_str(), 'c'), 0);
        ASSERT_EQ(colours.Open(colourPath.c_str(), 'c'), 0);
        corner->WriteText(text, &colours);
        side->WriteText(text, &colours);
        side->WriteText(text, nullptr);  // without a colour file only the text
    }
    EXPECT_EQ(folder.Read("verts.txt"), " [12.500 -2 1z 0 3 7]\r\n [-0.250]\r\n [-0.250]\r\n");

    Location copy;
    ASSERT_TRUE(copy.CreateTerrainGrid(2, 2, "copy.trn"));
    SetEscarpmentStep(100.0f);
    FileStream colours;
    ASSERT_EQ(colours.Open(colourPath.c_str(), 'r'), 0);
    const std::string text = folder.Read("verts.txt");
    size_t at = 0;
    std::string token;
    auto readInto = [&](TerrainVertex* v) {
        ParconList* list = ParconParseString(false, text.c_str(), &at, token);
        ASSERT_NE(list, nullptr);
        ParconCursor line(list);  // the line holds the vertex's bracketed list
        ASSERT_TRUE(line.NextList());
        ParconCursor cursor(line.CurrentList());
        v->ReadText(cursor, &colours);
        ParconFreeNodeList(list);
        at = text.find('[', at);
    };
    auto* readCorner = static_cast<TerrainCornerVertex*>(copy.VertexAt(2, 2));
    readInto(readCorner);
    readInto(copy.VertexAt(2, 1));
    EXPECT_FLOAT_EQ(readCorner->baseHeight, 12.5f);
    EXPECT_EQ(readCorner->level, -2);
    EXPECT_EQ(readCorner->paintedType, 71);
    EXPECT_EQ(readCorner->escarpmentKind, 3);
    EXPECT_EQ(readCorner->spareNumber, 7);
    EXPECT_EQ(readCorner->colour, 0x11223344u);
    EXPECT_FLOAT_EQ(readCorner->position.y, 12.5f - 200.0f);  // the level at the step now in force
    EXPECT_EQ(readCorner->pendingUpdate, 0);                    // nothing marked
    EXPECT_FLOAT_EQ(copy.VertexAt(2, 1)->baseHeight, -0.25f);
    EXPECT_EQ(copy.VertexAt(2, 1)->colour, 0xAABBCCDDu);
    EXPECT_TRUE(copy.dirtyVertexRect.IsEmpty());
}

}  // namespace

namespace {

// The editor's markers of the vertices: a white cross of half size 0.5 on a vertex, and on a corner
// instead a 10-unit line along its normal.
class TerrainVertexMarkerTest : public DrawTest {};

TEST_F(TerrainVertexMarkerTest, AVertexShowsACrossACornerItsNormal) {
    Location location;
    ASSERT_TRUE(location.CreateTerrainGrid(2, 2, "test.trn"));
    TerrainVertex* side = location.VertexAt(1, 0);
    side->position = {10.0f, 5.0f, -3.0f};
    side->DrawDebug();
    std::vector<SharedVertex> cross = Last();
    ASSERT_EQ(cross.size(), 6u);
    for (const SharedVertex& v : cross) EXPECT_EQ(v.colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(cross[0].x, 9.5f);
    EXPECT_FLOAT_EQ(cross[1].x, 10.5f);
    EXPECT_FLOAT_EQ(cross[3].y, 5.5f);

    TerrainVertex* corner = location.VertexAt(2, 2);
    corner->position = {1.0f, 2.0f, 3.0f};
    corner->normal = {0.6f, 0.8f, 0.0f};
    corner->DrawDebug();
    std::vector<SharedVertex> line = Last();
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[0].colour, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(line[1].x, 7.0f);
    EXPECT_FLOAT_EQ(line[1].y, 10.0f);
    EXPECT_FLOAT_EQ(line[1].z, 3.0f);
}

}  // namespace
