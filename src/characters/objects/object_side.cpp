/*
 * Translates between side names and bit masks, in both directions. One table pairs each name with
 * its mask. Reading a name handles the enemies by prefix and looks the other single sides up in
 * the table. Writing a mask prefers a group's name when all of the group's bits are set and
 * otherwise names its members one by one.
 */
#include "characters/objects/object_side.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/formats/key_table.h"

namespace {

struct ObjectSideEntry {
    const char* name;
    uint32_t mask;
};

// The order matters: ObjectSideToText reaches the entries from ENEMY0 to SUPER_BOSS as indices 7
// to 14, and ObjectSideParameterText needs each group before its members.
constexpr ObjectSideEntry kObjectSides[kObjectSideCount] = {
    {"NPC", kSideNpc},
    {"INVISIBLE", kSideInvisible},
    {"<GOOD>", kSideGoodGroup},
    {"HERO", kSideHero},
    {"HELPER", kSideHelper},
    {"PRIVATE_HELPER", kSidePrivateHelper},
    {"<ENEMY>", kSideEnemyGroup},
    {"ENEMY0", kSideEnemy0},
    {"ENEMY0_COMMANDER", kSideEnemy0Commander},
    {"ENEMY1", kSideEnemy1},
    {"ENEMY1_COMMANDER", kSideEnemy1Commander},
    {"ENEMY2", kSideEnemy2},
    {"ENEMY2_COMMANDER", kSideEnemy2Commander},
    {"BOSS", kSideBoss},
    {"SUPER_BOSS", kSideSuperBoss},
    {"CHEST", kSideChest},
    {"DEMON", kSideDemon},
};

// Single sides that are looked up by their own name (the enemies go through the prefix rule).
constexpr const char* kPlainSideNames[] = {"NPC", "INVISIBLE", "HERO", "HELPER", "PRIVATE_HELPER",
                                       "BOSS", "SUPER_BOSS", "CHEST", "DEMON"};

// The words the side names are read by, beside the names of the table above.
constexpr auto kSideWords = MakeKeyTable("object side", "", "ENEMY", "GOOD", "<GOOD>", "<ENEMY>");
const KeyTableRegistration kSideWordsRegistered(
    "object side", "*.actor *.hero *.helper *.demon *.todestroy *.missile *.events config/actors.txt", [] {
        // Starts from the key words and adds only the table names not among them, so <GOOD> and
        // <ENEMY> are not listed twice.
        std::vector<std::string_view> words(kSideWords.words.begin(), kSideWords.words.end());
        for (const ObjectSideEntry& side : kObjectSides)
            if (std::find(words.begin(), words.end(), side.name) == words.end()) words.push_back(side.name);
        return words;
    }());

uint32_t SideMaskOfName(const char* name) {
    for (const ObjectSideEntry& side : kObjectSides)
        if (std::strcmp(side.name, name) == 0) return side.mask;
    return 0;
}

}  // namespace

uint32_t ObjectSideByIndex(int index) { return index >= 0 && index < kObjectSideCount ? kObjectSides[index].mask : 0; }

uint32_t ObjectSideFromName(const char* name) {
    if (!name) return 0;
    if (std::strncmp(name, kSideWords("ENEMY"), 5) == 0) {
        const char* rest = name + 5;
        if (*rest == 0) return kSideEnemyGroup;
        if (*rest < '0' || *rest > '2') return 0;
        const int group = *rest - '0';
        // Relies on two adjacent bits per enemy group, the commander directly above its member.
        // ENEMY1_COMMANDER shifts kSideEnemy0 by 2 and then by 1 more. ENEMY3 and ENEMY12 both
        // give 0.
        const uint32_t member = kSideEnemy0 << (2 * group);
        if (rest[1] == 0) return member;
        return std::strcmp(rest + 1, "_COMMANDER") == 0 ? member << 1 : 0;
    }
    if (std::strcmp(name, kSideWords("GOOD")) == 0 || std::strcmp(name, kSideWords("<GOOD>")) == 0)
        return kSideGoodGroup;
    if (std::strcmp(name, kSideWords("<ENEMY>")) == 0) return kSideEnemyGroup;
    for (const char* plain : kPlainSideNames)
        if (std::strcmp(name, plain) == 0) return SideMaskOfName(plain);
    return 0;
}

std::string ObjectSideToText(uint32_t mask) {
    std::string text;
    // A mask with nothing set from bit 16 upwards has no text.
    if (mask < 0x10000u) return text;
    uint32_t left = mask & kSideBits;
    // Each name leaves the bits still to write; once none are left the rest would add nothing.
    auto add = [&](const char* name, uint32_t bits) {
        // A name needs all of its bits in the mask; a part of a group never yields the group's
        // name.
        if (!left || (mask & bits) != bits) return;
        if (!text.empty()) text += ' ';
        text += name;
        left &= ~bits;
    };
    add("NPC", kSideNpc);
    if ((mask & kSideGoodGroup) == kSideGoodGroup) {
        add("<GOOD>", kSideGoodGroup);
    } else {
        add("HERO", kSideHero);
        add("HELPER", kSideHelper);
        add("PRIVATE_HELPER", kSidePrivateHelper);
    }
    if ((mask & kSideEnemyGroup) == kSideEnemyGroup) {
        add("<ENEMY>", kSideEnemyGroup);
    } else {
        for (int index = 7; index <= 14; ++index) add(kObjectSides[index].name, kObjectSides[index].mask);
    }
    add("CHEST", kSideChest);
    add("DEMON", kSideDemon);
    // Comes last here although it is second in the table, so the text does not follow table order.
    add("INVISIBLE", kSideInvisible);
    return text;
}

std::string ObjectSideParameterText(uint32_t mask) {
    std::string text;
    uint32_t written = 0;
    for (int index = 0; index < kObjectSideCount; ++index) {
        const uint32_t side = ObjectSideByIndex(index);
        // Skips a side whose bits an earlier name already covered, so the members of a written
        // group are not repeated.
        if ((mask & side) != side || (written & side) != 0) continue;
        const std::string name = ObjectSideToText(side);
        if (name.empty()) continue;
        // Each name gets an opening quote only: NPC and CHEST together become 'NPC 'CHEST.
        text += written ? " '" : "'";
        text += name;
        written |= side;
    }
    return text;
}
