#pragma once
// Stand-in for the skill until the skills land: the drop hook a destructible object calls.

#include <cstdint>

class Item;

class Skill {
public:
    virtual ~Skill() = default;
    // Calls the skill's hook for an item just dropped. Stand-in: reported to the stand-in trace.
    static void CallDropHook(Skill* skill, Item* item);
    // Lets the skill change the wear of an item (hook kind 0x10000). Stand-in: the wear stays; false.
    static bool CallWearHook(Skill* skill, float* wear);
    static constexpr int32_t kWearHookKind = 0x10000;
};
