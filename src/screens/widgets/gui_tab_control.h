#pragma once
// TAB_BUTTON: a button that is one tab of a TAB_CONTROL. It shows the picture "active" or
// "inactive", draws its caption in the hovered, active or inactive colour, and shows its children
// (the widgets of its page, which name it as their "parent") only while it is active.
//
// TAB_CONTROL: the tabs of one window, exactly one of them active. Pressing a tab activates it,
// unless the control refuses changes while the cursor carries an item cell.
//
// Definition keys: TAB_BUTTON "fontColorSelect", "fontColorInactive" r g b a (0..1), before the
// button's keys. TAB_CONTROL "tab" nested TAB_BUTTON definition (the window owns the button);
// "activeTab" int; "canChangeIfMoving" int; then the widget base's keys.

#include <cstdint>
#include <memory>

#include "foundation/containers/dyn_array.h"
#include "gui/widgets/gui_button.h"

class GUITabControl;

class GUITabButton : public GUIButton {
public:
    GUITabButton() { kindBits |= kGuiTabButtonKind; }
    // Leaves its control's tabs.
    ~GUITabButton() override;

    bool LoadKeyword(ParconCursor& cursor) override;
    // A colour left at 0 takes the label's font colour.
    void OnLoaded() override;
    std::unique_ptr<GUIObject> Clone() const override;
    void CopyFrom(const GUIObject& source) override;
    // A copy of a tab links to the control of the same name in its own window.
    void LinkParent(const GUIObject& source) override;
    void OnDown() override;
    void DrawText(float dx, float dy) override;

    // Shows the page and the matching picture.
    void SetActive(bool value);

    GUITabControl* tabControl = nullptr;
    bool active = false;
    uint32_t fontColorSelect = 0;
    uint32_t fontColorInactive = 0;
};

class GUITabControl : public GUIObject {
public:
    GUITabControl() { kindBits |= kGuiTabControlKind; }
    // Its tabs (the window's widgets, which may outlive it) forget it.
    ~GUITabControl() override;

    bool LoadKeyword(ParconCursor& cursor) override;
    // The tab "activeTab" names starts active; the other pages start hidden.
    void OnLoaded() override;
    std::unique_ptr<GUIObject> Clone() const override;
    void CopyFrom(const GUIObject& source) override;
    // A copy rebuilds its tabs from the names of the source's tabs, found in its own window.
    void LinkParent(const GUIObject& source) override;

    // Added operation: activates the button's tab; its index, or -1 when the button is not a tab of
    // this control or the cursor carries an item the control will not change tabs under.
    virtual int32_t SelectTab(GUITabButton* button);

    void SetActiveTab(int32_t index);
    // Every tab inactive but the one at activeTab (none when it is outside the tabs).
    void UpdateTabs();
    // Whether a press would change the tab now.
    bool AcceptsSelection() const;
    // The tab joins this control (leaving another), so that a tab names exactly the control that
    // lists it.
    void Adopt(GUITabButton* tab);

    DynArray<GUITabButton*> tabs;  // not owned: the buttons belong to the window
    int32_t activeTab = 0;
    bool canChangeIfMoving = true;
};
