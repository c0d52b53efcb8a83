// Placement rectangles of texture sheets and tile models, and their outlines.
#include "world/location.h"

// Stand-ins until the placement rectangles land.
bool Location::TextureSetRect(GridRect&) const { return false; }
bool Location::TileModelRect(GridRect&) const { return false; }
void Location::DrawCellRectOutline(const GridRect&, uint32_t, float, uint32_t, int) {}
void Location::DrawVertexRectOutline(const GridRect&, uint32_t, float, uint32_t, int) {}
