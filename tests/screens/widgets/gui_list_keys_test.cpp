// The key list: a row per binding, key buttons that wait for a key, duplicates removed, locked
// bindings left alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/shell/key_bindings.h"
#include "screens/option_widgets_fixture.h"
#include "screens/widgets/gui_list_keys.h"

namespace {

// Set-1 key codes.
constexpr int kA = 30, kJ = 36, kK = 37, kR = 19, kU = 22, kX = 45, kSpace = 57, kF1 = 59;

class GuiListKeysTest : public OptionWidgetsTest {
protected:
    void SetUp() override {
        OptionWidgetsTest::SetUp();
        keyBindings.Clear();
        attack = Bind("attack", {kA});
        jump = Bind("jump", {kSpace, kJ});
        run = Bind("run", {kR});
        run->locked = 1;
        use = Bind("use", {kU, 0, kX, kK});
        const uint16_t excluded = kF1;
        keyBindings.excluded.Append(excluded);
    }
    void TearDown() override {
        OptionWidgetsTest::TearDown();
        keyBindings.Clear();
    }

    static KeyBinding* Bind(const char* action, std::vector<int> keys) {
        auto* binding = new KeyBinding(action);
        for (size_t slot = 0; slot < keys.size(); ++slot) binding->SetKeyAt(keys[slot], static_cast<int>(slot));
        keyBindings.Add(binding);
        return binding;
    }

    // Rows are 400 x 20 from y 100 down, in the table's order (attack, jump, run, use); the key
    // buttons span x 300..390 and 400..490 of their row.
    GUIListKeys& Keys(const std::string& keys =
                          "(shortcutTmp (size 400 20) (scBut 0 (shiftX 200) (size 90 20)) (scBut 1 (shiftX 300) "
                          "(size 90 20)) (scBut 2 (size 90 20)))") {
        GUIWindow& w = Shown("(field LIST_KEYS (name keys) (pos 100 500) (size 400 400) " + keys + ")");
        window = &w;
        auto* list = dynamic_cast<GUIListKeys*>(w.FindWidget("keys", kGuiListKind));
        EXPECT_NE(list, nullptr);
        // The first frame lays the rows out.
        Frame(w, 799, 599, false);
        return *list;
    }
    static int RowY(int row) { return 110 + 20 * row; }
    static int ButtonX(int slot) { return slot == 0 ? 340 : 440; }
    void ClickKey(int row, int slot, uint32_t button = GUIButton::kLeftButton) {
        Click(*window, ButtonX(slot), RowY(row), button);
    }
    GUIShortcutButton* Button(GUIListKeys& list, int row, int slot) {
        return static_cast<GUIShortcutLabel*>(list.items[static_cast<size_t>(row)]->widget)->keyButtons[slot].get();
    }
    static std::vector<int> KeysOf(const KeyBinding* b) { return {b->keys[0], b->keys[1], b->keys[2], b->keys[3]}; }

    GUIWindow* window = nullptr;
    KeyBinding *attack = nullptr, *jump = nullptr, *run = nullptr, *use = nullptr;
};

TEST_F(GuiListKeysTest, ARowPerBindingWithItsFirstTwoKeysAndNoneWithoutTemplate) {
    EXPECT_EQ(Keys("").Count(), 0);

    GUIListKeys& list = Keys();
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.selected, 0);
    for (int row = 0; row < 4; ++row) {
        const KeyBinding* binding = list.bindings[row];
        GUIShortcutLabel* label = static_cast<GUIShortcutLabel*>(list.items[static_cast<size_t>(row)]->widget);
        EXPECT_EQ(label->text.ShownText(), binding->name);
        for (int slot = 0; slot < 2; ++slot) {
            GUIShortcutButton* button = label->keyButtons[slot].get();
            EXPECT_EQ(button->binding, binding);
            EXPECT_EQ(button->shownKey, binding->keys[slot]);
            EXPECT_EQ(button->row, label);
            EXPECT_EQ(button->left, ButtonX(slot) - 40);
            EXPECT_EQ(button->bottom, label->bottom);
        }
    }
    EXPECT_EQ(list.bindings[1], jump);
    // A key changed elsewhere shows at the next drawing.
    jump->SetKeyAt(kX, 1);
    window->Render();
    EXPECT_EQ(Button(list, 1, 1)->shownKey, kX);
}

TEST_F(GuiListKeysTest, TheKeyStruckMovesToTheWaitingButtonFromEveryOtherSlot) {
    GUIListKeys& list = Keys();
    ClickKey(1, 0);
    EXPECT_EQ(guiManager.capturedWidget, Button(list, 1, 0));
    Strike(*window, kA);
    EXPECT_EQ(guiManager.capturedWidget, nullptr);
    EXPECT_EQ(KeysOf(jump), (std::vector<int>{kA, kJ, 0, 0}));
    EXPECT_EQ(KeysOf(attack), (std::vector<int>{0, 0, 0, 0}));

    // The other slot of the same action gives its key up too.
    ClickKey(1, 1);
    Strike(*window, kA);
    EXPECT_EQ(KeysOf(jump), (std::vector<int>{0, kA, 0, 0}));

    // Keys beyond the shown two take part.
    ClickKey(0, 0);
    Strike(*window, kK);
    EXPECT_EQ(KeysOf(attack), (std::vector<int>{kK, 0, 0, 0}));
    EXPECT_EQ(KeysOf(use), (std::vector<int>{kU, 0, kX, 0}));
    EXPECT_EQ(use->keyCount, 4);
}

TEST_F(GuiListKeysTest, EscapeAnExcludedKeyOrAPressElsewhereEndTheWaitUnchanged) {
    GUIListKeys& list = Keys();
    const struct {
        const char* what;
        std::function<void()> end;
    } cases[] = {
        {"escape", [&] { Strike(*window, KeyEscape); }},
        {"excluded", [&] { Strike(*window, kF1); }},
        {"press elsewhere", [&] { Click(*window, 50, 550); }},
        {"right press elsewhere", [&] { Click(*window, 50, 550, GUIButton::kRightButton); }},
    };
    for (const auto& c : cases) {
        ClickKey(1, 0);
        ASSERT_EQ(guiManager.capturedWidget, Button(list, 1, 0)) << c.what;
        c.end();
        EXPECT_EQ(guiManager.capturedWidget, nullptr) << c.what;
        EXPECT_EQ(KeysOf(jump), (std::vector<int>{kSpace, kJ, 0, 0})) << c.what;
    }
}

TEST_F(GuiListKeysTest, ARightPressClearsTheKeyButALockedBindingIgnoresBothButtons) {
    GUIListKeys& list = Keys();
    ClickKey(1, 1);
    ClickKey(1, 1, GUIButton::kRightButton);
    EXPECT_EQ(guiManager.capturedWidget, nullptr);
    EXPECT_EQ(KeysOf(jump), (std::vector<int>{kSpace, 0, 0, 0}));
    EXPECT_EQ(jump->keyCount, 1);

    ClickKey(2, 0);
    EXPECT_EQ(guiManager.capturedWidget, nullptr);
    ClickKey(2, 0, GUIButton::kRightButton);
    EXPECT_EQ(KeysOf(run), (std::vector<int>{kR, 0, 0, 0}));
    EXPECT_EQ(Button(list, 2, 0)->shownKey, kR);
}

// Highlights: the hovered row, and the waiting button over it; a locked binding's buttons never.
TEST_F(GuiListKeysTest, TheWaitingButtonAndTheHoveredRowAreHighlighted) {
    Keys();
    const auto draws = [this](int x, int y) {
        Frame(*window, x, y, false);
        nd.backend->trace.clear();
        window->Render();
        return Draws().size();
    };
    const size_t idle = draws(799, 599);
    EXPECT_EQ(draws(150, RowY(2)), idle + 1);          // a locked row: the row only
    EXPECT_EQ(draws(ButtonX(0), RowY(2)), idle + 1);   // its button stays plain
    EXPECT_EQ(draws(ButtonX(0), RowY(1)), idle + 2);   // row and button
    ClickKey(1, 0);
    EXPECT_EQ(draws(799, 599), idle + 2);              // waiting: still both
}

// Rows named by their template sort after the list in the window; showing the window rebuilds them
// while the window tells its widgets, which must not reach the rows just deleted.
TEST_F(GuiListKeysTest, RebuildingRowsWhileTheWindowIsShownTouchesNoDeletedRow) {
    GUIListKeys& list = Keys("(shortcutTmp (name zz) (size 400 20) (scBut 0 (shiftX 200) (size 90 20)))");
    for (int i = 0; i < 2; ++i) {
        guiManager.ShowWindow(window, false, 0, true);
        guiManager.ShowWindow(window, true, 0, true);
    }
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(window->widgets.widgets.count, 1 + 4);
}

}  // namespace
