// The location editor's grid, cell planes and selection axes.

#include "world/location.h"

void Location::DrawCellPlane(int /*x0*/, int /*x1*/, int /*z0*/, int /*z1*/, float /*height*/, uint32_t /*argb*/,
                             float /*uStart*/, float /*vStart*/, float /*uEnd*/, float /*vEnd*/) {}

void Location::DrawEditorGrid(int /*width*/, int /*depth*/, float /*height*/, uint32_t /*argb*/, uint8_t /*flags*/) {}

void Location::DrawGridRect(int /*x0*/, int /*x1*/, int /*z0*/, int /*z1*/, float /*height*/, uint32_t /*argb*/,
                            uint8_t /*flags*/) {}

void Location::DrawSelectionAxes(GameObject* /*object*/) {}
