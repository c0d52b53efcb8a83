// The sector tree: its shape, placement, vertical extents, the view test per pass, ray tests and the
// rectangle queries; and a scene of 1,000 objects whose collected pass list must equal a test of every
// object's box as the view moves.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <random>
#include <set>

#include "foundation/draw/basic_draw.h"
#include "level/level_object_fixture.h"
#include "support/shared_vertex_buffers.h"
#include "platform/render/render_types.h"

namespace level_test {
namespace {

struct Block {
    float minX, minZ, maxX, maxZ;
    bool leaf;
};

std::vector<Block> Children(const SectorBranch& branch) {
    std::vector<Block> out;
    for (int i = 0; i < branch.childCount; ++i) {
        const SectorNode* c = branch.children[i];
        out.push_back({c->boxMin.x, c->boxMin.z, c->boxMax.x, c->boxMax.z, dynamic_cast<const SectorLeaf*>(c) != nullptr});
        EXPECT_EQ(c->parent, &branch);
    }
    return out;
}

bool operator==(const Block& a, const Block& b) {
    return a.minX == b.minX && a.minZ == b.minZ && a.maxX == b.maxX && a.maxZ == b.maxZ && a.leaf == b.leaf;
}

TEST_F(LevelObjectTest, GridsSplitInPowerOfTwoBlocksCentredOnTheOrigin) {
    objects().InitSectors(5, 3);
    EXPECT_EQ(objects().root.boxMin.x, -750.0f);
    EXPECT_EQ(objects().root.boxMax.z, 450.0f);
    // Blocks of 4 x 2, 1 x 2, 4 x 1 and 1 x 1 cells; only the last is a leaf.
    EXPECT_EQ(Children(objects().root), (std::vector<Block>{{-750, -450, 450, 150, false},
                                                            {450, -450, 750, 150, false},
                                                            {-750, 150, 450, 450, false},
                                                            {450, 150, 750, 450, true}}));
    ASSERT_EQ(objects().leafTable.count, 15);
    std::set<SectorLeaf*> distinct(objects().leafTable.begin(), objects().leafTable.end());
    EXPECT_EQ(distinct.size(), 15u);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column) {
            const SectorLeaf* leaf = objects().leafTable[row * 5 + column];
            EXPECT_EQ(leaf->boxMin.x, -750.0f + 300.0f * column);
            EXPECT_EQ(leaf->boxMin.z, -450.0f + 300.0f * row);
        }

    objects().InitSectors(1, 1);
    EXPECT_EQ(Children(objects().root), (std::vector<Block>{{-150, -150, 150, 150, true}}));
    objects().InitSectors(0, 4);
    EXPECT_EQ(objects().root.childCount, 0);
    EXPECT_EQ(objects().leafTable.count, 0);
}

// Columns and rows are truncated toward zero: less than one cell below a low edge is still the edge
// cell; a whole cell below, or at the high edge, is outside.
TEST_F(LevelObjectTest, CellIndexAtIsMinusOneOutsideTheGrid) {
    objects().InitSectors(5, 3);
    const struct {
        float x, z;
        int index, column, row;
    } cases[] = {
        {-750, -450, 0, 0, 0},   {-451, -150, 5, 0, 1}, {749, 449, 14, 4, 2},
        {750, 0, -1, 5, 1},      {-760, 0, 5, 0, 1},    {0, -451, 2, 2, 0},
        {-1050, 0, -1, -1, 1},   {0, -751, -1, 2, -1},
    };
    for (const auto& c : cases) {
        int column = 99, row = 99;
        EXPECT_EQ(objects().CellIndexAt(c.x, c.z, column, row), c.index) << c.x << "," << c.z;
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
    }
}

TEST_F(LevelObjectTest, ObjectsAreListedInEveryCellTheirBoxCoversWithinTheGrid) {
    objects().InitSectors(5, 3);
    auto leafAt = [&](int column, int row) { return objects().leafTable[row * 5 + column]; };
    Probe* wide = Add({-700, 0, -400}, {100, 30, 0});  // columns 0..2, rows 0..1
    EXPECT_EQ(wide->sectorCells.count, 6);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) EXPECT_TRUE(leafAt(column, row)->objects.Contains(wide));

    Probe* edge = Add({700, 0, 400}, {900, 10, 600});
    EXPECT_EQ(edge->sectorCells.count, 1) << "beyond the edge: the edge cell only";
    EXPECT_TRUE(leafAt(4, 2)->objects.Contains(edge));
    Probe* below = Add({-900, 0, 0}, {-800, 10, 100});
    EXPECT_EQ(below->sectorCells.count, 1) << "less than a cell below the low edge: the edge cell";
    EXPECT_TRUE(leafAt(0, 1)->objects.Contains(below));
    Probe* outside = Add({-1100, 0, 0}, {-1060, 10, 100});
    EXPECT_EQ(outside->sectorCells.count, 0) << "a whole cell below";

    // Moved: out of the old cells, into the new one.
    wide->localMin = {460, 0, 160};
    wide->localMax = {500, 5, 200};
    wide->OnTransformChanged();
    EXPECT_EQ(wide->sectorCells.count, 1);
    EXPECT_FALSE(leafAt(0, 0)->objects.Contains(wide));
    EXPECT_TRUE(leafAt(4, 2)->objects.Contains(wide));

    // A new grid drops every listing; the objects are placed again.
    Probe* centre = Add({-10, 0, -10}, {10, 10, 10});
    objects().InitSectors(2, 2);
    EXPECT_EQ(centre->sectorCells.count, 0);
    objects().PlaceInSectors(centre);
    EXPECT_EQ(centre->sectorCells.count, 4);
    objects().PlaceInSectors(edge);
    EXPECT_EQ(edge->sectorCells.count, 0) << "wholly beyond the new grid";
}

TEST_F(LevelObjectTest, VerticalExtentsFollowTheObjectsAndEmptyLeavesLieFlat) {
    objects().InitSectors(2, 2);
    Add({-200, -5, -200}, {-100, 40, -100});
    Probe* tall = Add({100, 10, 100}, {200, 90, 200});
    objects().root.RefreshBounds(false);
    SectorLeaf* low = objects().leafTable[0];
    SectorLeaf* high = objects().leafTable[3];
    SectorLeaf* empty = objects().leafTable[1];
    EXPECT_EQ(low->boxMin.y, -5.0f);
    EXPECT_EQ(high->boxMax.y, 90.0f);
    EXPECT_EQ(objects().root.boxMin.y, -5.0f);
    EXPECT_EQ(objects().root.boxMax.y, 90.0f);
    EXPECT_EQ(empty->boxMin.y, 0.0f);
    EXPECT_EQ(empty->boxMax.y, 0.0f);
    EXPECT_EQ(empty->footprintMin[0], 0.0f);
    EXPECT_EQ(empty->footprintMax[1], 0.0f) << "an empty leaf's footprint is its cell";
    EXPECT_EQ(empty->footprintMax[0], 300.0f);
    EXPECT_EQ(objects().root.dirty, 0);

    objects().Unregister(tall, true);
    EXPECT_EQ(objects().root.dirty, 1) << "a removal marks the path to the root";
    objects().root.RefreshBounds(false);
    EXPECT_EQ(high->boxMax.y, 0.0f);
    EXPECT_EQ(objects().root.boxMax.y, 40.0f);
}

TEST_F(LevelObjectTest, TheViewTestCollectsEachObjectOnceWithMarkerAndDayTimeRules) {
    objects().InitSectors(4, 4);
    Probe* wide = Add({-250, 0, -250}, {250, 40, 250});  // four cells
    Probe* marker = Add({-20, 0, -20}, {20, 20, 20}, 4);
    Probe* shownMarker = Add({30, 0, 30}, {40, 20, 40}, 4);
    shownMarker->shownInGame = true;
    Probe* night = Add({50, 0, 50}, {60, 20, 60});
    night->timeMask = 0x80 | 8;
    location.dayTime = 2;

    // Far above, looking down: every cell wholly inside, so nothing is tested one by one.
    View({0, 2000, 1}, {0, -1, -0.01f});
    EXPECT_EQ(objects().root.visibleState[0], 2);
    EXPECT_EQ(Pass(), std::vector<LevelObject*>{wide});
    EXPECT_EQ(wide->viewTests, 0);
    EXPECT_TRUE(wide->IsVisibleInPass());
    View({0, 2000, 1}, {0, -1, -0.01f}, true);
    EXPECT_EQ(Pass().size(), 4u) << "show-all takes markers and other day times";

    // Close up: the cells are partly inside and the objects are tested; a marker that shows in game
    // counts.
    View({0, 10, 600}, {0, 0, -1});
    EXPECT_EQ(objects().root.visibleState[0], 1);
    const std::vector<LevelObject*> expected = {wide, shownMarker};  // in the order they were made
    EXPECT_EQ(Pass(), expected);
    EXPECT_EQ(wide->viewTests, 1) << "tested once although four of its cells are visible";
    EXPECT_EQ(marker->viewTests, 0);
    EXPECT_EQ(night->viewTests, 0);

    // Looking away: nothing, and the marks of the last collection are cleared.
    View({0, 10, 600}, {0, 0, 1});
    EXPECT_TRUE(Pass().empty());
    EXPECT_FALSE(wide->IsVisibleInPass());
}

// An object that stands just below the grid's low edges lies in the corner cell, and the view finds
// it there like any other.
TEST_F(LevelObjectTest, AnObjectJustBelowTheLowEdgesIsSeenFromTheEdgeCell) {
    objects().InitSectors(4, 4);  // -600 .. 600
    Probe* below = Add({-680, 0, -650}, {-620, 20, -610});
    ASSERT_EQ(below->sectorCells.count, 1);
    EXPECT_EQ(below->sectorCells[0], objects().leafTable[0]);
    View({0, 2000, 1}, {0, -1, -0.01f});
    EXPECT_EQ(Pass(), std::vector<LevelObject*>{below});
}

TEST_F(LevelObjectTest, TheViewTestListsObjectsInTheOrderTheyWereMadeNotByAddress) {
    // Four objects in one cell made one after the other at addresses in the opposite order, as
    // another run's heap may place them; the manager lets them go before they are destroyed.
    objects().InitSectors(4, 4);
    constexpr int kCount = 4;
    auto* storage = static_cast<std::byte*>(::operator new(sizeof(Probe) * kCount, std::align_val_t(alignof(Probe))));
    std::vector<LevelObject*> made;
    for (int i = 0; i < kCount; ++i) {
        auto* probe = new (storage + sizeof(Probe) * (kCount - 1 - i)) Probe;
        const float x = 10.0f * static_cast<float>(i);
        probe->localMin = {x, 0, 0};
        probe->localMax = {x + 5, 20, 5};
        made.push_back(probe);
    }
    ASSERT_GT(made.front(), made.back());
    for (int i : {2, 0, 3, 1}) {
        objects().Register(made[static_cast<size_t>(i)]);
        made[static_cast<size_t>(i)]->OnTransformChanged();
    }
    View({0, 10, 600}, {0, 0, -1});
    EXPECT_EQ(Pass(), made) << "tested one by one";
    View({0, 2000, 1}, {0, -1, -0.01f});
    EXPECT_EQ(Pass(), made) << "a cell wholly in view";
    for (LevelObject* object : made) {
        objects().Unregister(object, false);
        object->~LevelObject();
    }
    ::operator delete(storage, std::align_val_t(alignof(Probe)));
}

TEST_F(LevelObjectTest, RayTestsStopAtTheFirstHitUnlessTheNearestIsWanted) {
    objects().InitSectors(4, 4);
    Probe* farther = Add({40, 0, -250}, {60, 20, -230});
    Probe* nearer = Add({40, 0, 230}, {60, 20, 250});
    nearer->pickBits = 8;
    objects().root.RefreshBounds(false);
    SectorBranch& root = objects().root;
    Vec3 hit;
    LevelObject* found = nullptr;
    float best = 1e12f;
    EXPECT_TRUE(root.SegmentTest({50, 10, 500}, {50, 10, -500}, hit, &best, false, 0, 0, &found));
    EXPECT_EQ(found, nearer);
    EXPECT_FLOAT_EQ(hit.z, 250.0f);
    EXPECT_EQ(farther->rayPicks + nearer->rayPicks, 2);

    // The tree is walked from its first block, which holds the farther object.
    found = nullptr;
    EXPECT_TRUE(root.SegmentTest({50, 10, 500}, {50, 10, -500}, hit, nullptr, false, 0, 0, &found));
    EXPECT_EQ(farther->rayPicks + nearer->rayPicks, 3) << "one hit ends the walk";
    EXPECT_TRUE(root.SegmentTest({50, 10, 500}, {50, 10, -500}, hit, nullptr, false, 8, 0, nullptr));
    EXPECT_FALSE(root.SegmentTest({50, 10, 500}, {50, 10, -500}, hit, nullptr, false, 16, 0, nullptr))
        << "no object of that pick mask";
    EXPECT_FALSE(root.SegmentTest({50, 10, 500}, {50, 10, -500}, hit, nullptr, true, 0, 0, nullptr))
        << "nothing was found visible";
    EXPECT_FALSE(root.SegmentTest({50, 50, 500}, {50, 50, -500}, hit, nullptr, false, 0, 0, nullptr))
        << "above every object";
}

TEST_F(LevelObjectTest, ShadowCastersAndNavigationObjectsWithinARectangle) {
    location.sunDirection = {0, -1, 0};
    objects().InitSectors(4, 4);
    Probe* caster = Add({-50, 0, -50}, {50, 100, 50});
    caster->castsShadow = 1;
    Probe* markerCaster = Add({-50, 0, -50}, {50, 100, 50}, 4);
    markerCaster->castsShadow = 1;
    Probe* walkable = Add({200, 0, 200}, {280, 10, 280});
    walkable->pathFlags = 1 | 4;
    Probe* obstacle = Add({-280, 0, 200}, {-200, 10, 280});
    obstacle->pathFlags = 1;
    objects().root.RefreshBounds(false);

    LevelObjectList casters;
    const float lo[2] = {50, 50}, hi[2] = {500, 500};
    objects().root.CollectShadowCasters(casters, lo, hi);
    EXPECT_EQ(std::vector<LevelObject*>(casters.begin(), casters.end()), std::vector<LevelObject*>{caster})
        << "touching counts; markers cast no shadow";
    const float farLo[2] = {51, 51};
    casters.count = 0;
    objects().root.CollectShadowCasters(casters, farLo, hi);
    EXPECT_EQ(casters.count, 0);

    LevelObjectList list1, list2;
    objects().root.CollectNavigationObjects(list1, list2, lo, hi);
    EXPECT_EQ(std::vector<LevelObject*>(list1.begin(), list1.end()), std::vector<LevelObject*>{walkable});
    EXPECT_EQ(std::vector<LevelObject*>(list2.begin(), list2.end()), std::vector<LevelObject*>{walkable});
    const float allLo[2] = {-600, -600}, allHi[2] = {600, 600};
    objects().root.CollectNavigationObjects(list1, list2, allLo, allHi);
    EXPECT_EQ(list1.count, 2) << "each object once";
    EXPECT_EQ(list2.count, 1);
}

// 1,000 objects, each inside one cell of a 16 x 16 grid (a few taller ones), seen by a camera that
// turns and travels: the collected list is exactly the objects whose own box the device sees.
TEST_F(LevelObjectTest, ThousandObjectsCollectedAsATestOfEveryBoxWouldFindThem) {
    objects().InitSectors(16, 16);
    std::mt19937 random(73);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Probe*> all;
    for (int i = 0; i < 1000; ++i) {
        const float x0 = -2400.0f + 300.0f * static_cast<float>(random() % 16) + unit(random) * 200.0f;
        const float z0 = -2400.0f + 300.0f * static_cast<float>(random() % 16) + unit(random) * 200.0f;
        const float size = 5.0f + unit(random) * 90.0f, height = 10.0f + unit(random) * (i % 10 == 0 ? 400 : 60);
        all.push_back(Add({x0, 0, z0}, {x0 + size, height, z0 + size}));
    }
    int compared = 0;
    for (int step = 0; step < 12; ++step) {
        const float angle = static_cast<float>(step) * 0.55f;
        const Vec3 eye = {-1800.0f + 300.0f * static_cast<float>(step), 150.0f + 40.0f * static_cast<float>(step % 3),
                          1500.0f - 250.0f * static_cast<float>(step)};
        View(eye, {std::sin(angle), -0.3f, -std::cos(angle)}, false, 2500);
        std::vector<LevelObject*> expected;
        for (Probe* p : all)
            if (renderDevice->IsBoxVisible(p->boxMin, p->boxMax, 0) != 0) expected.push_back(p);
        EXPECT_EQ(Pass(), expected) << "step " << step;
        compared += static_cast<int>(expected.size());
    }
    EXPECT_GT(compared, 500) << "the views must see a good part of the scene";
}

}  // namespace
}  // namespace level_test

namespace level_test {
namespace {

// The editor's sector display: visible leaves as wire boxes, those holding objects also as a
// see-through solid box in the same colour.
TEST_F(LevelObjectTest, DebugDrawShowsTheVisibleLeaves) {
    SharedVertexBuffers buffers(*renderDevice);
    objects().InitSectors(2, 1);
    Add({100, 0, -100}, {200, 50, 100});  // in the second leaf, drawn last
    View({0, 2000, 1}, {0, -1, -0.01f});
    device.backend->trace.clear();
    objects().root.DebugDraw(8);
    int draws = 0;
    for (const std::string& call : device.backend->trace) draws += call.rfind("draw ", 0) == 0;
    EXPECT_EQ(draws, 3) << "two wire boxes and one solid box";
    const auto* last = reinterpret_cast<const SharedVertex*>(device.backend->lastVertices.data());
    EXPECT_EQ(last[0].colour, 0x33aa33ffu) << "the wholly visible colour with its alpha replaced";

    View({0, 10, 400}, {0, 0, 1});
    device.backend->trace.clear();
    objects().root.DebugDraw(8);
    EXPECT_TRUE(device.backend->trace.empty()) << "nothing is visible";
}

}  // namespace
}  // namespace level_test
