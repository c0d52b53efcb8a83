#pragma once
// Stand-in until the script task scheduler lands: whether the scheduler is inside a script task
// (the scheduler's current task is set). The texture manager keeps released textures alive while
// it is set.

#include <cstdint>

extern uint8_t scriptTasksRunning;
