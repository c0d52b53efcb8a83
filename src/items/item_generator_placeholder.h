#pragma once
// Stand-in for the item generator until the items subsystem lands.

#include <cstdint>
#include <vector>

class Item;
class ParconCursor;

// A random drop definition of the drop-class table.
struct RandomItemDef {
    int32_t presentItems = 0;
};

// A drop definition worked out for one level.
struct DropPool {
    float level = 0.0f;  // the level it was prepared for
};

class ItemGenerator {
public:
    // Frees the generator's tables.
    static void Destroy() {}
    // Prepares pools 1 .. count - 1 from the definitions for the level.
    static void PrepareLocationPools(DropPool* pools, const RandomItemDef* definitions, int count, float level);
    // Creates the pool's items into the list; the number made. There are no item tables yet.
    static int GenerateDrop(std::vector<Item*>* out, DropPool* pool, int extraFlag, int slot);
    // The nine drop classes (none, CHEST .. SUPER_BOSS).
    static const RandomItemDef* DropClassTable();
    // Stand-in: config.txt's "items" list (the items after the cursor) is not read yet.
    static void ReadConfig(ParconCursor& cursor);
};
