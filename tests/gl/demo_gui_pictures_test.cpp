// The demo GUI has a picture for everything it shows by name: a button or a tab shows only the
// picture named after its state and hides all others, so a missing one leaves it blank; the game
// shows the default cursor "normal" before every update, and without its picture the last mode's
// cursor (a map drag's) stays on.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gl_test_util.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_kind_bits.h"
#include "platform/path_resolver.h"
#include "screens/screen_classes.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/windows/gui_menu.h"

namespace {

class DemoGuiPicturesTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        if (HasFatalFailure()) return;
        previousRoot = DataRoot();
        SetDataRoot(std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path().string());
        ClearPathCache();
        rootSet = true;
    }
    void TearDown() override {
        guiManager.Clear();
        guiManager.HandleInput();  // deletes what a deferred clear left
        if (rootSet) {
            SetDataRoot(previousRoot);
            ClearPathCache();
        }
        GlDrawTest::TearDown();
    }

    // Every widget without the picture of one of its states, as "window/widget: missing names".
    void Check(const std::string& where, GUIObject* w) {
        if (!w || !seen.insert(w).second) return;
        std::vector<const char*> states;
        if ((w->kindBits & kGuiButtonExKind) && static_cast<GUIButtonEx*>(w)->autoImages)
            states = {"off", "on", "off_over", "on_over", "disable"};
        else if (w->kindBits & kGuiTabButtonKind)
            states = {"active", "inactive"};
        std::string missing;
        for (const char* state : states)
            if (!w->images.Find(state)) missing += std::string(" ") + state;
        if (!missing.empty()) faults += where + "/" + w->name + ":" + missing + "\n";
        for (GUIObject* child : w->children) Check(where + "/" + w->name, child);
    }
    void Load() {
        RegisterGameScreenClasses();
        guiManager.screenWidth = kWidth;
        guiManager.screenHeight = kHeight;
        ASSERT_TRUE(guiManager.LoadConfig("data\\gui\\gui.cfg"));
    }
    void Check(GUIWindow* window) {
        if (!window) return;
        for (GUIObject* w : window->widgets.widgets) Check(window->name, w);
    }

    std::string previousRoot;
    bool rootSet = false;
    std::set<GUIObject*> seen;
    std::string faults;
};

TEST_F(DemoGuiPicturesTest, EveryButtonAndTabHasThePictureOfEachState) {
    ASSERT_NO_FATAL_FAILURE(Load());
    size_t windows = 0;
    for (GUIWindow* w : guiManager.windows) Check(w), ++windows;
    for (GUIWindow* w : guiManager.templates) Check(w), ++windows;
    auto* menu = dynamic_cast<GUIMenu*>(guiManager.menuWindow);
    ASSERT_NE(menu, nullptr);
    for (MenuPage* page : menu->pages) Check(page), ++windows;
    Check(guiManager.cutSceneDialog);
    EXPECT_GT(windows, 15u);
    EXPECT_GT(seen.size(), 100u);
    EXPECT_EQ(faults, "");
}

TEST_F(DemoGuiPicturesTest, TheDefaultCursorHasAPicture) {
    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_NE(guiManager.cursorWindow.images.Find("normal"), nullptr);
}

}  // namespace
