// The cursor pick (terrain, object and container plane) and the segment test against level objects
// and terrain tiles.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "foundation/system/keyboard.h"
#include "level/area.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "level/object_container.h"
#include "world/mdl2_fixture.h"
#include "models/test_level_object.h"
#include "world/terrain_library_fixture.h"
#include "world/location/location.h"

namespace {

// A level object whose collision mesh and ray pick are its world box.
class Block : public TestLevelObject {
public:
    Block(const Vec3& min, const Vec3& max) {
        // The corners are given in world coordinates but stored as the local box; this works only
        // while the block is left unmoved, as it is in these tests.
        hasBox = true;
        localMin = min;
        localMax = max;
        pickBits = 8;
    }
    // Shares BoxHit with the collision test, so the cursor pick and the segment test see the same
    // surface. The hit and the best distance change only when a nearer hit is found.
    int RayPick(Vec3& hit, const Vec3& from, const Vec3& to, float* best, bool, int) override {
        return BoxHit(hit, from, to, best) ? 1 : 0;
    }
    bool HitCollisionMesh(Vec3& hit, const Vec3& from, const Vec3& to, float* best) override {
        return BoxHit(hit, from, to, best);
    }

private:
    // Clips the segment against the box one axis at a time, keeping the stretch t0 to t1 that lies
    // between both faces. The best value is a squared distance, read as the limit to beat and
    // overwritten on success; null means no limit.
    bool BoxHit(Vec3& hit, const Vec3& from, const Vec3& to, float* best) const {
        const float s[3] = {from.x, from.y, from.z}, d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
        const float lo[3] = {localMin.x, localMin.y, localMin.z}, hi[3] = {localMax.x, localMax.y, localMax.z};
        // Limiting t to 0..1 makes this a segment and not an endless ray. A start inside the box
        // leaves t0 at 0, so the hit is the start itself.
        float t0 = 0.0f, t1 = 1.0f;
        for (int i = 0; i < 3; ++i) {
            // The vertical segments used below have no extent along x and z. Dividing by that
            // would break the test, so such an axis either rules the box out or sets no limit.
            if (d[i] == 0.0f) {
                if (s[i] < lo[i] || s[i] > hi[i]) return false;
                continue;
            }
            float a = (lo[i] - s[i]) / d[i], b = (hi[i] - s[i]) / d[i];
            // A segment running toward lower coordinates meets the upper face first, so the two
            // crossings are put in order before they narrow the range.
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
            if (t0 > t1) return false;
        }
        // The square of the distance from the start to the entry point. From y = 100 to y = -100
        // against a top at 30, t0 is 70 / 200 = 0.35 and the value is 0.1225 * 40000 = 4900, which
        // is 70 squared.
        const float squared = t0 * t0 * (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // An equal distance does not replace the earlier hit, so of two objects at the same
        // distance the first one tested wins.
        if (best && squared >= *best) return false;
        if (best) *best = squared;
        hit = {s[0] + d[0] * t0, s[1] + d[1] * t0, s[2] + d[2] * t0};
        return true;
    }
};

// Marks a node and everything under it as seen in pass 0, standing in for the visibility pass that
// these tests do not run. Null children are allowed and skipped.
void SetSeen(TerrainNode* node) {
    if (!node) return;
    node->visibility[0] = 2;
    if (node->IsBranch())
        for (TerrainNode* child : static_cast<TerrainBranch*>(node)->children) SetSeen(child);
}

// A flat 2 x 2 grid from (-50, -50) to (50, 50) at height 0, seen whole, with one sector cell.
class PickingTest : public TerrainLibraryTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so its library outlasts the use the
        // location's cells make of it.
        TerrainLibraryTest::SetUp();
        ASSERT_TRUE(location.CreateTerrainGrid(2, 2, "pick.trn"));
        SetSeen(&location.terrainRoot);
        location.levelObjects->InitSectors(1, 1);
        // The keyboard is global state. It is reset before and after each test so that a held alt
        // key cannot change the snapping in another one.
        keyboard.Reset();
    }
    void TearDown() override {
        location.levelObjects->passLists[0].Clear();
        // The container a test opens is local to that test's body and already gone here, so the
        // pointer must be dropped before the location is destroyed.
        location.openContainer = nullptr;
        keyboard.Reset();
        // Tiles come off the cells before the base class is torn down, so that no cell still
        // refers to a model from its library.
        for (TerrainRect* rect : location.rects) rect->SetTile(nullptr, 0, false);
        TerrainLibraryTest::TearDown();
    }
    // A registered block in the sectors and the current pass (the manager owns it).
    Block* AddBlock(const Vec3& min, const Vec3& max) {
        auto* block = new Block(min, max);
        location.levelObjects->Register(block);
        // The block is registered first, then told of its place, and only then are the bounds
        // refreshed, so that they are taken with the block in position.
        block->OnTransformChanged();
        location.levelObjects->root.RefreshBounds(false);
        location.levelObjects->CurrentPassList().Append(block);
        return block;
    }
    // Loads the generated tile model and puts it on the cell from (0, 0) to (50, 50); its cap stands
    // 10 above the ground around the cell's middle. Picks keep off the triangles' shared edges.
    void PlaceTile() {
        mdl2_fixture::WriteTileLibraries(data);
        models.Load(mdl2_fixture::kLibraryPath);
        location.rects[3]->SetTile(mdl2_fixture::FindModel(models, "tile_0-0-0-0_0.mdl"), 0, false);
        // The tile rises above ground that was flat, so the tree's boxes are worked out again once
        // it is in place.
        location.terrainRoot.UpdateBounds();
    }

    Location location;
};

TEST_F(PickingTest, CursorFindsTheGroundThenAnObjectInFrontOfIt) {
    location.camera.Eye() = {10, 100, 20};
    // Eye and far point differ only in height, so the pick runs straight down at (10, 20) and
    // crosses the ground at 0.
    location.cursorFarPoint = {10, -100, 20};
    location.PickCursor();
    EXPECT_EQ(location.cursorHit, 1);
    EXPECT_FLOAT_EQ(location.cursorGroundPoint.y, 0.0f);
    EXPECT_FLOAT_EQ(location.cursorPoint.x, 10.0f);
    EXPECT_FLOAT_EQ(location.cursorPoint.y, 0.0f);
    EXPECT_EQ(location.cursorPatch, location.rects[3]);
    // Vertices stand 25 apart from -50: (10 + 50) / 25 = 2.4 and (20 + 50) / 25 = 2.8 round to (2,
    // 3). Corners stand 50 apart, and 1.2 and 1.4 round to corner (1, 1), which is vertex (2, 2).
    EXPECT_EQ(location.cursorVertex, location.VertexAt(2, 3));
    EXPECT_EQ(location.cursorCornerVertex, location.VertexAt(2, 2));
    EXPECT_EQ(location.brushCentre, location.cursorVertex);

    location.editorTool = 4;
    // The box covers (10, 20) and its top is at 30, so the cursor point rises to it while the
    // ground point must stay at 0.
    AddBlock({0, 0, 10}, {20, 30, 30});
    location.PickCursor();
    EXPECT_EQ(location.brushCentre, location.cursorCornerVertex) << "the corner tools take patch corners";
    EXPECT_FLOAT_EQ(location.cursorPoint.y, 30.0f) << "the object's top";
    EXPECT_FLOAT_EQ(location.cursorGroundPoint.y, 0.0f);

    // Off the grid nothing is hit and the navigation map forgets its last triangle.
    location.cursorHit = 0;
    // Only its address matters: a pointer that is not null shows that a pick which misses really
    // clears it.
    AreaTriangle remembered = {};
    location.navigationMap->lastTriangle = &remembered;
    location.camera.Eye() = {500, 100, 500};
    location.cursorFarPoint = {500, -100, 500};
    location.PickCursor();
    EXPECT_EQ(location.cursorHit, 0);
    EXPECT_EQ(location.navigationMap->lastTriangle, nullptr);
}

TEST_F(PickingTest, OpenContainerPicksThePlaneAndSnapsToHalfCells) {
    struct Container : ObjectContainer {
        void Render(int, int, int, int) override {}
    } container;
    location.editMode = 1;
    location.openContainer = &container;
    // Both blocks stand far from the picking line; they serve only as selectable ids with
    // different placing flags.
    Block* free = AddBlock({-200, 0, -200}, {-190, 1, -190});
    free->editPlaceFlags = 0;
    Block* snapped = AddBlock({-180, 0, -180}, {-170, 1, -170});
    snapped->editPlaceFlags = 1;
    const struct {
        const char* what;
        int32_t selected;
        bool alt;
        float x, z;
    } kCases[] = {
        {"nothing selected", 0, false, 75, 25},
        {"a snapping object", snapped->id, false, 75, 25},
        {"an object placed freely", free->id, false, 65, 18.5f},
        {"alt held", 0, true, 65, 18.5f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        location.selectedObject = c.selected;
        keyboard.Reset();
        keyboard.snapshot.SetDown(KeyAlt, c.alt);
        // Set to a real patch before every pick, so that the null expected below proves the
        // container pick clears it.
        location.cursorPatch = location.rects[0];
        location.camera.Eye() = {0, 100, 0};
        // The line crosses height 0 halfway, at (65, 18.5). Snapping takes each coordinate to a
        // multiple of 25, half a cell: 65 becomes 75 and 18.5 becomes 25.
        location.cursorFarPoint = {130, -100, 37};
        location.PickCursor();
        EXPECT_FLOAT_EQ(location.cursorGroundPoint.x, c.x);
        EXPECT_FLOAT_EQ(location.cursorGroundPoint.y, 0.0f);
        EXPECT_FLOAT_EQ(location.cursorGroundPoint.z, c.z);
        EXPECT_EQ(location.cursorPatch, nullptr);
        EXPECT_EQ(location.cursorHit, 0) << "the container pick hits nothing else";
    }
    location.cursorFarPoint = {500, 100, 0};  // level: no crossing, the point stays
    location.PickCursor();
    // The 65 is left over from the last row of the table, where alt was held, so this check
    // depends on that row staying last.
    EXPECT_FLOAT_EQ(location.cursorGroundPoint.x, 65);
}

TEST_F(PickingTest, SegmentTestAnswersTheNearerOfTileAndObject) {
    PlaceTile();
    const Vec3 from = {24, 60, 26}, to = {24, -60, 26};  // off the triangles' edges
    Vec3 out = {0, 0, 0};
    ASSERT_TRUE(location.SegmentHitsObjects(from, to, &out));
    EXPECT_NEAR(out.y, 10.0f, 1e-3f) << "the tile's cap";
    EXPECT_FALSE(location.SegmentHitsObjects({-30, 60, -40}, {-30, -60, -40}, &out))
        << "ground without a tile does not block";

    // Its top at 5 lies under the tile's cap at 10, so a segment coming from above meets the tile
    // first.
    Block* below = AddBlock({20, -5, 20}, {30, 5, 30});
    ASSERT_TRUE(location.SegmentHitsObjects(from, to, &out));
    EXPECT_NEAR(out.y, 10.0f, 1e-3f) << "the tile is nearer than the object";
    // Taken out again so that the next block is the only object the segment can meet.
    location.levelObjects->Unregister(below, true);

    AddBlock({20, 20, 20}, {30, 40, 30});
    ASSERT_TRUE(location.SegmentHitsObjects(from, to, &out));
    EXPECT_FLOAT_EQ(out.y, 40.0f) << "the object is nearer than the tile";
    // The hit point is optional: a caller that needs only the yes or no passes null.
    EXPECT_TRUE(location.SegmentHitsObjects(from, to, nullptr));
    // The segment ends at 45, above both the block's top at 40 and the cap at 10, so the length of
    // the segment has to count.
    EXPECT_FALSE(location.SegmentHitsObjects({24, 60, 26}, {24, 45, 26}, nullptr)) << "short of both";
}

TEST_F(PickingTest, EditorPickPrefersTheWalkNetworkOverTheGround) {
    // Values no hit here would give, so the last check can tell that a miss leaves the output
    // alone.
    Vec3 out = {1, 2, 3};
    EXPECT_TRUE(location.PickTerrainOrNavigation(out, {-30, 100, -40}, {-30, -100, -40}));
    EXPECT_FLOAT_EQ(out.y, 0.0f) << "no network: the ground";
    out = {1, 2, 3};
    EXPECT_FALSE(location.PickTerrainOrNavigation(out, {300, 100, 300}, {300, -100, 300}));
    EXPECT_FLOAT_EQ(out.x, 1.0f) << "unchanged without a hit";
}

}  // namespace
