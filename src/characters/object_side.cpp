/*
 * Translates between side names and bit masks through one table of seventeen entries, two of which
 * are groups joining several single sides. Both directions read that table, so each name
 * ObjectSideToText writes is one that ObjectSideFromName finds again. The group names are also
 * accepted without their angle brackets.
 */
#include "characters/object_side.h"

#include <cstring>

namespace {

struct SideEntry {
    const char* name;
    uint32_t mask;
};

// The union of HERO 0x00040000, HELPER 0x00080000 and PRIVATE_HELPER 0x40000000.
constexpr uint32_t kGood = 0x400C0000u;
constexpr uint32_t kEnemy = 0x0FF00000u;

constexpr SideEntry kSides[17] = {
    {"NPC", 0x00010000u},        {"INVISIBLE", 0x00020000u},        {"<GOOD>", kGood},
    {"HERO", 0x00040000u},       {"HELPER", 0x00080000u},           {"PRIVATE_HELPER", 0x40000000u},
    {"<ENEMY>", kEnemy},         {"ENEMY0", 0x00100000u},           {"ENEMY0_COMMANDER", 0x00200000u},
    {"ENEMY1", 0x00400000u},     {"ENEMY1_COMMANDER", 0x00800000u}, {"ENEMY2", 0x01000000u},
    {"ENEMY2_COMMANDER", 0x02000000u}, {"BOSS", 0x04000000u},       {"SUPER_BOSS", 0x08000000u},
    {"CHEST", 0x10000000u},      {"DEMON", 0x20000000u},
};

}  // namespace

uint32_t ObjectSideByIndex(int index) { return index >= 0 && index < 17 ? kSides[index].mask : 0; }

uint32_t ObjectSideFromName(const char* name) {
    if (!name) return 0;
    if (std::strcmp(name, "ENEMY") == 0 || std::strcmp(name, "<ENEMY>") == 0) return kEnemy;
    if (std::strcmp(name, "GOOD") == 0) return kGood;
    for (const SideEntry& side : kSides)
        if (std::strcmp(name, side.name) == 0) return side.mask;
    return 0;
}

char* ObjectSideToText(char* buffer, uint32_t mask) {
    if (mask < 0x10000u) return nullptr;
    buffer[0] = 0;
    auto add = [&](const char* name) {
        if (buffer[0]) std::strcat(buffer, " ");
        std::strcat(buffer, name);
    };
    // Indexes into kSides; -1 and -2 stand for the good and the enemy group. A complete group is
    // written before its members and clears their bits: 0x400D0000 gives NPC and the good group
    // without HERO after it, while 0x00140000 gives HERO ENEMY0.
    static const int kOrder[] = {0, -1, 3, 4, 5, -2, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 1};
    for (int index : kOrder) {
        if (index == -1) {
            if ((mask & kGood) == kGood) {
                add("<GOOD>");
                mask &= ~kGood;
            }
        } else if (index == -2) {
            if ((mask & kEnemy) == kEnemy) {
                add("<ENEMY>");
                mask &= ~kEnemy;
            }
        } else if (mask & kSides[index].mask) {
            add(kSides[index].name);
        }
    }
    return buffer[0] ? buffer : nullptr;
}
