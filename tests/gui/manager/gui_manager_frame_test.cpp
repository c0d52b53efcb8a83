// The GUI manager's frame passes driven by mouse snapshots: input from the top down, the mouse
// record, the switches that silence windows, drawing with the cut-scene bars, and a new screen size.
#include <gtest/gtest.h>

#include <string>

#include "gui/gui_manager_fixture.h"
#include "world/location/location.h"

namespace {

TEST_F(GuiManagerTest, AWindowThatTakesTheMouseLeavesTheKeyboardToTheWindowsBelow) {
    GUIWindow& low = Make("low");
    GUIWindow& high = Make("high", "(renderLevel 1) (screenPos 100 100) (size 100 100)");
    ASSERT_TRUE(Show(low));
    ASSERT_TRUE(Show(high));
    // Over both windows, then over the lower one only; every window is visited either way.
    EXPECT_EQ(Pass(150, 450), "high:11 low:01");
    EXPECT_FALSE(guiManager.mouseFree);
    EXPECT_TRUE(guiManager.keysFree);
    EXPECT_EQ(Pass(250, 350), "high:01 low:11");
    EXPECT_EQ(Pass(10, 10), "high:01 low:01");
    EXPECT_TRUE(guiManager.mouseFree);

    // A captured widget comes first and takes both.
    guiManager.capturedWidget = high.FindWidget("high", 0);
    EXPECT_EQ(Pass(150, 450), "high:11 high:00 low:00");
    ASSERT_TRUE(Hide(high));
    EXPECT_EQ(guiManager.capturedWidget, nullptr);
}

TEST_F(GuiManagerTest, TheMouseRecordFollowsTheSnapshots) {
    // The GUI scale is 800 / 1024: a move of (30, 40) pixels is (38.4, 51.2) reference units.
    const struct {
        int32_t x, y;
        uint32_t buttons;
        uint8_t edges;
        int32_t move;
    } steps[] = {
        {0, 0, 0, 0, 0},
        {30, 40, MouseLeft, GUIManager::kLeftPressed, 64},
        {30, 40, MouseLeft | MouseRight, GUIManager::kRightPressed, 0},
        {31, 40, MouseRight, GUIManager::kLeftReleased, 1},
        {31, 40, 0, GUIManager::kRightReleased, 0},
        {31, 40, MouseLeft | MouseRight, GUIManager::kLeftPressed | GUIManager::kRightPressed, 0},
    };
    for (const auto& s : steps) {
        Pass(s.x, s.y, s.buttons);
        EXPECT_EQ(guiManager.edgeBits, s.edges) << s.x << "," << s.buttons;
        EXPECT_EQ(guiManager.mouseMove, s.move) << s.x << "," << s.buttons;
        EXPECT_EQ(guiManager.mouseX, s.x);
    }
    EXPECT_EQ(guiManager.mouseDX, 0);

    // The cursor window follows the pointer.
    EXPECT_EQ(guiManager.cursorWindow.scaledX, 31);
    EXPECT_EQ(guiManager.cursorWindow.scaledY, 40);
}

TEST_F(GuiManagerTest, SwitchesAndFlagsDecideWhichWindowsTakeInputAndDraw) {
    GUIWindow& saved = Make("saved");  // renderOnSaving is on by default
    GUIWindow& plain = Make("plain", "(renderOnSaving 0) (renderLevel 1)");
    GUIWindow& always = Make("always", "(alwaysUpdate 1) (renderLevel 2)");
    GUIWindow& hidden = Make("hidden", "(renderOnSaving 0) (renderLevel 3)");
    for (GUIWindow* w : {&saved, &plain, &always}) ASSERT_TRUE(Show(*w));
    ASSERT_TRUE(guiManager.ShowWindow(&hidden, true, 0, false));  // shown, not drawn
    Cover(AddRecorder(guiManager.dragWindow, "drag"), 0, 0, 800, 600);

    // The drag step passes the drag window its input last, neither mouse nor keys allowed.
    EXPECT_EQ(Pass(10, 10), "hidden:01 always:01 plain:01 saved:01 drag:00");
    EXPECT_EQ(Drawn(), "saved plain always drag");

    const struct {
        const char* what;
        bool update, render, saving;
        const char* input;
        const char* drawn;
    } cases[] = {
        {"input off", false, true, false, "hidden:01 always:01 plain:01", "saved plain always drag"},
        {"drawing off", true, false, false, "hidden:01 always:01 plain:01 saved:01 drag:00", "plain"},
        {"saving a picture", true, true, true, "hidden:01 always:01 plain:01 saved:01 drag:00", "saved always drag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        guiManager.updateEnabled = c.update;
        guiManager.renderEnabled = c.render;
        guiManager.savingRender = c.saving;
        EXPECT_EQ(Pass(10, 10), c.input);
        EXPECT_EQ(Drawn(), c.drawn);
    }
}

TEST_F(GuiManagerTest, UnderTheCutSceneBarsOnlyCutSceneWindowsTakePart) {
    Location location;
    gameSession.currentLocation = &location;
    GUIWindow& plain = Make("plain", "(renderLevel 1)");
    GUIWindow& scene = Make("scene", "(renderOnCutScene 1)");
    ASSERT_TRUE(Show(plain));
    ASSERT_TRUE(Show(scene));
    data.Write("data\\gui\\cursors.def", "(screenSize 800 600) (img (name select) (alpha 255) (size 8 8)"
                                         " (def (fileName data\\gui\\btn)))");
    data.Write("data\\gui\\cfg", "(cursors data\\gui\\cursors.def)");
    ASSERT_TRUE(guiManager.LoadConfig("data\\gui\\cfg"));

    location.cutsceneBlend = 0.5f;
    EXPECT_EQ(Pass(kInX, kInY), "scene:11");
    EXPECT_EQ(guiManager.cutSceneBars, 0.5f);
    EXPECT_TRUE(guiManager.cutSceneInput);

    // Two black bars of 112 reference pixels x 0.5, half transparent, along the top and bottom.
    nd.backend->trace.clear();
    EXPECT_EQ(Drawn(), "scene");
    const std::vector<std::string> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    const std::vector<SharedVertex> top = Last();
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[0].colour, 0x7F000000u);
    EXPECT_FLOAT_EQ(top[0].y, 600.0f);  // 112 x 600 / 768 x 0.5 = 43.75, cut to 43
    EXPECT_FLOAT_EQ(top[1].y, 557.0f);
    EXPECT_EQ(guiManager.cursorWindow.images.Find("select")->alpha, 255);

    // Without a cut-scene window taking part, the cursor pictures hide.
    ASSERT_TRUE(Hide(scene));
    Pass(kInX, kInY);
    EXPECT_FALSE(guiManager.cutSceneInput);
    EXPECT_EQ(Drawn(), "");
    EXPECT_EQ(guiManager.cursorWindow.images.Find("select")->alpha, 0);

    location.cutsceneBlend = 0;
    EXPECT_EQ(Pass(kInX, kInY), "plain:11");
    EXPECT_EQ(guiManager.cutSceneBars, 0.0f);
}

TEST_F(GuiManagerTest, ANewScreenSizeRescalesEveryWindowAndTellsItsScript) {
    RunScript("seen = '' function Seen(a, b) seen = seen .. a .. '=' .. tostring(b) .. ' ' end");
    GUIWindow& docked = Make("docked", "(screenSize 400 300) (margin L 50) (onChangeVis Seen)");
    GUIWindow& hidden = Make("hidden", "(screenSize 400 300) (onChangeVis Seen)");
    ASSERT_TRUE(Show(docked));
    EXPECT_EQ(background.leftMargin, 100);
    RunScript("seen = ''");

    d.width = 1200;
    d.height = 900;
    Pass(10, 10);
    EXPECT_EQ(Global("seen"), "docked=1 hidden=nil ");
    EXPECT_FLOAT_EQ(hidden.scaleX, 3.0f);
    EXPECT_EQ(background.leftMargin, 150);
    EXPECT_FLOAT_EQ(guiManager.holderWindow.scaleY, 900.0f / 768.0f);

    // Nothing more while the size stays.
    RunScript("seen = ''");
    Pass(10, 10);
    EXPECT_EQ(Global("seen"), "");
    d.width = 800;
    d.height = 600;
    guiManager.UpdateScreenSize();
}

}  // namespace
