#pragma once
// The scrolls an actor carries, grouped by spell: one MagicItemStack per spell code, in the order
// the scrolls came. When the scroll in use is gone the next one of its stack takes its place. The
// list owns its stacks; neither owns the items.

#include <cstdint>
#include <memory>
#include <vector>

class MagicItem;
class MagicItemStackList;
class Spell;

class MagicItemStack {
public:
    MagicItemStack(MagicItem* item, MagicItemStackList* owner);
    // The items forget the stack.
    ~MagicItemStack();
    MagicItemStack(const MagicItemStack&) = delete;
    MagicItemStack& operator=(const MagicItemStack&) = delete;

    void Append(MagicItem* item);
    // An empty stack takes anything with a spell; otherwise the spell codes must match.
    bool Accepts(const MagicItem* item) const;
    // The first item's spell code (0 when empty), and its spell through spellOut.
    uint32_t SpellCode(Spell** spellOut = nullptr) const;
    // False when the item is not in this stack; the others keep their order.
    bool RemoveItem(MagicItem* item);

    MagicItemStackList* list;   // not owned
    std::vector<MagicItem*> items;  // not owned, in the order they were added
};

class MagicItemStackList {
public:
    MagicItemStackList() = default;
    ~MagicItemStackList() { Clear(); }
    MagicItemStackList(const MagicItemStackList&) = delete;
    MagicItemStackList& operator=(const MagicItemStackList&) = delete;

    void Clear();
    // Into the last stack that accepts it, else a new stack at the end. An item without a spell
    // joins no stack.
    void Add(MagicItem* item);
    // The item that now heads its stack; none when the stack is gone or the item is not in this list.
    MagicItem* Remove(MagicItem* item);
    // The spell of the first item of the last stack with that code; none when no stack has it.
    Spell* FindSpell(uint32_t code) const;

    std::vector<std::unique_ptr<MagicItemStack>> stacks;  // in the order they were made
};

// A spell code's four bytes as one value (memory order), for comparing codes.
uint32_t SpellCodeValue(const Spell& spell);
