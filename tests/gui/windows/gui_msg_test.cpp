// Message and input boxes: the "msg" template's keys and copies, the buttons the flags make, their
// row, Enter and Escape, and boxes that go once closed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/system/keyboard.h"
#include "foundation/text/localisation.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_msg.h"
#include "gui/windows/gui_window_factory.h"
#include "gui/gui_manager_fixture.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/widgets/gui_edit.h"
#include "screens/windows/gui_edit_wnd.h"

namespace {

// A box 400 x 200 on the 800 x 600 screen; its buttons are 80 wide, 20 apart, 10 when three.
constexpr const char* kTemplate =
    "(screenSize 800 600) (screenPos 200 200) (size 400 200) (renderLevel 5)"
    " (memo (name memo) (pos 20 40) (size 360 80))"
    " (buttonTmp (name buttonTmp) (pos 0 150) (size 80 24))"
    " (buttonSpace3 10) (buttonSpace 20)";

// The close function is a plain function with no state of its own, so its runs are counted here.
// SetUp resets the count for each test.
int affirmCalls = 0;
void Affirm(GUIButton*, void* data) {
    ++affirmCalls;
    EXPECT_NE(data, nullptr);
}

// Gives each test a manager holding a single "msg" template, and captions such as "<yes>" that
// show which localised key a button took. Captions and keyboard state are global, so TearDown
// clears them before the base class cleans up.
class GuiMsgTest : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        affirmCalls = 0;
        for (const char* key : {"ok", "yes", "no", "cancel"}) {
            const std::string caption = std::string("keyCaption.") + key;
            localStrings.Set(caption.c_str(), (std::string("<") + key + ">").c_str());
        }
        LoadTemplate(kTemplate);
    }
    void TearDown() override {
        localStrings.Clear();
        keyboard.Reset();
        GuiManagerTest::TearDown();
    }

    // The only "msg" template, from the text.
    void LoadTemplate(const std::string& text) {
        // Clearing first also drops boxes left from the earlier template, so later calls can only
        // find the new one.
        guiManager.Clear();
        data.Write("data\\gui\\msg.GUIMsg", text);
        // The file's stem becomes the template's name and its extension picks the window class.
        guiManager.CreateWindow("data\\gui\\msg.GUIMsg", nullptr, true);
    }

    static std::vector<std::string> Captions(const GUIMsg& box) {
        std::vector<std::string> captions;
        for (const GUIButtonEx* button : box.buttons) captions.push_back(button->text.ShownText());
        return captions;
    }

    // The key counts as both held and newly pressed until the next Reset, so it would act again in
    // another Pass. Resetting first keeps an earlier key from mixing in.
    static void Strike(int code) {
        keyboard.Reset();
        keyboard.snapshot.SetDown(code, true);
        keyboard.snapshot.SetPressed(code, true);
    }
};

TEST_F(GuiMsgTest, TheTemplateLoadsItsKeysAndACopyFindsItsOwnWidgets) {
    auto* tmp = dynamic_cast<GUIMsg*>(guiManager.FindWindow("msg", true));
    ASSERT_NE(tmp, nullptr);
    ASSERT_NE(tmp->memo, nullptr);
    ASSERT_NE(tmp->buttonTmp, nullptr);
    // The template's button is only a pattern that AddButton copies, so it stays hidden.
    EXPECT_FALSE(tmp->buttonTmp->visible);
    // "buttonSpace3" came first, so "buttonSpace" leaves it.
    EXPECT_EQ(tmp->buttonSpace, 20);
    EXPECT_EQ(tmp->buttonSpace3, 10);

    std::unique_ptr<GUIWindow> copy = tmp->Clone();
    auto* box = dynamic_cast<GUIMsg*>(copy.get());
    ASSERT_NE(box, nullptr);
    // A copy must look up its memo and button among its own widgets; pointers copied from the
    // template would make the box write into the template.
    EXPECT_NE(box->memo, tmp->memo);
    EXPECT_EQ(box->memo, box->FindWidget("memo", kGuiMemoKind));
    EXPECT_EQ(box->buttonTmp, box->FindWidget("buttonTmp", kGuiButtonExKind));
    EXPECT_EQ(box->buttonSpace3, 10);
    EXPECT_EQ(box->buttons.count, 0);

    // Without "buttonSpace3" before it, "buttonSpace" gives both.
    GUIMsg other;
    data.Write("data\\gui\\other.GUIMsg", "(screenSize 800 600) (buttonSpace 7)");
    ASSERT_TRUE(other.LoadFile("data\\gui\\other.GUIMsg"));
    EXPECT_EQ(other.buttonSpace3, 7);
    // There is no pattern button in this definition, so AddButton has nothing to copy and returns
    // null, and the row stays empty.
    EXPECT_EQ(other.AddButton("x", nullptr, UnownedCloseObject()), nullptr);
    EXPECT_EQ(other.LayoutButtons(), 0);
}

// With 80-wide buttons in a 400-wide box, two take 80 + 20 + 80 = 180 and start at (400 - 180) / 2
// = 110. Three use the gap of 10 and take 260, so they start at 70 and follow every 90.
TEST_F(GuiMsgTest, TheRowIsCentredOnTheBoxWithTheGapForItsCount) {
    struct Case {
        int count;
        std::vector<float> xs;
    };
    const Case cases[] = {
        {1, {160}},
        {2, {110, 210}},
        {3, {70, 160, 250}},  // the three-button gap
    };
    for (const Case& c : cases) {
        GUIWindow* clone = guiManager.CloneWindow("msg", nullptr, nullptr);
        auto* box = dynamic_cast<GUIMsg*>(clone);
        ASSERT_NE(box, nullptr);
        for (int i = 0; i < c.count; ++i) ASSERT_NE(box->AddButton("b", nullptr, UnownedCloseObject()), nullptr);
        EXPECT_EQ(box->LayoutButtons(), c.count);
        for (int i = 0; i < c.count; ++i) {
            const GUIButtonEx* button = box->buttons[i];
            EXPECT_TRUE(button->visible);
            EXPECT_EQ(button->x, c.xs[i]) << c.count << " buttons, #" << i;
            // Only x is laid out; y stays that of the pattern button.
            EXPECT_EQ(button->y, 150);
            // Scaled to the screen: the screen rectangles follow the new places.
            if (i > 0) {
                // The box is designed for 800 x 600 and shown at that size, so distances on the
                // screen equal those in the layout.
                EXPECT_EQ(button->screenX - box->buttons[i - 1]->screenX, c.xs[i] - c.xs[i - 1]);
            }
        }
        // The manager must let go of the window before it is deleted, or it would keep a dangling
        // pointer.
        guiManager.RemoveWindow(clone);
        delete clone;
    }
}

// A damaged template's gap may be as large as an int holds: the row still lays out, in order,
// with no overflow (a fuzzed definition found one).
TEST_F(GuiMsgTest, AHugeGapLaysTheRowOutWithoutOverflow) {
    // The appended keys come after the template's own and replace them. Two such gaps and three
    // buttons add up to 4294967534, about twice what a 32-bit int holds.
    LoadTemplate(std::string(kTemplate) + " (buttonSpace3 2147483647) (buttonSpace 2147483647)");
    GUIWindow* clone = guiManager.CloneWindow("msg", nullptr, nullptr);
    auto* box = dynamic_cast<GUIMsg*>(clone);
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_NE(box->AddButton("b", nullptr, UnownedCloseObject()), nullptr);
    EXPECT_EQ(box->LayoutButtons(), 3);
    // Only the order is checked, because a float cannot hold positions of this size exactly.
    EXPECT_LT(box->buttons[0]->x, box->buttons[1]->x);
    EXPECT_LT(box->buttons[1]->x, box->buttons[2]->x);
    guiManager.RemoveWindow(clone);
    delete clone;
}

// The flags are bits: 1 is OK, 2 Yes, 4 No and 8 Cancel. OK or Yes takes Enter and No or Cancel
// takes key 14, with at most one button from each pair. So 10 = 2 + 8 gives Yes and Cancel, while
// 12 = 4 + 8 gives No alone.
TEST_F(GuiMsgTest, FlagsPickTheButtonsAndTheirKeys) {
    struct Case {
        uint32_t flags;
        std::vector<std::string> captions;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {1, {"<ok>"}, {KeyEnter}},
        {6, {"<yes>", "<no>"}, {KeyEnter, 14}},
        {9, {"<ok>", "<cancel>"}, {KeyEnter, 14}},
        {10, {"<yes>", "<cancel>"}, {KeyEnter, 14}},
        {3, {"<ok>"}, {KeyEnter}},  // OK wins over Yes
        {12, {"<no>"}, {14}},       // No wins over Cancel
        {0, {}, {}},
    };
    for (const Case& c : cases) {
        // The data is the counter's address: it is not null, as Affirm demands, and it is passed
        // unowned because a global must not be deleted.
        GUIWindow* shown = guiManager.MessageBox("Sure?", c.flags, nullptr, Affirm, UnownedCloseObject(&affirmCalls));
        auto* box = dynamic_cast<GUIMsg*>(shown);
        ASSERT_NE(box, nullptr) << c.flags;
        EXPECT_EQ(Captions(*box), c.captions) << c.flags;
        // Bounded by both counts, so a missing button shows up as a failed caption check and not
        // as a read past the end.
        for (size_t i = 0; i < c.keys.size() && i < static_cast<size_t>(box->buttons.count); ++i) {
            EXPECT_EQ(box->buttons[static_cast<int32_t>(i)]->shortcut.FirstKey(), c.keys[i]) << c.flags;
            EXPECT_TRUE(box->buttons[static_cast<int32_t>(i)]->closer);
        }
        // Without a name of its own the box keeps the template's.
        EXPECT_EQ(box->name, "msg");
        EXPECT_TRUE(box->visible);
        EXPECT_EQ(guiManager.modalHead, box);
        EXPECT_EQ(box->modalKind, 1);
        EXPECT_EQ(box->destroyFlags, 1);
        EXPECT_TRUE(guiManager.IsAnyWindowBlocking());
        ASSERT_FALSE(box->memo->lines.empty());
        EXPECT_EQ(box->memo->lines[0].text, "Sure?");
        // Each box has to be closed before the next case, or it would still be blocking and modal.
        Hide(*box);
        EXPECT_FALSE(guiManager.IsAnyWindowBlocking());
    }
    // Hiding a box directly does not run the function.
    EXPECT_EQ(affirmCalls, 0);
}

// The box owns its token, and the token counts its own deletion, so deleted tells when the box and
// its data are really gone.
TEST_F(GuiMsgTest, EnterRunsTheFunctionOnceAndTheInputPassDeletesTheBox) {
    int deleted = 0;
    GUIWindow* box = guiManager.MessageBox("Quit?", 6, "question", Affirm, OwnedCloseObject(new CloseToken(&deleted)));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(guiManager.FindWindow("question", false), box);

    // The click hides the box inside the pass; the pass deletes it once no window runs any more.
    Strike(KeyEnter);
    Pass(0, 0);
    EXPECT_EQ(affirmCalls, 1);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(guiManager.FindWindow("question", false), nullptr);
    EXPECT_EQ(guiManager.modalHead, nullptr);
    EXPECT_EQ(Stack(), "");
    // The box is gone by now, so a second Enter finds no button and the function does not run
    // again.
    Strike(KeyEnter);
    Pass(0, 0);
    EXPECT_EQ(affirmCalls, 1);

    // Closed by its caller between passes, a box lives until the next input pass.
    box = guiManager.MessageBox("Quit?", 6, "question", Affirm, OwnedCloseObject(new CloseToken(&deleted)));
    ASSERT_NE(box, nullptr);
    Hide(*box);
    // A closed box can no longer be found by name, even though it and its data still exist until
    // the next pass.
    EXPECT_EQ(guiManager.FindWindow("question", false), nullptr);
    EXPECT_EQ(deleted, 1);
    // Enter is still marked as pressed from the last Strike; clearing it leaves the pass with
    // nothing to do but remove the closed box.
    keyboard.Reset();
    Pass(0, 0);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(affirmCalls, 1);
}

// Flags 6 give Yes and No, and key 14 belongs to No, which closes the box without the function.
// The data is still deleted along with the box.
TEST_F(GuiMsgTest, EscapeOnlyCloses) {
    int deleted = 0;
    ASSERT_NE(guiManager.MessageBox("Quit?", 6, "question", Affirm, OwnedCloseObject(new CloseToken(&deleted))),
              nullptr);
    Strike(14);
    Pass(0, 0);
    EXPECT_EQ(affirmCalls, 0);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(guiManager.FindWindow("question", false), nullptr);
    EXPECT_EQ(guiManager.modalHead, nullptr);
}

TEST_F(GuiMsgTest, DataThatReachesNoButtonIsDeletedAtOnceUnrun) {
    // These flags make only No or Cancel, and neither carries the data. The token is therefore
    // deleted before MessageBox returns, with no input pass needed.
    for (const uint32_t flags : {4u, 8u, 12u}) {
        int deleted = 0;
        ASSERT_NE(guiManager.MessageBox("t", flags, nullptr, Affirm, OwnedCloseObject(new CloseToken(&deleted))),
                  nullptr);
        EXPECT_EQ(deleted, 1) << flags;
    }
    // A template without a button or a memo: the box shows, empty.
    LoadTemplate("(screenSize 800 600) (size 400 200)");
    int deleted = 0;
    GUIWindow* bare = guiManager.MessageBox("t", 6, nullptr, Affirm, OwnedCloseObject(new CloseToken(&deleted)));
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->visible);
    EXPECT_EQ(deleted, 1);
    // No template at all: nothing shows.
    guiManager.Clear();
    EXPECT_EQ(guiManager.MessageBox("t", 1, nullptr, Affirm, OwnedCloseObject(new CloseToken(&deleted))), nullptr);
    // Ownership passes to MessageBox even when it returns null, so the caller must not delete the
    // data after a failure.
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(affirmCalls, 0);
}

void TakeText(const char*, void*) {}

std::unique_ptr<GUIWindow> MakeEditWnd() { return std::make_unique<GUIEditWnd>(); }

TEST_F(GuiMsgTest, TheInputBoxIsFilledShownModalAndGoesWhenClosed) {
    // No input template has been loaded yet, so there is no box to return.
    EXPECT_EQ(guiManager.InputBox("Name:", "Ayla", TakeText, UnownedCloseObject(), 0), nullptr);

    const GuiWindowMaker previous = SetGuiWindowMaker("GUIEditWnd", MakeEditWnd);
    data.Write("data\\gui\\input.GUIEditWnd",
               "(screenSize 800 600) (size 300 100) (label (name label)) (edit (name edit) (size 200 20))");
    guiManager.CreateWindow("data\\gui\\input.GUIEditWnd", nullptr, true);
    // The maker is needed only while the template is created, so the previous one goes back at
    // once and other tests are not affected.
    SetGuiWindowMaker("GUIEditWnd", previous);

    int deleted = 0;
    auto* box = dynamic_cast<GUIEditWnd*>(
        guiManager.InputBox("Name:", "Ayla", TakeText, OwnedCloseObject(new CloseToken(&deleted)), 120));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->label, nullptr);
    ASSERT_NE(box->edit, nullptr);
    EXPECT_EQ(box->label->text.ShownText(), "Name:");
    EXPECT_EQ(box->edit->GetText(), "Ayla");
    // The width limit is stored as a share of the edit's own width: 120 / 200 = 0.6.
    EXPECT_FLOAT_EQ(box->edit->maxWidthFactor, 0.6f);
    EXPECT_EQ(box->onConfirm, TakeText);
    EXPECT_EQ(guiManager.modalHead, box);
    EXPECT_FALSE(box->lockUpdate);
    EXPECT_EQ(guiManager.FindWindow("input", false), box);

    Hide(*box);
    // An input box ends like a message box: once hidden it cannot be found by name, and the next
    // pass deletes it with its data.
    EXPECT_EQ(guiManager.FindWindow("input", false), nullptr);
    Pass(0, 0);
    EXPECT_EQ(deleted, 1);
}

}  // namespace
