#include "items/item_magic_table.h"

#include "foundation/stand_in_trace.h"

void ItemMagicTable::Load(const char* /*path*/) { TraceStandIn("ItemMagicTable::Load"); }
