#pragma once
// LIST: a column of row widgets (usually labels made from a template) with one selected row,
// keyboard navigation, mouse selection, the mouse wheel, an optional scroll bar and optional tag
// pictures at the left and right end of every visible row. The rows are ordinary widgets of the
// window and children of the list; the list keeps a record per row, lays the rows out from the
// first visible one downwards (lazily: every change marks the layout, the next input or drawing
// step places the rows), hides the others and tells its window when the selection changes.
//
// LIST_TAG: the picture set of a row tag. Its pictures are named after the row's state: "on" for
// the selected row, else "off"; then "_sel" while the mouse is over the row; then "_" and the
// record's tag text when it has one.
//
// Definition keys of a list, tested before the scrollable's: "tagLeft", "tagRight" nested tag
// definitions; "alignTags" "center" or another word; "field" kind word and a row definition;
// "arrowUp", "arrowDown" nested BUTTON_EX definitions; "top", "bottom" nested decorations;
// "itemsSpace" float; "itemPos" int (once per row position); "memoTmp", "buttonTmp", "labelTmp"
// nested row templates; "mouseMoveSelect" int.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "screens/widgets/gui_scrollable.h"

class GUIButtonEx;
class GUIList;

// One row. Lists that keep more per row derive their own record.
class GUIListItem {
public:
    virtual ~GUIListItem() = default;

    GUIObject* widget = nullptr;  // not owned: the row widget belongs to the window
    std::string tagText;          // empty: none
};

class GUIListTag : public GUIObject {
public:
    GUIListTag() { kindBits |= kGuiListTagKind; }

    GUIList* list = nullptr;
};

class GUIList : public GUIScrollable {
public:
    // A composed tag picture name is cut to this many characters.
    static constexpr size_t kMaxTagName = 31;

    GUIList();
    ~GUIList() override;

    // The button's step; then the tags, records, templates, arrows and decorations go.
    void Clear() override;
    bool LoadKeyword(ParconCursor& cursor) override;
    void OnLoaded() override;
    void FitImages(int32_t referenceWidth, int32_t referenceHeight) override;
    void HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    void Render() override;
    void SetScreenSize(int32_t screenW, int32_t screenH, int32_t referenceWidth, int32_t referenceHeight) override;
    // The arrows step the selection.
    void OnChildDown(GUIObject* child) override;
    void OnWheelUp() override;
    void OnWheelDown() override;
    // In a list, scrolling moves the selection and the view follows it.
    int32_t ScrollUp(int32_t steps) override;
    int32_t ScrollDown(int32_t steps) override;
    float ScrollTo(float fraction) override;

    // Added operations, in slot order.
    // The delta applied; a selection outside the rows first comes back to the nearest end.
    virtual int32_t MoveSelection(int32_t delta);
    virtual void EnsureSelectedVisible();
    virtual std::unique_ptr<GUIListItem> CreateItemRecord();
    virtual void Layout();
    // The selected row was chosen with Enter or a click.
    virtual void OnItemActivated(int32_t /*index*/) {}
    // A row made from labelTmp at the end; its text is set after it was inserted.
    virtual void AddTextLine(const char* text);

    // --- Rows (each change marks the layout) ---
    GUIListItem* AddItem(GUIObject* widget);
    // The widget joins the list's window when it belongs to another window or none.
    GUIListItem* InsertItem(int32_t index, GUIObject* widget);
    GUIListItem* InsertWidgetWithText(int32_t index, GUILabel* widget, const char* text);
    // Rows made from labelTmp; nothing without it (or without a window to own the row).
    GUIListItem* AddText(const char* text);
    GUIListItem* InsertText(int32_t index, const char* text);
    // The selection is not adjusted.
    void RemoveItem(int32_t index, bool deleteWidget);
    void ClearItems();
    int32_t Count() const { return static_cast<int32_t>(items.size()); }

    // --- Selection and view ---
    // Null (and -1) when no row is selected.
    GUIListItem* GetSelected(int32_t* index) const;
    // Clamped into the rows; tells the window and scrolls the row into view.
    void SetSelected(int32_t index);
    // Clamped into the rows; no notice, no scrolling.
    void Select(int32_t index);
    // The mouse wheel: moves the view by delta rows, keeping the selection inside it.
    int32_t ScrollView(int32_t delta);
    bool IsSelectedWidget(const GUIObject* widget) const;
    bool IsScrollBarHeld() const;
    // The picture name of a tag on the row.
    std::string TagImageName(int32_t index) const;

    // --- Fields ---
    int32_t firstVisible = 0;
    int32_t visibleCount = 0;
    bool layoutDirty = false;
    float itemsSpace = 0.0f;
    int32_t itemsSpacePixels = 0;
    bool mouseMoveSelect = false;
    std::unique_ptr<GUIListTag> tagLeft;
    std::unique_ptr<GUIListTag> tagRight;
    std::vector<std::unique_ptr<GUIListItem>> items;
    std::vector<int32_t> itemPos;  // fixed screen rows for the first rows, reference units
    int32_t alignTags = 0;         // 1: tags centred on their row, 0: on its bottom edge
    int32_t selected = -1;
    std::unique_ptr<GUIObject> memoTmp, buttonTmp, labelTmp;
    std::unique_ptr<GUIButtonEx> arrowUp, arrowDown;
    bool arrowsActive = true;
    std::unique_ptr<GUIObject> top, bottom;
    GUIObject* headWidget = nullptr;  // placed above the rows
    GUIObject* footWidget = nullptr;  // placed below the rows

private:
    void ReleaseOwned();
    template <class Part>
    void DropPart(std::unique_ptr<Part>& part);
    void TellWindow();
    void UpdateBar();
    void MoveViewUp(int32_t n);
    void MoveViewDown(int32_t n);
    // The delta that keeps from + delta inside the rows.
    int32_t ClampedDelta(int32_t from, int32_t delta) const;
    // A widget loaded from the nested definition at the cursor, with the list's window.
    template <class Widget>
    std::unique_ptr<Widget> LoadOwned(ParconCursor& cursor);
};
