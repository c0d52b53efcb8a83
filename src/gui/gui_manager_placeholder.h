#pragma once
// Stand-in for the GUI manager until the GUI framework lands: the calls and fields that start-up,
// the frame step, shutdown and the windows use. Its windows are only looked up, shown and hidden;
// it has no visible stack, so it takes no input and draws nothing.

#include <cstdint>
#include <string>

#include "foundation/dyn_array.h"
#include "gui/gui_window.h"

class GUIMemo;

class GUIManager {
public:
    // Mouse-button edges of the input pass (edgeBits).
    static constexpr uint8_t kLeftReleased = 1;
    static constexpr uint8_t kRightReleased = 2;
    static constexpr uint8_t kLeftPressed = 4;
    static constexpr uint8_t kRightPressed = 8;

    // Gives the drag and holder windows the GUI's own reference screen of 1024 x 768.
    void Init(int flags);
    // Reads the GUI configuration; a missing file is not an error here.
    void LoadConfig(const char* path);
    // Deletes every window, the cursor set and the special windows.
    void Clear() {}
    void DestroyMenu() {}
    // Per-frame input, top window first; clears the input flags when a window takes the input.
    void HandleInput() {}
    void Render() {}
    void SetCursor(const char* name, int alpha);
    // Null: the current cursor image.
    void HideCursorImage(const char* name);
    void ShowInfoText(const char* text, uint32_t colour, int flag);
    // The top modal window, or null.
    GUIWindow* GetModalWindow() const { return nullptr; }

    // Registers the window (not owned here), or keeps it as a template, and sets its manager.
    void AddWindow(GUIWindow* window, bool toTemplates);
    // Out of the registry and the templates.
    void RemoveWindow(GUIWindow* window);
    // A window of that name among the templates or in the registry, without regard to letter case.
    GUIWindow* FindWindow(const char* windowName, bool inTemplates) const;
    // Shows or hides the window: false (nothing changed) for none, an unchanged visibility or a
    // window that refuses to show. The window hears of it (OnVisibilityChanged), a shown window
    // takes the modal kind, loses its old result and focuses its default widget, a hidden one hides
    // its linked windows; then the previous close function runs with its object (which is deleted
    // when owned) and the new one waits for the next change; the named neighbours follow.
    bool ShowWindow(GUIWindow* window, bool show, uint8_t modalKind, bool drawn,
                    GUICloseFunction onClose = DoNothingOnClose, GUICloseObject onCloseObject = UnownedCloseObject());
    // Mode 0 does nothing. set replaces the mode unless it is exactly 32; otherwise a mode sharing
    // a bit with the current one ends it. With notify the visible windows hear of the mode.
    void SetCursorMode(int32_t mode, bool set, bool notify);

    uint8_t captureFlag = 0;    // set for the duration of a screen capture
    // The per-frame input record; without windows nothing takes the input, so the world sees all.
    uint8_t worldBlocked = 0;   // a modal or world-blocking window is open
    uint8_t keyboardFree = 1;   // no window consumed the keyboard this frame
    uint8_t mouseFree = 1;      // no window consumed the mouse this frame
    uint8_t keyboardTaken = 0;  // a visible window holds keyboard input
    // The mouse of the input pass, in pixels, and its button edges; nothing fills them until the
    // manager's input pass lands.
    int32_t mouseX = 0, mouseY = 0;
    uint8_t edgeBits = 0;
    int32_t cursorMode = 0;  // 1 repair, 2 identify, 4 reserve, 8 drag, 16 option, 32 sticky
    GUIMemo* defaultMemo = nullptr;  // none until the memo widget lands
    DynArray<GUIWindow*> windows;    // registered; not owned by this stand-in
    DynArray<GUIWindow*> templates;  // not owned by this stand-in
    GUIWindow cursorWindow;
    // Carries the item widgets held under the mouse (in its dynamic list).
    GUIWindow dragWindow;
    // Owns the widgets of no window; its reference screen is the GUI's own (1024 x 768).
    GUIWindow holderWindow;
    std::string cursor;  // the cursor image shown; empty when hidden
};

extern GUIManager guiManager;
