#pragma once
// The message box window: a text memo and a row of buttons cloned from a hidden template button.
// The manager clones the "msg" template for every box it shows (GUIManager::MessageBox).
//
// Definition keys, tested before the window's (compared exactly): "memo" widget definition (a MEMO
// named "memo"), "buttonTmp" widget definition (a BUTTON_EX named "buttonTmp"; never shown itself),
// "buttonSpace" int (the gap between buttons), "buttonSpace3" int (the gap when there are three;
// "buttonSpace" gives it too while it is still 0). A copy finds its memo and template button by those
// names, so a definition must name them so.

#include <cstdint>
#include <memory>

#include "foundation/containers/dyn_array.h"
#include "gui/widgets/gui_button.h"
#include "gui/windows/gui_window.h"

class GUIButtonEx;
class GUIMemo;

class GUIMsg : public GUIWindow {
public:
    GUIMsg() = default;

    // The window's clear; the box's widgets went with it.
    void Clear() override;
    bool LoadKeyword(ParconCursor& cursor) override;
    std::unique_ptr<GUIWindow> Clone() const override;
    // The window's copy, the gaps, and the copy's own memo and template button; no buttons.
    void CopyFrom(const GUIWindow& source) override;

    // Wrapped, in the memo's default colour; nothing without a memo or a text.
    void SetText(const char* text);
    // A visible clone of the template button with the caption and the click action, added to the
    // box; null without a template (the owned data is deleted then, unrun).
    GUIButtonEx* AddButton(const char* caption, GUIClickFunction onClick, GUICloseObject onClickData);
    // Centres the row of buttons on the box's width at the template's height and scales the box to
    // the manager's screen. Returns the number of buttons.
    int32_t LayoutButtons();

    GUIMemo* memo = nullptr;             // in the widget list
    GUIButtonEx* buttonTmp = nullptr;    // in the widget list, hidden
    int32_t buttonSpace = 0;             // reference units
    int32_t buttonSpace3 = 0;
    DynArray<GUIButtonEx*> buttons;      // in the widget list, in the order added
};

// Makes an empty, hidden message box (the window factory's row).
std::unique_ptr<GUIWindow> MakeGuiMsg();
