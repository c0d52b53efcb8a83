#pragma once
// Random item drops: the drop-class definitions of config.txt's "random" lists and the pools a
// location prepares from them. Stand-ins until the drops land: a definition reads nothing and a pool
// creates no item.

#include <cstdint>

#include "characters/balance.h"  // kDropClassCount: none, CHEST .. SUPER_BOSS

class ParconCursor;

// A random drop definition of the drop-class table.
struct RandomItemDef {
    int32_t presentItems = 0;
    // Reads a definition list (the cursor on its drop class word). Stand-in: nothing is read.
    void Parse(ParconCursor& cursor);
};

// A drop definition worked out for one level.
struct DropPool {
    float level = 0.0f;  // the level it was prepared for
};
