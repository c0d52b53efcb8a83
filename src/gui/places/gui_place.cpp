/*
 * Keeps a grid of cells on which item widgets lie and decides where a widget fits. The definition
 * gives the grid, the accepted item classes and an optional mirror partner, and scaling gives the
 * cell size that the placement code divides by. TestPlacement turns a widget's screen position
 * into a cell area, counts what is in the way and sets the highlight that Render draws. PlaceItem
 * checks or searches an area and enters the widget; RemoveItem takes it out again. The cells and
 * placedWidgets describe the same widgets and have to change together. Rows count upwards from 0
 * at the bottom.
 */
#include "gui/places/gui_place.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "characters/actor/actor.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "items/item.h"
#include "items/item_types.h"
#include "platform/render/render_device.h"
#include "screens/widgets/gui_dynamic.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of an item place.
constexpr auto kGuiPlaceKeys = MakeKeyTable("GUI PLACE", "gui/*",
    "cells",
    "acceptClass",
    "exceptClass",
    "mirror",
    "placeType",
    "inventory",
    "shortCutKeyVis",
    "preferMirror",
    "item");
const KeyTableRegistration kGuiPlaceKeysRegistered(kGuiPlaceKeys);

}  // namespace

namespace {

bool Contains(const DynArray<GUIDynamic*>& list, const GUIDynamic* widget) {
    for (GUIDynamic* entry : list)
        if (entry == widget) return true;
    return false;
}

}  // namespace

// A place accepts every item class until "acceptClass" or "exceptClass" narrows the mask. The kind
// bit is what other code tests before casting a GUIObject to GUIPlace.
GUIPlace::GUIPlace() : acceptedClasses(ItemTypeGroup(0xFFFFFFFFu)) { kindBits |= kGuiPlaceKind; }

GUIPlace::~GUIPlace() {
    Clear();
    // Widgets that still lie here lose their pointer to this place, and LinkPartner takes it out
    // of the partner, so neither keeps the address of a deleted place.
    for (GUIDynamic* widget : placedWidgets)
        if (widget->place == this) widget->place = nullptr;
    placedWidgets.Clear();
    LinkPartner(nullptr);
}

// Empties the grid only; placedWidgets keeps its entries.
void GUIPlace::Clear() {
    cells.clear();
    columns = rows = 0;
}

// --- Grid ---

bool GUIPlace::SetGrid(int32_t columnCount, int32_t rowCount) {
    // The old grid goes first, so a refused size leaves a place with no cells and not the former
    // ones.
    cells.clear();
    columns = rows = 0;
    cellWidth = cellHeight = 0;
    // Sizes are signed bytes: anything else would make a negative or wrapped grid.
    if (columnCount < 1 || columnCount > 127 || rowCount < 1 || rowCount > 127) return false;
    columns = static_cast<int8_t>(columnCount);
    rows = static_cast<int8_t>(rowCount);
    cells.resize(static_cast<size_t>(columnCount * rowCount));
    // Before the place has a screen size the cell size stays 0, and SetScreenSize works it out
    // later.
    if (screenWidth > 0 && screenHeight > 0) {
        cellWidth = screenWidth / static_cast<float>(columns);
        cellHeight = screenHeight / static_cast<float>(rows);
    }
    return true;
}

GUIPlaceCell* GUIPlace::CellAt(int32_t column, int32_t row) {
    // Cells lie row by row from the bottom: with 10 columns, column 3 of row 2 is index 23.
    // Outside the grid the result is null, which callers use as their range check.
    if (column < 0 || row < 0 || column >= columns || row >= rows) return nullptr;
    return &cells[static_cast<size_t>(column + row * columns)];
}

const GUIPlaceCell* GUIPlace::CellAt(int32_t column, int32_t row) const {
    return const_cast<GUIPlace*>(this)->CellAt(column, row);
}

// Rounds up to whole cells: with cells 32 wide, a widget of 64 takes 2 and one of 65 takes 3. It
// is 0 as long as the place has no cell size.
int32_t GUIPlace::CellsAcross(const GUIDynamic* widget) const {
    if (cellWidth <= 0) return 0;
    // An exact multiple of the cell size does not take one cell more.
    return static_cast<int32_t>(std::floor(widget->screenWidth / cellWidth - 0.00001f)) + 1;
}

int32_t GUIPlace::CellsUp(const GUIDynamic* widget) const {
    if (cellHeight <= 0) return 0;
    return static_cast<int32_t>(std::floor(widget->screenHeight / cellHeight - 0.00001f)) + 1;
}

void GUIPlace::SetScreenSize(int32_t screenW, int32_t screenH, int32_t referenceWidth, int32_t referenceHeight) {
    GUIObject::SetScreenSize(screenW, screenH, referenceWidth, referenceHeight);
    // Needs the screenWidth and screenHeight that the base method has just set.
    cellWidth = columns > 0 ? screenWidth / static_cast<float>(columns) : 0.0f;
    cellHeight = rows > 0 ? screenHeight / static_cast<float>(rows) : 0.0f;
}

// --- Keys ---

void GUIPlace::LoadCells(ParconCursor& cursor) {
    // The size comes first, then one number per cell. For 3 x 2 the first three numbers fill row 1
    // and the next three row 0; zero makes a cell unusable.
    const int32_t columnCount = cursor.NextInt(true, 0);
    const int32_t rowCount = cursor.NextInt(true, 0);
    if (!SetGrid(columnCount, rowCount)) {
        const ParconList* list = cursor.list;
        debugLog->Printf("\"%s\", line %d: place \"%s\": \"cells\" %d x %d refused (1 .. 127 each); the place has "
                         "no cells\n",
                         list->sourceFile ? list->sourceFile : "(text)", list->line, NameOrDash(this), columnCount,
                         rowCount);
        return;
    }
    // The first line of values is the top row.
    for (int32_t row = rows - 1; row >= 0; --row)
        for (int32_t column = 0; column < columns; ++column) CellAt(column, row)->usable = cursor.NextInt(true, 0);
}

// Keeps a pair mutual: both places point at each other, the caller with role 1 and the partner
// with role 2. Null dissolves the pair and sets the roles to 0.
void GUIPlace::LinkPartner(GUIPlace* partner) {
    // The former partner is released only if it still points back here; otherwise it belongs to
    // another pair by now.
    if (mirrorPartner && mirrorPartner->mirrorPartner == this) {
        mirrorPartner->mirrorPartner = nullptr;
        mirrorPartner->mirrorRole = 0;
    }
    mirrorPartner = partner;
    if (!partner) {
        mirrorRole = 0;
        return;
    }
    // A partner taken from another pair leaves that one first, so no third place goes on pointing
    // at it.
    if (partner->mirrorPartner && partner->mirrorPartner != this) partner->LinkPartner(nullptr);
    mirrorRole = 1;
    partner->mirrorPartner = this;
    partner->mirrorRole = 2;
}

bool GUIPlace::LoadKeyword(ParconCursor& cursor) {
    const char* key = cursor.CurrentText();
    if (!key) return false;
    if (std::strcmp(key, kGuiPlaceKeys("cells")) == 0) {
        LoadCells(cursor);
    } else if (std::strcmp(key, kGuiPlaceKeys("acceptClass")) == 0) {
        // Starts from an empty mask, so the classes named here replace all earlier ones.
        // "exceptClass" only takes bits away and therefore has to come after "acceptClass" to have
        // an effect beside it.
        acceptedClasses = 0;
        while (cursor.IsNextString()) acceptedClasses |= ItemTypeMaskFromName(cursor.NextString(true, nullptr), true);
    } else if (std::strcmp(key, kGuiPlaceKeys("exceptClass")) == 0) {
        while (cursor.IsNextString()) acceptedClasses &= ~ItemTypeMaskFromName(cursor.NextString(true, nullptr), true);
    } else if (std::strcmp(key, kGuiPlaceKeys("mirror")) == 0) {
        const char* partnerName = cursor.NextString(true, nullptr);
        GUIObject* found = ownerWindow ? ownerWindow->FindWidget(partnerName, 0) : nullptr;
        // The kind bit proves that the widget found is a place, which the cast relies on. A place
        // cannot be its own mirror.
        if (found && found != this && (found->kindBits & kGuiPlaceKind)) LinkPartner(static_cast<GUIPlace*>(found));
    } else if (std::strcmp(key, kGuiPlaceKeys("placeType")) == 0) {
        // The list counts its keyword too, so more than 2 entries means a second value, whose
        // flags are added to the first.
        const bool second = cursor.list->count > 2;
        placeType = ParsePlaceFlags(cursor.NextString(true, nullptr));
        if (second) placeType |= ParsePlaceFlags(cursor.NextString(false, nullptr));
    } else if (std::strcmp(key, kGuiPlaceKeys("inventory")) == 0) {
        // The value is read and dropped.
        cursor.NextInt(true, 0);
    } else if (std::strcmp(key, kGuiPlaceKeys("shortCutKeyVis")) == 0) {
        cursor.NextString(true, nullptr);
    } else if (std::strcmp(key, kGuiPlaceKeys("preferMirror")) == 0 || std::strcmp(key, kGuiPlaceKeys("item")) == 0) {
        // Accepted; they change nothing.
    } else {
        // Keys that are not a place's own go to the base class, whose answer tells whether they
        // are known at all.
        return GUIObject::LoadKeyword(cursor);
    }
    return true;
}

// --- Copies ---

std::unique_ptr<GUIObject> GUIPlace::Clone() const {
    auto copy = std::make_unique<GUIPlace>();
    copy->CopyFrom(*this);
    return copy;
}

// Copies the layout and rules but no items. mirrorPartner is not copied either, because it names a
// place of the source; LinkParent finds the copy's own partner later, using the role copied here.
void GUIPlace::CopyFrom(const GUIObject& source) {
    GUIObject::CopyFrom(source);
    // From a source that is no place only the base part is copied.
    if (!(source.kindBits & kGuiPlaceKind) || &source == this) return;
    const auto& other = static_cast<const GUIPlace&>(source);
    cellWidth = other.cellWidth;
    cellHeight = other.cellHeight;
    columns = other.columns;
    rows = other.rows;
    // Fresh cells are made and only usable is taken over; copying whole cells would make the new
    // grid point at widgets lying in the source.
    cells.assign(other.cells.size(), GUIPlaceCell{});
    for (size_t i = 0; i < cells.size(); ++i) cells[i].usable = other.cells[i].usable;
    acceptedClasses = other.acceptedClasses;
    mirrorRole = other.mirrorRole;
    placeType = other.placeType;
}

// Pairs a copied place with the widget in its own window that bears the name of the source's
// partner. Nothing is linked if that widget is not there.
void GUIPlace::LinkParent(const GUIObject& source) {
    GUIObject::LinkParent(source);
    if (!(source.kindBits & kGuiPlaceKind) || !ownerWindow) return;
    const auto& other = static_cast<const GUIPlace&>(source);
    if (!other.mirrorPartner || other.mirrorPartner->name.empty()) return;
    GUIObject* found = ownerWindow->widgets.Find(other.mirrorPartner->name.c_str(), kGuiPlaceKind);
    if (!found || found == this) return;
    auto* partner = static_cast<GUIPlace*>(found);
    // Saved first, because LinkPartner(nullptr) sets mirrorRole to 0.
    const int32_t role = mirrorRole;
    // Both leave their earlier pairs first: a place still naming this one after it is gone would
    // reach a deleted place.
    LinkPartner(nullptr);
    partner->LinkPartner(nullptr);
    mirrorPartner = partner;
    partner->mirrorPartner = this;
    // Each side keeps the role its template had.
    mirrorRole = role;
    partner->mirrorRole = role == 1 ? 2 : 1;
}

// --- Input ---

void GUIPlace::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    GUIObject::HandleInput(mouseAllowed, keyboardAllowed);
    // The highlight is wiped on every input pass, so it shows only if TestPlacement sets it again
    // before drawing.
    highlightWidth = highlightHeight = 0;
    placeable = false;
}

bool GUIPlace::HitTest() {
    if (!GUIObject::HitTest()) return false;
    if (cellWidth <= 0 || cellHeight <= 0) return false;
    const auto column = static_cast<int32_t>((guiManager.mouseX - left) / cellWidth);
    // The mouse is measured from the top but rows count from the bottom. With 4 rows of height 32
    // and the mouse 40 below the top, the division gives 1 and the row is 2. Over an unusable cell
    // the place is not hit.
    const int32_t row = rows - static_cast<int32_t>((guiManager.mouseY - top) / cellHeight) - 1;
    const GUIPlaceCell* cell = CellAt(column, row);
    return cell && cell->usable != 0;
}

void GUIPlace::OnOver() {
    // Enters the place among the manager's drop targets while the mouse is over it.
    guiManager.dropTargets.Append(this);
    GUIObject::OnOver();
}

// --- Drawing ---

void GUIPlace::Render() {
    if (!childrenShown) {
        GUIObject::Render();
        return;
    }
    // Holds the children back from the base Render, so that the cell colours and the highlight
    // come after the place's own pictures and under the items. The flag is restored before
    // RenderChildren draws them.
    childrenShown = false;
    GUIObject::Render();
    childrenShown = true;
    if (renderDevice) {
        renderDevice->SetTexture(0, 0);
        const float deviceHeight = static_cast<float>(renderDevice->height);
        for (int32_t row = 0; row < rows; ++row) {
            for (int32_t column = 0; column < columns; ++column) {
                const GUIDynamic* widget = CellAt(column, row)->itemWidget;
                if (!widget) continue;
                // Screen positions grow downwards while the drawing counts from the bottom, so y
                // is flipped. With a device height of 600, screenY 500 and cells 32 high, row 1
                // starts at 132.
                const Vec3 corner{column * cellWidth + screenX, row * cellHeight + deviceHeight - screenY, 0.0f};
                DrawQuad(corner, cellWidth, cellHeight, widget->GetUnderColour());
            }
        }
        if (highlightWidth != 0) {
            const uint32_t colour = guiManager.colorsUnderDyn[placeable ? 1 : 2];
            DrawQuad(Vec3{static_cast<float>(highlightX), deviceHeight - static_cast<float>(highlightY), 0.0f},
                     static_cast<float>(highlightWidth), static_cast<float>(highlightHeight), colour);
        }
    }
    RenderChildren();
}

// --- Placement ---

bool GUIPlace::AcceptsItem(const GUIDynamic* widget) const {
    // Every class bit of the widget must be in the mask. Class bits 6 against a mask of 2 leave 4
    // over, so the widget is refused; a widget without class bits passes.
    return widget && (widget->itemClass & ~acceptedClasses) == 0;
}

// Returns -1 if the area leaves the grid or touches an unusable cell, 0 if nothing is in the way,
// 1 if a single widget is, and more if it cannot be placed. Both 0 and 1 count as placeable, and
// the widget in the way is given through first. On -1 first is not written, so callers must look
// at the result before it.
int32_t GUIPlace::TestPlacement(GUIDynamic* widget, DynArray<GUIPlaceCell*>* cellList, GUIDynamic** first,
                                GUIPlaceArea* area) {
    placeable = false;
    // Before scaling (or for a place of no size) there are no cells to divide into.
    if (!widget || cellWidth <= 0 || cellHeight <= 0 || columns <= 0 || rows <= 0) {
        if (cellList) cellList->Clear();
        return -1;
    }
    const int32_t nx = CellsAcross(widget);
    const int32_t ny = CellsUp(widget);
    // Edges are in cells, with the vertical ones counted upwards from the place's bottom. A widget
    // two cells wide at 2.3 ends at 4.3; its left edge is nearer to a boundary, so it takes
    // columns 2 and 3. At 2.7 it ends at 4.7, the right edge wins, and it takes columns 3 and 4.
    const double leftEdge = (widget->screenX - screenX) / cellWidth;
    const double bottomEdge = (screenY - widget->screenY) / cellHeight;
    const double rightEdge = leftEdge + widget->screenWidth / cellWidth;
    const double topEdge = bottomEdge + widget->screenHeight / cellHeight;
    // The edge nearer to a cell boundary wins; a tie anchors the right (top) edge.
    int32_t x0, x1, y0, y1;
    if (std::ceil(rightEdge) - rightEdge > leftEdge - std::floor(leftEdge)) {
        x0 = static_cast<int32_t>(std::floor(leftEdge));
        x1 = x0 + nx - 1;
    } else {
        x1 = static_cast<int32_t>(std::ceil(rightEdge)) - 1;
        x0 = x1 - nx + 1;
    }
    if (std::ceil(topEdge) - topEdge > bottomEdge - std::floor(bottomEdge)) {
        y0 = static_cast<int32_t>(std::floor(bottomEdge));
        y1 = y0 + ny - 1;
    } else {
        y1 = static_cast<int32_t>(std::ceil(topEdge)) - 1;
        y0 = y1 - ny + 1;
    }
    if (area) *area = GUIPlaceArea{x0, y0, x1, y1};
    // The area has already been handed out by now, so a caller can get one that lies partly off
    // the grid.
    if (x0 < 0 || x1 > columns - 1 || y0 < 0 || y1 > rows - 1) return -1;

    // Verdict 0, also used without a window, leaves the decision to the tests below. Any other
    // value skips the tests for occupied cells and item class; 2 starts the count at 255, which is
    // never placeable, and 1 also leaves the highlight unchanged.
    const int32_t verdict = ownerWindow ? ownerWindow->CanAcceptItem(this, widget) : 0;
    int32_t count = verdict == 2 ? 255 : 0;
    GUIDynamic* found = nullptr;
    if (cellList) cellList->Clear();
    for (int32_t row = y0; row <= y1; ++row) {
        for (int32_t column = x0; column <= x1; ++column) {
            GUIPlaceCell* cell = CellAt(column, row);
            if (cell->usable == 0) {
                // Clears the cells gathered so far, so the caller never gets part of an area.
                if (cellList) cellList->Clear();
                return -1;
            }
            if (cell->itemWidget && verdict == 0) {
                // One widget covering several of the cells counts once. Each cell of a second
                // widget adds one more, so two different widgets always reach 2 and refuse the
                // area.
                if (cell->itemWidget != found) ++count;
                if (!found) found = cell->itemWidget;
            }
            if (cellList) cellList->Append(cell);
        }
    }
    // A wrong class adds enough to pass the limit of 2 even when all cells are free.
    if (verdict == 0 && !AcceptsItem(widget)) count += 255;

    // The same cells of the partner are tested too. A widget there is in the way if either of the
    // two is a mirror widget or if they share a class bit. Comparing with found keeps one already
    // met from being counted again.
    if (GUIPlace* partner = mirrorPartner) {
        for (int32_t row = y0; row <= y1; ++row) {
            for (int32_t column = x0; column <= x1; ++column) {
                const GUIPlaceCell* cell = partner->CellAt(column, row);
                GUIDynamic* other = cell ? cell->itemWidget : nullptr;
                if (!other || verdict != 0) continue;
                if (widget->mirror || other->mirror || (other->itemClass & widget->itemClass)) {
                    if (other != found) ++count;
                    if (!found) found = other;
                }
            }
        }
        // A mirror widget is highlighted on both places, in the same cells but with the partner's
        // own cell size and position.
        if (widget->mirror) {
            if (verdict != 1) {
                partner->highlightX = static_cast<int32_t>(x0 * partner->cellWidth + partner->screenX);
                partner->highlightY = static_cast<int32_t>(partner->screenY - y0 * partner->cellHeight);
                partner->highlightWidth = static_cast<int32_t>(nx * partner->cellWidth);
                partner->highlightHeight = static_cast<int32_t>(ny * partner->cellHeight);
            }
            partner->placeable = count < 2;
        }
    }
    if (verdict != 1) {
        highlightX = static_cast<int32_t>(x0 * cellWidth + screenX);
        highlightY = static_cast<int32_t>(screenY - y0 * cellHeight);
        highlightWidth = static_cast<int32_t>(nx * cellWidth);
        highlightHeight = static_cast<int32_t>(ny * cellHeight);
    }
    placeable = count < 2;
    if (first) *first = found;
    return count;
}

// Stricter than TestPlacement: a single occupied cell refuses the area, and cells off the grid do
// so too. Item classes and the window's verdict are not asked here.
bool GUIPlace::IsAreaFree(const GUIDynamic* widget, const GUIPlaceArea& area) const {
    if (!widget || area.x0 > area.x1 || area.y0 > area.y1) return false;
    for (int32_t row = area.y0; row <= area.y1; ++row) {
        for (int32_t column = area.x0; column <= area.x1; ++column) {
            const GUIPlaceCell* cell = CellAt(column, row);
            // The widget's own cells are taken as well: every caller takes a widget out of its place
            // before putting it down, and a search for room must not answer where it already lies.
            if (!cell || cell->usable == 0 || cell->itemWidget) return false;
            // On the partner only mirror widgets matter: the area is refused if this widget or the
            // one lying there is such a one.
            if (!mirrorPartner) continue;
            const GUIPlaceCell* mirrored = mirrorPartner->CellAt(column, row);
            const GUIDynamic* other = mirrored ? mirrored->itemWidget : nullptr;
            if (other && (widget->mirror || other->mirror)) return false;
        }
    }
    return true;
}

bool GUIPlace::FindFreeArea(GUIDynamic* widget, GUIPlaceArea& area) {
    if (!widget) return false;
    const int32_t nx = CellsAcross(widget);
    const int32_t ny = CellsUp(widget);
    if (nx < 1 || ny < 1) return false;
    // The last column and row at which the widget can start: 10 columns and a widget 3 wide allow
    // the starts 0 to 7. A negative value means it is larger than the grid.
    const int32_t maxX = columns - nx;
    const int32_t maxY = rows - ny;
    if (maxX < 0 || maxY < 0) return false;
    // The place's own flags go before the widget's. If they name no corner, nothing is searched
    // and the answer is false.
    const uint32_t bits = placeType ? placeType : widget->autoPlace;
    // Each corner fixes where the columns and rows start: from the left or right, from the top or
    // bottom.
    static const struct {
        uint32_t bit;
        bool fromRight;
        bool fromTop;
    } kCorners[] = {{kPlaceLeftTop, false, true},
                    {kPlaceRightTop, true, true},
                    {kPlaceLeftBottom, false, false},
                    {kPlaceRightBottom, true, false}};
    // With kPlaceRow a whole row is tried before the next one, otherwise a whole column. From the
    // left top of a 10 x 4 grid, a widget of one cell tries (0,3), (1,3) and so on, then (0,2).
    const bool rowsOuter = (bits & kPlaceRow) != 0;
    // Each corner walks through every possible start, so with several corners set the first one in
    // the table decides where the widget goes.
    for (const auto& corner : kCorners) {
        if (!(bits & corner.bit)) continue;
        for (int32_t outer = 0; outer <= (rowsOuter ? maxY : maxX); ++outer) {
            for (int32_t inner = 0; inner <= (rowsOuter ? maxX : maxY); ++inner) {
                const int32_t i = rowsOuter ? inner : outer;  // column step
                const int32_t j = rowsOuter ? outer : inner;  // row step
                const int32_t x = corner.fromRight ? maxX - i : i;
                const int32_t y = corner.fromTop ? maxY - j : j;
                const GUIPlaceArea candidate{x, y, x + nx - 1, y + ny - 1};
                if (IsAreaFree(widget, candidate)) {
                    area = candidate;
                    return true;
                }
            }
        }
    }
    return false;
}

// An item can be put down before the place was ever scaled; with a cell size of 0 it would take 0
// cells and FindFreeArea would fail.
void GUIPlace::EnsureScaled() {
    if (screenWidth > 0 || !renderDevice || !ownerWindow) return;
    const int32_t deviceWidth = renderDevice->width;
    const int32_t deviceHeight = renderDevice->height;
    if (ownerWindow->screenWidth != deviceWidth && ownerWindow->screenHeight != deviceHeight)
        ownerWindow->SetScreenSize(deviceWidth, deviceHeight, false);
    SetScreenSize(deviceWidth, deviceHeight, ownerWindow->referenceWidth, ownerWindow->referenceHeight);
}

// Centres the widget in its cells: in an area 64 wide, one of 50 starts 7 to the right of the
// area's edge. The vertical part is subtracted because screen positions grow downwards from the
// top.
void GUIPlace::CentreOn(GUIDynamic* widget, const GUIPlaceArea& area) const {
    const float across = static_cast<float>(area.x1 - area.x0 + 1) * cellWidth;
    const float up = static_cast<float>(area.y1 - area.y0 + 1) * cellHeight;
    widget->MoveTo(area.x0 * cellWidth + screenX + (across - widget->screenWidth) / 2,
                   screenY - area.y0 * cellHeight - (up - widget->screenHeight) / 2);
}

// Puts a widget into the given area or, with null, into the first free one. Each failure returns
// before the widget leaves its old place, so it stays where it was. notify governs only the call
// to the window's OnPlaceItemAdded.
bool GUIPlace::PlaceItem(GUIDynamic* widget, const GUIPlaceArea* given, bool notify) {
    if (!widget || !ownerWindow) return false;
    // Mirror widgets are entered in the place with role 1. The call is passed on once, because the
    // partner does not have role 2.
    if (widget->mirror && mirrorRole == 2 && mirrorPartner) return mirrorPartner->PlaceItem(widget, given, true);
    EnsureScaled();
    // The widget's screen size must be at this window's scale before it is divided into cells.
    if (renderDevice)
        widget->SetScreenSize(renderDevice->width, renderDevice->height, ownerWindow->referenceWidth,
                              ownerWindow->referenceHeight);
    GUIPlaceArea area;
    if (given) {
        area = *given;
        if (!IsAreaFree(widget, area)) return false;
    } else if (!FindFreeArea(widget, area)) {
        return false;
    }
    // Saved arrangements reach here too: an area off the grid never touches the cells.
    if (area.x0 < 0 || area.y0 < 0 || area.x1 >= columns || area.y1 >= rows || area.x0 > area.x1 ||
        area.y0 > area.y1)
        return false;
    // Must come before the cells are written: if the widget already lies in this place, RemoveItem
    // would wipe its new cells as well. Passing ownerWindow keeps the widget in a window.
    if (widget->place) widget->place->RemoveItem(widget, ownerWindow);
    for (int32_t row = area.y0; row <= area.y1; ++row)
        for (int32_t column = area.x0; column <= area.x1; ++column) CellAt(column, row)->itemWidget = widget;
    if (!Contains(placedWidgets, widget)) placedWidgets.Append(widget);
    if (widget->ownerWindow) {
        widget->MoveToWindow(ownerWindow);
    } else {
        ownerWindow->AddWidget(widget);
    }
    // Set before the hooks below, so they already find the widget in its new place.
    widget->place = this;
    CentreOn(widget, area);
    OnItemPlaced(widget);
    widget->OnPlaced();
    if (notify) ownerWindow->OnPlaceItemAdded(this, widget);
    AddChild(widget);
    return true;
}

// Drops the pointers between place and widget without calling hooks or changing windows or the
// child list. The widget must still exist, as its place field is read.
void GUIPlace::ForgetWidget(GUIDynamic* widget) {
    for (GUIPlaceCell& cell : cells)
        if (cell.itemWidget == widget) cell.itemWidget = nullptr;
    placedWidgets.RemoveAll(widget);
    if (widget->place == this) widget->place = nullptr;
}

// Takes a widget out and moves it to the target window. With a null target it ends in no window,
// and the caller has to keep or delete it.
void GUIPlace::RemoveItem(GUIDynamic* widget, GUIWindow* target) {
    if (!widget) return;
    // A mirror widget may be entered in the partner only. The partner's list is checked first, so
    // the call cannot go back and forth between the two.
    if (mirrorPartner && !Contains(placedWidgets, widget) && Contains(mirrorPartner->placedWidgets, widget)) {
        mirrorPartner->RemoveItem(widget, target);
        return;
    }
    for (GUIPlaceCell& cell : cells)
        if (cell.itemWidget == widget) cell.itemWidget = nullptr;
    placedWidgets.RemoveAll(widget);
    if (target) {
        if (widget->ownerWindow) {
            widget->MoveToWindow(target);
        } else {
            target->AddWidget(widget);
        }
    } else if (widget->ownerWindow) {
        widget->ownerWindow->RemoveWidget(widget);
    }
    OnItemRemoved(widget);
    widget->OnRemovedFromPlace();
    // The two hooks above still see the old place, the window's hook below does not. The test
    // leaves the field alone if a hook has already given the widget another place.
    if (widget->place == this) widget->place = nullptr;
    if (ownerWindow) ownerWindow->OnPlaceItemRemoved(this, widget);
    RemoveChild(widget);
}

// With a target the widgets live on in that window. Without one they are deleted, and with
// deleteItems their items too; otherwise the items remain.
void GUIPlace::RemoveAllItems(GUIWindow* target, bool deleteItems) {
    while (placedWidgets.count > 0) {
        GUIDynamic* widget = placedWidgets[0];
        RemoveItem(widget, target);
        placedWidgets.RemoveAll(widget);  // a window hook may not put it back
        if (target) continue;
        if (deleteItems && widget->item) {
            Item* item = widget->item;
            // Item and widget are parted before either is deleted, and an owner that is an actor
            // gives the item up first, so nobody keeps a pointer to it.
            item->DetachGuiObject(widget);
            widget->item = nullptr;
            if (Actor* actor = AsActor(item->owner)) actor->RemoveItem(item, true);
            delete item;
        }
        delete widget;
    }
}

// Reserved items are taken out even if no list is given for them; the others only if other is
// given. Their widgets go to the holder window and are not deleted. The result counts the reserved
// ones alone.
int32_t GUIPlace::TakeOutReserved(DynArray<Item*>* reserved, DynArray<Item*>* other) {
    // Works on a copy, since RemoveItem shortens placedWidgets during the loop.
    const std::vector<GUIDynamic*> pass(placedWidgets.begin(), placedWidgets.end());
    int32_t taken = 0;
    for (GUIDynamic* widget : pass) {
        Item* item = widget->item;
        if (!item) continue;
        if (item->reserved) {
            RemoveItem(widget, &guiManager.holderWindow);
            if (reserved) reserved->Append(item);
            ++taken;
        } else if (other) {
            RemoveItem(widget, &guiManager.holderWindow);
            other->Append(item);
        }
    }
    return taken;
}

// Gives the smallest rectangle around the widget's usable cells, both ends included. If the widget
// is not here, the result is false and area stays untouched.
bool GUIPlace::GetItemBounds(GUIDynamic* widget, GUIPlaceArea& area) {
    bool found = false;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            const GUIPlaceCell* cell = CellAt(column, row);
            if (cell->usable == 0 || cell->itemWidget != widget) continue;
            if (!found) {
                area = GUIPlaceArea{column, row, column, row};
                found = true;
            }
            area.x0 = std::min(area.x0, column);
            area.y0 = std::min(area.y0, row);
            area.x1 = std::max(area.x1, column);
            area.y1 = std::max(area.y1, row);
        }
    }
    return found;
}

// The index follows the order of placedWidgets, not the cells. The result can also be null for a
// valid index, when the widget has no item.
Item* GUIPlace::GetItem(int32_t index) const {
    if (index < 0 || index >= placedWidgets.count) return nullptr;
    return placedWidgets[index]->item;
}

// Appends to what the list already holds and returns only the number added; widgets without an
// item are passed over.
int32_t GUIPlace::CollectItems(DynArray<Item*>& items) const {
    int32_t appended = 0;
    for (GUIDynamic* widget : placedWidgets) {
        if (!widget->item) continue;
        items.Append(widget->item);
        ++appended;
    }
    return appended;
}
