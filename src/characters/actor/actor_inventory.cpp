// The actor's bag, equipment places and hand sets, the catch sets its worn items hang by, and the
// sorted item lists.

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "characters/actor/actor.h"
#include "characters/companions/hero_tag.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "gui/places/gui_place.h"
#include "items/hero_equipment.h"
#include "items/item.h"
#include "items/item_types.h"
#include "level/dynamic_object_manager.h"
#include "models/nodes/model_lookups.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/nodes/model_node.h"
#include "screens/widgets/gui_dynamic.h"
#include "world/location/location.h"

namespace {

constexpr uint32_t kHandItemMask = kItemWeapon | kItemShield;  // 0x8040000
constexpr float kTakeDropRadius = 110.0f;

// Gives null for an empty bone name and also while the actor has no model instance, so a catch set
// defined before the model exists keeps null bones, and AttachItemModel hangs nothing at those.
CalBone* BoneOfModel(ModelNode* model, const std::string& name) {
    if (name.empty() || !model || !model->instance) return nullptr;
    return FindBoneOrReport(model, name.c_str());
}

// Compares type groups rather than exact types: one shared group bit is enough to keep two items
// out of opposite hands of the same set.
bool Clash(const Item* a, const Item* b) { return (ItemTypeGroup(a->typeMask) & ItemTypeGroup(b->typeMask)) != 0; }

void LeaveLocation(Item* item) {
    if (item->location && item->location->dynamicObjects) item->location->dynamicObjects->Remove(item, false);
}

// The hands an item catch set hangs its items in.
constexpr auto kCatchHands = MakeKeyTable("item catch hand", "*.actor *.hero *.helper *.demon", "LEFT", "RIGHT",
    "BOTH");
const KeyTableRegistration kCatchHandsRegistered(kCatchHands);

}  // namespace

// The name matches regardless of case. The result points into the entry list itself, so it must
// not be kept across a later Put.
const CatchEntry* CatchSet::Find(const char* entryName) const {
    for (const CatchEntry& entry : entries)
        if (strcasecmp(entry.name.c_str(), entryName) == 0) return &entry;
    return nullptr;
}

// Keeps the entries sorted by name without regard to case, with at most one per name. Putting
// "Blade" after "blade" therefore overwrites the first entry instead of adding a second.
void CatchSet::Put(CatchEntry entry) {
    auto at = std::lower_bound(entries.begin(), entries.end(), entry, [](const CatchEntry& a, const CatchEntry& b) {
        return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    if (at != entries.end() && strcasecmp(at->name.c_str(), entry.name.c_str()) == 0) {
        *at = std::move(entry);
    } else {
        entries.insert(at, std::move(entry));
    }
}

// --- Sorted item lists ---

int32_t Actor::ItemListFind(const DynArray<Item*>& list, int32_t id, bool byUniqueId) {
    // The halving search relies on the ascending uniqueId order that ItemListInsert keeps. An
    // empty list starts with high at -1, skips the loop and ends in -1.
    int32_t low = 0, high = list.count - 1;
    while (low <= high) {
        const int32_t mid = (low + high) / 2;
        // A search by saved id follows an order the list does not promise, so a miss in this loop
        // proves nothing until the linear pass below has run.
        const int32_t key = byUniqueId ? list[mid]->savedUniqueId : list[mid]->uniqueId;
        if (key == id) return mid;
        if (key < id) {
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    // The saved copies are not the sort key: a linear pass finds them.
    if (byUniqueId)
        for (int32_t i = 0; i < list.count; ++i)
            if (list[i]->savedUniqueId == id) return i;
    return -1;
}

// Keeps the list ascending by uniqueId and free of duplicates. The owner is set only on success; a
// null item or an id already present returns false and leaves owner and list untouched.
bool Actor::ItemListInsert(DynArray<Item*>& list, Item* item) {
    if (!item) return false;
    int32_t at = 0;
    while (at < list.count && list[at]->uniqueId < item->uniqueId) ++at;
    if (at < list.count && list[at]->uniqueId == item->uniqueId) return false;
    list.Insert(at, &item);
    item->SetOwner(this);
    return true;
}

// Finds the item by pointer, not by id, and leaves its owner and place flags alone; callers such
// as RemoveItem and Unequip update those themselves.
bool Actor::ItemListRemove(DynArray<Item*>& list, Item* item) {
    for (int32_t i = 0; i < list.count; ++i) {
        if (list[i] != item) continue;
        list.RemoveAt(i);
        return true;
    }
    return false;
}

Item* Actor::ItemListFindKind(const DynArray<Item*>& list, int32_t id, uint32_t kindMask, bool byUniqueId) {
    const int32_t index = ItemListFind(list, id, byUniqueId);
    if (index < 0) return nullptr;
    Item* item = list[index];
    // One bit in common with the mask is enough. An item that is found but of another kind gives
    // the same null as a missing one.
    return (item->kindMask & kindMask) ? item : nullptr;
}

// --- Equipment places ---

int32_t Actor::AddItem(Item* item, bool take, int32_t code, Item** replaced, int32_t weaponTag) {
    // Returns the place code the item ended up with, or 0 when it was refused. With take false the
    // item keeps the place it already has and is only hung or wielded again, which is how
    // SelectHandSet brings a set back.
    if (!item) return 0;
    int32_t result = 0;
    if (!take) {
        result = static_cast<uint16_t>(item->placeSlot);
    } else {
        // The old owner and the location let go before a place is looked for, so a refusal further
        // down leaves the item in neither. A caller that gets 0 has to put it somewhere, as
        // TakeItem does with the bag or the ground.
        if (Actor* previous = AsActor(item->owner)) previous->RemoveItem(item, previous != this);
        LeaveLocation(item);
        const uint32_t type = item->typeMask;
        // With no active hand set the item goes into set 0, matching the set number written into
        // the place code below.
        Item** set = handSets[ActiveHandSet() < 0 ? 0 : ActiveHandSet()];
        Item*& left = set[0];
        Item*& right = set[1];
        if (type & kHandItemMask) {
            // The item's own hand value wins when no hand was asked for or when the two overlap:
            // an item for both hands that is asked into the left hand still takes both.
            if (code == 0 || (code & item->hand) != 0) code = item->hand;
            if (code == kCodeLeft) {
                if (left) {
                    // The wanted left hand is full, so the item moves over to the right one,
                    // provided that is free and the two types do not clash.
                    if (right || Clash(item, left)) return 0;
                    right = item;
                    result = kCodeRight;
                } else {
                    if (right && Clash(item, right)) return 0;
                    left = item;
                    result = kCodeLeft;
                }
            } else if (code == kCodeBoth) {
                if (left || right) return 0;
                // A two-handed item stands in both entries of the set as the same pointer. Code
                // that walks the hands must handle it once, as SelectHandSet does.
                left = right = item;
                result = kCodeBoth;
            } else if (right) {
                if (left || Clash(item, right)) return 0;
                left = item;
                result = kCodeLeft;
            } else {
                if (left && Clash(item, left)) return 0;
                right = item;
                result = kCodeRight;
            }
        } else if (type & kItemHelmet) {
            if (headItem) return 0;
            headItem = item;
            result = kCodeHead;
        } else if (type & kItemBodyArmour) {
            if (trunkItem) return 0;
            trunkItem = item;
            result = kCodeTrunk;
        } else if (type & kItemRing) {
            // A code outside 16 to 128 names no ring place, so the first free one is used. Slot 2,
            // for example, gives 16 << 2 = 64. Four worn rings mean refusal.
            if (code < 16 || code > 128) {
                int slot = 0;
                while (slot < 4 && rings[slot]) ++slot;
                if (slot == 4) return 0;
                rings[slot] = item;
                result = 16 << slot;
            } else {
                int slot = 0;
                while (slot < 4 && (16 << slot) != code) ++slot;
                // A code inside the range that is not exactly 16, 32, 64 or 128, such as 48,
                // matches no slot and is refused.
                if (slot == 4) return 0;
                if (rings[slot]) {
                    // An occupied ring place is only exchanged when the caller can receive the old
                    // ring. That ring leaves its place and the equipped list but keeps its owner,
                    // so the caller must find it a new home.
                    if (!replaced) return 0;
                    Item* old = rings[slot];
                    Unequip(old, true, true);
                    *replaced = old;
                }
                rings[slot] = item;
                result = code;
            }
        } else {
            return 0;
        }
        ItemListInsert(equippedItems, item);
        // Assigned, not added, so that older flags such as the bag or inactive-set mark do not
        // survive on a newly worn item.
        item->placeFlags = kPlaceEquipped;
        // Hand codes carry their set number from bit 8 up: the right hand of set 1 is stored as
        // 0x100 | kCodeRight. Head, trunk and ring codes are the same for both sets and stay as
        // they are.
        if (result <= kCodeBoth) result |= std::max(ActiveHandSet(), 0) << 8;
        item->placeSlot = static_cast<int16_t>(result);
    }
    if (item->IsWeapon()) {
        SwitchWeapon(item, 0.0f, weaponTag);
    } else {
        AttachItemModel(item);
    }
    statsChanged = 1;
    return result;
}

// Takes the item out of the bag or off the body, whichever its flags say. With clearOwner false
// the actor remains the owner, which AddItem uses when it moves an item between this actor's own
// places.
Actor* Actor::RemoveItem(Item* item, bool clearOwner) {
    if (!item) return this;
    if (item->placeFlags & kPlaceInBag) {
        ItemListRemove(carriedItems, item);
        item->placeFlags &= ~kPlaceInBag;
        RemoveFromMagicStacks(item);
    } else {
        Unequip(item, true, true);
    }
    if (clearOwner) {
        item->ClearOwner(this);
        ClearHandSetEntries(item);
    }
    // Removing the item may have emptied the hand, so a natural weapon takes over.
    if (!wieldedWeapon) WieldSelectedNatural();
    return this;
}

// With freePlace the item loses its place, flags and entry in the equipped list. Without it only
// the model and the wielding end, and the stored place stays so that the item can be hung up again
// later. An item that is not equipped changes nothing.
Item* Actor::Unequip(Item* item, bool freePlace, bool replay) {
    if (!item || !(item->placeFlags & kPlaceEquipped)) return wieldedWeapon;
    if (freePlace) {
        // The place is stored as a signed 16-bit value; going through uint16_t keeps a set top bit
        // from spreading into the higher bits of the code.
        const int32_t code = static_cast<uint16_t>(item->placeSlot);
        if (code & kCodeBoth)
            for (auto& set : handSets)
                for (int hand = 0; hand < 2; ++hand)
                    if ((code & (1 << hand)) && set[hand] == item) set[hand] = nullptr;
        if (code & kCodeRings)
            for (Item*& ring : rings)
                if (ring == item) ring = nullptr;
        if ((code & kCodeHead) && headItem == item) headItem = nullptr;
        if ((code & kCodeTrunk) && trunkItem == item) trunkItem = nullptr;
        item->placeFlags = 0;
        item->placeSlot = 0;
        ItemListRemove(equippedItems, item);
    }
    DetachItemModel(item);
    if (item == wieldedWeapon) Unwield(item, replay);
    statsChanged = 1;
    return wieldedWeapon;
}

// The item leaves its former holder first, even when that is this same actor, so it is not in the
// bag and in an equipment place at once. ItemListInsert then makes this actor the owner.
void Actor::StashItem(Item* item) {
    if (!item) return;
    if (Actor* previous = AsActor(item->owner)) {
        previous->RemoveItem(item, true);
    } else if (item->owner) {
        item->ClearOwner(item->owner);
    }
    if (item->location) item->SetOff(false);
    ItemListInsert(carriedItems, item);
    item->placeFlags |= kPlaceInBag;
    // Only magic items that also carry this second type bit are stacked; RemoveItem takes the item
    // from the stacks again when it leaves the bag.
    if ((item->typeMask & kItemMagic) && (item->typeMask & 2u)) AddToMagicStacks(item);
}

// Tries in turn to consume the item, wear it and put it in the bag. True means one of these
// worked; false means the actor did not keep it, and it was dropped only if allowDrop was set.
bool Actor::TakeItem(Item* item, bool allowDrop) {
    if (!item) return false;
    if (ConsumeOnPickup(item)) return true;
    // Kept by the actor: the item's pick-up flag goes up.
    const auto taken = [item] {
        item->OnPickedUp();
        return true;
    };
    int32_t code = 0;
    // Unmet requirements leave the code at 0, which sends the item on towards the bag instead of a
    // worn place.
    if (MeetsRequirements(item)) code = AddItem(item, true, 0, nullptr, -1);
    if (code != 0 && !item->guiObject) return taken();  // placed: never both worn and on the ground
    // The bag is open only to items with a GUI object. One without it that could not be worn goes
    // straight to the drop at the end.
    if (item->guiObject) {
        // An actor without an equipment window has no bag space to check, so whatever was not worn
        // is stashed directly.
        if (!equipment) {
            if (code == 0) StashItem(item);
            return taken();
        }
        if (code != 0) {
            LeaveLocation(item);
            char name[32];
            if (code == kCodeHead) {
                std::snprintf(name, sizeof name, "pHead");
            } else if (code == kCodeTrunk) {
                std::snprintf(name, sizeof name, "pTrunk");
            } else if (code & kCodeRings) {
                // Turns the ring bit back into its slot number: 64 equals 16 << 2, so the place is
                // "pRing2".
                int slot = 0;
                while ((16 << slot) != (code & kCodeRings)) ++slot;
                std::snprintf(name, sizeof name, "pRing%d", slot);
            } else {
                // The left bit is tested first, so a two-handed item shows in the left place; in
                // set 1 that is "pHandL_1".
                std::snprintf(name, sizeof name, (code & kCodeLeft) ? "pHandL_%d" : "pHandR_%d", (code >> 8) & 0xFF);
            }
            // AddItem has already equipped the item, so the window only follows, and the outcome
            // here does not change the result.
            if (GUIPlace* place = equipment->FindPlace(name)) place->PlaceItem(item->guiObject, nullptr, false);
            return taken();
        }
        // The main place must accept the item's class and also find room for it before the item
        // joins the carried list; otherwise it falls through to the drop.
        GUIPlace* main = equipment->FindPlace("pMain");
        if (main && (main->acceptedClasses & item->guiObject->itemClass) &&
            main->PlaceItem(item->guiObject, nullptr, true)) {
            LeaveLocation(item);
            StashItem(item);
            return taken();
        }
    }
    if (allowDrop) item->DropToGround(position, 50.0f, nullptr, kTakeDropRadius);
    return false;
}

bool Actor::TakeItemByName(const char* name, bool wield) {
    auto* item = dynamic_cast<Item*>(DynamicObjectManager::CreateByName(name, kKindWeaponBit, nullptr));
    if (!item) return false;
    const bool taken = TakeItem(item, false);
    if (!taken) {
        // TakeItem was told not to drop, so a refused item has no holder and must be deleted here.
        delete item;
        return false;
    }
    if (wield && item->IsWeapon() && item != wieldedWeapon && (item->placeFlags & kPlaceEquipped))
        SwitchWeapon(item, 0.0f, -1);
    return true;
}

// An item that fails its requirements is passed to TakeItem, which then skips the worn places, so
// it normally ends in the bag or on the ground. The result tells the caller whether it may stay in
// use.
bool Actor::CheckItemUsable(Item* item) {
    if (MeetsRequirements(item)) return true;
    TakeItem(item, true);
    return false;
}

void Actor::DropEquipment() {
    // Runs backwards because Unequip takes the item out of this very list. The bounds check below
    // covers the list shrinking by more than one entry in a step. Items of the inactive hand set
    // are in the list too and fall as well; the wielded weapon stays.
    for (int32_t i = equippedItems.count - 1; i >= 0; --i) {
        if (i >= equippedItems.count) continue;
        Item* item = equippedItems[i];
        if (item == wieldedWeapon) continue;
        Unequip(item, true, true);
        item->RefreshGuiObject();
        item->ClearOwner(this);
        ClearHandSetEntries(item);
        item->DropToGround(position, 70.0f, nullptr, kTakeDropRadius);
    }
}

// --- Hand sets ---

Item* Actor::HandSetWeapon(int32_t set) const {
    if (set != 0 && set != 1) return nullptr;
    Item* left = handSets[set][0];
    Item* right = handSets[set][1];
    // The left hand is asked first, so it decides when both hands hold weapons; a shield on the
    // left is passed over in favour of a weapon on the right.
    if (left && left->IsWeapon()) return left;
    if (right && right->IsWeapon()) return right;
    return nullptr;
}

void Actor::SelectHandSet(int32_t set) {
    if (IsDead() || (set != 0 && set != 1) || set == activeHandSet) return;
    // Read before the old set is put away, since unwielding may change it; it travels through
    // AddItem to SwitchWeapon.
    const uint32_t tagBefore = weaponTag;
    if (ActiveHandSet() >= 0) {
        Item** old = handSets[activeHandSet];
        for (int hand = 0; hand < 2; ++hand) {
            if (!old[hand] || (hand == 1 && old[1] == old[0])) continue;
            // The place is not freed: the item keeps its hand entry, place code and spot in the
            // equipped list, and the next switch back finds it there.
            Unequip(old[hand], false, false);
            old[hand]->placeFlags |= kPlaceInactiveSet;
        }
    }
    activeHandSet = set;
    Item** now = handSets[set];
    for (int hand = 0; hand < 2; ++hand) {
        if (!now[hand] || (hand == 1 && now[1] == now[0])) continue;
        AddItem(now[hand], false, 0, nullptr, static_cast<int32_t>(tagBefore));
        now[hand]->placeFlags &= ~kPlaceInactiveSet;
    }
    if (!wieldedWeapon) WieldSelectedNatural();
    if (equipment) equipment->ShowActiveHandSet(set);
}

// Rebuilds the head, trunk, ring or hand pointers from the item's stored place code alone. It does
// not add the item to the equipped list, and a code of 0 changes nothing.
Item* Actor::RestorePlace(Item* item) {
    if (!item) return item;
    const int32_t code = static_cast<uint16_t>(item->placeSlot);
    bool hangUp = false;
    if (code == kCodeHead) {
        headItem = item;
        hangUp = true;
    } else if (code == kCodeTrunk) {
        trunkItem = item;
        hangUp = true;
    } else if (code >= 16 && code <= 128) {
        for (int slot = 0; slot < 4; ++slot)
            if (code == (16 << slot)) rings[slot] = item;
    } else if ((code & kCodeBoth) && (code >> 8) <= 1) {
        const int set = code >> 8;
        if (code & kCodeLeft) handSets[set][0] = item;
        if (code & kCodeRight) handSets[set][1] = item;
        // Both hand sets get their pointers back, but only the active one is hung on the model and
        // wielded.
        hangUp = set == ActiveHandSet();
    }
    if (hangUp) {
        CatchSet* catchSet = AttachItemModel(item);
        if (item->IsWeapon()) Wield(item, catchSet);
    }
    return item;
}

void Actor::ClearHandSetEntries(Item* item) {
    // Acts only on items marked for it, and the mark is used up. Both sets are searched, as the
    // item may stand in either or in both hands.
    if (!item || !(item->placeFlags & kPlaceClearHandSet)) return;
    for (auto& set : handSets)
        for (Item*& hand : set)
            if (hand == item) hand = nullptr;
    item->placeFlags &= ~kPlaceClearHandSet;
}

// --- Catch sets and the worn models ---

CatchSet* Actor::CatchSetFor(uint32_t typeMask) const {
    // Needs catchSets in ascending mask order, which DefineCatchSet keeps. The whole mask must be
    // equal; a set for a similar type is not used instead.
    int32_t low = 0, high = catchSets.count - 1;
    while (low <= high) {
        const int32_t mid = (low + high) / 2;
        if (catchSets[mid]->typeMask == typeMask) return catchSets[mid];
        if (catchSets[mid]->typeMask < typeMask) {
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return nullptr;
}

CatchSet* Actor::AttachItemModel(Item* item) {
    statsChanged = 1;
    if (!item) return nullptr;
    CatchSet* catchSet = CatchSetFor(item->typeMask);
    if (!catchSet) return nullptr;
    // The item takes over the actor's opacity: an alpha of 128 gives 0x80FFFFFF, white at about
    // half strength. DetachItemModel sets it back to fully opaque.
    if (item->model) item->model->SetModelColor((static_cast<uint32_t>(alpha) << 24) | 0xFFFFFFu);
    // The set is still returned without a model, so that RestorePlace can pass it to Wield.
    if (!model || !model->instance) return catchSet;
    // Each node keeps the mirror flag its own definition gave it ("invCatch"). The main model hangs
    // only where the catch set names a bone; the named parts hang at their entries' bones either way
    // (armour whose pads hang at bones of their own names none).
    if (item->model && item->model->instance && catchSet->bone)
        model->AttachChild(item->model, catchSet->bone, FindBoneOrReport(item->model, "chuck_0"),
                           item->model->mirror != 0);
    for (const auto& sub : item->subModels) {
        // A named part is hung only if the catch set has an entry of its name with a resolved
        // bone; other parts are skipped.
        const CatchEntry* entry = sub->node && sub->node->instance ? catchSet->Find(sub->name.c_str()) : nullptr;
        if (entry && entry->bone)
            model->AttachChild(sub->node, entry->bone, FindBoneOrReport(sub->node, "chuck_0"), sub->node->mirror != 0);
    }
    return catchSet;
}

void Actor::DetachItemModel(Item* item) {
    if (!item) return;
    if (item->model) item->model->SetModelColor(0xFFFFFFFFu);
    if (model) {
        if (item->model) model->RemoveChild(item->model);
        for (const auto& sub : item->subModels)
            if (sub->node) model->RemoveChild(sub->node);
    }
    statsChanged = 1;
}

// Reads the optional hand word, then an optional bone name, then one list per entry holding its
// name, its bone and any number of tags.
CatchSet* Actor::DefineCatchSet(const char* typeWord, ParconCursor& cursor) {
    auto* catchSet = new CatchSet;
    catchSet->typeMask = ItemTypeMaskFromName(typeWord, false);
    int32_t at = 0;
    while (at < catchSets.count && catchSets[at]->typeMask < catchSet->typeMask) ++at;
    if (at < catchSets.count && catchSets[at]->typeMask == catchSet->typeMask) {
        // A second definition for the same mask replaces and deletes the first, so a CatchSet
        // pointer must not be held across this call.
        delete catchSets[at];
        catchSets[at] = catchSet;
    } else {
        catchSets.Insert(at, &catchSet);
    }
    if (cursor.IsNextString()) {
        const std::string word = cursor.NextString(true, "");
        // A word that is none of the three leaves the hands at 0.
        catchSet->hands = word == kCatchHands("LEFT")    ? 1
                          : word == kCatchHands("RIGHT") ? 2
                          : word == kCatchHands("BOTH")  ? 3
                                                         : 0;
        if (cursor.IsNextString()) {
            catchSet->boneName = cursor.NextString(true, "");
            catchSet->bone = BoneOfModel(model, catchSet->boneName);
        }
    }
    while (SkipToNextList(cursor)) {
        ParconCursor list(cursor.CurrentList());
        CatchEntry entry;
        entry.name = list.NextString(false, "");
        entry.boneName = list.NextString(false, "");
        entry.bone = BoneOfModel(model, entry.boneName);
        while (list.IsNextString()) entry.tagMask |= MakeTag(list.NextString(true, ""), 4);
        catchSet->Put(std::move(entry));
    }
    return catchSet;
}
