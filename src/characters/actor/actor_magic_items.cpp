// What the actor does with gold, demon items, spell books and scrolls, and the stacks of the
// scrolls it carries from which the spell choice and the magic window draw.

#include <algorithm>
#include <cmath>

#include "characters/actor/actor.h"
#include "foundation/math/float_to_int.h"
#include "items/item_types.h"
#include "items/magic_item.h"
#include "items/magic_item_stacks.h"
#include "level/dynamic_object_manager.h"
#include "magic/spells/spell.h"
#include "models/nodes/model_lookups.h"
#include "world/location/location.h"

namespace {

// Turns an item into its effect on the actor: gold fills the purse, a demon item or book hands its
// spell to the spell book, a scroll is cast or selected. ConsumeOnPickup and UseItem offer the
// item to one handler after another, and a false answer means it was not used. The scroll stacks
// in magicItems are derived from carriedItems and point at the same scrolls, so a scroll has to
// leave them before it is destroyed.
MagicItem* AsMagicItem(Item* item) {
    return item && (item->typeMask & kItemMagic) ? dynamic_cast<MagicItem*>(item) : nullptr;
}

}  // namespace

// Callers must not touch the item afterwards: one placed in a location is set off, one without a
// place is queued in the actor's location, and without such a queue it is freed on the spot.
void Actor::DiscardUsedItem(Item* item) {
    if (!item) return;
    if (item->location) {
        item->SetOff(true);
    } else if (Location* where = GetLocation(); where && where->dynamicObjects) {
        where->dynamicObjects->QueueDelete(item);
    } else {
        delete item;  // nobody holds it any more
    }
}

bool Actor::ConsumeOnPickup(Item* item) {
    if (!item || IsDead()) return false;
    return PickUpGold(item) || TryDemonItem(item);
}

// Leaves the null check to the caller. The sum is made in double, which holds any 32-bit purse
// value exactly: 100 gold and an amount of 12.7 give floor(112.7) = 112, and a negative amount
// adds nothing.
bool Actor::PickUpGold(Item* item) {
    if (!(item->typeMask & kItemGold)) return false;
    const double amount = std::max(0.0f, item->valueRange.low);
    // An amount past what the purse holds fills it.
    gold = DoubleToInt32(std::floor(static_cast<double>(gold) + amount));
    DiscardUsedItem(item);
    return true;
}

bool Actor::TryDemonItem(Item* item) { return AsMagicItem(item) && UseDemonItem(item); }

bool Actor::UseDemonItem(Item* item) {
    MagicItem* magicItem = AsMagicItem(item);
    if (!magicItem || !(item->typeMask & MagicItem::kDemonBit)) return false;
    // Detached before the item is discarded, so the spell outlives it; an item without a spell is
    // used up all the same.
    if (Spell* spell = magicItem->DetachSpell()) AddSpell(spell);
    RemoveItem(item, true);
    item->ReleaseGuiObject();
    DiscardUsedItem(item);
    if (PlayAction("new-demon", 0.2f, 1.0f, 1.0f, kOwnTag, kOwnTag)) SetActionState(kStateBecomingDemon);
    else ReportMissingAnimation(model, "new-demon");
    if (location && location->hero == this) location->ShowTimedText("msg.newDemon", true, false, 0.0f);
    return true;
}

bool Actor::UseBook(Item* item) {
    MagicItem* book = AsMagicItem(item);
    if (!book || !(item->typeMask & MagicItem::kBookBit) || !book->spell) return false;
    // A known spell gains one level and the book's copy is freed. From level 2 the check asks for
    // level 3, and a refusal returns before anything changes, so the book is kept.
    if (Spell* known = FindSameSpell(book->spell)) {
        if (!book->spell->CheckKnowledge(this, known->level + 1)) return false;
        ++known->level;
        book->FreeSpell();
    } else {
        if (!book->spell->CheckKnowledge(this, 1)) return false;
        AddSpell(book->DetachSpell());
    }
    RemoveItem(item, true);
    item->ReleaseGuiObject();
    DiscardUsedItem(item);
    return true;
}

bool Actor::UseScroll(Item* item) {
    MagicItem* scroll = AsMagicItem(item);
    if (!scroll || !(item->typeMask & MagicItem::kScrollBit) || !scroll->spell) return false;
    const Spell* known = FindSameSpell(scroll->spell);
    if (!scroll->spell->CheckKnowledge(this, known ? known->level : 0)) return false;
    // The cast is tried without a target first; when it fails, the spell is selected instead. Both
    // count as used, and the scroll is not discarded here.
    if (scroll->spell->Cast(this, nullptr, nullptr, nullptr, nullptr, 0)) item->ReleaseGuiObject();
    else SelectSpell(scroll->spell);
    return true;
}

bool Actor::UseItem(Item* item) {
    if (!item || IsDead()) return false;
    if (item->typeMask & kItemMedKit) return UseHealthPotion(item) != 0;
    if (item->typeMask & kItemManaKit) return UseManaPotion(item) != 0;
    return UseMagicItem(item);
}

bool Actor::UseMagicItem(Item* item) {
    if (!AsMagicItem(item)) return false;
    return UseBook(item) || UseScroll(item) || UseDemonItem(item);
}

// --- The scroll stacks ---

void Actor::AddToMagicStacks(Item* item) {
    MagicItem* scroll = AsMagicItem(item);
    if (!scroll || !(item->typeMask & MagicItem::kScrollBit)) return;
    if (!magicItems) magicItems = new MagicItemStackList;
    magicItems->Add(scroll);
}

bool Actor::RemoveFromMagicStacks(Item* item) {
    MagicItem* scroll = AsMagicItem(item);
    if (!magicItems || !scroll || !(item->typeMask & MagicItem::kScrollBit)) return false;
    MagicItem* next = magicItems->Remove(scroll);
    // The active spell is the removed scroll's own object, so the selection must move on: to the
    // scroll Remove returns, else a spell with the same id, else the last spell, else null.
    if (scroll->spell && activeSpell == scroll->spell) {
        if (castingSpell == scroll->spell) castingSpell = nullptr;
        const uint32_t id = SpellCodeValue(*scroll->spell);
        Spell* replacement = next ? next->spell : nullptr;
        if (!replacement) replacement = FindSpellById(id);
        if (!replacement && lastSpellId != 0) replacement = FindSpellById(static_cast<uint32_t>(lastSpellId));
        SelectSpell(replacement);
    }
    return true;
}

void Actor::RebuildMagicStacks() {
    delete magicItems;
    magicItems = nullptr;
    for (Item* item : carriedItems) AddToMagicStacks(item);
}

void Actor::CollectScrollSpells(std::vector<Spell*>& out, bool onlyUsable) {
    if (!magicItems) return;
    // Runs from the last stack to the first and appends at most one spell for a stack; what out
    // already holds is kept.
    for (auto stack = magicItems->stacks.rbegin(); stack != magicItems->stacks.rend(); ++stack) {
        Spell* spell = nullptr;
        (*stack)->SpellCode(&spell);
        if (spell && (!onlyUsable || spell->CheckKnowledge(this, 1))) out.push_back(spell);
    }
}

void Actor::DeleteUsedItem(Item* item) {
    if (!item) return;
    Location* where = item->location ? item->location : GetLocation();
    DynamicObjectManager* objects = where ? where->dynamicObjects : nullptr;
    if (!objects) {
        delete item;
        return;
    }
    objects->Remove(item, false);
    objects->QueueDelete(item);
}
