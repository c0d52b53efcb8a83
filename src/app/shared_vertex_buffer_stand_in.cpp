/*
 * Holds the handle of the shared vertex buffer, starting at zero.
 */
#include "app/shared_vertex_buffer_stand_in.h"

int sharedVertexBuffer = 0;
