// The screens a window declares: the sorted list with its default screen, binding widgets by name,
// the shortcut, and the value the menu hands in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/shell/key_bindings.h"
#include "foundation/system/keyboard.h"
#include "foundation/formats/parcon.h"
#include "foundation/text/text_helpers.h"
#include "gui/gui_window_fixture.h"
#include "screens/windows/gui_screen.h"

namespace {

// Notes the keywords it is given and counts its actions.
class CountingScreen : public GUIScreen {
public:
    bool LoadKeyword(ParconCursor& c) override {
        // Noted before the base class reads the keyword, since reading may move the cursor on. A
        // null text is noted as "?" because a std::string cannot be built from null.
        keys += std::string(keys.empty() ? "" : " ") + (c.CurrentText() ? c.CurrentText() : "?");
        // Passing it on keeps the ordinary keywords working; the shortcut test depends on the base
        // class reading shortcutKey.
        return GUIScreen::LoadKeyword(c);
    }
    void Execute() override { ++executed; }

    std::string keys;
    int executed = 0;
};

std::unique_ptr<GUIScreen> MakeCounting() { return std::make_unique<CountingScreen>(); }

class GuiScreenTest : public GuiWindowTest {
protected:
    void SetUp() override {
        GuiWindowTest::SetUp();
        // The makers are program-wide. Setting one returns the maker it replaces, which TearDown
        // puts back so that other tests get the real screens.
        previousUsers = SetGuiScreenMaker("USERS", MakeCounting);
        previousNewGame = SetGuiScreenMaker("NEW_GAME", MakeCounting);
    }
    void TearDown() override {
        SetGuiScreenMaker("USERS", previousUsers);
        SetGuiScreenMaker("NEW_GAME", previousNewGame);
        // Removes the "jump" binding that the shortcut test adds to the global list.
        keyBindings.Clear();
        GuiWindowTest::TearDown();
    }

    GUIWindow& Load(const std::string& text) {
        // The counter gives each window its own file, s1.win, s2.win and so on, so a test can load
        // several without reusing a name.
        return LoadWindow("(screenSize 800 600) (size 800 600) " + text, "s" + std::to_string(++files) + ".win");
    }

    static std::string Names(const GUIWindow& w) {
        std::string names;
        // A window that made no screen has no list at all, so null reads as no names.
        if (!w.screens) return names;
        for (const GUIScreen* s : w.screens->screens) names += (names.empty() ? "" : " ") + s->name;
        return names;
    }

    static void Strike(int code) {
        // Clears the key struck for the case before, which would otherwise still count as pressed.
        keyboard.Reset();
        keyboard.snapshot.SetDown(code, true);
        keyboard.snapshot.SetPressed(code, true);
    }

    GuiScreenMaker previousUsers = nullptr, previousNewGame = nullptr;
    int files = 0;
};

TEST_F(GuiScreenTest, TheListKeepsNamesSortedOnceEachWithItsDefaultScreen) {
    // The first screen declared is the default, whatever its place in the sorted list: b then a is
    // listed as "a b" with b as default. A 1 after the name moves the default to that screen, a 0
    // does not.
    const struct {
        const char* text;
        const char* names;        // in list order
        const char* defaultName;  // "" for none
        const char* keysOfA;      // the keywords screen "a" read
    } cases[] = {
        {"(action USERS b) (action USERS a (k1) (k2))", "a b", "b", "k1 k2"},
        {"(action USERS a) (action USERS b 1)", "a b", "b", ""},
        {"(action USERS a) (action USERS b 0)", "a b", "a", ""},
        // A second declaration of a name makes nothing and reads none of its keywords.
        {"(action USERS a (first)) (action NEW_GAME a 1 (second))", "a", "a", "first"},
        // Byte order, capitals first.
        {"(action USERS a) (action USERS _) (action USERS B)", "B _ a", "a", ""},
        // Kind words are exact; a kind whose class has not registered makes nothing.
        {"(action users a) (action SOMETHING b) (action SELECT_GAME c) (action SAVE_GAME d)", "", "", ""},
    };
    // Whatever ran before in this program may have registered every kind.
    const GuiScreenMaker selectGame = SetGuiScreenMaker("SELECT_GAME", nullptr);
    const GuiScreenMaker saveGame = SetGuiScreenMaker("SAVE_GAME", nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        GUIWindow& w = Load(c.text);
        EXPECT_EQ(Names(w), c.names);
        const GUIScreen* byDefault = w.screens ? w.screens->defaultScreen : nullptr;
        EXPECT_EQ(byDefault ? byDefault->name : "", c.defaultName);
        // Both the missing list and the missing screen come out as null here, and the check below
        // then expects no keywords.
        auto* a = w.screens ? dynamic_cast<CountingScreen*>(w.screens->Find("a", 0)) : nullptr;
        EXPECT_EQ(a ? a->keys : "", c.keysOfA);
        if (a) {
            EXPECT_EQ(a->owner, w.screens.get());
        }
    }
    // The loop uses only EXPECT checks, so a failed case does not leave the test before the two
    // makers are back.
    SetGuiScreenMaker("SELECT_GAME", selectGame);
    SetGuiScreenMaker("SAVE_GAME", saveGame);
}

TEST_F(GuiScreenTest, FindFiltersByTypeAndWidgetsBindOnlyToEarlierScreens) {
    // The order of the declarations is what is tested: "early" names its screen before that screen
    // is declared, "late" after it, and "stray" names one that does not exist.
    GUIWindow& w = Load(
        "(field OBJECT (name early) (action later tag1)) (action USERS later) (action NEW_GAME hero)"
        " (field OBJECT (name late) (action later tag2)) (field OBJECT (name stray) (action nobody tag3))");
    ASSERT_TRUE(w.screens);
    GUIScreen* later = w.screens->Find("later", 0);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->screenType, 0);
    EXPECT_EQ(w.screens->Find("later", 1), nullptr);
    // Type 0 in Find accepts any type, so both calls return the same screen of type 1, while
    // "later", of type 0, is not found under type 1.
    EXPECT_EQ(w.screens->Find("hero", 1), w.screens->Find("hero", 0));
    EXPECT_EQ(w.screens->Find("hero", 0)->screenType, 1);
    EXPECT_EQ(w.screens->Find("Later", 0), nullptr);

    // The screen's name is looked up while the widget is read, so one declared further on is not
    // bound afterwards.
    EXPECT_EQ(w.FindWidget("early", 0)->actionScreen, nullptr);
    EXPECT_EQ(w.FindWidget("late", 0)->actionScreen, later);
    EXPECT_EQ(w.FindWidget("late", 0)->actionTag, MakeTag4("tag2"));
    EXPECT_EQ(w.FindWidget("stray", 0)->actionScreen, nullptr);
}

TEST_F(GuiScreenTest, TheShortcutActsOnlyOnItsKeysWhileTheWindowHasTheKeyboard) {
    auto* jump = new KeyBinding("jump");
    jump->SetSingleKey('j');
    keyBindings.Add(jump);
    const int f1 = KeyCode("f1");
    // The words are either keys, any one of which acts, or LOCAL in either case followed by the
    // name of a key binding. "LOCAL nothing" names no binding and so has no key. The last two
    // cases strike the right key but lack the keyboard, once because the caller withholds it and
    // once because it is captured.
    const struct {
        const char* words;
        int key;
        bool keyboardAllowed, captured;
        int executed;
    } cases[] = {
        {"f1", f1, true, false, 1},
        {"a b", 'b', true, false, 1},
        {"a b", 'c', true, false, 0},
        {"LOCAL jump", 'j', true, false, 1},
        {"local jump", 'j', true, false, 1},
        {"LOCAL nothing", 'j', true, false, 0},
        {"f1", f1, false, false, 0},
        {"f1", f1, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.words) + (c.captured ? " captured" : "") + (c.keyboardAllowed ? "" : " no keys"));
        GUIWindow& w = Load(std::string("(action USERS s (shortcutKey ") + c.words + "))");
        auto* s = dynamic_cast<CountingScreen*>(w.screens->Find("s", 0));
        ASSERT_NE(s, nullptr);
        // Set after loading, since each case makes a new window.
        w.keyboardCaptured = c.captured;
        Strike(c.key);
        w.screens->HandleInput(true, c.keyboardAllowed);
        EXPECT_EQ(s->executed, c.executed);
        // A key that acted is taken from every later reader of the frame.
        EXPECT_EQ(keyboard.WasPressed(c.key), c.executed == 0);
    }
}

TEST_F(GuiScreenTest, TheValueIsAStringCopyOrAPointerKeptAsItIs) {
    GUIWindow& w = Load("(action USERS a) (action USERS b)");
    GUIScreenList& list = *w.screens;
    std::string text = "slot 3";
    list.SetDefaultValue(GUIScreen::kValueString, text.c_str());
    // Changing the source after the call shows that the screen holds its own copy and not the
    // caller's pointer.
    text = "changed";
    GUIScreen* a = list.Find("a", 0);
    ASSERT_NE(a->GetStringValue(), nullptr);
    EXPECT_STREQ(a->GetStringValue(), "slot 3");
    // The list hands the value to its default screen alone, here the first one declared.
    EXPECT_EQ(list.Find("b", 0)->valueKind, GUIScreen::kValueNone);

    int object = 0;
    // For a kind other than kValueString the pointer itself is stored, so the object has to
    // outlive its use, and asking for a string gives null.
    a->SetValue(3, &object);
    EXPECT_EQ(a->GetStringValue(), nullptr);
    EXPECT_EQ(a->value, &object);
    // A null value leaves no kind behind either, just as if nothing had been set.
    a->SetValue(3, nullptr);
    EXPECT_EQ(a->valueKind, GUIScreen::kValueNone);
    a->SetValue(GUIScreen::kValueString, "x");
    a->ClearValue();
    EXPECT_EQ(a->GetStringValue(), nullptr);
    EXPECT_EQ(a->value, nullptr);
}

}  // namespace
