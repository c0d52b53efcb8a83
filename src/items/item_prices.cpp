#include "items/item_prices.h"

#include "foundation/stand_in_trace.h"

void LoadItemPriceRules(const char* /*path*/) { TraceStandIn("LoadItemPriceRules"); }

void FreeItemPriceRules() { TraceStandIn("FreeItemPriceRules"); }
