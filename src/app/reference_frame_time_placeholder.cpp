/*
 * Defines the step; at 0.05 seconds, twenty make one second.
 */
#include "app/reference_frame_time_placeholder.h"

float referenceFrameTime = 0.05f;
