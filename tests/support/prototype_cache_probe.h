#pragma once
// The prototypes the dynamic-object cache holds, sorted by definition name, for tests that check what
// it keeps and when it lets go.

#include <vector>

#include "level/dynamic_object_factory.h"

struct PrototypeCacheProbe {
    static const std::vector<DynamicObject*>& Prototypes() { return PrototypeCache::List(); }
};
