// Navigation zones on a drawn map: spreading by priority, repeated claims, lifetimes, and the
// priority item's saved chunks.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/shell/frame_loop.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "fx/core/effect_list.h"
#include "level/nav_route_fixture.h"
#include "level/navigation_zone.h"
#include "support/scoped_value.h"

namespace {

using route_test::RouteMap;

// Sets nothing but the priority, the one value these tests rank zones by. Claims take the item by
// pointer, so each test keeps its items in locals.
PriorityItem Item(int32_t priority) {
    PriorityItem item;
    item.priority = priority;
    return item;
}

// Counts through the quads' own zone pointers, not through a zone's quads list, because the two
// can differ: a zone may still list a quad that another has taken. A null zone counts the
// unclaimed quads, which is how a full clear is checked.
int Owned(const RouteMap& m, const NavZone* zone) {
    int n = 0;
    for (NavCell* cell : m.map.cells)
        for (NavQuad* q : cell->quads) n += q->zone == zone ? 1 : 0;
    return n;
}

// The row has nine quads, with a at 0, b at 4 and c at 8. The strong zone goes down first in the
// middle and takes 3, 4 and 5, so both weak claims, coming from the two ends with reach to spare,
// have to run into it.
TEST(NavigationZoneTest, StrongerZonesHoldTheirGround) {
    Location location;
    RouteMap m(location, {"a...b...c"});
    const PriorityItem weak = Item(1), strong = Item(5);
    NavZone* s = m.map.ClaimZone(2, m['b'], nullptr, &strong, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Owned(m, s), 3);
    NavZone* w = m.map.ClaimZone(1, m['a'], nullptr, &weak, 10);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Owned(m, w), 3) << "stops at the stronger zone";
    EXPECT_EQ(m.map.ClaimZone(3, m['b'], nullptr, &strong, 10), nullptr) << "equal priority is refused";
    EXPECT_EQ(m.map.FindZone(3), nullptr) << "the empty zone is removed again";
    NavZone* w2 = m.map.ClaimZone(4, m['c'], nullptr, &weak, 10);
    EXPECT_EQ(Owned(m, w2), 3) << "equal priority stops too";
    ASSERT_EQ(m.map.zones.count, 3);
    // Keys 1, 2 and 4 are left. Key 2 was claimed before key 1, so the ascending order comes from
    // the list and not from the order of the claims.
    EXPECT_LT(m.map.zones[0]->key, m.map.zones[1]->key);
    EXPECT_FALSE(m.map.InsertZone(s)) << "key taken";

    // A stronger claim over the weak zone's ground; the weak one keeps listing the lost quad.
    const PriorityItem stronger = Item(9);
    ASSERT_NE(m.map.ClaimZone(5, m['a'], nullptr, &stronger, 0), nullptr);
    EXPECT_EQ(Owned(m, w), 2);
    EXPECT_EQ(w->quads.count, 3);
    m.map.ClearZones();
    EXPECT_EQ(Owned(m, nullptr), 9);
}

// With a at 2 and b at 5, the first claim takes 1, 2 and 3. The second claim from a stops at once
// despite its reach of 5, as both neighbours are already the zone's. Growing the zone takes a
// claim from outside it: b adds 4, 5 and 6, making six.
TEST(NavigationZoneTest, RepeatedClaimDoesNotSpreadThroughItsOwnQuads) {
    Location location;
    RouteMap m(location, {"..a..b.."});
    const PriorityItem item = Item(1);
    NavZone* zone = m.map.ClaimZone(7, m['a'], nullptr, &item, 1);
    ASSERT_EQ(Owned(m, zone), 3);
    EXPECT_EQ(m.map.ClaimZone(7, m['a'], nullptr, &item, 5), zone);
    EXPECT_EQ(Owned(m, zone), 3) << "its own neighbours are not claimed again, so nothing spreads past them";
    EXPECT_EQ(m.map.ClaimZone(7, m['b'], nullptr, &item, 1), zone);
    EXPECT_EQ(Owned(m, zone), 6);
}

TEST(NavigationZoneTest, LifetimesAndEmptyZonesEnd) {
    Location location;
    RouteMap m(location, {"a...b"});
    const PriorityItem weak = Item(1), strong = Item(2);
    ASSERT_NE(m.map.ClaimZone(1, m['a'], nullptr, &weak, 0), nullptr);
    ASSERT_NE(m.map.ClaimZone(2, m['b'], nullptr, &weak, 0), nullptr);
    m.map.SetZoneEffects(2, 0.5f, new std::vector<EffectInstance*>);
    ScopedValue keepFrameTime{frameTime};
    // The zone with a lifetime of 0.5 has 0.2 left after one update and falls below zero in the
    // second. Zone 1 was given no lifetime, so updates alone do not end it.
    frameTime = 0.3;
    m.map.UpdateZones();
    EXPECT_NE(m.map.FindZone(1), nullptr);
    EXPECT_NE(m.map.FindZone(2), nullptr);
    m.map.UpdateZones();
    EXPECT_EQ(m.map.FindZone(2), nullptr) << "lifetime ran out";
    EXPECT_EQ(m['b']->zone, nullptr);
    ASSERT_NE(m.map.ClaimZone(3, m['a'], nullptr, &strong, 0), nullptr);
    m.map.UpdateZones();
    EXPECT_EQ(m.map.FindZone(1), nullptr) << "lost its last quad, no lifetime";
    // No UpdateZones follows here: the call itself has to remove the zone and clear the quad's
    // pointer.
    m.map.SetZoneEffects(3, 0.0f, nullptr);
    EXPECT_EQ(m.map.FindZone(3), nullptr) << "effects set with lifetime 0 end the zone";
    EXPECT_EQ(m['a']->zone, nullptr);
}

TEST(NavigationZoneTest, PriorityItemChunks) {
    PriorityItem item = Item(42);
    item.type = 3;
    ChunkWriter writer;
    writer.BeginList("root", 2);
    item.WriteState(writer);
    writer.EndList();
    Chunk* list = writer.openLists[0];
    ASSERT_NE(list, nullptr);
    // This uses a reader of its own, so the one that ReadState gets below starts from the head of
    // the list, where the class tag stands.
    EXPECT_EQ(ChunkReader(list).GetInt(0, false), 3) << "the class tag first";
    PriorityItem back;
    ChunkReader reader(list);
    back.ReadState(reader);
    EXPECT_EQ(back.priority, 42);
    list->Free();
    delete list;
    PriorityItem* copy = item.Clone();
    EXPECT_EQ(copy->priority, 42);
    delete copy;

    Location location;
    RouteMap m(location, {"a"});
    NavZone* zone = m.map.ClaimZone(1, m['a'], [](DynamicObject*, PriorityItem*, NavZone*) {}, &item, 0);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->Priority(), 42);
    EXPECT_NE(zone->item, &item) << "a clone";
}

// Loading a saved game clears the zones before the location's loose effects go: a zone stops its
// effects when it ends, so the other order would stop effects already freed (ASan).
TEST(NavigationZoneTest, LoadingASaveEndsZonesBeforeTheirEffectsGo) {
    Location location;
    RouteMap m(location, {"a...."});
    const PriorityItem item = Item(1);
    ASSERT_NE(m.map.ClaimZone(4, m['a'], nullptr, &item, 1), nullptr);
    auto* effects = new std::vector<EffectInstance*>{location.effects->Add(std::make_unique<EffectInstance>())};
    // Nothing updates the zones in this test, so the lifetime of 5 cannot run out, and a missing
    // zone at the end must come from the loading. The vector is handed over here, while the effect
    // in it stays with the location's list.
    m.map.SetZoneEffects(4, 5.0f, effects);
    ChunkWriter writer;
    writer.BeginList("trn", 0);
    writer.EndList(false);
    Chunk* root = writer.Detach();
    {
        // The inner scope ends the reader before the chunks it reads are freed.
        ChunkReader reader(root);
        location.ReadSaveState(reader);
    }
    root->Free();
    delete root;
    EXPECT_EQ(m.map.FindZone(4), nullptr);
}

// An effect of a zone that ends on its own (switched off, removed and destroyed by the location's
// effect list) leaves the zone's list, so the zone's end stops only what is still running (ASan
// reports the freed one otherwise). Each way a zone ends is a case.
TEST(NavigationZoneTest, AnEffectThatEndsOnItsOwnLeavesItsZone) {
    enum End { kLifetime, kCleared, kEffectsReplaced };
    for (End end : {kLifetime, kCleared, kEffectsReplaced}) {
        SCOPED_TRACE(end);
        Location location;
        RouteMap m(location, {"a...."});
        const PriorityItem item = Item(1);
        NavZone* zone = m.map.ClaimZone(5, m['a'], nullptr, &item, 1);
        ASSERT_NE(zone, nullptr);
        EffectInstance* first = location.effects->Add(std::make_unique<EffectInstance>());
        EffectInstance* second = location.effects->Add(std::make_unique<EffectInstance>());
        m.map.SetZoneEffects(5, 0.5f, new std::vector<EffectInstance*>{first, second});
        ASSERT_EQ(first->zone, zone);

        // The pointer first is dangling once UpdateAll has run, so from there on the test touches
        // second only.
        first->SetOff(true);
        location.effects->UpdateAll();
        ASSERT_EQ(location.effects->instances.size(), 1u) << "the switched-off effect is gone";
        ASSERT_NE(zone->effects, nullptr);
        EXPECT_EQ(*zone->effects, std::vector<EffectInstance*>{second});

        switch (end) {
        case kLifetime: {
            ScopedValue<double> step(frameTime, 1.0);
            m.map.UpdateZones();
            break;
        }
        case kCleared: m.map.ClearZones(); break;
        case kEffectsReplaced: m.map.SetZoneEffects(5, 0.5f, nullptr); break;
        }
        EXPECT_EQ(second->zone, nullptr) << "the zone's end lets the running effect go";
        if (end != kEffectsReplaced) {
            EXPECT_EQ(m.map.FindZone(5), nullptr);
        }
        // Replacing the effects is not checked to end the zone, so this clears whatever is left of
        // it.
        m.map.ClearZones();
    }
}

}  // namespace
