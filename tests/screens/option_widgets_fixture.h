#pragma once
// Option widgets in windows on the Null device's 800 x 600 screen (reference screen the same, so
// reference units are pixels), with one frame of mouse input at a time.

#include <gtest/gtest.h>

#include <string>

#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "gui/widgets/gui_button.h"
#include "gui/manager/gui_manager.h"
#include "gui/gui_window_fixture.h"
#include "screens/screen_classes.h"

class OptionWidgetsTest : public GuiWindowTest {
protected:
    void SetUp() override {
        GuiWindowTest::SetUp();
        RegisterGameScreenClasses();
        mouse.Reset();
    }
    void TearDown() override {
        mouse.Reset();
        guiManager.capturedWidget = nullptr;
        RegisterGameScreenClasses();
        GuiWindowTest::TearDown();
    }

    // An 800 x 600 window of the fields, shown.
    GUIWindow& Shown(const std::string& fields, const std::string& file = "opt.win") {
        GUIWindow& w = LoadWindow("(name opt) (screenSize 800 600) (size 800 600)\n" + fields, file);
        guiManager.ShowWindow(&w, true, 0, true);
        return w;
    }

    // One frame of the window's input with the mouse at (x, y) and the left button held or not
    // (a press when it was not held before).
    static void Frame(GUIWindow& w, int32_t x, int32_t y, bool down, uint32_t button = GUIButton::kLeftButton) {
        const bool wasDown = mouse.IsDown(button);
        mouse.x = x;
        mouse.y = y;
        mouse.pressed = down && !wasDown ? button : 0;
        mouse.buttons = down ? button : 0;
        uint8_t edges = 0;
        if (down && !wasDown) edges = button == GUIButton::kLeftButton ? GUIManager::kLeftPressed : GUIManager::kRightPressed;
        if (!down && wasDown) edges = button == GUIButton::kLeftButton ? GUIManager::kLeftReleased : GUIManager::kRightReleased;
        MouseAt(x, y, edges);
        w.HandleInput(true, true);
    }
    // A press and a release at (x, y).
    static void Click(GUIWindow& w, int32_t x, int32_t y, uint32_t button = GUIButton::kLeftButton) {
        Frame(w, x, y, true, button);
        Frame(w, x, y, false, button);
    }
    // A frame in which the key is struck, with the mouse away from everything.
    static void Strike(GUIWindow& w, int code) {
        keyboard.Reset();
        keyboard.snapshot.SetDown(code, true);
        keyboard.snapshot.SetPressed(code, true);
        mouse.pressed = mouse.buttons = 0;
        MouseAt(799, 599, 0);
        w.HandleInput(true, true);
        keyboard.Reset();
    }
    // A picture of the 64 x 32 button texture, told apart on the trace by its column.
    static std::string Picture(const char* pictureName, int column, int w, int h) {
        return std::string("(img (name ") + pictureName + ") (size " + std::to_string(w) + " " + std::to_string(h) +
               ") (alpha 255) (def (screenSize 800 600) (coords " + std::to_string(column) + " 0 " +
               std::to_string(column + 4) + " 8) (fileName data\\gui\\btn)))";
    }
};
