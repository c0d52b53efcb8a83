#pragma once
// Stand-in for the GUI manager until the GUI framework lands: the calls and fields that start-up,
// the frame step and shutdown use. It has no windows, so it takes no input and draws nothing.

#include <cstdint>
#include <string>

#include "gui/gui_window_placeholder.h"

class GUIManager {
public:
    // Mouse-button edges of the input pass (edgeBits).
    static constexpr uint8_t kLeftReleased = 1;
    static constexpr uint8_t kRightReleased = 2;
    static constexpr uint8_t kLeftPressed = 4;
    static constexpr uint8_t kRightPressed = 8;

    // Sets the reference screen of 1024 x 768 (the holder window's) and the mouse state.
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
    GUIWindow cursorWindow;
    // Owns the widgets of no window; its reference screen is the GUI's own (1024 x 768).
    GUIWindow holderWindow;
    std::string cursor;  // the cursor image shown; empty when hidden
};

extern GUIManager guiManager;
