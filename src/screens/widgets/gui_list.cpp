// The list widget: rows, selection, the lazy layout, input and the row tags.
#include "screens/widgets/gui_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_image_math.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_widget_factory.h"
#include "gui/windows/gui_window.h"
#include "platform/path_resolver.h"
#include "screens/widgets/gui_button_ex.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a list.
constexpr auto kListKeys = MakeKeyTable("GUI LIST", "gui/*",
    "tagLeft",
    "tagRight",
    "alignTags",
    "center",
    "field",
    "arrowUp",
    "arrowDown",
    "top",
    "bottom",
    "itemsSpace",
    "itemPos",
    "memoTmp",
    "buttonTmp",
    "labelTmp",
    "mouseMoveSelect");
const KeyTableRegistration kListKeysRegistered(kListKeys);

}  // namespace

GUIList::GUIList() {
    kindBits |= kGuiListKind;
    keyboardLock3D = true;
}

// Runs while the parts and ownerWindow are still intact, because leaving the parts to their own
// destructors would skip the ForgetWidget call that DropPart makes.
GUIList::~GUIList() { ReleaseOwned(); }

template <class Part>
void GUIList::DropPart(std::unique_ptr<Part>& part) {
    // Parts are loaded with the window, so a "default" or "controlGUI" key may have left the window
    // holding on to them.
    if (part && ownerWindow) ownerWindow->ForgetWidget(part.get());
    // Destroyed last, once the window has been told to let go of the pointer. An empty part passes
    // through, so callers need not test first.
    part.reset();
}

// The widgets of the rows are left alone here; RemoveItem is the way to delete one together with
// its record.
void GUIList::ReleaseOwned() {
    DropPart(tagLeft);
    DropPart(tagRight);
    items.clear();  // the records only: the row widgets belong to the window
    itemPos.clear();
    DropPart(memoTmp);
    DropPart(buttonTmp);
    DropPart(labelTmp);
    DropPart(arrowUp);
    DropPart(arrowDown);
    DropPart(top);
    DropPart(bottom);
    selected = -1;
}

void GUIList::Clear() {
    GUIScrollable::Clear();
    ReleaseOwned();
}

// --- Definition ---

template <class Widget>
std::unique_ptr<Widget> GUIList::LoadOwned(ParconCursor& c) {
    // The window is set before Load so that the definition is read with ownerWindow in place. The
    // widget is not added to the window: the returned pointer is its owner.
    auto widget = std::make_unique<Widget>();
    widget->ownerWindow = ownerWindow;
    widget->Load(c);
    return widget;
}

namespace {

// A template row: made by the factory, loaded with the window's fonts, then window-less.
std::unique_ptr<GUIObject> LoadListTemplate(ParconCursor& c, GUIWindow* window, const char* kindWord) {
    std::unique_ptr<GUIObject> made = CreateGuiObject(c, window, kindWord);
    // The factory may make nothing; the template slot then stays empty, and for labelTmp that
    // turns AddText, InsertText and AddTextLine into calls that add no row.
    if (made) made->ownerWindow = nullptr;
    return made;
}

}  // namespace

bool GUIList::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return GUIScrollable::LoadKeyword(c);
    if (std::strcmp(key, kListKeys("tagLeft")) == 0 || std::strcmp(key, kListKeys("tagRight")) == 0) {
        // The key already matched one of the two words, so its fourth letter tells them apart:
        // "tagLeft" has 'L' there, "tagRight" has 'R'.
        std::unique_ptr<GUIListTag>& slot = key[3] == 'L' ? tagLeft : tagRight;
        // A repeated key replaces the earlier part, which the window must forget before the new
        // one is loaded.
        DropPart(slot);
        auto tag = LoadOwned<GUIListTag>(c);
        // Window-less: its pictures sit at the origin and are drawn at each row's offset.
        tag->ownerWindow = nullptr;
        tag->list = this;
        slot = std::move(tag);
    } else if (std::strcmp(key, kListKeys("alignTags")) == 0) {
        alignTags = CompareNoCase(c.NextString(true, ""), kListKeys("center")) == 0 ? 1 : 0;
    } else if (std::strcmp(key, kListKeys("field")) == 0) {
        // The window creates the row and the list adds a record for it. When no widget comes back,
        // no record is made.
        if (ownerWindow)
            if (GUIObject* row = ownerWindow->CreateWidget(c, nullptr)) AddItem(row);
    } else if (std::strcmp(key, kListKeys("arrowUp")) == 0 || std::strcmp(key, kListKeys("arrowDown")) == 0) {
        // The sixth letter decides: 'U' in "arrowUp", 'D' in "arrowDown".
        std::unique_ptr<GUIButtonEx>& slot = key[5] == 'U' ? arrowUp : arrowDown;
        DropPart(slot);
        if (ownerWindow) {
            slot = LoadOwned<GUIButtonEx>(c);
            // The list owns the arrow through the slot and also has it as a child; OnChildDown
            // later recognises it by comparing pointers.
            AddChild(slot.get());
            slot->SetVisible(false);
        }
    } else if (std::strcmp(key, kListKeys("top")) == 0 || std::strcmp(key, kListKeys("bottom")) == 0) {
        std::unique_ptr<GUIObject>& slot = key[0] == 't' ? top : bottom;
        DropPart(slot);
        if (ownerWindow) {
            slot = LoadOwned<GUIObject>(c);
            AddChild(slot.get());
            slot->SetVisible(false);
        }
    } else if (std::strcmp(key, kListKeys("itemsSpace")) == 0) {
        itemsSpace = c.NextFloat(true, 0.0f);
    } else if (std::strcmp(key, kListKeys("itemPos")) == 0) {
        // Each further key appends: the first value is the place of the topmost visible row, the
        // second that of the row below it, and so on.
        itemPos.push_back(c.NextInt(true, 0));
    } else if (std::strcmp(key, kListKeys("memoTmp")) == 0) {
        DropPart(memoTmp);
        memoTmp = LoadListTemplate(c, ownerWindow, "MEMO");
    } else if (std::strcmp(key, kListKeys("buttonTmp")) == 0) {
        DropPart(buttonTmp);
        buttonTmp = LoadListTemplate(c, ownerWindow, "BUTTON");
    } else if (std::strcmp(key, kListKeys("labelTmp")) == 0) {
        DropPart(labelTmp);
        labelTmp = LoadListTemplate(c, ownerWindow, "LABEL");
    } else if (std::strcmp(key, kListKeys("mouseMoveSelect")) == 0) {
        mouseMoveSelect = c.NextInt(true, 0) != 0;
    } else {
        return GUIScrollable::LoadKeyword(c);
    }
    return true;
}

void GUIList::OnLoaded() { GUIScrollable::OnLoaded(); }

// The templates are fitted here but left out of SetScreenSize below; a copy made from labelTmp
// gets its screen size when it is added as a row.
void GUIList::FitImages(int32_t referenceWidth, int32_t referenceHeight) {
    GUIScrollable::FitImages(referenceWidth, referenceHeight);
    for (GUIObject* part : {memoTmp.get(), buttonTmp.get(), labelTmp.get(), static_cast<GUIObject*>(arrowUp.get()),
                            static_cast<GUIObject*>(arrowDown.get()), top.get(), bottom.get()})
        if (part) part->FitImages(referenceWidth, referenceHeight);
}

void GUIList::SetScreenSize(int32_t screenW, int32_t screenH, int32_t referenceWidth, int32_t referenceHeight) {
    GUIScrollable::SetScreenSize(screenW, screenH, referenceWidth, referenceHeight);
    // Cut to whole pixels: a space of 5 at a scaleY of 1.5 is 7.5 and is stored as 7.
    itemsSpacePixels = TruncateToInt32(itemsSpace * scaleY);
    for (GUIObject* part : {static_cast<GUIObject*>(tagLeft.get()), static_cast<GUIObject*>(tagRight.get()),
                            static_cast<GUIObject*>(arrowUp.get()), static_cast<GUIObject*>(arrowDown.get()),
                            top.get(), bottom.get()})
        if (part) part->SetScreenSize(screenW, screenH, referenceWidth, referenceHeight);
    // The window has just put every row back at its own position: they are placed again.
    layoutDirty = true;
}

// --- Rows ---

std::unique_ptr<GUIListItem> GUIList::CreateItemRecord() { return std::make_unique<GUIListItem>(); }

GUIListItem* GUIList::AddItem(GUIObject* widget) { return InsertItem(Count(), widget); }

GUIListItem* GUIList::InsertItem(int32_t index, GUIObject* widget) {
    if (!widget) return nullptr;
    std::unique_ptr<GUIListItem> record = CreateItemRecord();
    record->widget = widget;
    // A widget from another window leaves that window before it joins this one, so that it is not
    // registered with both. When neither side has a window, nothing happens here.
    if (widget->ownerWindow != ownerWindow || !widget->ownerWindow) {
        if (widget->ownerWindow) widget->ownerWindow->RemoveWidget(widget);
        if (ownerWindow) ownerWindow->AddWidget(widget);
    }
    // Out-of-range positions are accepted: with 4 rows, -5 inserts at the front and 99 appends as
    // index 4.
    index = std::clamp(index, 0, Count());
    // Taken before the record is moved into the vector. The record itself stays where it is on the
    // heap, so the returned pointer survives later insertions and is good until the row is
    // removed.
    GUIListItem* made = record.get();
    items.insert(items.begin() + index, std::move(record));
    AddChild(widget);
    layoutDirty = true;
    return made;
}

GUIListItem* GUIList::InsertWidgetWithText(int32_t index, GUILabel* widget, const char* text) {
    if (!widget) return nullptr;
    if (ownerWindow)
        widget->SetScreenSize(ownerWindow->screenWidth, ownerWindow->screenHeight, ownerWindow->referenceWidth,
                              ownerWindow->referenceHeight);
    widget->SetText(text);
    return InsertItem(index, widget);
}

GUIListItem* GUIList::AddText(const char* text) { return InsertText(Count(), text); }

GUIListItem* GUIList::InsertText(int32_t index, const char* text) {
    // The window owns the rows: without one a made row would belong to nobody.
    if (!labelTmp || !ownerWindow) return nullptr;
    // A plain pointer, because the row passes to the window inside InsertItem.
    auto* label = new GUILabel;
    label->CopyFrom(*labelTmp);
    return InsertWidgetWithText(index, label, text);
}

void GUIList::AddTextLine(const char* text) {
    if (!labelTmp || !ownerWindow) return;
    auto* label = new GUILabel;
    label->CopyFrom(*labelTmp);
    label->SetScreenSize(ownerWindow->screenWidth, ownerWindow->screenHeight, ownerWindow->referenceWidth,
                         ownerWindow->referenceHeight);
    // Unlike InsertText, which sets the text first, the label is already a row of the window when
    // SetText runs.
    InsertItem(Count(), label);
    label->SetText(text);
}

// An index outside the rows is ignored. With deleteWidget off, the widget loses its record and its
// place among the children but stays in its window, and the caller decides what becomes of it.
void GUIList::RemoveItem(int32_t index, bool deleteWidget) {
    if (index < 0 || index >= Count()) return;
    GUIObject* widget = items[static_cast<size_t>(index)]->widget;
    RemoveChild(widget);
    items.erase(items.begin() + index);
    layoutDirty = true;
    if (deleteWidget && widget) {
        // The window has to drop its pointer before the widget is deleted, or it would be left
        // pointing at freed memory.
        if (widget->ownerWindow) widget->ownerWindow->RemoveWidget(widget);
        delete widget;
    }
}

void GUIList::ClearItems() {
    while (!items.empty()) RemoveItem(0, true);
    // Reset directly, so the window gets no notice that the selection is gone.
    selected = -1;
    if (verticalBar) verticalBar->SetFromRange(0.0f, 1.0f, 0.0f);
}

// --- Selection and view ---

void GUIList::TellWindow() {
    if (ownerWindow) ownerWindow->OnListSelectionChanged(this);
}

void GUIList::UpdateBar() {
    // The bar follows the selected row, not the first visible one: with 10 rows and row 4 selected
    // it gets the range 0 to 9 and the value 4.
    if (verticalBar) verticalBar->SetFromRange(0.0f, static_cast<float>(Count() - 1), static_cast<float>(selected));
}

GUIListItem* GUIList::GetSelected(int32_t* index) const {
    // The index can be stale because RemoveItem does not adjust it: with 5 rows and row 4
    // selected, removing one row leaves 4 past the end, and the result is null and -1.
    const bool valid = selected >= 0 && selected < Count();
    if (index) *index = valid ? selected : -1;
    return valid ? items[static_cast<size_t>(selected)].get() : nullptr;
}

void GUIList::SetSelected(int32_t index) {
    if (index == selected || items.empty()) return;
    selected = std::clamp(index, 0, Count() - 1);
    TellWindow();
    EnsureSelectedVisible();
}

void GUIList::Select(int32_t index) {
    if (items.empty()) return;
    selected = std::clamp(index, 0, Count() - 1);
}

int32_t GUIList::ClampedDelta(int32_t from, int32_t delta) const {
    // With 10 rows, from 8 and delta 5 the target 13 is held at 9, so the result is 1. There must
    // be at least one row, as clamp needs an upper bound not below the lower one; the callers
    // return early on an empty list.
    return std::clamp(from + delta, 0, Count() - 1) - from;
}

int32_t GUIList::MoveSelection(int32_t delta) {
    if (items.empty()) return 0;
    int32_t applied = 0;
    // Without a selection the first step just picks row 0, whatever the delta, and reports 0 as
    // applied.
    if (selected < 0) {
        selected = 0;
    } else if (selected >= Count()) {
        selected = Count() - 1;
    } else {
        applied = ClampedDelta(selected, delta);
        selected += applied;
    }
    TellWindow();
    EnsureSelectedVisible();
    return applied;
}

// Both signs are turned so that the result counts rows moved upwards: 3 steps from row 2 move the
// selection by -2, and 2 is returned.
int32_t GUIList::ScrollUp(int32_t steps) { return -MoveSelection(-steps); }

int32_t GUIList::ScrollDown(int32_t steps) { return MoveSelection(steps); }

float GUIList::ScrollTo(float fraction) {
    if (items.empty()) return 0.0f;
    // A fraction that is no number (a thumb without room to move) means the start.
    if (!std::isfinite(fraction)) fraction = 0.0f;
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    // The fraction is cut down to a whole row: with 11 rows 0.55 gives 5.5 and selects row 5, and
    // 0.99 still gives row 9.
    selected = TruncateToInt32(static_cast<float>(Count() - 1) * fraction);
    TellWindow();
    EnsureSelectedVisible();
    return fraction;
}

void GUIList::EnsureSelectedVisible() {
    // The visible rows must be those of the current rows, not of the last drawing.
    if (layoutDirty) Layout();
    // A selection above the view becomes its first row. One below moves the view just far enough:
    // with rows 0 to 4 shown and row 7 selected, the step is 7 - 0 - 5 + 1 = 3, and row 3 becomes
    // the first.
    if (selected < firstVisible) {
        MoveViewUp(firstVisible - selected);
    } else if (selected >= firstVisible + visibleCount) {
        MoveViewDown(selected - firstVisible - visibleCount + 1);
    }
    UpdateBar();
}

void GUIList::MoveViewUp(int32_t n) {
    // Limited so that firstVisible cannot drop below 0. The rows themselves stay where they are
    // until the next Layout.
    n = std::min(n, firstVisible);
    if (n < 1) return;
    firstVisible -= n;
    layoutDirty = true;
}

void GUIList::MoveViewDown(int32_t n) {
    // The view can scroll until only the last row is shown.
    n = std::min(n, Count() - firstVisible - 1);
    if (n < 1) return;
    firstVisible += n;
    layoutDirty = true;
}

// The view moves and the selection is pulled along. With 20 rows, rows 0 to 4 shown and delta 3,
// the edge is row 4 and the target row 7, so the view starts at row 3. A selection on row 1 is
// then moved to row 3.
int32_t GUIList::ScrollView(int32_t delta) {
    if (items.empty()) return 0;
    // Having no selection counts as row 0, so turning the wheel always leaves a row selected.
    const int32_t saved = std::clamp(selected, 0, Count() - 1);
    const int32_t edge = delta < 0 ? firstVisible : firstVisible + visibleCount - 1;
    const int32_t applied = ClampedDelta(edge, delta);
    // The edge row is already the first or last of the list, so the view has nowhere to go and the
    // selection moves instead.
    if (applied == 0) {
        selected = saved;
        MoveSelection(delta);
        return delta;
    }
    const int32_t target = edge + applied;
    if (target < firstVisible) {
        MoveViewUp(firstVisible - target);
    } else if (target >= firstVisible + visibleCount) {
        MoveViewDown(target - firstVisible - visibleCount + 1);
    }
    // Before a layout has placed anything visibleCount can be 0, and the last row would then lie
    // before the first. Clamp needs ordered bounds, hence the maximum.
    const int32_t last = std::max(firstVisible, firstVisible + visibleCount - 1);
    selected = std::clamp(saved, firstVisible, last);
    TellWindow();
    UpdateBar();
    return applied;
}

bool GUIList::IsSelectedWidget(const GUIObject* widget) const {
    const GUIListItem* record = GetSelected(nullptr);
    return record && record->widget == widget;
}

bool GUIList::IsScrollBarHeld() const {
    return (verticalBar && verticalBar->pressedElement) || (horizontalBar && horizontalBar->pressedElement);
}

// --- Layout ---

void GUIList::Layout() {
    // Widths in reference units; positions in pixels, y the bottom edge, growing downwards.
    float available = std::trunc(width);
    float rowX = screenX;
    if (tagLeft) {
        available -= tagLeft->width;
        rowX += tagLeft->screenWidth;
    }
    if (tagRight) available -= tagRight->width;
    for (GUIObject* part : {static_cast<GUIObject*>(arrowUp.get()), static_cast<GUIObject*>(arrowDown.get()),
                            top.get(), bottom.get()})
        if (part) part->SetVisible(false);

    // screenY is the list's bottom edge, so this is its top. From here on cursorY is the lower
    // edge of what has been placed so far, plus the row spacing.
    float cursorY = screenY - screenHeight;
    const auto centred = [this](const GUIObject& w) { return screenX + std::floor((screenWidth - w.screenWidth) * 0.5f); };
    if (headWidget) {
        // MoveTo is given a bottom edge, so the height is added before the move.
        cursorY += std::floor(headWidget->screenHeight);
        headWidget->MoveTo(centred(*headWidget), cursorY);
        headWidget->SetVisible(true);
    }
    // Held back at the bottom so that flowing rows leave room for the foot widget.
    const float reserved = footWidget ? footWidget->screenHeight : 0.0f;

    const int32_t count = Count();
    // Removing rows can leave firstVisible beyond the end, so the loop also stops at count.
    for (int32_t j = 0; j < std::min(firstVisible, count); ++j) items[static_cast<size_t>(j)]->widget->SetVisible(false);
    int32_t placed = 0;
    for (int32_t j = firstVisible; j < count; ++j) {
        GUIObject* row = items[static_cast<size_t>(j)]->widget;
        // A row too wide for the space is narrowed and its text refreshed for the new width; a
        // narrower row keeps its own width.
        if (available < row->width) {
            row->width = available;
            row->screenWidth = available * row->scaleX;
            row->RefreshText();
        }
        float rowY;
        // Indexed by the place on screen, not by the row: after scrolling, whichever row comes
        // first takes the first fixed position. Rows placed this way skip the test for room below.
        if (static_cast<size_t>(placed) < itemPos.size()) {
            rowY = static_cast<float>(itemPos[static_cast<size_t>(placed)]) * scaleY;
        } else {
            rowY = std::floor(row->screenHeight) + cursorY;
            // The first row that would cross the limit ends the placing. With screenY 300 and 20
            // reserved the limit is 280: an 18-pixel row from 250 ends at 268 and fits, but the
            // next, after a space of 2, would end at 288.
            if (rowY > screenY - reserved) break;
        }
        row->MoveTo(rowX, rowY);
        row->SetVisible(true);
        // Counted from the row's actual position, so rows that flow after the fixed ones continue
        // below the last of them.
        cursorY = rowY + static_cast<float>(itemsSpacePixels);
        ++placed;
    }
    visibleCount = placed;

    if (footWidget) {
        // The foot follows the last placed row and its spacing, so it moves up when there are few
        // rows.
        footWidget->MoveTo(centred(*footWidget), std::floor(footWidget->screenHeight) + cursorY);
        footWidget->SetVisible(true);
    }
    if (arrowsActive) {
        // An arrow is enabled while rows are hidden on its side: above the first visible row, or
        // below the last one placed.
        if (arrowUp) arrowUp->SetEnabled(firstVisible > 0, false);
        if (arrowDown) arrowDown->SetEnabled(firstVisible + visibleCount < count, false);
    }
    // Rows that did not fit may still be visible from an earlier layout, at their old places.
    for (int32_t j = firstVisible + visibleCount; j < count; ++j) items[static_cast<size_t>(j)]->widget->SetVisible(false);
    if (verticalBar) verticalBar->SetVisible(count > visibleCount);
    layoutDirty = false;
}

// --- Input and drawing ---

void GUIList::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    GUIScrollable::HandleInput(mouseAllowed, keyboardAllowed);
    // The tags only follow the hover for their pictures.
    if (tagLeft) tagLeft->HandleInput(false, false);
    if (tagRight) tagRight->HandleInput(false, false);
    // The hit tests below compare the mouse with the rows' positions, so pending changes have to
    // be placed first.
    if (layoutDirty) Layout();

    const int32_t count = Count();
    if (mouseAllowed && ((mouseMoveSelect && guiManager.mouseMove != 0) || mouse.WasPressed(kLeftButton))) {
        // Hidden rows keep old positions and must not be hit, so the search covers the visible
        // ones alone.
        const int32_t end = std::min(count, firstVisible + visibleCount);
        for (int32_t j = firstVisible; j < end; ++j) {
            if (!items[static_cast<size_t>(j)]->widget->HitTest()) continue;
            // The window hears of a click or hover only when it changes the selection, not each
            // time the mouse acts on the same row.
            if (selected != j) {
                selected = j;
                TellWindow();
            }
            UpdateBar();
            break;
        }
    }
    if (!keyboardAllowed) return;
    // Only the first key struck this frame acts.
    if (keyboard.WasPressed(KeyDown)) {
        MoveSelection(1);
    } else if (keyboard.WasPressed(KeyUp)) {
        MoveSelection(-1);
    } else if (keyboard.WasPressed(KeyHome)) {
        Select(0);
    } else if (keyboard.WasPressed(KeyEnd)) {
        // One past the last row; Select clamps it to the last.
        Select(count);
    } else if (keyboard.WasPressed(KeyPageUp)) {
        // The first press goes to the top of the view, the next one a page further: with rows 10
        // to 14 shown and row 12 selected, Page Up gives row 10 and then row 5.
        if (firstVisible < selected) {
            Select(firstVisible);
        } else {
            ScrollUp(visibleCount);
        }
    } else if (keyboard.WasPressed(KeyPageDown)) {
        // The mirror of Page Up: from row 12 in the view 10 to 14 it goes to row 14, then by 5 to
        // row 19.
        const int32_t lastVisible = firstVisible + visibleCount - 1;
        if (selected < lastVisible) {
            Select(lastVisible);
        } else {
            ScrollDown(visibleCount);
        }
    }
    // Read after the mouse and keys have acted, so a click that selected a row above can activate
    // that same row in this step. Enter is tested first, so a step activates at most once.
    if (const GUIListItem* record = GetSelected(nullptr)) {
        if (keyboard.WasPressed(KeyEnter)) {
            OnItemActivated(selected);
        } else if (mouse.WasPressed(kLeftButton) && record->widget->HitTest()) {
            OnItemActivated(selected);
        }
    }
}

std::string GUIList::TagImageName(int32_t index) const {
    // The index is not checked here, so the caller has to pass an existing row.
    const GUIListItem& record = *items[static_cast<size_t>(index)];
    // Built from left to right: a selected row under the mouse with the tag text "new" gives
    // "on_sel_new".
    std::string imageName = index == selected ? "on" : "off";
    if (record.widget && record.widget->over) imageName += "_sel";
    if (!record.tagText.empty()) imageName += "_" + record.tagText;
    if (imageName.size() > kMaxTagName) imageName.resize(kMaxTagName);
    return imageName;
}

void GUIList::Render() {
    // Rows must be in place before the base draws, or a change made after the input step would
    // show at the old positions.
    if (layoutDirty) Layout();
    GUIScrollable::Render();
    if (!tagLeft && !tagRight) return;
    const int32_t end = std::min(Count(), firstVisible + visibleCount);
    for (int32_t j = firstVisible; j < end; ++j) {
        const GUIObject& row = *items[static_cast<size_t>(j)]->widget;
        // This is the bottom edge of the row. For centring the tag is raised by half the
        // difference in height: a 30-pixel row and a 20-pixel tag give 5 pixels. The right tag
        // uses the same height.
        float rowY = row.screenY;
        // Centring needs the left tag's height; without a left tag the tags sit on the bottom edge.
        if (alignTags == 1 && tagLeft) rowY -= (row.screenHeight - tagLeft->screenHeight) * 0.5f;
        const std::string imageName = TagImageName(j);
        if (tagLeft) {
            // One tag object serves all rows, so its picture has to be chosen anew before each
            // draw.
            tagLeft->images.SetAlpha(imageName.c_str(), 255, 0.0f, true);
            tagLeft->DrawImages(screenX, rowY, 1.0f);
        }
        if (tagRight) {
            tagRight->images.SetAlpha(imageName.c_str(), 255, 0.0f, true);
            // Set against the right edge of the list, whatever the width of the row.
            tagRight->DrawImages(screenX + screenWidth - tagRight->screenWidth, rowY, 1.0f);
        }
    }
}

void GUIList::OnChildDown(GUIObject* child) {
    // With null ruled out, a missing arrow, whose pointer is null, cannot match the child below.
    if (!child || !child->enabled) return;
    if (child == arrowUp.get()) {
        ScrollUp(1);
    } else if (child == arrowDown.get()) {
        ScrollDown(1);
    }
}

// The wheel goes through ScrollView, so the view moves first, three rows a notch; ScrollUp, used
// by the arrow, moves the selection instead.
void GUIList::OnWheelUp() { ScrollView(-3); }

void GUIList::OnWheelDown() { ScrollView(3); }
