#pragma once
// Stand-in for the frame render's frames-per-second counter until the frame loop is built; the
// frame render counts every frame on it and the scripts read its result.

#include "foundation/clock.h"

extern FpsCounter fpsCounter;
