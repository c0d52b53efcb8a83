/*
 * Gives the quad index table's builder an empty body, so calling it does nothing.
 */
#include "world/quad_index_placeholder.h"

void BuildQuadIndexTable() {}
