#pragma once
// Breaking the demo's barrel as a person does: clicks on it until the hero's blows break it.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "game/demo_run.h"
#include "items/item.h"

namespace demo_run {

// Clicks on the demo's barrel until it breaks (the hero walks over and strikes it) and at least
// `atLeast` items lie where none lay before; what it dropped.
inline std::vector<Item*> BreakTheBarrel(DemoRun& run, size_t atLeast) {
    DynamicObject* barrel = nullptr;
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->definitionName == "barrel") barrel = object;
    EXPECT_NE(barrel, nullptr) << "no barrel in the demo";
    if (!barrel) return {};
    const Vec3 at = barrel->position;
    const auto lying = [] {
        std::vector<Item*> items;
        for (DynamicObject* object : Here()->dynamicObjects->objects)
            if (auto* item = dynamic_cast<Item*>(object); item && !item->owner) items.push_back(item);
        return items;
    };
    const std::vector<Item*> before = lying();
    std::vector<Item*> dropped;
    Actor* hero = Hero();
    EXPECT_TRUE(run.FramesUntil(
        [&] {
            dropped.clear();
            for (Item* item : lying())
                if (std::find(before.begin(), before.end(), item) == before.end()) dropped.push_back(item);
            if (dropped.size() >= atLeast) return true;
            if (hero->actionState & Actor::kActionIdle) run.ClickWorld({at.x, at.y + 8.0f, at.z}, 3);
            return false;
        },
        1500))
        << "the barrel dropped " << dropped.size() << " items";
    return dropped;
}

}  // namespace demo_run
