#pragma once
// Stand-in for the item generator until the items subsystem lands.

class ItemGenerator {
public:
    // Frees the generator's tables.
    static void Destroy() {}
};
