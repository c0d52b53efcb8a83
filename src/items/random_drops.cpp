#include "items/random_drops.h"

#include "foundation/stand_in_trace.h"
#include "items/item_generator.h"

void RandomItemDef::Parse(ParconCursor& /*cursor*/) { TraceStandIn("RandomItemDef::Parse"); }

void ItemGenerator::PrepareLocationPools(DropPool* pools, const RandomItemDef* /*definitions*/, int count,
                                         float level) {
    TraceStandIn("ItemGenerator::PrepareLocationPools");
    for (int i = 1; i < count; ++i) pools[i].level = level;
}

int ItemGenerator::GenerateDrop(std::vector<Item*>* /*out*/, DropPool* /*pool*/, int /*extraFlag*/, int /*slot*/) {
    TraceStandIn("ItemGenerator::GenerateDrop");
    return 0;
}
