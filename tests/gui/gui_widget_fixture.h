#pragma once
// Widgets in a visible window "win" of reference screen 800 x 600 that covers the Null device's
// 800 x 600 screen, so reference units are pixels. Definitions are window "field" lists read from
// data\gui\test.def; a probe widget records the hooks the base calls.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "foundation/logging/debug_log.h"
#include "foundation/text/localisation.h"
#include "gui/places/gui_object.h"
#include "gui/windows/gui_window.h"
#include "gui_image_fixture.h"
#include "screens/windows/gui_screen.h"
#include "support/log_capture.h"

// Records the hooks the base calls on it, as words separated by blanks.
class Probe : public GUIObject {
public:
    void OnChangeOver() override {
        Note(over ? "enter" : "leave");
        GUIObject::OnChangeOver();
    }
    void OnOver() override {
        Note("over");
        if (onOverAction) onOverAction(*this);
        GUIObject::OnOver();
    }
    void OnMouseLeftDown(bool isOver) override { Note(isOver ? "LD1" : "LD0"); }
    void OnMouseLeftUp(bool isOver) override { Note(isOver ? "LU1" : "LU0"); }
    void OnMouseRightDown(bool isOver) override { Note(isOver ? "RD1" : "RD0"); }
    void OnMouseRightUp(bool isOver) override { Note(isOver ? "RU1" : "RU0"); }
    void OnChildOver(GUIObject* child) override { Note("child:" + child->name); }
    void OnOwnerChanged() override { Note("owner"); }
    void OnEnableChanged(bool argument) override {
        Note(argument ? "enable1" : "enable0");
        GUIObject::OnEnableChanged(argument);
    }
    void UpdateBinding() override {
        Note("bind");
        GUIObject::UpdateBinding();
    }

    void Note(const std::string& word) { log += (log.empty() ? "" : " ") + word; }

    std::string log;
    void (*onOverAction)(Probe&) = nullptr;
};

// A screen whose state the test sets; it remembers the widgets bound to it.
class FakeScreen : public GUIScreen {
public:
    explicit FakeScreen(const char* screenName) { name = screenName; }
    void BindWidget(GUIObject* widget) override { bound.Append(widget); }
    uint8_t GetState() override { return state; }

    uint8_t state = 0;
    DynArray<GUIObject*> bound;
};

class GuiWidgetTest : public GuiImageTest {
protected:
    void SetUp() override {
        GuiImageTest::SetUp();
        window.name = "win";
        window.referenceWidth = 800;
        window.referenceHeight = 600;
        window.width = window.scaledWidth = 800;
        window.height = window.scaledHeight = 600;
        window.visible = true;
        guiManager.mouseX = guiManager.mouseY = -1000;
        guiManager.edgeBits = 0;
        localStrings.Clear();
    }
    void TearDown() override {
        window.dynamicWidgets.DeleteAll();
        window.widgets.DeleteAll();
        window.screens.reset();
        localStrings.Clear();
        GuiImageTest::TearDown();
    }

    // Creates a widget through the window from every top-level "field" list of the text; returns
    // the last one made. Widgets are fitted and scaled to the window unless raw.
    GUIObject* Load(const std::string& text, bool raw = false) {
        data.Write("data\\gui\\test.def", text);
        parcon.FreeTree();
        if (!parcon.Load("data\\gui\\test.def", true)) return nullptr;
        GUIObject* last = nullptr;
        ParconCursor root(parcon.root);
        while (root.NextList()) {
            ParconCursor entry(root.CurrentList());
            const char* key = entry.CurrentText();
            if (!key || std::strcmp(key, "field") != 0) continue;
            GUIObject* widget = window.CreateWidget(entry, nullptr);
            if (!widget) continue;
            last = widget;
            if (raw) continue;
            widget->FitImages(window.referenceWidth, window.referenceHeight);
            widget->SetScreenSize(800, 600, window.referenceWidth, window.referenceHeight);
        }
        return last;
    }

    // A probe in the window's list with its rectangle at (l, t) .. (r, b) in pixels.
    Probe* AddProbe(const char* probeName, int32_t l, int32_t t, int32_t r, int32_t b) {
        auto* probe = new Probe;
        probe->name = probeName;
        probe->left = l;
        probe->top = t;
        probe->right = r;
        probe->bottom = b;
        window.widgets.Insert(probe, &window);
        return probe;
    }

    FakeScreen* AddScreen(const char* screenName) {
        if (!window.screens) window.screens = std::make_unique<GUIScreenList>(&window);
        auto* screen = new FakeScreen(screenName);
        window.screens->Insert(screen, false);
        return screen;
    }

    void MouseAt(int32_t mx, int32_t my, uint8_t edges = 0) {
        guiManager.mouseX = mx;
        guiManager.mouseY = my;
        guiManager.edgeBits = edges;
    }

    GUIWindow window;
};
