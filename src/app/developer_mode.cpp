/*
 * Defines one program-wide byte, which starts at 0.
 */
#include "app/developer_mode.h"

uint8_t developerMode = 0;
