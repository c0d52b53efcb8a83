#pragma once
// The PLACE widget: a grid of cells holding item widgets (inventories, equipment slots, shop
// shelves). It tests drops at the mouse, highlights the area a drop would take, finds free areas for
// automatic placement, places and removes item widgets, can be paired with a second place of the
// same window ("mirror": the two hands), and saves its arrangement in saved games.
//
// Cells: C columns and R rows (1 .. 127). Cell (x, y) has column x from the left and row y from the
// bottom; the cells are stored row after row from the bottom (index x + y * C).
//
// Keys (after the widget base's): "cells" C R then R lines of C usable values, top row first;
// "acceptClass" / "exceptClass" class words; "mirror" widget name; "placeType" word [word];
// "preferMirror", "inventory", "item" and "shortCutKeyVis" are accepted and change nothing.
//
// Ownership: the place's window owns the placed item widgets; the place only refers to them.

#include <cstdint>
#include <vector>

#include "foundation/containers/dyn_array.h"
#include "gui/places/gui_object.h"

struct Chunk;
class ChunkReader;
class ChunkWriter;
class GUIDynamic;
class GUIWindow;
class Item;

// One square of a place's grid.
struct GUIPlaceCell {
    GUIDynamic* itemWidget = nullptr;  // the widget covering the square
    int32_t usable = 0;                // 0: no item can lie here
};

// Cell coordinates, inclusive: first column, first row, last column, last row.
struct GUIPlaceArea {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Automatic placement bits of places and item widgets.
constexpr uint32_t kPlaceLeftTop = 1;
constexpr uint32_t kPlaceRightTop = 2;
constexpr uint32_t kPlaceLeftBottom = 4;
constexpr uint32_t kPlaceRightBottom = 8;
constexpr uint32_t kPlaceColumn = 16;
constexpr uint32_t kPlaceRow = 32;

class GUIPlace : public GUIObject {
public:
    GUIPlace();
    // Lets go of the placed widgets (their window keeps them) and of the partner.
    ~GUIPlace() override;

    // Deletes the grid (the widget base's clear does not run).
    void Clear() override;
    bool LoadKeyword(ParconCursor& cursor) override;
    std::unique_ptr<GUIObject> Clone() const override;
    // The grid, usable values, accepted classes, mirror role and place type; not the placed
    // widgets, highlight or partner.
    void CopyFrom(const GUIObject& source) override;
    // The widget named like the template's partner becomes this clone's partner.
    void LinkParent(const GUIObject& source) override;
    // A highlight lasts one frame: cleared after the base step.
    void HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    void Render() override;
    void SetScreenSize(int32_t screenW, int32_t screenH, int32_t referenceWidth, int32_t referenceHeight) override;
    // The widget's rectangle and a usable cell under the mouse.
    bool HitTest() override;
    // Offers the place as a drop target for this frame.
    void OnOver() override;

    // The drop test of the widget at its screen position: -1 outside the grid or over a square that
    // is no cell, 0 a free area, 1 one item widget under the area (a swap), 2 or more several or a
    // refusal. cells gets the covered cells, first the first widget met, area the snapped area.
    virtual int32_t TestPlacement(GUIDynamic* widget, DynArray<GUIPlaceCell*>* cells, GUIDynamic** first,
                                  GUIPlaceArea* area);
    // The widget leaves the place: into target (or out of the place's window without one), no
    // longer the place's child.
    virtual void RemoveItem(GUIDynamic* widget, GUIWindow* target);
    // The first free area for the widget in the order of the place type (or the widget's own bits).
    virtual bool FindFreeArea(GUIDynamic* widget, GUIPlaceArea& area);
    // Puts the widget on the area (or on a free one for null); false when it does not fit.
    virtual bool PlaceItem(GUIDynamic* widget, const GUIPlaceArea* area, bool notify);
    // The bounds of the usable cells holding the widget; false when there are none.
    virtual bool GetItemBounds(GUIDynamic* widget, GUIPlaceArea& area);
    virtual void OnItemPlaced(GUIDynamic* /*widget*/) {}
    virtual void OnItemRemoved(GUIDynamic* /*widget*/) {}

    // A new empty grid; refused (no grid, a log line) unless both sizes are 1 .. 127.
    bool SetGrid(int32_t columnCount, int32_t rowCount);
    // Every class bit of the widget is among the accepted classes.
    bool AcceptsItem(const GUIDynamic* widget) const;
    // Every cell of the area is usable and empty (cells the widget itself covers are not), and no
    // widget lies on the same cells of the partner when it or the given widget has the mirror flag.
    bool IsAreaFree(const GUIDynamic* widget, const GUIPlaceArea& area) const;
    // Removes every placed widget into target; without one the widgets are deleted, and with
    // deleteItems their items too (taken from their owners first).
    void RemoveAllItems(GUIWindow* target, bool deleteItems);
    // Moves the widgets of reserved items (and, with other, of the rest) into the manager's holder
    // window, appending their items; returns the number of reserved items.
    int32_t TakeOutReserved(DynArray<Item*>* reserved, DynArray<Item*>* other);
    // The item of the index-th placed widget; null outside the range or without an item.
    Item* GetItem(int32_t index) const;
    // Appends the item of every placed widget that has one; returns how many.
    int32_t CollectItems(DynArray<Item*>& items) const;
    // The arrangement under name: with items a list of "itms" and "set", without them the "set"
    // array alone. Nothing when no widget is placed.
    void SaveItems(ChunkWriter& writer, const char* name, bool withItems) const;
    // Reads a list written with items; the items the arrangement does not place go to the manager's
    // holder window.
    void LoadItems(Chunk* list);
    // Places the widgets of the listed items on the saved areas (id and packed area pairs).
    void ApplyArrangement(ChunkReader& reader, const DynArray<Item*>& items);
    // Null outside the grid.
    GUIPlaceCell* CellAt(int32_t column, int32_t row);
    const GUIPlaceCell* CellAt(int32_t column, int32_t row) const;
    // The widget's size in cells; 0 while the cell size is 0.
    int32_t CellsAcross(const GUIDynamic* widget) const;
    int32_t CellsUp(const GUIDynamic* widget) const;
    // A destroyed widget leaves the cells and the placed list without further calls.
    void ForgetWidget(GUIDynamic* widget);

    // --- Fields, in the order of the place's data ---
    float cellWidth = 0, cellHeight = 0;  // pixels
    int8_t columns = 0, rows = 0;
    std::vector<GUIPlaceCell> cells;      // columns * rows, row after row from the bottom
    DynArray<GUIDynamic*> placedWidgets;  // in placement order, each once
    int32_t highlightX = 0, highlightY = 0, highlightWidth = 0, highlightHeight = 0;
    bool placeable = false;
    uint32_t acceptedClasses;  // item class groups the place takes
    int32_t mirrorRole = 0;    // 1: this place named the partner; 2: the partner named this place
    GUIPlace* mirrorPartner = nullptr;
    uint32_t placeType = 0;    // 0: the widget's own automatic placement bits

private:
    // The grid that "cells" gives: C R and the usable values, top row first.
    void LoadCells(ParconCursor& cursor);
    void LinkPartner(GUIPlace* partner);
    // Scales the place (and its window) to the device when it has not been scaled yet.
    void EnsureScaled();
    void CentreOn(GUIDynamic* widget, const GUIPlaceArea& area) const;
};
