/*
 * Groups items by the code of their spell and keeps each item's stack pointer in step with the
 * vector that holds it. Items enter through MagicItemStackList::Add, which first takes them out of
 * their former stack, and leave through Remove, which deletes a stack once it is empty. Add and
 * FindSpell both search from the newest stack back to the oldest.
 */
#include "items/magic_item_stacks.h"

#include <algorithm>
#include <cstring>

#include "items/magic_item.h"
#include "magic/spells/spell.h"

uint32_t SpellCodeValue(const Spell& spell) {
    // Copying the bytes avoids reading the code through a pointer of another type. The number
    // depends on the machine's byte order, so it serves to compare codes, not to sort or store
    // them.
    uint32_t value;
    std::memcpy(&value, spell.spellCode, sizeof value);
    return value;
}

MagicItemStack::MagicItemStack(MagicItem* item, MagicItemStackList* owner) : list(owner) { Append(item); }

MagicItemStack::~MagicItemStack() {
    // The items may live longer than the stack, and their destructor follows this pointer.
    for (MagicItem* item : items) item->stack = nullptr;
}

void MagicItemStack::Append(MagicItem* item) {
    item->stack = this;
    items.push_back(item);
}

bool MagicItemStack::Accepts(const MagicItem* item) const {
    if (!item->spell) return false;
    if (items.empty()) return true;
    // Comparing with the first item is enough because Add lets in only items that match it.
    const Spell* first = items.front()->spell;
    return first && SpellCodeValue(*first) == SpellCodeValue(*item->spell);
}

uint32_t MagicItemStack::SpellCode(Spell** spellOut) const {
    Spell* first = items.empty() ? nullptr : items.front()->spell;
    if (spellOut) *spellOut = first;
    return first ? SpellCodeValue(*first) : 0;
}

bool MagicItemStack::RemoveItem(MagicItem* item) {
    if (item->stack != this) return false;
    item->stack = nullptr;
    items.erase(std::remove(items.begin(), items.end(), item), items.end());
    return true;
}

void MagicItemStackList::Clear() { stacks.clear(); }

void MagicItemStackList::Add(MagicItem* item) {
    // Leaving the old stack first keeps an item from standing in two stacks. Adding a again to a
    // stack [a, b] therefore gives [b, a].
    if (item->stack && item->stack->list) item->stack->list->Remove(item);
    if (!item->spell) return;
    for (auto at = stacks.rbegin(); at != stacks.rend(); ++at) {
        if ((*at)->Accepts(item)) {
            (*at)->Append(item);
            return;
        }
    }
    stacks.push_back(std::make_unique<MagicItemStack>(item, this));
}

MagicItem* MagicItemStackList::Remove(MagicItem* item) {
    MagicItemStack* stack = item->stack;
    if (!stack || stack->list != this) return nullptr;
    if (std::find(stack->items.begin(), stack->items.end(), item) == stack->items.end()) return nullptr;
    stack->RemoveItem(item);
    // With [a, b, c], removing a returns b, while removing c returns a, the unchanged head.
    if (!stack->items.empty()) return stack->items.front();
    // Erasing the owning pointer destroys the stack, so stack is invalid from here on.
    stacks.erase(std::find_if(stacks.begin(), stacks.end(), [stack](const auto& own) { return own.get() == stack; }));
    return nullptr;
}

Spell* MagicItemStackList::FindSpell(uint32_t code) const {
    for (auto at = stacks.rbegin(); at != stacks.rend(); ++at) {
        Spell* spell = nullptr;
        if ((*at)->SpellCode(&spell) == code) return spell;
    }
    return nullptr;
}
