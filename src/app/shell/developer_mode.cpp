#include "app/shell/developer_mode.h"

uint8_t developerMode = 0;
