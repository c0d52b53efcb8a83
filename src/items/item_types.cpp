/*
 * Turns item type names into bit masks and property names into indices, and holds the lowest shown
 * value of each requirement. A type name is read from the left: its leading word picks the group,
 * fixed offsets step over the words already matched, and a table of kind words supplies the final
 * mask. The same tables build the list of full names that is registered for the data files, so
 * parsing and registration share one source. The requirement minimums are global state, zero until
 * a list is read into them.
 */
#include "items/item_types.h"

#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "characters/actor/actor.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"

namespace {

// One kind within a group. The mask is complete, group bits included, because KindOf returns it
// unchanged instead of combining it with the group.
struct KindWord {
    const char* word;
    uint32_t mask;
};

// The rest of the name from offset on; empty when the name ends before it (nothing past the end is
// read).
std::string_view From(std::string_view name, size_t offset) {
    // The size test is needed because substr throws for an offset past the end: "WEAPON" has 6
    // characters and is asked for offset 7.
    return offset < name.size() ? name.substr(offset) : std::string_view();
}

// substr clamps to the text's length, so a text shorter than the word compares unequal instead of
// reading past its end.
bool StartsWith(std::string_view text, std::string_view word) { return text.substr(0, word.size()) == word; }

// The first kind word the rest starts with, else the group alone. Kinds are prefixes in their order,
// so a listed word wins over a longer word that begins with it.
template <size_t N>
uint32_t KindOf(std::string_view rest, const KindWord (&kinds)[N], uint32_t group) {
    for (const KindWord& kind : kinds)
        if (StartsWith(rest, kind.word)) return kind.mask;
    // An unlisted or absent kind still yields its group: "WEAPON_HIT" and "WEAPON_HIT_CLUB" both
    // give 0x000C0000.
    return group;
}

// The upper half combines the groups, here weapon 0x00040000 with melee 0x00080000; the lower half
// has one bit per kind.
constexpr KindWord kHitKinds[] = {{"MACE", 0x000C0001}, {"POLEARM", 0x000C0002}, {"SWORD1", 0x000C0004},
                                  {"SWORD2", 0x000C0008}, {"AXE1", 0x000C0010},   {"AXE2", 0x000C0020},
                                  {"TWIN", 0x000C0040}};
constexpr KindWord kFireKinds[] = {{"PISTOL", 0x00340001},         {"REVOLVER", 0x00340002},
                                   {"RIFLE", 0x00340004},          {"SHOTGUN", 0x00340008},
                                   {"SAWNOFFSHOTGUN", 0x00340010}, {"MACHINEGUN", 0x00340020},
                                   {"HEAVYMACHINEGUN", 0x00340040}};
constexpr KindWord kThrowKinds[] = {{"BOW", 0x00540001}, {"CROSSBOW", 0x00540002}};
constexpr KindWord kStaffKinds[] = {{"STAFF", 0x00840001}};
// Armour kinds are told apart by group bits and leave the lower half zero: HELMET is 0x01000000
// with 0x04000000.
constexpr KindWord kArmourKinds[] = {{"ARMOUR", 0x03000000}, {"HELMET", 0x05000000}, {"SHIELD", 0x09000000}};
constexpr KindWord kMagicKinds[] = {{"BOOK", 0x80000001}, {"SCROLL", 0x80000002}, {"DEMON", 0x80000004}};

// The words an item type's name starts with; the names they build are registered below.
constexpr auto kTypeWords = MakeKeyTable("", "", "GOLD", "WEAPON", "HIT", "SHOT", "FIRE", "WEAPON_SHOT_THROW", "MAGIC",
    "ARMOUR", "RING", "MEDKIT", "MANAKIT", "ALL");

// Each offset is the length of the words matched so far plus a separator, which is skipped without
// being checked: "WEAPON_" is 7, "WEAPON_HIT_" 11, "WEAPON_SHOT_FIRE_" 17. A changed word in the
// table needs its offset changed too.
uint32_t WeaponMask(std::string_view name) {
    const std::string_view rest = From(name, 7);
    if (StartsWith(rest, kTypeWords("HIT"))) return KindOf(From(name, 11), kHitKinds, 0x000C0000);
    if (StartsWith(rest, kTypeWords("SHOT"))) {
        if (StartsWith(From(name, 12), kTypeWords("FIRE"))) return KindOf(From(name, 17), kFireKinds, 0x00340000);
        // Compares the whole name, not the rest, because the table word here already contains the
        // "WEAPON_SHOT_" part.
        if (StartsWith(name, kTypeWords("WEAPON_SHOT_THROW"))) return KindOf(From(name, 18), kThrowKinds, 0x00540000);
        return 0x00140000;
    }
    if (StartsWith(rest, kTypeWords("MAGIC"))) return KindOf(From(name, 13), kStaffKinds, 0x00840000);
    return 0x00040000;
}

// Every item type's name: each group, and each kind after its group.
const KeyTableRegistration kTypeNamesRegistered("item type",
    "*.item *.weapon *.magicitem *.actor *.hero *.helper *.demon items/items.txt config/*.txt gui/*", [] {
        // Static because the returned views point into these strings and must outlive the lambda.
        // The views are made after the last push_back, since growth of the vector could move the
        // strings.
        static std::vector<std::string> names;
        auto kinds = [](const std::string& group, const auto& list) {
            names.push_back(group);
            for (const KindWord& kind : list) names.push_back(group + "_" + kind.word);
        };
        names.push_back(kTypeWords("GOLD"));
        names.push_back(kTypeWords("WEAPON"));
        kinds(std::string(kTypeWords("WEAPON")) + "_" + kTypeWords("HIT"), kHitKinds);
        names.push_back(std::string(kTypeWords("WEAPON")) + "_" + kTypeWords("SHOT"));
        kinds(std::string(kTypeWords("WEAPON")) + "_" + kTypeWords("SHOT") + "_" + kTypeWords("FIRE"), kFireKinds);
        kinds(kTypeWords("WEAPON_SHOT_THROW"), kThrowKinds);
        kinds(std::string(kTypeWords("WEAPON")) + "_" + kTypeWords("MAGIC"), kStaffKinds);
        kinds(kTypeWords("ARMOUR"), kArmourKinds);
        names.push_back(kTypeWords("RING"));
        kinds(kTypeWords("MAGIC"), kMagicKinds);
        names.push_back(kTypeWords("MEDKIT"));
        names.push_back(kTypeWords("MANAKIT"));
        names.push_back(kTypeWords("ALL"));
        return std::vector<std::string_view>(names.begin(), names.end());
    }());

}  // namespace

// Matches by leading word, so "GOLD_X" counts as GOLD. groupOnly affects "ALL" alone; other names
// keep their kind bits.
uint32_t ItemTypeMaskFromName(const char* text, bool groupOnly) {
    if (!text) return 0;
    const std::string_view name(text);
    if (StartsWith(name, kTypeWords("GOLD"))) return 0x00020000;
    if (StartsWith(name, kTypeWords("WEAPON"))) return WeaponMask(name);
    if (StartsWith(name, kTypeWords("ARMOUR"))) return KindOf(From(name, 7), kArmourKinds, 0x01000000);
    if (StartsWith(name, kTypeWords("RING"))) return 0x10000000;
    if (StartsWith(name, kTypeWords("MAGIC"))) return KindOf(From(name, 6), kMagicKinds, 0x80000000);
    if (StartsWith(name, kTypeWords("MEDKIT"))) return 0x20000000;
    if (StartsWith(name, kTypeWords("MANAKIT"))) return 0x40000000;
    if (StartsWith(name, kTypeWords("ALL"))) return groupOnly ? kItemTypeGroupBits : 0xFFFFFFFFu;
    return 0;
}

// Kind bits repeat between groups, so the result does not identify a kind without the group:
// SWORD1 (0x000C0004) and RIFLE (0x00340004) both give 4. A bare "WEAPON_HIT" gives the melee bit
// 0x00080000.
uint32_t ItemTypeMostSpecificBit(uint32_t mask) {
    const uint32_t part = (mask & 0xFFFFu) ? (mask & 0xFFFFu) : (mask & kItemTypeGroupBits);
    // Without this return the loop below would shift the bit down to zero and never end.
    if (!part) return 0;
    uint32_t bit = 0x80000000u;
    while (!(part & bit)) bit >>= 1;
    return bit;
}

namespace {

// A name's position is its property index, so the order must agree with constants such as
// kPropertyDurability, 26 for "DURABILITY". PropertyIndexFromName compares the exact spelling.
constexpr const char* kPropertyNames[kItemPropertyCount] = {
    "LIFE",         "MANA",          "LIFE_RECOVERY",   "MANA_RECOVERY",   "ENDURANCE_RECOVERY", "STEAL_LIFE",
    "STEAL_MANA",   "DAMAGE",        "CHANCE_TO_HIT",   "ARMOUR",          "ATTACK_SPEED",       "SPELL_LEVEL",
    "SPELL_SPEED",  "SPELL_DAMAGE",  "STRENGTH",        "MAGIC",           "DEXTERITY",          "VITALITY",
    "ALL_ATRIBUTES", "EXTRA_HIT",    "EXTRA_ARMOR",     "STUN",            "RECOIL",             "ACTIVE_BLOCK",
    "STRONG_DEMON", "EASY_DEMON_CALL", "DURABILITY",    "ADD_DAMAGE_FIRE", "ADD_DAMAGE_WATER",   "ADD_DAMAGE_ETHER"};
const KeyTableRegistration kPropertyNamesRegistered("item property",
    "*.item *.weapon *.magicitem *.actor *.hero *.helper *.demon items/*.txt",
    std::vector<std::string_view>(std::begin(kPropertyNames), std::end(kPropertyNames)));

}  // namespace

int16_t itemRequirementMinimum[kRequirementCount] = {0, 0, 0, 0};

const char* PropertyName(int index) {
    return index >= 0 && index < kItemPropertyCount ? kPropertyNames[index] : nullptr;
}

int PropertyIndexFromName(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < kItemPropertyCount; ++i)
        if (std::strcmp(kPropertyNames[i], name) == 0) return i;
    return -1;
}

// Writes just the attributes the list names: the others keep their earlier values, and a repeated
// attribute takes its last one.
void ReadRequirementMinimums(ParconCursor& cursor) {
    while (cursor.Next()) {
        const char* word = cursor.CurrentText();
        // Read before the word is tested, so that a skipped entry also uses up its value and the
        // pairs stay aligned.
        const int32_t value = cursor.NextInt(true, 0);
        if (!word) continue;
        itemRequirementMinimum[AttributeFromLetter(word)] = static_cast<int16_t>(value);
    }
}
