#pragma once
// Stand-in for the PLACE widget until the item grids land: the cell and area records and the three
// operations the window's drag and drop calls. Nothing makes a place yet, and a stand-in place has
// no grid: every drop test fails and nothing can be placed.

#include <cstdint>

#include "foundation/dyn_array.h"
#include "gui/gui_object.h"

class GUIDynamic;
class GUIWindow;

// One square of a place's grid.
struct GUIPlaceCell {
    GUIDynamic* itemWidget = nullptr;  // the widget covering the square
    int32_t usable = 0;                // 0: no item can lie here
};

// Cell coordinates, inclusive: first column, first row, last column, last row.
struct GUIPlaceArea {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class GUIPlace : public GUIObject {
public:
    GUIPlace() { kindBits |= kGuiPlaceKind; }

    // The drop test of the widget at its screen position: -1 outside the grid or over a square that
    // is no cell, else the number of item widgets under the area. Always -1 here.
    virtual int32_t TestPlacement(GUIDynamic* widget, DynArray<GUIPlaceCell*>* cells, GUIDynamic** first,
                                  GUIPlaceArea* area);
    // The widget leaves the place: into target (or out of the place's window without one), no
    // longer the place's child.
    virtual void RemoveItem(GUIDynamic* widget, GUIWindow* target);
    // Puts the widget on the area (or on a free one for null); false when it does not fit. Always
    // false here.
    virtual bool PlaceItem(GUIDynamic* widget, const GUIPlaceArea* area, bool notify);
};
