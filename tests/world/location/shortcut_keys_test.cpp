// Shortcut slots: assignment values, one slot per value, the struck key's slot, and key labels.

#include "world/location/shortcut_keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/shell/key_bindings.h"
#include "foundation/system/keyboard.h"

namespace {

constexpr int kFirstKey = 30;  // slot i answers to key kFirstKey + i

class ShortcutKeysTest : public testing::Test {
protected:
    void SetUp() override {
        keyboard.Reset();
        for (int32_t& entry : shortcutAssignments) entry = 0;
        for (int i = 0; i < kShortcutSlots; ++i) {
            bindings.push_back(std::make_unique<KeyBinding>());
            bindings.back()->SetSingleKey(kFirstKey + i);
            spellKeys[i] = bindings.back().get();
        }
    }
    void TearDown() override {
        for (KeyBinding*& key : spellKeys) key = nullptr;
        for (int32_t& entry : shortcutAssignments) entry = 0;
        keyboard.Reset();
    }
    // The keys of the slots count as struck in this frame.
    static void Strike(std::initializer_list<int> slots) {
        for (int slot : slots) {
            keyboard.live.SetPressed(kFirstKey + slot, true);
            keyboard.live.SetDown(kFirstKey + slot, true);
        }
        keyboard.Update();
    }

    std::vector<std::unique_ptr<KeyBinding>> bindings;
};

TEST_F(ShortcutKeysTest, AssignmentsKeepEachValueInOneSlot) {
    const struct {
        const char* what;
        int slot;
        int32_t kind, id;
        int32_t expected[kShortcutSlots];
    } kSteps[] = {
        {"slot 2", 2, 1, 77, {0, 0, 0x01000000 | 77, 0, 0, 0, 0, 0}},
        {"the same thing to slot 5 leaves slot 2", 5, 1, 77, {0, 0, 0, 0, 0, 0x01000000 | 77, 0, 0}},
        {"another kind, same id", 0, 2, 77, {0x02000000 | 77, 0, 0, 0, 0, 0x01000000 | 77, 0, 0}},
        {"ids keep 24 bits", 7, 3, 0x12345678,
         {0x02000000 | 77, 0, 0, 0, 0, 0x01000000 | 77, 0, 0x03345678}},
        {"slot 8 is ignored", 8, 4, 1, {0x02000000 | 77, 0, 0, 0, 0, 0x01000000 | 77, 0, 0x03345678}},
        {"slot -1 is ignored", -1, 4, 1, {0x02000000 | 77, 0, 0, 0, 0, 0x01000000 | 77, 0, 0x03345678}},
        {"a new value replaces the slot's", 5, 1, 9, {0x02000000 | 77, 0, 0, 0, 0, 0x01000000 | 9, 0, 0x03345678}},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.what);
        AssignShortcut(step.slot, step.kind, step.id);
        for (int i = 0; i < kShortcutSlots; ++i) EXPECT_EQ(shortcutAssignments[i], step.expected[i]) << i;
    }
    EXPECT_EQ(ShortcutKeyOf(3, 0x345678), kFirstKey + 7);
    EXPECT_EQ(ShortcutKeyOf(1, 9), kFirstKey + 5);
    EXPECT_EQ(ShortcutKeyOf(1, 77), 0);  // no longer assigned
    EXPECT_EQ(ShortcutKeyFor(0), 0);     // empty slots hold 0, which is no assignment
}

TEST_F(ShortcutKeysTest, TheLowerStruckSlotWinsForUseAndAssignment) {
    AssignShortcut(3, 1, 10);
    AssignShortcut(6, 2, 20);
    int32_t id = -1;

    Strike({6, 3});
    EXPECT_EQ(StruckShortcut(id), 1);
    EXPECT_EQ(id, 10);
    AssignStruckShortcut(5, 50);
    EXPECT_EQ(shortcutAssignments[3], 0x05000000 | 50);

    // An empty struck slot is passed over for use, but takes an assignment.
    keyboard.Reset();
    Strike({1, 6});
    EXPECT_EQ(StruckShortcut(id), 2);
    EXPECT_EQ(id, 20);
    AssignStruckShortcut(7, 70);
    EXPECT_EQ(shortcutAssignments[1], 0x07000000 | 70);

    keyboard.Reset();
    keyboard.Update();
    EXPECT_EQ(StruckShortcut(id), 0);
    EXPECT_EQ(id, 0);
    AssignStruckShortcut(9, 90);  // nothing struck: nothing assigned
    EXPECT_EQ(ShortcutKeyOf(9, 90), 0);

    // A slot without a key binding never counts as struck.
    spellKeys[6] = nullptr;
    Strike({6});
    EXPECT_EQ(ShortcutOfStruckKey(), 0);
    EXPECT_EQ(ShortcutKeyOf(2, 20), 0);
}

}  // namespace
