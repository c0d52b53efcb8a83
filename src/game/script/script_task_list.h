#pragma once
// The list of cooperative script tasks. Only its shape exists so far: the host creates and frees it
// with the state; tasks themselves come with the task scheduler.

#include <cstdint>

struct ScriptTask;

class ScriptTaskList {
public:
    void Init(int32_t capacity);
    // Frees every task and the array.
    void Free();

    ScriptTask* currentTask = nullptr;  // the task being run, null outside a task run
    int32_t count = 0;
    int32_t capacity = 0;
};

extern ScriptTaskList scriptTaskList;
