// The dynamic-object registry: ids, moves between locations, deferred removal and deletion, cells,
// the spatial queries, the visible and near lists, and actor groups.

#include "level/dynamic_object_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "support/draw_test_util.h"
#include "level/dyn_fixture.h"
#include "platform/render_test_util.h"

namespace {

using dyn_test::DynTest;
using dyn_test::TestActor;
using dyn_test::Thing;

bool Holds(const std::vector<DynamicObject*>& list, const DynamicObject* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}

TEST_F(DynTest, IdsStartAtOneAndTheNewestDeletedIdIsGivenAgain) {
    Thing* a = Place(0, 0);
    Thing* b = Place(10, 0);
    Thing* c = Place(20, 0);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3}));
    m.Add(b, true);  // already registered here: nothing changes
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(m.FindById(2), b);
    EXPECT_EQ(m.FindById(2, 0x10), nullptr);
    EXPECT_EQ(m.FindById(9), nullptr);

    EXPECT_TRUE(m.RemoveById(c->id, true));
    EXPECT_EQ(Place(30, 0)->id, 3);  // the newest id comes back
    const int32_t aId = a->id;
    EXPECT_TRUE(m.RemoveById(aId, true));
    EXPECT_EQ(Place(40, 0)->id, 4);  // an older one does not
    EXPECT_FALSE(m.RemoveById(aId, true));
    EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 3, 4}));
}

TEST_F(DynTest, AnObjectAddedToAnotherLocationMovesThereWithANewIdAndCell) {
    // The counter outlives the location, whose end deletes the moved object and counts it.
    int deletions = 0;
    Location other;
    DynamicObjectManager& b = *other.dynamicObjects;
    b.SetGrid(2, 2);
    Place(-300, 0);
    Thing* moving = Place(100, 100, 0, 0, new Thing(&deletions));
    ASSERT_EQ(moving->id, 2);
    DynamicQuadLeaf* oldLeaf = moving->gridCellLink;
    b.Add(moving, true);
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1}));
    EXPECT_FALSE(Holds(oldLeaf->objects, moving));
    EXPECT_EQ(moving->id, 1);
    EXPECT_EQ(moving->location, &other);
    EXPECT_EQ(moving->gridCellLink, b.leafTable[1 * 2 + 1]);
    EXPECT_EQ(b.leafTable[3]->objects, (std::vector<DynamicObject*>{moving}));
}

TEST_F(DynTest, SwitchingOffDeletesAtTheNextStepSwitchingOnOnlyRemovesAndADropCancels) {
    int deletions = 0;
    Thing* off = Place(0, 0, 0, 0, new Thing(&deletions));
    Thing* on = Place(300, 0, 0, 0, new Thing(&deletions));
    Thing* dropped = Place(-300, 0, 0, 0, new Thing(&deletions));
    DynamicQuadLeaf* droppedLeaf = dropped->gridCellLink;
    EXPECT_TRUE(off->SetOff(true));
    on->SetOff(false);
    dropped->SetOff(false);
    // Out of their cells at once, still registered until the step.
    EXPECT_EQ(off->gridCellLink, nullptr);
    EXPECT_EQ(m.objects.size(), 3u);
    EXPECT_EQ(m.pendingRemoval.size(), 3u);
    EXPECT_TRUE(m.CancelRemoval(dropped));
    EXPECT_FALSE(m.CancelRemoval(dropped));
    EXPECT_EQ(dropped->gridCellLink, droppedLeaf);

    m.Update();
    EXPECT_EQ(deletions, 1);  // only the one switched off
    EXPECT_EQ(Ids(), (std::vector<int32_t>{3}));
    EXPECT_EQ(on->id, 0);
    EXPECT_EQ(on->location, nullptr);
    EXPECT_TRUE(m.pendingRemoval.empty());
    delete on;
}

TEST_F(DynTest, QueuedDeletionsHappenOnceAtTheNextStepAndClearEmptiesTheCells) {
    int deletions = 0;
    auto* loose = new Thing(&deletions);
    m.QueueDelete(loose);
    m.QueueDelete(loose);
    Thing* registered = Place(0, 0, 0, 0, new Thing(&deletions));
    m.QueueDelete(registered);  // leaves the registry before it goes
    EXPECT_EQ(deletions, 0);
    m.Update();
    EXPECT_EQ(deletions, 2);
    EXPECT_TRUE(m.objects.empty());

    Thing* kept = Place(10, 10, 0, 0, new Thing(&deletions));
    DynamicQuadLeaf* leaf = kept->gridCellLink;
    m.QueueDelete(new Thing(&deletions));
    m.Clear();
    EXPECT_EQ(deletions, 4);
    EXPECT_TRUE(leaf->objects.empty());
    EXPECT_EQ(m.idCounter, 0);
    EXPECT_EQ(Place(0, 0)->id, 1);
}

TEST_F(DynTest, PointsMapToCellsByTruncationTowardZero) {
    struct Case {
        float x, z;
        int column, row, index;
    } cases[] = {
        {-500, -500, 0, 0, 0},     // the negative edge
        {-600, -500, 0, 0, 0},     // less than a cell outside still truncates to 0
        {-750, 0, -1, 2, -1},      // a whole cell outside
        {499.9f, 0, 3, 2, 11},
        {500, 0, 4, 2, -1},        // origin + 250 x cellsX is outside
        {0, 499, 2, 3, 14},
        {1e30f, 0, 1000000, 2, -1},  // far away, without overflow
    };
    for (const Case& k : cases) {
        int column = -9, row = -9;
        EXPECT_EQ(m.PointToCell(k.x, k.z, &column, &row), k.index) << k.x << "," << k.z;
        EXPECT_EQ(column, k.column) << k.x;
        EXPECT_EQ(row, k.row) << k.z;
    }
    // Outside the grid an object stays in the cell it had.
    Thing* t = Place(-400, -400);
    DynamicQuadLeaf* first = t->gridCellLink;
    ASSERT_EQ(first, m.leafTable[0]);
    t->SetPosition({900, 0, 0});
    t->Update();
    EXPECT_EQ(t->gridCellLink, first);
    t->SetPosition({400, 0, 400});
    t->Update();
    EXPECT_EQ(t->gridCellLink, m.leafTable[15]);
    EXPECT_TRUE(first->objects.empty());
}

TEST_F(DynTest, RadiusQueryFiltersAndMeasures) {
    // Around the point (0, 0, 0), radius 100, height band 50.
    Thing* near = Place(30, 40, 1);              // 50 away
    Thing* edge = Place(0, 99.5f, 1);            // just inside
    Thing* beyond = Place(0, 104, 0x10);         // 104: only with its radius 5 taken off
    Thing* high = Place(10, 0, 1, 60);           // outside the height band
    Thing* inactive = Place(-10, 0, 1);
    inactive->queryable = 0;
    Thing* off = Place(-20, 0, 1);
    off->disabled = 1;
    Thing* busy = Place(0, -20, 0x10);
    busy->actionState = 0x80;
    (void)high;
    struct Case {
        const char* name;
        uint32_t kindMask, stateMask;
        DynamicObject* excluded;
        bool subtractRadius;
        int count;
    } cases[] = {
        {"every kind", 0, 0, nullptr, false, 3},
        {"items", 1, 0, nullptr, false, 2},
        {"actors with their radius", 0x10, 0, nullptr, true, 2},
        {"dying", 0, 0x80, nullptr, false, 1},
        {"one excluded", 0, 0, near, false, 2},
    };
    for (const Case& k : cases) {
        std::vector<DynamicObject*> found;
        EXPECT_EQ(m.FindInRadius({0, 0, 0}, 100, 50, k.kindMask, k.stateMask, &found, k.excluded, nullptr,
                                 k.subtractRadius),
                  k.count)
            << k.name;
        EXPECT_EQ(static_cast<int>(found.size()), k.count) << k.name;
    }
    std::vector<DynamicObject*> found;
    DynamicObject* nearest = nullptr;
    m.FindInRadius({0, 0, 0}, 100, 50, 1, 0, &found, nullptr, &nearest);
    EXPECT_EQ(nearest, near);
    EXPECT_NEAR(near->queryDistance, 50.0f, 0.01f);
    EXPECT_NEAR(edge->queryDistance, 99.5f, 0.01f);
    EXPECT_TRUE(DynamicObjectManager::IsWithinRadius(beyond, {0, 0, 0}, 100, 50, true));
    EXPECT_FALSE(DynamicObjectManager::IsWithinRadius(beyond, {0, 0, 0}, 100, 50, false));
    // A box wholly outside the grid finds nothing.
    EXPECT_EQ(m.FindInRadius({5000, 0, 5000}, 100, 50, 0, 0, nullptr, nullptr), 0);
}

TEST_F(DynTest, EqualDistancesLastWinsWithoutAListFirstWithOne) {
    // Two cells scanned in row order, both 100 from the corner point.
    Thing* first = Place(-60, -80);
    Thing* second = Place(80, 60);
    DynamicObject* nearest = nullptr;
    EXPECT_EQ(m.FindInRadius({0, 0, 0}, 150, 10, 0, 0, nullptr, nullptr, &nearest), 2);
    EXPECT_EQ(nearest, second);
    std::vector<DynamicObject*> found;
    EXPECT_EQ(m.FindInRadius({0, 0, 0}, 150, 10, 0, 0, &found, nullptr, &nearest), 2);
    EXPECT_EQ(nearest, first);
    // Without a list a nearer object lowers the radius, so later farther ones are not counted: the
    // scan meets first, then this one in the next cell of the row, then second.
    Thing* nearer = Place(10, -10);
    EXPECT_EQ(m.FindInRadius({0, 0, 0}, 150, 10, 0, 0, nullptr, nullptr, &nearest), 2);
    EXPECT_EQ(nearest, nearer);
    EXPECT_EQ(m.FindInRadius({0, 0, 0}, 150, 10, 0, 0, &found, nullptr, &nearest), 3);
}

TEST_F(DynTest, SegmentQueriesFindTheNearestPostAndHonourTheirMasks) {
    Thing* nearPost = Place(-200, 2, 1);
    Thing* farPost = Place(200, 2, 1);  // the rows scanned are those of the two ends
    Thing* dead = Place(0, 0, 1);
    dead->actionState = 0x80;
    (void)dead;
    Thing* actor = Place(100, 0, 0x10);
    Vec3 hit{};
    const Vec3 start{-400, 0, 0}, end{400, 0, 0};
    EXPECT_EQ(m.SegmentQuery(hit, start, end, nullptr, 1, nullptr), nearPost);
    EXPECT_FLOAT_EQ(hit.x, -200);
    EXPECT_EQ(m.SegmentQuery(hit, start, end, nullptr, 0, nullptr), nullptr);  // mask 0 accepts none
    EXPECT_EQ(m.SegmentQuery(hit, start, start, nullptr, 1, nullptr), nullptr);
    std::vector<DynamicObject*> excluded = {nearPost};
    EXPECT_EQ(m.SegmentQuery(hit, start, end, nullptr, 1, &excluded), farPost);
    EXPECT_EQ(m.SegmentQuery(hit, start, end, nullptr, 0x10, nullptr), actor);
    float best = 10.0f;  // a caller's distance nearer than every post
    EXPECT_EQ(m.SegmentQuery(hit, start, end, &best, 1, nullptr), nullptr);
    EXPECT_EQ(m.SegmentQuery(hit, {2000, 0, 0}, {3000, 0, 0}, nullptr, 1, nullptr), nullptr);

    // The model distance of the stand-in is far: SegmentNear finds nothing near.
    DynamicObject* out[4];
    EXPECT_EQ(m.SegmentNear(out, 4, start, end, 50, 1, nullptr), 0);
}

TEST_F(DynTest, BoxQueryWidensByTheRadiusAndChecksHeight) {
    Thing* inside = Place(10, 10);
    Thing* touching = Place(104, 0);  // 4 past the box, within its radius 5
    Place(120, 0);
    Thing* low = Place(0, 0, 0, -50);
    (void)low;
    std::vector<DynamicObject*> out;
    EXPECT_EQ(m.BoxQuery({-100, -20, -100}, {100, 20, 100}, out, 0, 0), 2);
    EXPECT_TRUE(Holds(out, inside));
    EXPECT_TRUE(Holds(out, touching));
}

// Things made one after the other at addresses in the opposite order, as another run's heap may
// place them; the registry lets them go (without deleting) before they are destroyed.
class ReversedThings {
public:
    ReversedThings(DynamicObjectManager& manager, int count) : manager_(manager) {
        storage_ = static_cast<std::byte*>(::operator new(sizeof(Thing) * count, std::align_val_t(alignof(Thing))));
        for (int i = 0; i < count; ++i) made.push_back(new (storage_ + sizeof(Thing) * (count - 1 - i)) Thing);
    }
    ~ReversedThings() {
        for (Thing* thing : made) {
            manager_.Remove(thing, false);
            thing->~Thing();
        }
        ::operator delete(storage_, std::align_val_t(alignof(Thing)));
    }
    std::vector<Thing*> made;  // in the order they were made; each at a lower address than the last

private:
    DynamicObjectManager& manager_;
    std::byte* storage_;
};

TEST_F(DynTest, QueriesAmongEqualsFollowTheOrderObjectsWereMadeNotTheirAddresses) {
    // Four things 50 from the origin in one cell, placed in a shuffled order; the queries and the
    // visible list meet them in the order they were made.
    ReversedThings things(m, 4);
    ASSERT_GT(things.made[0], things.made[3]);
    const Vec3 at[4] = {{50, 0, 0}, {0, 0, 50}, {30, 0, 40}, {40, 0, 30}};
    for (int i : {2, 0, 3, 1}) {
        things.made[static_cast<size_t>(i)]->position = at[i];
        m.Add(things.made[static_cast<size_t>(i)], true);
    }
    const std::vector<DynamicObject*> inOrder(things.made.begin(), things.made.end());

    std::vector<DynamicObject*> found;
    DynamicObject* nearest = nullptr;
    EXPECT_EQ(m.FindInRadius({0, 0, 0}, 100, 10, 0, 0, &found, nullptr, &nearest), 4);
    EXPECT_EQ(found, inOrder);
    EXPECT_EQ(nearest, things.made[0]) << "with a list the first of equals";
    EXPECT_EQ(m.FindInRadius({0, 0, 0}, 100, 10, 0, 0, nullptr, nullptr, &nearest), 4);
    EXPECT_EQ(nearest, things.made[3]) << "without one the last of equals";
    found.clear();
    EXPECT_EQ(m.BoxQuery({-100, -20, -100}, {100, 20, 100}, found, 0, 0), 4);
    EXPECT_EQ(found, inOrder);
    ASSERT_NE(things.made[0]->gridCellLink, nullptr);
    EXPECT_EQ(things.made[0]->gridCellLink->objects, inOrder);
}

TEST_F(DynTest, AGroupLeaderIsTheMostPointsLowestIdAmongEquals) {
    auto* a = Place<TestActor>(0, 0, 0, 0, new TestActor(5));
    auto* b = Place<TestActor>(10, 0, 0, 0, new TestActor(9));
    auto* c = Place<TestActor>(20, 0, 0, 0, new TestActor(9));
    ActorGroupList* group = ActorGroupList::FromArray({c, a, b});
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->leader, b);
    EXPECT_EQ(c->groupList, group);
    b->SetGroupList(nullptr);
    EXPECT_EQ(group->leader, c);
    EXPECT_EQ(ActorGroupList::FromArray({}), nullptr);
    // Moving a member into a new group takes it out of the old one; the last member leaving
    // deletes the list (the sanitizer sees a leak otherwise).
    ActorGroupList* second = ActorGroupList::FromArray({a});
    EXPECT_EQ(group->members, (std::vector<Actor*>{c}));
    EXPECT_EQ(second->leader, a);
    c->SetGroupList(nullptr);
    EXPECT_EQ(c->groupList, nullptr);
}

class DynVisibleTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        m.SetGrid(12, 12);  // -1500 .. 1500
        // Straight down from 200 above the origin: a few cells in view.
        ApplyPerspective(d, Vec3{0, 200, 0}, Vec3{0, -1, 0}, 60, 1.0f, 1, 5000);
        d.SetLookAt(Vec3{0, 199, 0}, Vec3{0, 1, 0}, Vec3{0, 0, -1});
        for (int row = 0; row < 12; ++row)
            for (int column = 0; column < 12; ++column) {
                auto* t = new dyn_test::Thing;
                t->position = {-1375.0f + 250.0f * column, 0, -1375.0f + 250.0f * row};
                m.Add(t, true);
            }
    }
    // Cells of the objects in a list.
    int CountWithin(const std::vector<DynamicObject*>& list, int margin) const {
        int count = 0;
        const int32_t* r = m.visibleCellRange;
        for (DynamicObject* object : list) {
            const DynamicQuadLeaf* leaf = object->gridCellLink;
            if (leaf->column >= r[0] - margin && leaf->column <= r[2] + margin && leaf->row >= r[1] - margin &&
                leaf->row <= r[3] + margin)
                ++count;
        }
        return count;
    }

    Location location;
    DynamicObjectManager& m = *location.dynamicObjects;
};

TEST_F(DynVisibleTest, ThePassListHoldsTheCellsInViewAndTheNearListARingAroundThem) {
    m.CollectVisible();
    const int32_t* r = m.visibleCellRange;
    ASSERT_GE(r[2], r[0]);
    ASSERT_GT(r[0], 1);  // the view is well inside the grid
    ASSERT_LT(r[2], 10);
    const int viewed = (r[2] - r[0] + 1) * (r[3] - r[1] + 1);
    EXPECT_EQ(static_cast<int>(m.passLists[0].size()), viewed);
    EXPECT_EQ(CountWithin(m.passLists[0], 0), viewed);
    const int ring = (r[2] - r[0] + 3) * (r[3] - r[1] + 3) - viewed;
    EXPECT_EQ(static_cast<int>(m.nearList.size()), ring);
    EXPECT_EQ(CountWithin(m.nearList, 1), ring);
    for (DynamicObject* object : m.nearList) EXPECT_FALSE(Holds(m.passLists[0], object));

    // During a cutscene blend outside the editor the ring is two cells wide.
    location.cutsceneBlend = 0.5f;
    m.CollectVisible();
    EXPECT_EQ(static_cast<int>(m.nearList.size()), (r[2] - r[0] + 5) * (r[3] - r[1] + 5) - viewed);
    location.editMode = 1;
    m.CollectVisible();
    EXPECT_EQ(static_cast<int>(m.nearList.size()), ring);

    // A removed object leaves both lists at once.
    DynamicObject* seen = m.passLists[0].front();
    DynamicObject* beside = m.nearList.front();
    EXPECT_TRUE(m.Remove(seen, true));
    EXPECT_TRUE(m.Remove(beside, true));
    EXPECT_FALSE(Holds(m.passLists[0], seen));
    EXPECT_FALSE(Holds(m.nearList, beside));
    m.Update();
}

}  // namespace
