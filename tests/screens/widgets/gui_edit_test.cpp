// The text entry and the input box: keys fed through the keyboard snapshot, widths measured with
// the fixture's 6-pixel glyphs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "foundation/system/keyboard.h"
#include "foundation/text/utf8_text.h"
#include "gui/manager/gui_manager.h"
#include "gui/gui_text_fixture.h"
#include "gui/windows/gui_window_factory.h"
#include "screens/screen_classes.h"
#include "screens/widgets/gui_edit.h"
#include "screens/windows/gui_edit_wnd.h"
#include "support/scoped_value.h"

namespace {

// Drives a text entry one frame at a time through the shared keyboard snapshot, then compares its
// text and caret. The tests build an entry with AddEdit and feed it with Frame, where pressed keys
// and typed characters arrive separately. Text limits are counted in 6-pixel glyphs. The last test
// leaves the keyboard out and closes an input box through the GUI manager.
class GuiEditTest : public GuiTextTest {
protected:
    void SetUp() override {
        GuiTextTest::SetUp();
        font.cells[static_cast<uint8_t>('_')] = Glyph{0, 138, 0, 6};
        font.cells[static_cast<uint8_t>('.')] = Glyph{0, 144, 0, 6};
        keyboard.Reset();
        // The modifier state belongs to SDL, not to the fixture, so Num Lock left on by one test
        // would change how the next one reads Delete.
        SDL_SetModState(KMOD_NONE);
    }
    void TearDown() override {
        keyboard.Reset();
        SDL_SetModState(KMOD_NONE);
        GuiTextTest::TearDown();
    }

    // A focused entry 60 pixels wide: with the caret, nine characters fit.
    GUIEdit* AddEdit() {
        GUIEdit* edit = AddLabel<GUIEdit>(100, 200, 160, 220);
        edit->width = 60;
        edit->Layout();
        edit->SetText("");
        edit->Focus();
        return edit;
    }

    // One frame in which the keys were pressed and the characters typed.
    static void Frame(GUIEdit& edit, std::initializer_list<int> keys, const char* typed = "") {
        // Reset drops the previous frame's keys and characters, so each call stands for exactly
        // one frame.
        keyboard.Reset();
        for (int key : keys) keyboard.snapshot.SetPressed(key, true);
        // The cast keeps bytes above 127 from turning negative where char is signed.
        for (const char* c = typed; *c; ++c) keyboard.snapshot.Type(static_cast<uint8_t>(*c));
        edit.HandleInput(false, true);
    }
};

TEST_F(GuiEditTest, KeysEditTheTextAtTheCaret) {
    struct Step {
        std::initializer_list<int> keys;
        const char* typed;
        const char* text;
        int32_t caret;
    };
    // Steps of a case share one entry, so each starts from the text and caret the last one left.
    // Nine glyphs and the caret take 10 * 6 = 60 pixels, so a tenth character is refused.
    const struct {
        const char* name;
        const char* start;
        std::initializer_list<Step> steps;
    } cases[] = {
        {"typing stops at the width; the caret stays", "",
         {{{}, "abdfnorst", "abdfnorst", 9}, {{}, "x", "abdfnorst", 9}}},
        {"home, typing and delete in the middle", "abc",
         {{{KeyHome}, "", "abc", 0}, {{}, "x", "xabc", 1}, {{KeyDel}, "", "xbc", 1}, {{KeyRight}, "", "xbc", 2}}},
        {"delete at the end acts as backspace", "ab", {{{KeyDel}, "", "a", 1}, {{KeyDel}, "", "", 0}}},
        {"backspace as key and as character", "abc", {{{15}, "", "ab", 2}, {{}, "\b", "a", 1}, {{KeyLeft}, "", "a", 0},
                                                     {{15}, "", "a", 0}}},
        {"control characters are ignored", "", {{{}, "a\tb", "ab", 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GUIEdit* edit = AddEdit();
        // SetText leaves the caret behind the last character, which is why a first backspace on
        // "abc" gives "ab" with the caret at 2.
        edit->SetText(c.start);
        for (const Step& step : c.steps) {
            Frame(*edit, step.keys, step.typed);
            EXPECT_EQ(edit->GetText(), step.text);
            EXPECT_EQ(edit->caret, step.caret);
        }
    }
}

TEST_F(GuiEditTest, TheKeypadDeleteTypesWhileNumLockIsOn) {
    GUIEdit* edit = AddEdit();
    edit->SetText("ab");
    SDL_SetModState(KMOD_NUM);
    // Key 70 beside KeyDel marks the keypad's key. With Num Lock on, only the typed "." counts;
    // with it off, the "." is dropped and the key deletes.
    Frame(*edit, {KeyDel, 70}, ".");
    EXPECT_EQ(edit->GetText(), "ab.");
    SDL_SetModState(KMOD_NONE);
    Frame(*edit, {KeyDel, 70}, ".");
    EXPECT_EQ(edit->GetText(), "ab");
    // The main Delete key edits whatever Num Lock says.
    SDL_SetModState(KMOD_NUM);
    Frame(*edit, {KeyDel}, "");
    EXPECT_EQ(edit->GetText(), "a");
}

TEST_F(GuiEditTest, EnterAndEscapeEndTheFocusAndSwallowTheFrame) {
    for (int key : {KeyEnter, KeyEscape}) {
        GUIEdit* edit = AddEdit();
        Frame(*edit, {key}, "q");
        EXPECT_EQ(window.focusWidget, nullptr);
        // The entry consumes the key and the "q" typed with it, so code reading the keyboard later
        // in the frame sees neither.
        EXPECT_FALSE(keyboard.WasPressed(key));
        EXPECT_EQ(keyboard.TypedChar(0), -1);
        EXPECT_EQ(edit->GetText(), "");
        // Without the focus nothing is typed.
        Frame(*edit, {}, "a");
        EXPECT_EQ(edit->GetText(), "");
    }
}

TEST_F(GuiEditTest, SetTextCutsAndFitsAndGetTextConverts) {
    GUIEdit* edit = AddEdit();
    // Without the second argument only the length limit applies, not the width.
    edit->SetText(std::string(2000, 'a').c_str());
    EXPECT_EQ(edit->text.size(), GUIEdit::kMaxText);
    EXPECT_EQ(edit->caret, 1023);

    edit->SetText("abdfnorstx0123", true);
    EXPECT_EQ(edit->GetText(), "abdfnorst");
    // Half of 60 pixels holds five glyphs, one of them the caret, so four characters remain.
    edit->SetMaxWidthFactor(0.5f);
    edit->SetText("abdfnorstx0123", true);
    EXPECT_EQ(edit->GetText(), "abdf");

    // 16-bit characters: single bytes drop what is above 255; UTF-8 keeps all and cuts whole.
    edit->text = u"a\u00e9\u0119b";
    // U+0119 is above 255 and disappears, while U+00E9 becomes one byte. The literal is split
    // because "b" would otherwise be read as part of the hex escape.
    EXPECT_EQ(edit->GetText(), "a\xE9" "b");
    ScopedValue<uint8_t> multiByte(keyboard.multiByteInput, 1);
    EXPECT_EQ(edit->GetText(), "a\xC3\xA9\xC4\x99" "b");
    // The limit counts bytes: "a" and U+00E9 take three, and the next character needs two more, so
    // at 4 it is left out whole.
    EXPECT_EQ(edit->GetText(4), "a\xC3\xA9");
    EXPECT_EQ(edit->GetText(5), "a\xC3\xA9\xC4\x99");
}

TEST_F(GuiEditTest, TheMaxWidthIsAFactorOfTheReferenceWidth) {
    GUIEdit* edit = AddEdit();
    edit->width = 400;
    EXPECT_FLOAT_EQ(edit->SetMaxWidth(300), 300);
    EXPECT_FLOAT_EQ(edit->maxWidthFactor, 0.75f);
    // Zero leaves the limit as it was and returns it; 900 is capped at the reference width of 400.
    EXPECT_FLOAT_EQ(edit->SetMaxWidth(0), 300);
    EXPECT_FLOAT_EQ(edit->SetMaxWidth(900), 400);
}

int confirmed = 0;
std::string confirmedText;
void Confirm(const char* text, void*) {
    ++confirmed;
    confirmedText = text;
}

TEST_F(GuiEditTest, TheInputBoxCallsBackOnceWhenConfirmed) {
    RegisterGameScreenClasses();
    data.Write("data\\gui\\input.GUIEditWnd",
               "(screenSize 800 600) (size 300 100) (label (name label)) (edit (name edit) (size 200 20))");
    for (int result : {1, 2}) {
        SCOPED_TRACE(result);
        guiManager.Clear();
        guiManager.CreateWindow("data\\gui\\input.GUIEditWnd", nullptr, true);
        confirmed = 0;
        auto* box = dynamic_cast<GUIEditWnd*>(guiManager.InputBox("Name:", "Ayla", Confirm, UnownedCloseObject(), 0));
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->edit, nullptr);
        // The added letter shows that the callback gets the text as it stands at closing, not the
        // initial one.
        box->edit->text += u"n";
        box->modalResult = result;
        // Hiding the box triggers the callback, and only a modal result of 1 counts as confirmed.
        guiManager.ShowWindow(box, false, 0, true);
        EXPECT_EQ(confirmed, result == 1 ? 1 : 0);
        if (result == 1) {
            EXPECT_EQ(confirmedText, "Aylan");
        }
    }
    guiManager.Clear();
}

}  // namespace
