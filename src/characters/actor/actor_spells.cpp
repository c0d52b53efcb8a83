// The actor's spell book and active spell, casting with an approach or a remembered cast, the price
// of a cast, the three active-skill slots, potions and the queries on carried and equipped items.

#include <cstring>

#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "game/session/game_session.h"
#include "items/item.h"
#include "items/item_types.h"
#include "items/magic_item.h"
#include "items/magic_item_stacks.h"
#include "items/weapon.h"
#include "level/dynamic_object_manager.h"
#include "magic/skills/skill.h"
#include "magic/spells/spell.h"
#include "world/location/location.h"

namespace {

// A potion is worth drinking only when at least this much is missing.
constexpr float kPotionMinimumMissing = 0.4f;
// Mask that tells whether an order ends in a cast, whichever of the three targets it has.
// SelectSpell tests it so that approaches for other orders are left alone.
constexpr int32_t kOrderCastBits = Actor::kOrderCastAtPoint | Actor::kOrderCastAtActor | Actor::kOrderCastAtObject;

// A null spell gets id 0, so callers can compare ids without a separate null check.
uint32_t IdOf(const Spell* spell) { return spell ? SpellCodeValue(*spell) : 0u; }

// A percentage other than zero counts, so a weapon with a negative bonus for the id also
// qualifies.
bool WeaponHasAnimCode(Item* item, uint32_t id) {
    const Weapon* weapon = AsWeapon(item);
    return weapon && weapon->BonusPercent(id) != 0;
}

}  // namespace

// --- Spell book ---

void Actor::AddSpell(Spell* spell) {
    if (!spell) return;
    spellBook.Append(spell);
    // The first spell learned becomes active at once; later ones leave the choice alone.
    if (!activeSpell) SelectSpell(spell);
}

void Actor::SelectSpell(Spell* spell) {
    // Choosing the active spell again must not cancel its pending cast or break off an approach.
    if (spell == activeSpell) return;
    if (activeSpell) {
        // A cast the old spell started aims at nothing once another spell is chosen.
        activeSpell->CancelPendingCast();
        // An approach to cast walks; the state carries the walk's bits beside the approach.
        const bool approaching = IsOnlyApproaching() && (order.kind & kOrderCastBits);
        // A running cast survives when the new spell has the same id, as when one copy of a spell
        // replaces another. Choosing null always counts as a change.
        const bool casting = actionState == kActionCasting && !(spell && IdOf(spell) == IdOf(activeSpell));
        if (approaching || casting) PlayIdle(0.2f, true);
    }
    // Only ordinary spells are remembered here. PaySpellCost uses this id to return to the
    // previous spell after a demon call, so selecting a demon spell must not overwrite it.
    if (spell && spell->form == kSpellForm) lastSpellId = static_cast<int32_t>(IdOf(spell));
    activeSpell = spell;
    if (spell) ChooseHandSetForSpell(IdOf(spell));
}

// Prefers the hand set whose weapon has a bonus for the spell, but switches only when the active
// set lacks one. With set 1 active and bonuses in both, set 1 stays; with a bonus in set 0 alone,
// set 0 is taken. If neither has one, nothing changes.
void Actor::ChooseHandSetForSpell(uint32_t spellId) {
    const bool first = WeaponHasAnimCode(HandSetWeapon(0), spellId);
    const bool second = WeaponHasAnimCode(HandSetWeapon(1), spellId);
    if (activeHandSet == 1) {
        if (!second && first) SelectHandSet(0);
    } else if (!first && second) {
        SelectHandSet(1);
    } else if (first && ActiveHandSet() < 0) {
        SelectHandSet(0);
    }
}

Spell* Actor::FindSpellById(uint32_t id) {
    // The search runs from the end, so among copies with the same id the one added last wins.
    for (int32_t i = spellBook.count - 1; i >= 0; --i)
        if (IdOf(spellBook[i]) == id) return spellBook[i];
    return nullptr;
}

Spell* Actor::FindSpell(int32_t kind, uint32_t id) {
    // Scroll spells are looked up in the magic item stacks, not in the spell book.
    if (kind == kScrollForm) return FindStackSpell(id);
    if (kind != kSpellForm && kind != kDemonForm) return nullptr;
    for (int32_t i = spellBook.count - 1; i >= 0; --i)
        if (spellBook[i]->form == kind && IdOf(spellBook[i]) == id) return spellBook[i];
    return nullptr;
}

bool Actor::SelectSpellBy(int32_t kind, int32_t id) {
    // Kind 0 finds nothing, so the call fails and the current selection stays.
    Spell* spell = kind != 0 ? FindSpell(kind, static_cast<uint32_t>(id)) : nullptr;
    if (!spell) return false;
    SelectSpell(spell);
    return true;
}

Spell* Actor::FindSameSpell(const Spell* spell) { return spell ? FindSpellById(IdOf(spell)) : nullptr; }

Spell* Actor::FindStackSpell(uint32_t id) { return magicItems ? magicItems->FindSpell(id) : nullptr; }

bool Actor::HasDemonSpell() {
    for (const Spell* spell : spellBook)
        if (spell->form == kDemonForm) return true;
    return false;
}

int32_t Actor::SpellLevel(uint32_t id) {
    const Spell* spell = FindSpellById(id);
    return spell ? spell->level : 0;
}

// --- Casting ---

bool Actor::CastSelectedSpell(GameObject* target, const Vec3* point, const Vec3* point2, const SpellPath* path) {
    if (!activeSpell || IsDead() || (actionState & kActionDying)) return false;
    // In these states the request is stored for ResumeCast instead of being carried out, and the
    // caller gets false. The path is not stored.
    if (actionState & kCastWaitingStates) {
        RememberCast(target, point, point2);
        return false;
    }
    Vec3 aim = position;
    GameObject* castTarget = nullptr;
    const SpellPath* castPath = nullptr;
    bool tooFar = false;
    // Reset before the check, so a reason left by an earlier attempt cannot set off the mana alert
    // below.
    lastCastFailure = kCastAffordable;
    if (!activeSpell->CheckTarget(this, target, point, point2, path, aim, castTarget, castPath, 0, &tooFar)) {
        if (location && location->hero == this && (lastCastFailure == kCastNoMana || lastCastFailure == kCastNoBelief))
            gameSession.PlayManaAlertShort();
        return false;
    }
    if (!tooFar) {
        // Casting now drops any remembered cast, so ResumeCast will not repeat it.
        pendingCastFlags = 0;
        pendingCastTargetId = target ? target->id : -1;
        castingSpell = activeSpell;
        int32_t level = 0;
        // The level comes from the book's copy with the same id, not from the active spell itself.
        // With a book copy at level 3 and a bonus of 2, the cast gets level 5. A spell of level 0
        // gets no bonus.
        if (activeSpell->level > 0) level = SpellLevel(IdOf(activeSpell)) + SpellLevelBonus();
        return activeSpell->Cast(this, target, point, point2, path, level);
    }
    // Out of range: walk up to the object or the point first; the order casts on arrival.
    bool walking = false;
    auto* object = dynamic_cast<DynamicObject*>(castTarget);
    if (object) {
        order.kind = AsActor(object) ? kOrderCastAtActor : kOrderCastAtObject;
        order.targetId = object->id;
        order.point = object->position;
        // The object must have a walker standing on a triangle. Otherwise no walk starts, the
        // order is cleared below and the actor goes idle.
        walking = object->walker && object->walker->triangle && WalkToObject(object, 35);
    } else {
        order.kind = kOrderCastAtPoint;
        order.targetId = 0;
        order.point = aim;
        walking = WalkToPoint(aim, 35);
    }
    if (!walking) order.kind = 0;
    if (order.kind != 0) {
        SetActionState(actionState + kActionApproaching);
        // The object is null when the approach goes to a point.
        if (aiController) aiController->OnApproachStarted(object);
    } else {
        PlayIdle(0.2f, true);
    }
    return true;
}

int32_t Actor::SpellLevelBonus() {
    // The attribute is cut to a whole number before the cheat bonus is added, so 1.9 counts as 1.
    return static_cast<int32_t>(Attribute(kAttrSpellLevel, 0.0f)) + gameSession.cheatSpellLevelBonus;
}

// Casts a given spell without making it active. Unlike CastSelectedSpell it does no target check
// here, starts no approach and remembers nothing, and it refuses while another cast is running.
bool Actor::CastSpell(Spell* spell, GameObject* target, const Vec3* point, const Vec3* point2, const SpellPath* path) {
    if (!spell || IsDead() || (actionState & (kActionDying | kActionCasting))) return false;
    pendingCastFlags = 0;
    pendingCastTargetId = target ? target->id : -1;
    castingSpell = spell;
    int32_t level = 0;
    if (spell->level > 0) level = SpellLevel(IdOf(spell)) + SpellLevelBonus();
    return spell->Cast(this, target, point, point2, path, level);
}

bool Actor::ContinueCast() {
    if (IsDead() || !castingSpell) return false;
    // Uses the spell the cast began with, since the active spell may have changed in the meantime.
    return castingSpell->ContinueCast(this);
}

bool Actor::ResumeCast() {
    if (!activeSpell || IsDead() || !(pendingCastFlags & 1)) return false;
    GameObject* target = nullptr;
    // The target is looked up again by id because it may have gone since the cast was remembered;
    // the cast then goes on with whatever the lookup returns.
    if ((pendingCastFlags & 2) && location && location->dynamicObjects)
        target = location->dynamicObjects->FindById(pendingCastTargetId);
    // Copies are passed because CastSelectedSpell may call RememberCast, which writes to these
    // same fields.
    const Vec3 point = pendingCastPoint, point2 = pendingCastPoint2;
    return CastSelectedSpell(target, (pendingCastFlags & 4) ? &point : nullptr, (pendingCastFlags & 8) ? &point2 : nullptr,
                             nullptr);
}

void Actor::RememberCast(GameObject* target, const Vec3* point, const Vec3* point2) {
    // Bit 1 marks a remembered cast, 2 a target, 4 the first point and 8 the second. A target with
    // one point gives 1 + 2 + 4 = 7.
    pendingCastFlags = 1;
    pendingCastTargetId = -1;
    if (target) {
        pendingCastFlags |= 2;
        pendingCastTargetId = target->id;
    }
    if (point) {
        pendingCastFlags |= 4;
        pendingCastPoint = *point;
    }
    if (point2) {
        pendingCastFlags |= 8;
        pendingCastPoint2 = *point2;
    }
}

void Actor::PaySpellCost(Spell* spell) {
    if (!spell) return;
    if (Item* scroll = spell->ownerItem; scroll && (scroll->typeMask & MagicItem::kScrollBit)) {
        // A scroll is paid for with itself, not with mana or belief. If it cannot be taken from
        // the stacks, nothing is removed or deleted.
        if (!RemoveFromMagicStacks(scroll)) return;
        RemoveItem(scroll, true);
        DeleteUsedItem(scroll);
        return;
    }
    if (IsWeaponSpell(spell)) return;
    // The price follows the spell's own level, without the bonus that raised the level of the
    // cast.
    SetMana(mana - spell->requireMana.ValueAt(spell->level));
    float cost = spell->requireBelief.ValueAt(spell->level);
    if (spell->form == kDemonForm) {
        // After a demon call the last ordinary spell becomes active again, if the book still holds
        // it. This goes through SelectSpell, so the hand set may change too.
        if (lastSpellId != 0)
            if (Spell* previous = FindSpellById(static_cast<uint32_t>(lastSpellId))) SelectSpell(previous);
        cost *= DemonCallCostFactor();
    }
    // Belief stops at zero: with 5 left and a cost of 8 it becomes 0, not -3.
    belief = belief - cost > 0.0f ? belief - cost : 0.0f;
}

// --- Active skills ---

void Actor::ActivateSkill(Skill* skill) {
    if (!skill || skill->group > 2) return;
    // The group is the slot index, so each group has at most one active skill. The reference lets
    // the assignment below write into the array.
    Skill*& slot = activeSkills[skill->group];
    if (slot == skill || skill->IsPassive()) return;
    // The old skill is switched off before the new one takes its slot and is activated.
    if (slot) slot->Deactivate();
    slot = skill;
    skill->Activate();
}

void Actor::DeactivateSkillSlot(int32_t slot) {
    if (slot < 0 || slot > 2 || !activeSkills[slot]) return;
    activeSkills[slot]->Deactivate();
    activeSkills[slot] = nullptr;
}

Skill* Actor::FindActiveSkill(uint32_t mask) {
    // One shared bit is enough, and the lowest slot wins when several skills match.
    for (Skill* skill : activeSkills)
        if (skill && (skill->flags & mask)) return skill;
    return nullptr;
}

// --- Potions and item queries ---

int32_t Actor::CountCarriedOfKind(uint32_t mask, bool exact) {
    int32_t count = 0;
    // With exact set, the whole type mask must be equal; otherwise one common bit will do. An item
    // with mask 6 matches 2 loosely but not exactly.
    for (const Item* item : carriedItems)
        if (exact ? item->typeMask == mask : (item->typeMask & mask) != 0) ++count;
    return count;
}

Item* Actor::FindCarriedOfKind(uint32_t mask, bool exact) {
    // Searching from the end returns the matching item nearest the end of the list.
    for (int32_t i = carriedItems.count - 1; i >= 0; --i) {
        Item* item = carriedItems[i];
        if (exact ? item->typeMask == mask : (item->typeMask & mask) != 0) return item;
    }
    return nullptr;
}

int32_t Actor::CountHealthPotions() { return CountCarriedOfKind(kItemMedKit, false); }

int32_t Actor::CountManaPotions() { return CountCarriedOfKind(kItemManaKit, false); }

// Returns 0 if the item is not a health potion, 1 if it is kept because the actor is dead or lacks
// too little, and 2 if it was drunk. With 99.7 of 100 points only 0.3 is missing, so the result is
// 1.
int32_t Actor::UseHealthPotion(Item* item) {
    if (IsDead()) return 1;
    if (!item || !(item->typeMask & kItemMedKit)) return 0;
    if (maxHitPoints - hitPoints < kPotionMinimumMissing) return 1;
    SetHitPoints(maxHitPoints);
    // The item leaves the actor's lists and gives up its interface object before it is deleted, so
    // it must not be used after these calls.
    RemoveItem(item, true);
    item->ReleaseGuiObject();
    DeleteUsedItem(item);
    return 2;
}

// Follows the same result codes and order of steps as UseHealthPotion, with mana instead of hit
// points.
int32_t Actor::UseManaPotion(Item* item) {
    if (IsDead()) return 1;
    if (!item || !(item->typeMask & kItemManaKit)) return 0;
    if (maxMana - mana < kPotionMinimumMissing) return 1;
    SetMana(maxMana);
    RemoveItem(item, true);
    item->ReleaseGuiObject();
    DeleteUsedItem(item);
    return 2;
}

bool Actor::DrinkHealthPotion() {
    if (IsDead() || maxHitPoints - hitPoints < kPotionMinimumMissing) return false;
    Item* potion = FindCarriedOfKind(kItemMedKit, false);
    // Only result 2 means a potion was used up, so the other codes become false.
    return potion && UseHealthPotion(potion) == 2;
}

bool Actor::DrinkManaPotion() {
    if (IsDead() || maxMana - mana < kPotionMinimumMissing) return false;
    Item* potion = FindCarriedOfKind(kItemManaKit, false);
    return potion && UseManaPotion(potion) == 2;
}

Item* Actor::FindCarriedItemByName(const char* name) {
    if (!name) return nullptr;
    for (int32_t i = carriedItems.count - 1; i >= 0; --i) {
        const char* own = carriedItems[i]->RawName();
        // Names must match exactly, including case, and items without a name are skipped.
        if (own && std::strcmp(own, name) == 0) return carriedItems[i];
    }
    return nullptr;
}

// Works like FindCarriedItemByName, but on the equipped list only; carried items are not
// considered.
Item* Actor::FindEquippedItemByName(const char* name) {
    if (!name) return nullptr;
    for (int32_t i = equippedItems.count - 1; i >= 0; --i) {
        const char* own = equippedItems[i]->RawName();
        if (own && std::strcmp(own, name) == 0) return equippedItems[i];
    }
    return nullptr;
}
