// The window base: its life, widgets, links to other windows, close callback, copies and the item
// operations of drag and drop.
#include "gui/windows/gui_window.h"

#include <algorithm>
#include <utility>

#include "characters/objects/dynamic_object.h"
#include "game/session/game_session.h"
#include "gui/windows/gui_kind_bits.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "gui/places/gui_object.h"
#include "gui/places/gui_place.h"
#include "gui/windows/gui_script_callback.h"
#include "gui/widgets/gui_widget_factory.h"
#include "items/item.h"
#include "screens/widgets/gui_button_ex.h"
#include "screens/widgets/gui_dynamic.h"
#include "screens/windows/gui_screen.h"

namespace {

// Lets a unique_ptr<void> carry a pointer the window only refers to: destroying or replacing the
// holder leaves the object alone.
void NoDelete(void*) {}

}  // namespace

// Stands in for a missing close function, so closeFunction is not left null by SetOnClose or
// ResetOnClose and can be called without a test.
void DoNothingOnClose(void*) {}

GUICloseObject UnownedCloseObject(void* object) { return GUICloseObject(object, NoDelete); }

GUIWindow::GUIWindow() = default;

// Derived parts are already gone here, so Clear is named with its class: only the base's version
// can run. Both link lists must be emptied while this object still exists, because Unlink edits
// the other window's list as well as this one's.
GUIWindow::~GUIWindow() {
    GUIWindow::Clear();
    // Neither side may keep a link to a window that is gone.
    while (linkedWindows.count > 0) Unlink(this, linkedWindows[0]);
    while (!linkedFrom.empty()) Unlink(linkedFrom.front(), this);
    // These globals do not own the window and would dangle after the delete; PushWindowEventArgs
    // reads callbackWindow.
    if (callbackWindow == this) callbackWindow = nullptr;
    if (activeWindow == this) activeWindow = nullptr;
    guiManager.ForgetWindow(this);
}

// Empties the contents but keeps geometry, flags, fonts, the close callback and the links to other
// windows, so a cleared window is still linked until it is destroyed.
void GUIWindow::Clear() {
    name.clear();
    visibilityWatchWidgets.Clear();
    // References first: the widgets they name are about to go.
    overlayWidgets.Clear();
    focusWidget = nullptr;
    defaultWidget = nullptr;
    dynamicWidgets.DeleteAll();
    widgets.DeleteAll();
    neighbourNames.clear();
    images.Clear();
    points.clear();
    screenPoints.clear();
    cursor.clear();
    screens.reset();
}

// --- Widgets ---

void GUIWindow::AddWidget(GUIObject* widget) {
    if (!widget) return;
    (widget->kindBits & kGuiDynamicKind ? dynamicWidgets : widgets).Insert(widget, this);
}

GUIObject* GUIWindow::CreateWidget(ParconCursor& cursor, const char* kindWord) {
    std::unique_ptr<GUIObject> widget = CreateGuiObject(cursor, this, kindWord);
    if (!widget) return nullptr;
    // Ownership passes from the smart pointer to the widget list through the virtual AddWidget;
    // the pointer returned is a plain reference that the caller must not delete.
    GUIObject* made = widget.release();
    AddWidget(made);
    return made;
}

void GUIWindow::LoadWidget(GUIObject* widget, ParconCursor& cursor) {
    if (!widget) return;
    (widget->kindBits & kGuiDynamicKind ? dynamicWidgets : widgets).LoadWidget(widget, cursor, this);
}

// The widget is taken out without being deleted, so the caller becomes responsible for it. The
// dynamic list is tried first, and a widget found in neither list is left untouched, with its
// owner and references as they were.
bool GUIWindow::RemoveWidget(GUIObject* widget) {
    if (!dynamicWidgets.Remove(widget) && !widgets.Remove(widget)) return false;
    widget->ownerWindow = nullptr;
    ForgetWidget(widget);
    return true;
}

// The widget serves only as an address to compare and is not dereferenced, so a part that is just
// being destroyed may be passed.
void GUIWindow::ForgetWidget(const GUIObject* widget) {
    if (focusWidget == widget) focusWidget = nullptr;
    if (defaultWidget == widget) defaultWidget = nullptr;
    overlayWidgets.RemoveAll(widget);
    visibilityWatchWidgets.RemoveAll(widget);
}

void GUIWindow::AddOverlayWidget(GUIObject* widget) {
    if (!widget) return;
    // Removing before appending moves a widget already present to the end instead of entering it
    // twice.
    overlayWidgets.RemoveAll(widget);
    overlayWidgets.Append(widget);
}

void GUIWindow::RemoveOverlayWidget(GUIObject* widget) { overlayWidgets.RemoveAll(widget); }

// Only the normal list is visited, last widget first. The weak references turn null when their
// widget is deleted during the pass, so a widget removed by an earlier toggle's callback is
// skipped.
void GUIWindow::SyncToggles() {
    // A toggle shows or hides a window, whose callbacks may delete widgets of this one.
    const std::vector<WeakRef<GUIObject>> pass(widgets.widgets.begin(), widgets.widgets.end());
    for (auto it = pass.rbegin(); it != pass.rend(); ++it)
        if (GUIObject* widget = *it) widget->SyncWithControlledWindow();
}

void GUIWindow::OnCursorModeChanged(int32_t mode) {
    for (GUIObject* widget : widgets.widgets) {
        // The kind bit is a cheap filter ahead of the dynamic_cast.
        if (!(widget->kindBits & kGuiButtonExKind)) continue;
        auto* button = dynamic_cast<GUIButtonEx*>(widget);
        // A cursorMode of 0 marks a button bound to no mode; its state is left alone.
        if (!button || button->cursorMode == 0) continue;
        // The whole value is compared, not single bits: with mode 6 a button bound to 2 goes off,
        // and only one bound to 6 goes on. Mode 0 switches every bound button off.
        if (mode != 0 && static_cast<uint32_t>(mode) == button->cursorMode) {
            button->SetOnQuietly();
        } else {
            button->SetOffQuietly();
        }
    }
}

// --- Linked windows ---

void GUIWindow::Link(GUIWindow* from, GUIWindow* to) {
    // Keeps a pair linked at most once. linkedWindows of one side and linkedFrom of the other must
    // change together, since the destructor relies on linkedFrom to find the windows that still
    // point at it.
    if (from->linkedWindows.Contains(to)) return;
    from->linkedWindows.Append(to);
    to->linkedFrom.push_back(from);
}

// Both pointers are taken by value, so a caller may pass an element of the very lists that are
// edited here. Unlinking a pair that is not linked does nothing.
void GUIWindow::Unlink(GUIWindow* from, GUIWindow* to) {
    from->linkedWindows.RemoveAll(to);
    std::erase(to->linkedFrom, from);
}

void GUIWindow::AddNeighbour(GUIWindow* window, bool bothWays) {
    if (!window) return;
    Link(this, window);
    if (bothWays) Link(window, this);
}

void GUIWindow::RemoveNeighbour(GUIWindow* window) {
    if (window) Unlink(this, window);
}

void GUIWindow::HideLinkedWindows() {
    // One at a time from the live array: hiding a window may unlink or delete others.
    while (linkedWindows.count > 0) {
        // Both directions are cut before the hide, so each round shortens the list even if the
        // hide changes links itself, and the window pointer is not used again once ShowWindow has
        // run.
        GUIWindow* window = linkedWindows[0];
        Unlink(this, window);
        window->RemoveNeighbour(this);
        guiManager.ShowWindow(window, false, 0, true);
    }
}

void GUIWindow::ShowNamedNeighbours() {
    // Names and visibility are copied first because showing a window can run callbacks that change
    // this one; all neighbours then get the same state.
    const std::vector<std::string> names = neighbourNames;
    const bool show = visible;
    for (const std::string& neighbour : names)
        guiManager.ShowWindow(guiManager.FindWindow(neighbour.c_str(), false), show, 0, true);
}

// --- Close callback ---

void GUIWindow::SetOnClose(GUICloseFunction function, GUICloseObject object) {
    // Drops the old object without running its function, then installs the new pair. A null
    // function becomes the one that does nothing, while the object is still held and released as
    // its deleter says.
    ResetOnClose();
    closeFunction = function ? function : DoNothingOnClose;
    closeObject = std::move(object);
}

void GUIWindow::ResetOnClose() {
    closeFunction = DoNothingOnClose;
    closeObject = UnownedCloseObject();
}

// --- Copies ---

std::unique_ptr<GUIWindow> GUIWindow::Clone() const {
    auto copy = std::make_unique<GUIWindow>();
    copy->CopyFrom(*this);
    return copy;
}

// Not copied: the manager, onChangeVis, the dynamic widgets, the overlay array, the screen list,
// the close callback, the linked windows, the blocked-by-margin edges and the template.
void GUIWindow::CopyFrom(const GUIWindow& source) {
    // Without this test a self-copy would replace the widget list with clones of the list being
    // replaced.
    if (&source == this) return;
    name = source.name;
    // Copied as a plain value: no ShowWindow call is made, so no visibility hooks run for the
    // copy.
    visible = source.visible;
    renderLevel = source.renderLevel;
    scaleX = source.scaleX;
    scaleY = source.scaleY;
    fontColor = source.fontColor;
    fontColorDisable = source.fontColorDisable;
    fontSize = source.fontSize;
    fontOffset = source.fontOffset;
    modalKind = source.modalKind;
    modalResult = source.modalResult;
    drawn = source.drawn;
    renderOnSaving = source.renderOnSaving;
    renderOnCutScene = source.renderOnCutScene;
    alwaysUpdate = source.alwaysUpdate;
    over = source.over;
    referenceWidth = source.referenceWidth;
    referenceHeight = source.referenceHeight;
    x = source.x;
    y = source.y;
    width = source.width;
    height = source.height;
    // The pixel values travel with the reference values, as screenPoints does with points, so the
    // copy's geometry agrees before its next scaling.
    scaledX = source.scaledX;
    scaledY = source.scaledY;
    scaledWidth = source.scaledWidth;
    scaledHeight = source.scaledHeight;
    points = source.points;
    screenPoints = source.screenPoints;
    cursor = source.cursor;
    marginEdge = source.marginEdge;
    marginSize = source.marginSize;
    alwaysVisible = source.alwaysVisible;
    activeHiTech = source.activeHiTech;
    disableEdit = source.disableEdit;
    objScrCoords = source.objScrCoords;
    lockDefMemo = source.lockDefMemo;
    keyboardCaptured = source.keyboardCaptured;
    itemDescriptionFlags = source.itemDescriptionFlags;
    closeOnClick = source.closeOnClick;
    closeOnEscape = source.closeOnEscape;
    keyboardLocked3D = source.keyboardLocked3D;
    csLock = source.csLock;
    lockUpdate = source.lockUpdate;
    lockAi = source.lockAi;
    deadBlok = source.deadBlok;
    neighbourNames = source.neighbourNames;
    images.CopyFrom(source.images);
    // The normal widgets are replaced: nothing of the window may keep referring to the old ones.
    for (const GUIObject* old : widgets.widgets) ForgetWidget(old);
    // The clones get this window as their owner; source keeps its own widgets.
    widgets.CloneFrom(source.widgets, this);
}

// A one-time copy: later changes to the template do not follow. Null only drops the link and keeps
// the values taken earlier. Pixel values are not touched, so they follow at the next scaling.
void GUIWindow::SetTemplate(GUIWindow* source) {
    templateWindow = source;
    if (!source) return;
    referenceWidth = source->referenceWidth;
    referenceHeight = source->referenceHeight;
    x = source->x;
    y = source->y;
    width = source->width;
    height = source->height;
    renderLevel = source->renderLevel;
    renderOnSaving = source->renderOnSaving;
    fontOffset = source->fontOffset;
    fontSize = source->fontSize;
    fontColor = source->fontColor;
    fontColorDisable = source->fontColorDisable;
}

// --- Items ---

bool GUIWindow::DropItem(GUIObject* target, GUIDynamic* held, const GUIPlaceArea* area) {
    // The kind bit is what justifies the static_cast below; a null target or another kind of
    // widget refuses the drop.
    if (!target || !(target->kindBits & kGuiPlaceKind)) return false;
    return static_cast<GUIPlace*>(target)->PlaceItem(held, area, true);
}

int32_t GUIWindow::TestDrop(GUIObject* target, GUIDynamic* held, DynArray<GUIPlaceCell*>* cells, GUIDynamic** first,
                            GUIPlaceArea* area) {
    if (!target || !(target->kindBits & kGuiPlaceKind)) return -1;
    return static_cast<GUIPlace*>(target)->TestPlacement(held, cells, first, area);
}

bool GUIWindow::PickUp(GUIObject* cell, bool alternative) {
    if (alternative || !cell) return false;
    if (cell->kindBits & kGuiDynamicKind) {
        auto* itemWidget = static_cast<GUIDynamic*>(cell);
        // An item lying in a place must leave through RemoveItem, so that the place gives it up
        // too. An item widget without a place falls through to the plain move below.
        if (itemWidget->place) {
            itemWidget->place->RemoveItem(itemWidget, &guiManager.dragWindow);
            return true;
        }
    }
    cell->MoveToWindow(&guiManager.dragWindow);
    return true;
}

bool GUIWindow::IdentifyItem(GUIObject* /*cell*/, bool clicked, bool /*flag*/) {
    // The mode ends when clicked is false; with clicked true nothing happens. Either way the
    // result is false, meaning the action was not taken.
    if (!clicked) guiManager.SetCursorMode(GUIManager::kCursorAllModes, false, true);
    return false;
}

bool GUIWindow::RepairItem(GUIObject* /*cell*/, bool clicked, bool /*flag*/) {
    if (!clicked) guiManager.SetCursorMode(GUIManager::kCursorAllModes, false, true);
    return false;
}

bool GUIWindow::OnItemAction(GUIObject* cell, bool /*alternative*/) {
    Item* item = ItemOfCell(cell);
    const int32_t mode = guiManager.cursorMode;
    const char* picture = "select";
    // Tested in order of priority, so when several mode bits are set the first match wins: repair
    // and drag together show "repair". With none of the four, "select" stays.
    if (mode & GUIManager::kCursorRepair) {
        picture = "repair";
    } else if (mode & GUIManager::kCursorIdentify) {
        picture = "identify";
    } else if (mode & GUIManager::kCursorReserve) {
        // The picture names what the action would do, so an already reserved item shows
        // "unreserve"; a cell without an item shows "reserve".
        picture = item && item->reserved ? "unreserve" : "reserve";
    } else if (mode & GUIManager::kCursorDrag) {
        picture = "drag";
    }
    guiManager.SetCursor(picture, 255);
    // Without an item the memo keeps its previous text. With one, the old text is cleared first,
    // and the virtual DescribeItem lets a derived window write its own description.
    if (item && guiManager.defaultMemo) {
        guiManager.defaultMemo->ClearText();
        DescribeItem(guiManager.defaultMemo, item, itemDescriptionFlags);
    }
    return false;
}

void GUIWindow::DescribeItem(GUIMemo* memo, Item* item, int32_t flags) {
    if (item) item->DescribeAllProperties(memo, static_cast<uint32_t>(flags));
}

bool GUIWindow::CanShow() {
    // Windows without the flag can be shown at any time. With it, a missing hero counts as not
    // dead, so the window can also be shown when the session has no hero.
    if (!deadBlok) return true;
    DynamicObject* hero = gameSession.GetHero();
    return !(hero && hero->IsDead());
}
