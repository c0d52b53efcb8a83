#pragma once
// BUTTON_DROP_DOWN: a button whose caption is the current choice out of a list of texts. A press
// opens the list of choices under the button (in the window's overlay, drawn after every other
// widget and given input before them); choosing an entry makes it the caption. The list opens and
// closes on the press; a press outside it or Escape closes it too.
//
// Definition keys, tested before the extended button's: "list" a LIST definition (its "buttonTmp"
// makes the rows; the window owns the list, which stays out of the window's normal passes);
// "items" texts; "localItems" localisation keys (a key without text adds no choice); "maxVis" int
// (the most rows the open list shows, 8 by default); "action" the name of a screen of the window.

#include <cstdint>
#include <string>
#include <vector>

#include "screens/widgets/gui_button_ex.h"
#include "screens/widgets/gui_list.h"

class GUIButtonDropDown;
class GUIScreen;

class GUIDropDownList : public GUIList {
public:
    static constexpr uint8_t kNeverPrepared = 0;
    static constexpr uint8_t kClosed = 1;
    static constexpr uint8_t kOpen = 2;

    // The list's step; then a press outside the list and its button, or Escape, closes it.
    void HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    // The owner takes the choice, then the list closes.
    void OnItemActivated(int32_t index) override;
    // A row made from buttonTmp.
    void AddTextLine(const char* text) override;

    // False without buttonTmp; else one row per text and the index selected.
    bool Fill(const std::vector<std::string>& texts, int32_t index);
    void Open();
    void Close();

    uint8_t state = kNeverPrepared;
    GUIButtonDropDown* owner = nullptr;
};

class GUIButtonDropDown : public GUIButtonEx {
public:
    static constexpr int32_t kDefaultMaxVisible = 8;

    GUIButtonDropDown() { kindBits |= kGuiButtonDropDownKind; }
    ~GUIButtonDropDown() override;

    bool LoadKeyword(ParconCursor& cursor) override;
    void FitImages(int32_t referenceWidth, int32_t referenceHeight) override;
    // The first time FillItems; every time ReadSetting.
    void OnWindowShown(bool shown) override;
    // Opens or closes the list.
    void OnDown() override;

    // Added operations, in slot order.
    virtual void FillItems() {}
    virtual void ReadSetting() {}
    virtual void OnItemChosen(int32_t index) { Select(index); }

    // An index past the items selects none (-1) and leaves the caption.
    void Select(int32_t index);
    // Replaces the choices, selects index and prepares the list.
    void SetItems(const std::vector<std::string>& texts, int32_t index);
    // Fills and places the list under the button; false without a list or its buttonTmp.
    bool PreparePopup();

    GUIDropDownList* list = nullptr;  // owned by the window
    std::vector<std::string> items;
    int32_t selected = 0;
    int32_t maxVis = kDefaultMaxVisible;
    bool filled = false;
    GUIScreen* action = nullptr;
};
