#pragma once
// Stand-in: the least of the scrolling base and the scroll bar that a memo needs; the screens work
// replaces both with the full widgets (elements, thumb dragging, held arrows).

#include <cstdint>
#include <memory>

#include "gui/gui_button.h"

class GUIScrollable;

class GUIScrollBar : public GUIButton {
public:
    static constexpr int32_t kVertical = 1;
    static constexpr int32_t kHorizontal = 2;

    GUIScrollBar() { kindBits |= kGuiScrollBarKind; }

    // The owner's position: the share of the way from first to current (beyond last counts as last).
    void SetFromRange(float first, float last, float current);

    int32_t type = 0;
    float val = 0.0f;
    float valMax = 1.0f;
    float valMin = 0.0f;
    GUIScrollable* owner = nullptr;
};

class GUIScrollable : public GUIButton {
public:
    GUIScrollable() { kindBits |= kGuiScrollableKind; }

    // "scrollBar": a SCROLL_BAR widget made by the owner window from the key's list, then attached.
    bool LoadKeyword(ParconCursor& cursor) override;
    std::unique_ptr<GUIObject> Clone() const override;
    // The button's copy only: a copy has no bars.
    void CopyFrom(const GUIObject& source) override;

    // A vertical bar becomes verticalBar, a horizontal one horizontalBar; any other type is refused.
    virtual bool AttachScrollBar(GUIScrollBar* bar);
    // The base scrolls nothing.
    virtual int32_t ScrollUp(int32_t /*lines*/) { return 0; }
    virtual int32_t ScrollDown(int32_t /*lines*/) { return 0; }
    virtual float ScrollTo(float /*fraction*/) { return 0.0f; }
    virtual int32_t GetScrollQuery1() { return 0; }
    virtual int32_t GetScrollQuery2() { return 0; }
    virtual float GetScrollQuery3() { return 0.0f; }

    GUIScrollBar* verticalBar = nullptr;    // not owned: the bar belongs to the window
    GUIScrollBar* horizontalBar = nullptr;  // not owned
};
