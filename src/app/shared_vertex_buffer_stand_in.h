#pragma once
// The shared vertex buffer's handle is defined by device bring-up (foundation/basic_draw.h).

#include "foundation/basic_draw.h"
