/*
 * Gives neutral results: pools take only their level, a drop leaves the list untouched, and the
 * drop classes are all zero.
 */
#include "items/item_generator_placeholder.h"

#include "foundation/stand_in_trace.h"

void ItemGenerator::PrepareLocationPools(DropPool* pools, const RandomItemDef* /*definitions*/, int count,
                                         float level) {
    TraceStandIn("ItemGenerator::PrepareLocationPools");
    // Pool 0 is skipped: a count of 3 sets pools 1 and 2, a count below 2 none.
    for (int i = 1; i < count; ++i) pools[i].level = level;
}

int ItemGenerator::GenerateDrop(std::vector<Item*>* /*out*/, DropPool* /*pool*/, int /*extraFlag*/, int /*slot*/) {
    TraceStandIn("ItemGenerator::GenerateDrop");
    return 0;
}

const RandomItemDef* ItemGenerator::DropClassTable() {
    // Static, so the returned pointer stays valid after the call.
    static const RandomItemDef table[9] = {};
    return table;
}

void ItemGenerator::ReadConfig(ParconCursor& /*cursor*/) { TraceStandIn("ItemGenerator::ReadConfig"); }
