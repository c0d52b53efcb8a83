/*
 * Defines the repair cursor mode, which starts at 0, off.
 */
#include "game/repair_mode_placeholder.h"

int repairMode = 0;
