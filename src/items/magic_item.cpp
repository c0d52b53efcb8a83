/*
 * Gives an item a spell of its own: loaded from the definition or cloned from another item, it
 * supplies the label, the tooltip lines and the test of who may use the item. The spell and its
 * ownerItem are set and cleared as a pair, so a spell is replaced by calling FreeSpell first.
 * DescribeAllProperties leaves the shown and cast levels on the spell, and DescribeProperties
 * reads them from there, so the levels must be set before the sections are written.
 */
#include "items/magic_item.h"

#include <cstring>

#include "characters/actor/actor.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "game/session/game_session.h"
#include "items/magic_item_stacks.h"
#include "magic/spells/spell.h"

namespace {

// The key of a magic item's definition, below those of an item.
constexpr auto kMagicItemKeys = MakeKeyTable("magic item", "*.magicitem", "magic");
const KeyTableRegistration kMagicItemKeysRegistered(kMagicItemKeys);

}  // namespace

// Compares the code's raw bytes and skips empty slots of the book. Since 0 means the spell is not
// known, callers can add 1 to get the level a book would teach.
int SpellLevelByCode(const Actor& actor, const uint8_t* code) {
    for (Spell* own : actor.spellBook)
        if (own && std::memcmp(own->spellCode, code, sizeof own->spellCode) == 0) return own->level;
    return 0;
}

MagicItem::MagicItem() { kindMask |= kKindMagicItemBit; }

MagicItem::~MagicItem() {
    // The stack holds plain pointers, so the item has to leave it before it is destroyed. Remove
    // also deletes the stack when this was its last item, so stack must not be used after this.
    if (stack && stack->list) stack->list->Remove(this);
    FreeSpell();
}

GameObject* MagicItem::Clone() {
    auto* copy = new MagicItem;
    copy->CopyFrom(*this);
    return copy;
}

void MagicItem::CopyFrom(const DynamicObject& other) {
    Item::CopyFrom(other);
    const auto* source = dynamic_cast<const MagicItem*>(&other);
    // A source of another class hands over just its Item part, and the spell already here stays.
    if (!source) return;
    FreeSpell();
    if (source->spell) {
        spell = source->spell->Clone();
        spell->ownerItem = this;
    }
}

void MagicItem::DescribeAllProperties(GUIMemo* memo, uint32_t flags) {
    if (spell) {
        spell->shownLevel = spell->level;
        Actor* hero = AsActor(gameSession.GetHero());
        // A book's tooltip shows the level reading it would give the hero.
        if ((flags & 4) && IsBook() && gameSession.currentLocation) {
            // A hero who knows the spell at level 3 is shown level 4, and one who does not know it
            // is shown level 1.
            const int known = hero ? SpellLevelByCode(*hero, spell->spellCode) : 0;
            spell->shownLevel = static_cast<int8_t>(known + 1);
        }
        spell->castLevel = spell->shownLevel;
        // The bonus a cast adds: the recomputed SPELL_LEVEL total and the cheat's.
        if (hero) spell->castLevel = static_cast<int8_t>(spell->shownLevel + hero->SpellLevelBonus());
    }
    Item::DescribeAllProperties(memo, flags);
}

void MagicItem::OnDefinitionLoaded() {
    Item::OnDefinitionLoaded();
    if (!spell) return;
    if (IsScroll()) spell->form = kScrollForm;
    spell->LinkItemMagic(true);
}

bool MagicItem::ReadDefinition(ParconCursor& cursor) {
    const char* key = cursor.list ? cursor.list->Name() : nullptr;
    if (!key || !IsKey(key, kMagicItemKeys("magic"))) return Item::ReadDefinition(cursor);
    std::string buffer;
    const char* path = cursor.NextPath(&buffer, true, nullptr);
    FreeSpell();
    // A missing path leaves the item without a spell, yet the key still counts as handled. A
    // second "magic" key replaces the spell of the first.
    spell = path ? Spell::CreateFromFile(path) : nullptr;
    if (spell) spell->ownerItem = this;
    return true;
}

const char* MagicItem::GetLabel() {
    if (!spell) return Item::GetLabel();
    // nameText is a member, so text kept in it outlives this call, but the next GetLabel or
    // GetName may change it.
    const char* text = spell->Description(nameText);
    return text;
}

const char* MagicItem::GetName() {
    // Asks the base class by name, because this class's GetLabel would put the spell's line first.
    if (const char* own = Item::GetLabel()) return own;
    return spell ? spell->Description(nameText) : nullptr;
}

void MagicItem::DescribeProperties(GUIMemo* memo, uint32_t part) {
    if (spell && spell->DescribeProperty(memo, part, spell->shownLevel, spell->castLevel)) return;
    Item::DescribeProperties(memo, part);
}

bool MagicItem::CanBeUsedBy(DynamicObject* actor) {
    if (!actor) return true;
    Actor* user = AsActor(actor);
    if (!spell || !user) return false;
    const int level = IsBook() ? SpellLevelByCode(*user, spell->spellCode) + 1 : spell->level;
    return spell->CheckKnowledge(user, level);
}

// Both ends of the link are cleared, so the detached spell does not point at an item that may go
// before it.
Spell* MagicItem::DetachSpell() {
    Spell* detached = spell;
    if (detached) detached->ownerItem = nullptr;
    spell = nullptr;
    return detached;
}

void MagicItem::FreeSpell() { delete DetachSpell(); }
