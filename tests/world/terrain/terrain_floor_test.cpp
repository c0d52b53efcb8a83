// Floor levels at terrain vertices and the walkable pieces the quarters of terrain rects join from
// them: bridges over the ground, merged object floors, the quarter marks, blocked height bands and
// the links between pieces.

#include <gtest/gtest.h>

#include <vector>

#include "level/nav_fixture.h"
#include "world/terrain/terrain_floor.h"

namespace {

using nav_test::AddSlab;
using nav_test::MakeTerrain;
using nav_test::Slab;

// One location member holds the terrain, and each test shapes it with MakeTerrain, then either
// adds floor levels to a vertex directly or runs Build over the whole grid. Floor levels hang on
// the vertices and pieces on the rects, so what one step adds is still there for the next step of
// the same test. Release empties both between cases, and the small helpers turn the results into
// plain heights and counts that can be compared.
class TerrainFloorTest : public ::testing::Test {
protected:
    void TearDown() override { Release(); }

    // Drops the floors and pieces but keeps the vertices and rects, so a test can build again on
    // the same terrain.
    void Release() {
        for (TerrainVertex* v : location.vertexBlocks) v->ReleaseFloors();
        for (TerrainRect* r : location.rects) r->ReleasePieces();
    }

    // The rebuild's first steps over every rect and vertex; returns the piece counter.
    int32_t Build(std::vector<LevelObject*> obstacles = {}, std::vector<LevelObject*> floors = {}) {
        // Covered quarters are marked before any piece is made, because a covered quarter without
        // a mark of its own takes object pieces only.
        for (TerrainRect* r : location.rects)
            r->MarkCoveredQuarters(obstacles.data(), static_cast<int>(obstacles.size()), floors.data(),
                                   static_cast<int>(floors.size()));
        int32_t pieces = 0, levels = 0;
        for (TerrainRect* r : location.rects) r->BuildPieces(pieces);
        // Floor levels get their numbers before the corners are resolved, since a piece's corners
        // are listed by those numbers.
        for (TerrainVertex* v : location.vertexBlocks) v->NumberFloors(levels);
        for (TerrainRect* r : location.rects) r->ResolvePieceCorners();
        // Linking needs a loop of its own at the end: links reach into neighbouring rects, whose
        // pieces must exist by then.
        for (TerrainRect* r : location.rects) r->LinkPieces();
        // A blocked piece is counted too, so the result can be higher than the number of pieces
        // that exist.
        return pieces;
    }

    int PieceCount(int rect, int quarter) {
        RectPieces* data = location.rects[static_cast<size_t>(rect)]->Pieces();
        return data ? data->pieces[quarter].count : 0;
    }

    // Keeps the order of the level list, which the tests expect to run from the lowest up. A
    // vertex without a list gives an empty vector.
    std::vector<float> Heights(TerrainVertex* v) {
        std::vector<float> out;
        if (v->Floors())
            for (const FloorLevel& level : v->Floors()->levels) out.push_back(level.height);
        return out;
    }

    Location location;
};

TEST_F(TerrainFloorTest, ABridgeLessThanHeadroomAboveTheGroundReplacesIt) {
    MakeTerrain(location, {"...", "...", "..."});
    TerrainVertex* v = location.VertexAt(0, 0);
    // The top of the slab is the floor: 40 over ground at 0 is less than the 65 of headroom, so
    // the two cannot both stay.
    Slab* bridge = AddSlab(location, {-30, 30, -30}, {-20, 40, -20}, 4);
    LevelObject* floors[] = {bridge};

    v->AddGroundFloor();
    v->AddObjectFloors(floors, 1);
    EXPECT_EQ(Heights(v), std::vector<float>{40.0f}) << "the ground, added first, is merged away";
    // Without this the second order of calls would start from a list that already holds the
    // bridge.
    Release();

    v->AddObjectFloors(floors, 1);
    v->AddGroundFloor();
    EXPECT_EQ(Heights(v), std::vector<float>{40.0f}) << "no ground under a bridge 40 above it";
    // The refused ground leaves no flag of its own; the list records just that objects were added.
    EXPECT_EQ(v->Floors()->listFlags, FloorList::kObjectsAdded);
    Release();

    Slab* high = AddSlab(location, {-30, 70, -30}, {-20, 80, -20}, 4);
    LevelObject* highFloors[] = {high};
    v->AddObjectFloors(highFloors, 1);
    v->AddGroundFloor();
    EXPECT_EQ(Heights(v), (std::vector<float>{0.0f, 80.0f})) << "80 above leaves room to walk below";
}

TEST_F(TerrainFloorTest, ObjectLevelsWithinTenMergeIntoTheTopOne) {
    MakeTerrain(location, {"...", "...", "..."});
    TerrainVertex* v = location.VertexAt(0, 0);
    std::vector<LevelObject*> slabs;
    // The tops come unsorted, so the expected order below cannot come from the order of adding.
    for (float top : {100.0f, 108.0f, 104.0f, 111.0f, 112.0f, 106.0f})
        slabs.push_back(AddSlab(location, {-30, top - 5, -30}, {-20, top, -20}, 4));
    v->AddObjectFloors(slabs.data(), static_cast<int>(slabs.size()));
    ASSERT_EQ(Heights(v), std::vector<float>{112.0f}) << "everything less than 65 below the top is dropped";
    const FloorLevel& top = v->Floors()->levels[0];
    EXPECT_EQ(top.object, slabs[4]);
    // Counted down from 112, the tops 111, 108 and 106 lie 1, 4 and 6 below and take the places
    // after the first, highest first.
    ASSERT_EQ(top.objectCount, 4) << "at most four objects are held";
    EXPECT_EQ(top.objects[1], slabs[3]);
    EXPECT_EQ(top.objects[2], slabs[1]);
    EXPECT_EQ(top.objects[3], slabs[5]) << "104 finds no room left; 100, 12 below, is not merged";
}

TEST_F(TerrainFloorTest, FindFloorMatchesTheSameSurfaceOrTheNearestWithinTwenty) {
    MakeTerrain(location, {"...", "...", "..."});
    Slab* a = AddSlab(location, {-30, 60, -30}, {-20, 100, -20}, 4);
    Slab* b = AddSlab(location, {-30, 200, -30}, {-20, 230, -20}, 4);
    TerrainVertex* v = location.VertexAt(0, 0);
    v->AddGroundFloor();
    LevelObject* floors[] = {a, b};
    v->AddObjectFloors(floors, 2);
    ASSERT_EQ(Heights(v), (std::vector<float>{0.0f, 100.0f, 230.0f}));
    FloorLevel other{};  // a level of an unrelated object, as a reference
    other.objectCount = 1;
    // The address serves as an identity that equals neither slab. No LevelObject lies behind it,
    // so it may be compared but not read through.
    other.objects[0] = reinterpret_cast<LevelObject*>(&other);
    FloorLevel sharesB = other;
    sharesB.objects[0] = b;

    // Each row is one call on the levels 0, 100 and 230, which have the indices 0, 1 and 2. The
    // exact value is 1 where the same surface is found, by ground or by a shared object, and 0
    // where a level is merely the nearest. For example, height 85 lies 15 below the level at 100
    // and gives index 1 with exact 0, while 40 is 40 from the ground and 60 from that level and
    // gives none.
    const struct {
        const char* what;
        float height;
        LevelObject* object;
        bool objectsOnly, anyGround;
        const FloorLevel* reference;
        int index, exact;  // index -1: none
    } kCases[] = {
        {"ground within 16.8", 16.8f, nullptr, false, false, &other, 0, 1},
        {"ground too far, no object near", 40.0f, nullptr, false, false, &other, -1, 0},
        {"ground at any height", 60.0f, nullptr, false, true, &other, 0, 1},
        {"ground too far, an object level within 20", 85.0f, nullptr, false, false, &other, 1, 0},
        {"the same object at any height", 0.0f, a, false, false, &other, 1, 1},
        {"objects only skips the ground", 5.0f, nullptr, true, false, &other, -1, 0},
        {"sharing wins over distance", 100.0f, nullptr, false, false, &sharesB, 2, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        int index = -1, exact = -1;
        FloorLevel* level = v->FindFloor(c.height, c.object, &index, c.objectsOnly, c.anyGround, c.reference, &exact);
        // A miss is judged by the null result alone; the exact value in such a row is not
        // compared.
        if (c.index < 0) {
            EXPECT_EQ(level, nullptr);
        } else {
            ASSERT_NE(level, nullptr);
            EXPECT_EQ(index, c.index);
            EXPECT_EQ(exact, c.exact);
        }
    }
}

TEST_F(TerrainFloorTest, QuarterMarksAndSlopesDecideWhereGroundPiecesLie) {
    // Quarter 0 of the single rect has one corner 30 higher than the others.
    const std::vector<std::string> heights = {"3..", "...", "..."};
    MakeTerrain(location, heights);
    // The flat rect would give four pieces, one for each quarter; the spread of 30 in quarter 0
    // costs one.
    EXPECT_EQ(Build(), 3);
    EXPECT_EQ(PieceCount(0, 0), 0) << "a spread above 24 adds no ground";
    EXPECT_EQ(PieceCount(0, 1), 1);
    Release();

    // The marks take two bits for each quarter, quarter 0 lowest, so 2 here and 1 << 2 below
    // address different quarters.
    location.rects[0]->quarterMarks = 2;  // quarter 0: join any heights
    EXPECT_EQ(Build(), 4);
    EXPECT_EQ(PieceCount(0, 0), 1);
    Release();

    // On flat ground the heights cost no piece, so the one missing of four comes from the mark
    // alone.
    MakeTerrain(location, {"...", "...", "..."});
    location.rects[0]->quarterMarks = 1 << 2;  // quarter 1: objects only
    EXPECT_EQ(Build(), 3);
    EXPECT_EQ(PieceCount(0, 1), 0);
    Release();

    Slab* floor = AddSlab(location, {-30, 10, -30}, {30, 20, 30}, 4);
    // Set again so that this case does not depend on what the previous build left in the marks.
    location.rects[0]->quarterMarks = 1 << 2;
    Build({}, {floor});
    ASSERT_EQ(PieceCount(0, 1), 1);
    EXPECT_EQ(location.rects[0]->PieceAt(1, 0)->carrier, floor) << "the marked quarter keeps its object piece";
}

TEST_F(TerrainFloorTest, ABlockedPieceIsNotMadeButUsesUpItsNumber) {
    MakeTerrain(location, {"...", "...", "..."});
    // A wall over the middle of quarter 0 that blocks the ground band -30 .. 40 there.
    Slab* wall = AddSlab(location, {-15, -10, -15}, {-10, 50, -10}, 3);
    location.rects[0]->quarterMarks = 2;  // the ground counts in spite of the cover
    // The wall is passed as an obstacle and not as a floor, so it blocks a height band without
    // offering a level to stand on.
    EXPECT_EQ(Build({wall}), 4);
    EXPECT_EQ(PieceCount(0, 0), 0);
    ASSERT_EQ(PieceCount(0, 1), 1);
    // Numbers start at 0, and the blocked piece of quarter 0 has used that one up.
    EXPECT_EQ(location.rects[0]->PieceAt(1, 0)->number, 1);
    Release();

    location.rects[0]->quarterMarks = 0;
    // Here no ground piece is tried in quarter 0, so no number is spent and the counter ends at 3
    // instead of 4.
    EXPECT_EQ(Build({wall}), 3) << "unmarked, the covered quarter takes object pieces only";
    EXPECT_EQ(PieceCount(0, 0), 0);
}

TEST_F(TerrainFloorTest, PiecesLinkBothWaysWithinARectAndAcrossRects) {
    // Five by three vertices make two rects side by side along x. In each, quarters 0 and 1 lie at
    // low z and 2 and 3 at high z, with the even ones at low x.
    MakeTerrain(location, {".....", ".....", "....."});
    Build();
    TerrainRect* left = location.rects[0];
    TerrainRect* right = location.rects[1];
    EXPECT_EQ(left->PieceAt(1, 0)->linkLowX, left->PieceAt(0, 0));
    EXPECT_EQ(left->PieceAt(0, 0)->linkHighX, left->PieceAt(1, 0));
    EXPECT_EQ(left->PieceAt(2, 0)->linkLowZ, left->PieceAt(0, 0));
    EXPECT_EQ(left->PieceAt(3, 0)->linkLowZ, left->PieceAt(1, 0));
    EXPECT_EQ(right->PieceAt(0, 0)->linkLowX, left->PieceAt(1, 0));
    EXPECT_EQ(left->PieceAt(1, 0)->linkHighX, right->PieceAt(0, 0));
    EXPECT_EQ(right->PieceAt(2, 0)->linkLowX, left->PieceAt(3, 0));
    EXPECT_EQ(left->PieceAt(0, 0)->linkLowX, nullptr) << "the grid's edge";
    // The point has low x and high z within the left rect, which is quarter 2.
    EXPECT_EQ(left->PieceAtPoint(-40, 10), left->PieceAt(2, 0));

    DynArray<int32_t> corners;
    // The result counts the pieces of the quarter, and the list receives four floor numbers for
    // the one piece.
    ASSERT_EQ(right->ListPieces(3, corners), 1);
    EXPECT_EQ(corners.count, 4);
    EXPECT_EQ(corners[0], right->vertices[8]->Floors()->levels[0].number) << "c0 of quarter 3 is the centre";
}

}  // namespace
