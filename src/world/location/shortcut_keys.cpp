/*
 * Keeps the slot table and turns key strikes into assignments. Lookups walk the slots upward, so
 * the lowest match wins, and a slot without a key binding is never struck.
 */
#include "world/location/shortcut_keys.h"

#include "app/shell/key_bindings.h"

int32_t shortcutAssignments[kShortcutSlots] = {};

namespace {

// The first slot whose key binding was struck this frame; -1 when none.
int StruckSlot() {
    // Empty slots count here, unlike in ShortcutOfStruckKey, so that a key with no assignment yet
    // can receive one.
    for (int slot = 0; slot < kShortcutSlots; ++slot)
        if (spellKeys[slot] && spellKeys[slot]->WasStruck()) return slot;
    return -1;
}

}  // namespace

int32_t ShortcutValue(int32_t kind, int32_t id) {
    // The mask keeps a negative or large id out of the kind bits: kind 2 with id 5 gives
    // 0x02000005.
    return static_cast<int32_t>((static_cast<uint32_t>(kind) << 24) | (static_cast<uint32_t>(id) & 0xFFFFFFu));
}

int32_t ShortcutOfStruckKey() {
    for (int slot = 0; slot < kShortcutSlots; ++slot)
        if (shortcutAssignments[slot] != 0 && spellKeys[slot] && spellKeys[slot]->WasStruck())
            return shortcutAssignments[slot];
    return 0;
}

int32_t StruckShortcut(int32_t& id) {
    // Unsigned, so the shift below brings in zeros and a kind of 128 or more does not turn
    // negative.
    const uint32_t value = static_cast<uint32_t>(ShortcutOfStruckKey());
    id = static_cast<int32_t>(value & 0xFFFFFFu);
    return static_cast<int32_t>(value >> 24);
}

void AssignStruckShortcut(int32_t kind, int32_t id) {
    const int slot = StruckSlot();
    if (slot >= 0) AssignShortcut(slot, kind, id);
}

void AssignShortcut(int slot, int32_t kind, int32_t id) {
    if (slot < 0 || slot >= kShortcutSlots) return;
    const int32_t value = ShortcutValue(kind, id);
    // Clearing comes before storing; the other way round would wipe the new entry too.
    for (int32_t& entry : shortcutAssignments)
        if (entry == value) entry = 0;
    shortcutAssignments[slot] = value;
}

uint8_t ShortcutKeyFor(int32_t value) {
    if (value == 0) return 0;
    for (int slot = 0; slot < kShortcutSlots; ++slot)
        if (shortcutAssignments[slot] == value) return spellKeys[slot] ? static_cast<uint8_t>(spellKeys[slot]->FirstKey()) : 0;
    return 0;
}

uint8_t ShortcutKeyOf(int32_t kind, int32_t id) { return ShortcutKeyFor(ShortcutValue(kind, id)); }
