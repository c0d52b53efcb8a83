/*
 * Defines the one counter shared by the whole program.
 */
#include "app/fps_counter_placeholder.h"

FpsCounter fpsCounter;
