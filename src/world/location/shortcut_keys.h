#pragma once
// The eight shortcut slots of the HUD: each holds an assignment (a kind chosen by the HUD in the top
// 8 bits, an object id in the low 24) bound to one of the eight shortcut key bindings (spellKeys).
// A value lives in at most one slot. The session clears the table for a new game and saves it.

#include <cstdint>

constexpr int kShortcutSlots = 8;

// 0: empty.
extern int32_t shortcutAssignments[kShortcutSlots];

// kind << 24 | (id & 0xFFFFFF).
int32_t ShortcutValue(int32_t kind, int32_t id);
// The assignment of the first non-empty slot whose key was struck this frame; 0 when none.
int32_t ShortcutOfStruckKey();
// The kind of ShortcutOfStruckKey (0 when none) and its id into id.
int32_t StruckShortcut(int32_t& id);
// Assigns to the first slot whose key was struck this frame; nothing when none was.
void AssignStruckShortcut(int32_t kind, int32_t id);
// Slots outside 0 .. 7 are ignored; the value leaves every other slot.
void AssignShortcut(int slot, int32_t kind, int32_t id);
// The first key code of the slot holding the value; 0 for value 0 or when no slot holds it.
uint8_t ShortcutKeyFor(int32_t value);
uint8_t ShortcutKeyOf(int32_t kind, int32_t id);
