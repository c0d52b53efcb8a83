// An object that an owner outside the location keeps (a summoning spell's creature) leaves the
// registry by every way the registry deletes, and is never deleted by it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "level/dyn_fixture.h"
#include "level/dynamic_object_manager.h"

namespace {

using dyn_test::DynTest;
using dyn_test::Thing;

// The kept object, owned by the test as a spell would own it.
struct KeptThing {
    explicit KeptThing(int* deletions) : thing(std::make_unique<Thing>(deletions)) { thing->keptByOwner = 1; }
    std::unique_ptr<Thing> thing;
};

TEST_F(DynTest, AKeptObjectOnlyLeavesWhereOthersAreDeleted) {
    int deletions = 0, otherDeletions = 0;
    const struct {
        const char* way;
        void (*remove)(DynamicObjectManager& m, DynamicObject* object);
    } kWays[] = {
        {"removed with deletion", [](DynamicObjectManager& m, DynamicObject* o) { m.Remove(o, true); }},
        {"switched off", [](DynamicObjectManager& m, DynamicObject* o) {
             o->SetOff(true);
             m.Update();
         }},
        {"queued for deletion", [](DynamicObjectManager& m, DynamicObject* o) {
             m.QueueDelete(o);
             m.Update();
         }},
        {"cleared", [](DynamicObjectManager& m, DynamicObject*) { m.Clear(); }},
    };
    for (const auto& w : kWays) {
        SCOPED_TRACE(w.way);
        KeptThing kept(&deletions);
        Place(100, 0, 0, 0, new Thing(&otherDeletions));
        Place(0, 0, 0, 0, kept.thing.get());
        const int before = deletions;
        w.remove(m, kept.thing.get());
        EXPECT_EQ(deletions, before) << "the owner deletes it";
        EXPECT_EQ(kept.thing->id, 0);
        EXPECT_EQ(kept.thing->location, nullptr);
        EXPECT_EQ(kept.thing->gridCellLink, nullptr);
        EXPECT_EQ(std::find(m.objects.begin(), m.objects.end(), kept.thing.get()), m.objects.end());
        m.Clear();
    }
}

}  // namespace
