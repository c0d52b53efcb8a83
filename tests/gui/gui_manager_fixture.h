#pragma once
// Windows the manager itself makes and owns, from small definitions on the 800 x 600 Null screen,
// each with a recorder widget over the whole screen that notes its input and drawing; mouse
// snapshots drive the input pass.

#include <string>

#include "app/view/background.h"
#include "foundation/system/mouse.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui_window_fixture.h"

// A window that says when it is deleted.
class Watched : public GUIWindow {
public:
    explicit Watched(bool* gone_) : gone(gone_) {}
    ~Watched() override { *gone = true; }
    bool* gone;
};

class GuiManagerTest : public GuiWindowTest {
protected:
    void SetUp() override {
        GuiWindowTest::SetUp();
        mouse.Reset();
        mouse.x = mouse.y = 0;
        guiManager.mouseX = guiManager.mouseY = 0;
        guiManager.leftHeld = guiManager.rightHeld = false;
        ResetMargins();
    }
    void TearDown() override {
        gameSession.currentLocation = nullptr;  // a test's location is gone by now
        guiManager.Clear();
        guiManager.HandleInput();  // deletes what a deferred clear left
        guiManager.cutSceneBars = 0;
        guiManager.updateEnabled = guiManager.renderEnabled = true;
        guiManager.savingRender = false;
        mouse.Reset();
        ResetMargins();
        GuiWindowTest::TearDown();
    }

    static void ResetMargins() {
        background.SetLeftMargin(0, false);
        background.SetTopMargin(0, false);
        background.SetRightMargin(0, false);
        background.SetBottomMargin(0, false);
    }

    // data\gui\<name>.win on the reference screen 800 x 600 (unless keys give another), made and
    // registered by the manager, with a recorder named after it that covers the screen.
    GUIWindow& Make(const std::string& windowName, const std::string& keys = "") {
        const std::string path = "data\\gui\\" + windowName + ".win";
        data.Write(path, "(screenSize 800 600) (screenPos 100 100) (size 200 200) (onChangeVis OnVis) " + keys);
        GUIWindow* window = guiManager.CreateWindow(path.c_str(), nullptr, false);
        Cover(AddRecorder(*window, windowName.c_str()), 0, 0, 800, 600);
        return *window;
    }

    // Registered, over the whole 800 x 600 screen, with a recorder of its name.
    static Watched* MakeWatched(const char* windowName, bool* gone) {
        auto* window = new Watched(gone);
        window->SetName(windowName);
        window->referenceWidth = 800;
        window->referenceHeight = 600;
        window->width = 800;
        window->height = 600;
        window->ResetPoints();
        guiManager.AddWindow(window, false);
        Cover(AddRecorder(*window, windowName), 0, 0, 800, 600);
        return window;
    }

    static bool Show(GUIWindow& window, uint8_t modalKind = 0) {
        return guiManager.ShowWindow(&window, true, modalKind, true);
    }
    static bool Hide(GUIWindow& window) { return guiManager.ShowWindow(&window, false, 0, true); }

    // The names of the visible stack, bottom first.
    static std::string Stack() {
        std::string names;
        for (const GUIWindow* window : guiManager.visibleStack) names += (names.empty() ? "" : " ") + window->name;
        return names;
    }

    // One input pass with the mouse at (x, y) and these buttons held; the trail of the pass.
    static std::string Pass(int32_t x, int32_t y, uint32_t buttons = 0) {
        mouse.x = x;
        mouse.y = y;
        mouse.buttons = buttons;
        Trail().clear();
        guiManager.mouseFree = guiManager.keysFree = true;
        guiManager.HandleInput();
        return Trail();
    }
    static std::string Drawn() {
        Trail().clear();
        guiManager.Render();
        return Trail();
    }

    // Inside every window Make places: (100, 100) .. (300, 300) reference, y up.
    static constexpr int32_t kInX = 200, kInY = 400;
};
