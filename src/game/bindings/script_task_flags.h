#pragma once
// Whether the script task list is inside a script task: the list sets it with its current task
// (script/script_tasks.h). The texture manager keeps released textures alive while it is set; it
// lives apart so that the texture manager need not include the script host.

#include <cstdint>

extern uint8_t scriptTasksRunning;
