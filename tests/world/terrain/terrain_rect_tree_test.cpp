// The terrain quadtree per render pass: box tests handed down, rects in water, the visible-water
// rectangle, footprints and colour snapshots taken over by the vertices.

#include <gtest/gtest.h>

#include <vector>

#include "models/objects/level_object.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"
#include "support/stub_game_object.h"
#include "world/location/location.h"

namespace {

// Runs the terrain quadtree on a render device without output and checks what its passes leave in
// the rects. A visibility pass tests boxes from the root down and stops testing where a branch is
// wholly in or out of view; rects with water also widen the location's rectangle of visible water.
// Colour snapshots are then taken over by the vertices of visible rects. The passes use the global
// renderDevice, so the fixture swaps it for each test; deviceInUse is declared after device so
// that the old pointer is back before the device goes.
class TerrainTreeTest : public testing::Test {
protected:
    NullDevice device;
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, device.device.get()};
};

// Walks the tree: every rect under a wholly visible ancestor is 2; under partly visible ones its own
// box test; under an invisible one untouched.
void ExpectHandedDown(const TerrainNode* node, int inherited) {
    const int8_t v = node->visibility[0];
    if (inherited == 2) EXPECT_EQ(v, 2);
    else if (inherited == 0) EXPECT_EQ(v, -1) << "untouched below an invisible branch";
    else EXPECT_EQ(v, renderDevice->IsBoxVisible(node->boxMin, node->boxMax, 0));
    if (!node->IsBranch()) return;
    // A partly visible node hands on its own result, the other two states pass down unchanged. If
    // a branch tests 0, its children and everything below them are expected to keep -1.
    for (const TerrainNode* child : static_cast<const TerrainBranch*>(node)->children)
        if (child) ExpectHandedDown(child, inherited == 1 ? v : (inherited == 2 ? 2 : 0));
}

TEST_F(TerrainTreeTest, VisibilityIsTestedDownToWhollyVisibleBranches) {
    Location location;
    ASSERT_TRUE(location.CreateTerrainGrid(16, 16, "view.trn"));
    for (const auto& [eye, dir] : std::vector<std::pair<Vec3, Vec3>>{
             {{0, 600, 900}, {0, -0.6f, -1}}, {{-400, 80, -400}, {1, -0.2f, 0.3f}}, {{0, 50, 2000}, {0, 0, 1}}}) {
        ApplyPerspective(*renderDevice, eye, dir, 60, 0.75f, 1, 1500);
        // The marker -1 is no result of a box test, so it shows which nodes the pass skipped. It
        // is set again for each view, or results of the last one would remain. The third view
        // stands outside the grid and looks away from it.
        location.terrainRoot.SetVisibility(-1);
        location.terrainRoot.UpdateVisibility();
        ExpectHandedDown(&location.terrainRoot, 1);
    }
    int wholly = 0;
    ApplyPerspective(*renderDevice, {0, 1500, 10}, {0, -1, -0.01f}, 90, 0.75f, 1, 5000);
    location.terrainRoot.UpdateVisibility();
    for (const TerrainRect* rect : location.rects) wholly += rect->visibility[0] == 2;
    EXPECT_GT(wholly, 100) << "a view from high above sees most rects whole";
}

TEST_F(TerrainTreeTest, GroundUnderWaterHasItsOwnVisibilityAndWidensTheWaterRectangle) {
    Location location;
    ASSERT_TRUE(location.CreateTerrainGrid(3, 1, "lake.trn"));
    StubObject<LevelObject> water;
    location.waterLevel = 320.0f;
    TerrainRect* lake = location.rects[1];
    lake->waterSource = &water;
    location.terrainRoot.UpdateBounds();
    // The box reaches up to the water, while terrainTop keeps the height of the bare ground.
    EXPECT_FLOAT_EQ(lake->boxMax.y, 320.0f);
    EXPECT_FLOAT_EQ(lake->terrainTop, 0.0f);

    // Level at 300 and close by: the water column is in view, the lake bed far below the view.
    ApplyPerspective(*renderDevice, {0, 300, 60}, {0, 0, -1}, 60, 0.75f, 1, 3000);
    // The pass only widens the rectangle, so -1 empties it first. The lake's far edge is 85 units
    // ahead, where half of a 60 degree view drops at most about 49, to 251. That cuts the water
    // column but misses the bed at 0.
    location.visibleWaterIndex = -1;
    location.terrainRoot.UpdateVisibility();
    EXPECT_EQ(lake->visibility[0], 1);
    EXPECT_EQ(lake->groundVisibility[0], 0);
    EXPECT_EQ(location.visibleWaterIndex, 1);
    EXPECT_EQ(location.visibleWaterLastColumn, 1);
    EXPECT_TRUE(location.IsWaterVisible());

    // Handed down as a whole, both take the value; dry rects leave the rectangle alone.
    location.visibleWaterIndex = -1;
    location.terrainRoot.SetVisibility(2);
    EXPECT_EQ(lake->groundVisibility[0], 2);
    EXPECT_EQ(location.rects[0]->groundVisibility[0], 2);
    EXPECT_EQ(location.visibleWaterIndex, 1);
    EXPECT_EQ(location.visibleWaterFirstRow, 0);

    // The shadow footprint leaves the water out.
    location.sunDirection = {1.0f, -1.0f, 0.0f};
    // With this sun a point shifts sideways by its own height. Counting the water at 320 would
    // stretch the footprint far past 25; the ground at 0 leaves it unshifted.
    location.terrainRoot.UpdateFootprint();
    EXPECT_FLOAT_EQ(lake->footprintMin[0], -25.0f);
    EXPECT_FLOAT_EQ(lake->footprintMax[0], 25.0f);
}

TEST_F(TerrainTreeTest, VisibleRectsTakeSnapshotColours) {
    Location location;
    ASSERT_TRUE(location.CreateTerrainGrid(4, 4, "colours.trn"));
    location.terrainRoot.SetVisibility(2);
    location.rects[0]->SetVisibility(0);
    location.rects[15]->SetVisibility(0);
    const size_t count = location.vertexBlocks.size();
    std::vector<uint32_t> colours(count);
    // The high byte keeps these values apart from the marker 1 set below, and k makes each one
    // traceable to its vertex.
    for (size_t k = 0; k < count; ++k) colours[k] = 0xFF000000u + static_cast<uint32_t>(k);
    for (TerrainVertex* v : location.vertexBlocks) v->colour = 1;
    std::vector<int32_t> offsets;
    location.terrainRoot.ApplyColours(colours.data(), [](int32_t offset, int32_t size, void* user) {
        EXPECT_EQ(size, 4);
        static_cast<std::vector<int32_t>*>(user)->push_back(offset);
    }, &offsets);
    int taken = 0;
    for (size_t k = 0; k < count; ++k) {
        const TerrainVertex* v = location.vertexBlocks[k];
        const bool lastLine = v->column == location.verticesX - 1 || v->row == location.verticesZ - 1;
        // A rect answers for 2 by 2 vertices, its far edges belonging to the next rect. Rect 0
        // thus owns columns and rows 0 and 1, rect 15 owns 6 and 7.
        const bool inHiddenRect = (v->column < 2 && v->row < 2) || (v->column >= 6 && v->row >= 6);
        if (v->colour != 1) {
            ++taken;
            EXPECT_EQ(v->colour, colours[k]);
            EXPECT_FALSE(lastLine) << "the grid's last column and row keep their colours";
        } else {
            EXPECT_TRUE(lastLine || inHiddenRect) << v->column << ", " << v->row;
        }
    }
    // Of 16 rects 14 are visible, with 4 vertices each: 56 of the 9 * 9 = 81 vertices, each
    // reported with its own offset.
    EXPECT_EQ(taken, 4 * 14);
    EXPECT_EQ(offsets.size(), size_t(taken));
    EXPECT_EQ(offsets.front() % 4, 0);
}

}  // namespace
