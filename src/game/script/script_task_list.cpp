/*
 * Holds the global task list; Init clears it before setting the new capacity.
 */
#include "game/script/script_task_list.h"

ScriptTaskList scriptTaskList;

void ScriptTaskList::Init(int32_t newCapacity) {
    Free();
    capacity = newCapacity;
}

void ScriptTaskList::Free() {
    currentTask = nullptr;
    count = 0;
    capacity = 0;
}
