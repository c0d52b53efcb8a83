#pragma once
// The scrollable base and its scroll bar.
//
// SCROLL_BAR: a widget of its own, linked to one scrollable widget (a memo, a list) as its owner.
// It draws its pictures and three element buttons (SCROLL_BAR_ELEMENT): an up arrow, a down arrow
// and the thumb. The bar never decides what the owner shows: arrow presses, held arrows (repeating
// after scrollStart, one step per scrollInterval) and thumb drags become the owner's scroll
// requests, and the owner puts the thumb where it belongs with SetFromRange. Only a vertical bar
// sends requests; a horizontal one shows its thumb and nothing more.
//
// Definition keys of a bar, tested before the button's: "type" VERTICAL / HORIZONTAL; "owner"
// widget name (a scrollable widget defined earlier in the window); "posA" x y and "sizeA" w h (the
// track, in the window's reference units); "button_up", "button_down", "indicator" nested element
// definitions; "val", "valMin", "valMax", "scrollStart", "scrollInterval" floats.
// A scrollable widget reads "scrollBar" followed by a nested bar definition.

#include <cstdint>
#include <memory>

#include "gui/widgets/gui_button.h"

class GUIScrollable;
class GUIScrollBar;

class GUIScrollBarElement : public GUIButton {
public:
    GUIScrollBarElement() { kindBits |= kGuiScrollBarElementKind; }

    // Each runs the button's step, then tells the bar.
    void OnClick() override;
    void OnDown() override;
    void OnUp() override;

    GUIScrollBar* bar = nullptr;  // set by the bar that made the element
};

class GUIScrollBar : public GUIButton {
public:
    static constexpr int32_t kVertical = 1;
    static constexpr int32_t kHorizontal = 2;

    GUIScrollBar() { kindBits |= kGuiScrollBarKind; }
    ~GUIScrollBar() override;

    bool LoadKeyword(ParconCursor& cursor) override;
    // Raises valMax to valMin and clamps val into the range.
    void OnLoaded() override;
    void FitImages(int32_t referenceWidth, int32_t referenceHeight) override;
    void HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    void Render() override;
    // Also the track in pixels, then the elements and the thumb.
    void SetScreenSize(int32_t screenW, int32_t screenH, int32_t referenceWidth, int32_t referenceHeight) override;
    void OnChangeOver() override;
    void OnOwnerChanged() override;
    // A press inside the track grabs the thumb, which jumps under the mouse.
    void OnDown() override;
    void OnUp() override;

    // The owner's position: the share of the way from first to current (beyond last counts as
    // last); then the thumb follows.
    void SetFromRange(float first, float last, float current);
    // Places the thumb from val; nothing without a thumb or with an empty value range.
    void UpdateIndicator();
    void OnElementDown(GUIScrollBarElement* element);
    void OnElementUp(GUIScrollBarElement* element);
    // Adds dt to the held time and sends the owner what the held element asks for.
    void Scroll(float dt);
    // Repeated steps a held arrow has earned after t seconds.
    int32_t StepCount(float t) const;

    // --- Fields ---
    int32_t type = 0;  // kVertical, kHorizontal, 0 none
    std::unique_ptr<GUIScrollBarElement> buttonUp;
    std::unique_ptr<GUIScrollBarElement> buttonDown;
    std::unique_ptr<GUIScrollBarElement> indicator;
    GUIScrollBarElement* pressedElement = nullptr;
    float heldTime = 0.0f;
    float scrollStart = 0.25f;
    float scrollInterval = 0.1f;
    float val = 0.0f;
    float valMax = 1.0f;
    float valMin = 0.0f;
    int32_t posA[2] = {0, 0};   // track position in reference units
    int32_t sizeA[2] = {0, 0};  // track size in reference units
    int32_t trackLeft = 0, trackBottom = 0;
    int32_t trackWidth = 0, trackHeight = 0;
    int32_t trackRect[4] = {0, 0, 0, 0};  // left, top, right, bottom in pixels
    bool mouseInTrackBefore = false;
    bool mouseInTrack = false;
    GUIScrollable* owner = nullptr;

private:
    // Deletes the element in slot and makes a new one from the definition at the cursor.
    void LoadElement(std::unique_ptr<GUIScrollBarElement>& slot, ParconCursor& cursor);
    void DropElement(std::unique_ptr<GUIScrollBarElement>& slot);
    void UpdateElementImages();
    void DetachFromOwner();

    bool pressing = false;  // inside OnElementDown: the press's own step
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
    // Content steps back, forward, or to a share 0..1 of the way; the base scrolls nothing.
    virtual int32_t ScrollUp(int32_t /*lines*/) { return 0; }
    virtual int32_t ScrollDown(int32_t /*lines*/) { return 0; }
    virtual float ScrollTo(float /*fraction*/) { return 0.0f; }

    GUIScrollBar* verticalBar = nullptr;    // not owned: the bar belongs to the window
    GUIScrollBar* horizontalBar = nullptr;  // not owned
};
