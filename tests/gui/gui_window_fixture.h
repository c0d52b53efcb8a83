#pragma once
// Windows loaded from definition texts on the Null device's 800 x 600 screen, registered with the
// manager stand-in while the test runs. Recorder widgets, pictures and screens write what happens
// to them into one trail, and a Lua state records the onChangeVis events.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/view/background.h"
#include "foundation/system/keyboard.h"
#include "gui/widgets/gui_image.h"
#include "gui/places/gui_object.h"
#include "gui/windows/gui_script_callback.h"
#include "gui/windows/gui_window.h"
#include "gui_image_fixture.h"
#include "platform/lua/script_compat.h"
#include "screens/windows/gui_screen.h"

inline std::string& Trail() {
    static std::string text;
    return text;
}

inline void Note(const std::string& word) { Trail() += (Trail().empty() ? "" : " ") + word; }

// Notes its input as name:MK (1 or 0 for mouse and keyboard allowed), its drawing as name and
// OnWindowShown as name:toldA (A its argument, 1 or 0).
class Recorder : public GUIObject {
public:
    void HandleInput(bool mouseAllowed, bool keyboardAllowed) override {
        Note(name + ":" + (mouseAllowed ? "1" : "0") + (keyboardAllowed ? "1" : "0"));
        GUIObject::HandleInput(mouseAllowed, keyboardAllowed);
        if (afterInput) afterInput(*this);
    }
    void Render() override { Note(name); }
    void OnWindowShown(bool shown) override {
        Note(name + (shown ? ":told1" : ":told0"));
        GUIObject::OnWindowShown(shown);
    }

    void (*afterInput)(Recorder&) = nullptr;
};

// A close object that counts its deletions.
struct CloseToken {
    explicit CloseToken(int* counter_) : counter(counter_) {}
    ~CloseToken() { ++*counter; }
    int* counter;
};

class RecordingImage : public GUIImage {
public:
    void Draw(float, float, float) override { Note("picture:" + name); }
};

class RecordingScreen : public GUIScreen {
public:
    RecordingScreen() { name = "screen"; }
    void HandleInput(bool mouseAllowed, bool keyboardAllowed) override {
        Note(std::string("screen:") + (mouseAllowed ? "1" : "0") + (keyboardAllowed ? "1" : "0"));
    }
    void Render() override { Note("screen"); }
    void OnShow(bool shown) override { Note(shown ? "screen:shown" : "screen:hidden"); }
};

class GuiWindowTest : public GuiImageTest {
protected:
    void SetUp() override {
        GuiImageTest::SetUp();
        Trail().clear();
        guiManager.mouseX = guiManager.mouseY = -1000;
        guiManager.edgeBits = 0;
        guiManager.cursorMode = 0;
        guiManager.cursor.clear();
        background.marginMask = 0;
        keyboard.Reset();
        callbackWindow = nullptr;
        activeWindow = nullptr;
        scriptState = OpenScriptState();
        luaL_openlibs(scriptState);
        // OnVis(name, visible, outcome) keeps its arguments as text in the global "vis".
        RunScript("function OnVis(a, b, c) vis = tostring(a) .. ' ' .. tostring(b) .. ' ' .. tostring(c) end");
    }
    void TearDown() override {
        for (const auto& w : windows) guiManager.RemoveWindow(w.get());
        windows.clear();
        guiManager.dragWindow.Clear();
        guiManager.defaultMemo = nullptr;
        guiManager.cursorMode = 0;
        lua_close(scriptState);
        scriptState = nullptr;
        background.marginMask = 0;
        keyboard.Reset();
        GuiImageTest::TearDown();
    }

    // A window loaded from the text as data\gui\<file>, scaled to the 800 x 600 screen and
    // registered with the manager.
    GUIWindow& LoadWindow(const std::string& text, const std::string& file = "w.win") {
        const std::string path = "data\\gui\\" + file;
        data.Write(path, text);
        auto window = std::make_unique<GUIWindow>();
        EXPECT_TRUE(window->LoadFile(path.c_str()));
        window->SetScreenSize(800, 600, true);
        guiManager.AddWindow(window.get(), false);
        windows.push_back(std::move(window));
        return *windows.back();
    }

    // A recorder in the list of the window its kind bits choose; the mouse is over it nowhere.
    static Recorder* AddRecorder(GUIWindow& window, const char* recorderName, uint32_t kind = 0) {
        auto* recorder = new Recorder;
        recorder->name = recorderName;
        recorder->kindBits = kind;
        recorder->left = recorder->top = 0;
        recorder->right = recorder->bottom = -1;
        window.AddWidget(recorder);
        return recorder;
    }
    // Its rectangle at (l, t) .. (r, b) in pixels.
    static Recorder* Cover(Recorder* recorder, int32_t l, int32_t t, int32_t r, int32_t b) {
        recorder->left = l;
        recorder->top = t;
        recorder->right = r;
        recorder->bottom = b;
        return recorder;
    }

    static void MouseAt(int32_t mx, int32_t my, uint8_t edges = 0) {
        guiManager.mouseX = mx;
        guiManager.mouseY = my;
        guiManager.edgeBits = edges;
    }

    void RunScript(const std::string& code) {
        ASSERT_EQ(DoBuffer40(scriptState, code.data(), code.size(), "@test.lua"), 0) << code;
    }
    std::string Global(const char* globalName) {
        lua_getglobal(scriptState, globalName);
        std::string value = lua_isstring(scriptState, -1) ? lua_tostring(scriptState, -1) : "nil";
        lua_pop(scriptState, 1);
        return value;
    }

    std::vector<std::unique_ptr<GUIWindow>> windows;
};
