// The quadtree of the dynamic objects: its shape, boxes, dirty paths and refits, and the colours of
// its debug boxes by how much of a cell the view holds.

#include "level/dynamic_object_tree.h"

#include <gtest/gtest.h>

#include <vector>

#include "level/dyn_fixture.h"
#include "platform/render_test_util.h"
#include "support/draw_test_util.h"

namespace {

using dyn_test::DynTest;
using dyn_test::Thing;

TEST(DynamicQuadTree, SplitsAtPowersOfTwoWidensChildrenButNotTheRoot) {
    struct Case {
        int columns, rows;
        int children;
        bool firstIsLeaf;
    } cases[] = {{1, 1, 1, true}, {5, 1, 2, false}, {2, 2, 4, true}, {3, 3, 4, false}};
    for (const Case& k : cases) {
        DynamicQuadBranch root;
        std::vector<DynamicQuadLeaf*> table;
        const float halfX = 125.0f * k.columns, halfZ = 125.0f * k.rows;
        root.Build(k.columns, k.rows, -halfX, -halfZ, halfX, halfZ, 35.0f, &table, 0, 0, 0);
        EXPECT_EQ(root.childCount, k.children) << k.columns << "x" << k.rows;
        EXPECT_EQ(dynamic_cast<DynamicQuadLeaf*>(root.children[0]) != nullptr, k.firstIsLeaf);
        EXPECT_FLOAT_EQ(root.boxMin.x, -halfX);
        EXPECT_FLOAT_EQ(root.boxMax.z, halfZ);
        ASSERT_EQ(table.size(), static_cast<size_t>(k.columns * k.rows));
        for (size_t i = 0; i < table.size(); ++i) {
            const DynamicQuadLeaf* leaf = table[i];
            ASSERT_NE(leaf, nullptr);
            EXPECT_EQ(static_cast<size_t>(leaf->row * k.columns + leaf->column), i);
            EXPECT_FLOAT_EQ(leaf->boxMin.x, -halfX + 250.0f * leaf->column - 35.0f);
            EXPECT_FLOAT_EQ(leaf->boxMax.z, -halfZ + 250.0f * (leaf->row + 1) + 35.0f);
        }
    }
    // 5 x 1: a branch of 4 x 1, then a leaf.
    DynamicQuadBranch root;
    root.Build(5, 1, -625, -125, 625, 125, 35.0f, nullptr, 0, 0, 0);
    auto* four = dynamic_cast<DynamicQuadBranch*>(root.children[0]);
    ASSERT_NE(four, nullptr);
    EXPECT_FLOAT_EQ(four->boxMin.x, -625.0f - 35.0f);
    EXPECT_FLOAT_EQ(four->boxMax.x, 375.0f + 35.0f);
    EXPECT_NE(dynamic_cast<DynamicQuadLeaf*>(root.children[1]), nullptr);
}

TEST_F(DynTest, LeafChangesMarkThePathAndRefitsFollowTheObjects) {
    DynamicQuadLeaf* leaf = m.leafTable[5];
    m.root.Refit(true);
    EXPECT_EQ(m.root.dirty, 0);
    Thing* t = Place(-125, -125, 0, 40);
    ASSERT_EQ(t->gridCellLink, leaf);
    EXPECT_EQ(m.root.dirty, 1);
    m.root.Refit(false);
    EXPECT_FLOAT_EQ(leaf->boxMin.y, 30.0f);
    EXPECT_FLOAT_EQ(leaf->boxMax.y, 50.0f);
    EXPECT_FLOAT_EQ(m.root.boxMax.y, 50.0f);
    EXPECT_FLOAT_EQ(m.root.boxMin.y, 0.0f);  // the empty cells stay at 0

    leaf->AddObject(t);  // already there: nothing changes
    EXPECT_EQ(leaf->objects.size(), 1u);
    EXPECT_EQ(m.root.dirty, 0);
    m.leafTable[0]->RemoveObject(t);  // not held there: the path is marked all the same
    EXPECT_EQ(m.root.dirty, 1);
    EXPECT_EQ(leaf->objects.size(), 1u);

    m.UnlinkFromLeaf(t);
    m.root.Refit(false);
    EXPECT_FLOAT_EQ(leaf->boxMax.y, 0.0f);
}

class DynamicQuadTreeDrawTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        location.dynamicObjects->SetGrid(4, 4);  // cells of 250 over -500 .. 500
        // From 900 straight above the origin: the middle cells lie wholly in view, the outer ones
        // reach beyond its edges.
        ApplyPerspective(d, Vec3{0, 900, 0}, Vec3{0, -1, 0}, 60, 0.75f, 1, 5000);
        d.SetLookAt(Vec3{0, 899, 0}, Vec3{0, 1, 0}, Vec3{0, 0, -1});
    }
    // The colour of the leaf's wire box as the tree's debug display draws it; 0 when nothing is drawn.
    uint32_t BoxColour(DynamicQuadLeaf* leaf) {
        nd.backend->trace.clear();
        leaf->DrawDebug(0);
        const std::vector<SharedVertex> lines = Last();
        return Draws().empty() || lines.empty() ? 0u : lines.front().colour;
    }
    Location location;
};

TEST_F(DynamicQuadTreeDrawTest, ACellWhollyInViewShowsInItsOwnColour) {
    DynamicObjectManager& m = *location.dynamicObjects;
    std::vector<DynamicObject*> seen;
    m.root.CollectVisible(seen);
    const struct {
        int leaf;
        uint8_t visible;
        uint32_t colour;
    } cases[] = {
        {5, 2, 0xFFAA33FFu},   // a middle cell: wholly in view
        {0, 1, 0xFF8888FFu},   // a corner cell: partly
        {10, 2, 0xFFAA33FFu},  // the other middle diagonal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leaf);
        DynamicQuadLeaf* leaf = m.leafTable[static_cast<size_t>(c.leaf)];
        EXPECT_EQ(leaf->visible[0], c.visible);
        EXPECT_EQ(BoxColour(leaf), c.colour);
    }
}

}  // namespace
