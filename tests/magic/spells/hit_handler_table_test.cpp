// The name tables of hit handlers: sorted by name whatever the order of building, found by name and
// by handler, and the three tables the start-up call fills.

#include <gtest/gtest.h>

#include <string>

#include "magic/missiles/ground_missile_hit.h"
#include "magic/spells/hit_effects.h"
#include "magic/spells/hit_handler_table.h"
#include "magic/kinds/missile_magic.h"

namespace {

using Handler = void (*)();
// The table stores and compares handler addresses only, so these empty bodies are never run by the
// tests.
void First() {}
void Second() {}
void Third() {}

TEST(HitHandlerTable, KeepsNamesSortedAndFindsBothWays) {
    HitHandlerTable<Handler> table;
    // One list covers the awkward inputs together: names out of order, "b" given twice with
    // different handlers, and &Third filed under both "B" and "a".
    table.Build({{"b", &Second}, {"ab", &First}, {"B", &Third}, {"a", &Third}, {"b", &First}});
    std::string order;
    for (const auto& entry : table.Entries()) order += std::string(entry.name) + " ";
    EXPECT_EQ(order, "B a ab b b ") << "bytes compared, a shorter text first, equal names both kept";
    EXPECT_EQ(table.Find("ab"), &First);
    EXPECT_EQ(table.Find("B"), &Third);
    EXPECT_EQ(table.Find("c"), nullptr);
    EXPECT_EQ(table.Find(""), nullptr);
    EXPECT_EQ(table.Find(nullptr), nullptr);
    // &Third stands under "B" at the front and "a" right behind it, so a search from the back
    // meets "a" first. In the same way &First gives "b", since both "b" entries lie behind "ab".
    EXPECT_STREQ(table.FindName(&Third), "a") << "searched from the last entry back";
    EXPECT_STREQ(table.FindName(&First), "b");
    EXPECT_EQ(table.FindName(nullptr), nullptr);
    table.Destroy();
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Find("ab"), nullptr);
}

TEST(HitHandlerTable, TheStartUpCallFillsTheThreeTables) {
    BuildHitHandlerTables();
    BuildHitHandlerTables();  // a second call changes nothing
    EXPECT_EQ(ManaShieldHitHandlers.Size(), 1u);
    EXPECT_EQ(ManaShieldHitHandlers.Find("OnManaShieldHit"), &ManaShieldHit);
    EXPECT_EQ(GroundMissileHitHandlers.Find("OnMagicGroundMissileHit"), &GroundMissileHitEffects);
    EXPECT_STREQ(MissileHitRoutines.FindName(&OnMagicMissileHit), "OnMagicMissileHit");
    EXPECT_EQ(MissileHitRoutines.Find("OnManaShieldHit"), nullptr) << "each table holds its own kind";
    // The three tables are globals, so a test that needs them filled must build them itself, as
    // HitEffectsTest does in its SetUp.
    DestroyHitHandlerTables();
    EXPECT_EQ(MissileHitRoutines.Find("OnMagicMissileHit"), nullptr);
}

}  // namespace
