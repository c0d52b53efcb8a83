#pragma once
// Stand-in for the window base until the GUI framework's windows land: the fields that pictures and
// script callbacks read. Its destructor forgets the window as the callback window.

#include <cstdint>
#include <string>

class GUIWindow {
public:
    GUIWindow() = default;
    virtual ~GUIWindow();
    // The manager stand-in holds windows by value and tests reset it by assignment.
    GUIWindow(const GUIWindow&) = default;
    GUIWindow& operator=(const GUIWindow&) = default;

    virtual void Render() {}

    uint32_t kindBits = 1;
    std::string name;
    int32_t referenceWidth = 0;  // "screenSize"
    int32_t referenceHeight = 0;
    // Bottom-left corner and size in reference units, y upwards from the bottom of the screen.
    float x = 0, y = 0, width = 0, height = 0;
    // The same in pixels.
    float scaledX = 0, scaledY = 0, scaledWidth = 0, scaledHeight = 0;
    bool visible = false;
    uint8_t modalKind = 0;    // not 0 for a window shown as modal
    int32_t modalResult = 0;  // 0 none, 1 ok, 2 cancel
    bool objScrCoords = false;
};
