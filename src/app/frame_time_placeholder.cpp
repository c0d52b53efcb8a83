/*
 * Defines one shared double that is zero until set.
 */
#include "app/frame_time_placeholder.h"

double realFrameTime = 0.0;
