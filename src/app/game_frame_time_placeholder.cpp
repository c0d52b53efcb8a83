/*
 * Defines a shared double, separate from realFrameTime, starting at zero.
 */
#include "app/game_frame_time_placeholder.h"

double frameTime = 0.0;
