#pragma once
// MAGIC_ITEM: a book, scroll or demon item (item types MAGIC_BOOK, MAGIC_SCROLL, MAGIC_DEMON) that
// carries a Spell. Its name, tooltip and knowledge requirement come from the spell; a scroll's spell
// is cast in the scroll form. Scrolls of one spell that an actor carries share a MagicItemStack
// (magic_item_stacks.h).
//
// Definition keys: those of an item, and "magic" PATH, the spell definition the item carries.

#include <cstdint>
#include <memory>
#include <string>

#include "items/item.h"

class Actor;
class MagicItemStack;
class Spell;

class MagicItem : public Item {
public:
    MagicItem();
    // Leaves its stack first, then the spell goes.
    ~MagicItem() override;

    // --- Item overrides ---
    GameObject* Clone() override;
    const char* GetTypeName(char* /*buffer*/) override { return "MAGIC_ITEM"; }
    // The copy's spell is a clone of the source's; the copy is in no stack.
    void CopyFrom(const DynamicObject& other) override;
    // Prepares the spell's shown and cast levels, then describes each requested section.
    void DescribeAllProperties(GUIMemo* memo, uint32_t flags) override;
    // A scroll's spell takes the scroll form; the spell's item magic is linked.
    void OnDefinitionLoaded() override;
    bool ReadDefinition(ParconCursor& cursor) override;
    // With a spell, the spell's name line (as a book or scroll); else the object's label.
    const char* GetLabel() override;
    // The object's own or definition name; without one the spell's name line.
    const char* GetName() override;
    // With a spell, its lines at the shown level; when they add nothing, the item's own.
    void DescribeProperties(GUIMemo* memo, uint32_t part) override;
    // True without an actor. A book asks for the level it would teach (one above the actor's own,
    // 1 when new), anything else for the spell's level. Without a spell an actor can use nothing.
    bool CanBeUsedBy(DynamicObject* actor) override;

    // The spell passes to a new owner: the item forgets it without destroying it.
    Spell* DetachSpell();
    void FreeSpell();
    bool IsBook() const { return (typeMask & kBookBit) != 0; }
    bool IsScroll() const { return (typeMask & kScrollBit) != 0; }

    static constexpr uint32_t kBookBit = 0x1, kScrollBit = 0x2, kDemonBit = 0x4;

    Spell* spell = nullptr;              // owned; its ownerItem points back here
    MagicItemStack* stack = nullptr;     // the stack holding the item, not owned

private:
    std::string nameText;  // the spell's name line handed out by GetLabel and GetName
};

// The level of the actor's own spell with that code; 0 when it has none.
int SpellLevelByCode(const Actor& actor, const uint8_t* code);
