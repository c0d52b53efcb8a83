/*
 * Storage for two process-wide flag bytes, both clear at start.
 */
#include "app/shell/developer_mode.h"

uint8_t developerMode = 0;
uint8_t gameMode = 0;
