/*
 * Defines the script task flag, which starts out as 0.
 */
#include "game/bindings/script_task_flags.h"

uint8_t scriptTasksRunning = 0;
