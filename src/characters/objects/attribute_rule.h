#pragma once
// Attribute rules and drop classes. A destructible object drops, on its first death, a random
// normal drop chosen by its drop class and extra items named one by one with an attribute rule
// each: the item to drop, optionally only for one hero, and the bounds handed to the item's
// property generator.

#include <cstdint>

class ChunkWriter;
class Item;
class ParconCursor;
class Stream;
struct Chunk;

// The drop class of a word: CHEST/C 1, VERY_LIGHT/VL 2, LIGHT/L 3, NORMAL/N 4, STRONG/S 5,
// HARD/H 6, BOSS/B 7, SUPER_BOSS/SB 8 (case-sensitive, whole word); 0 for any other word and null.
int DropClassFromName(const char* word);

class AttributeRule {
public:
    AttributeRule() = default;
    ~AttributeRule() { Destroy(); }
    AttributeRule(const AttributeRule&) = delete;
    AttributeRule& operator=(const AttributeRule&) = delete;

    // Replaces the item with a new one of the definition (items only); none for null, an empty path
    // or a definition that does not load.
    void SetItem(const char* path);
    // The rule's list, the cursor on its name: the item path, then (hero S), (attrProb N),
    // (attrFine [MIN] MAX); then Apply. True when the rule has an item.
    bool Read(ParconCursor& cursor);
    // Rolls the item's properties and wear.
    void Apply();
    // A new rule with a copy of the item and the same values, rolled again.
    AttributeRule* Clone() const;
    // A copy of the item with its generated name; none without item.
    Item* MakeDropItem() const;
    // The rule's text inside an "(extItOnDie" line: the quoted path, then the hero, attrProb and
    // attrFine lines.
    void Write(Stream& out) const;
    // "item" (the item's own chunks), "hero", "attr", "def" into the current list.
    void Save(ChunkWriter& writer) const;
    // The chunks of a saved rule; true when it has an item. The item keeps its saved properties.
    bool Load(Chunk* list);
    // Deletes the item.
    void Destroy();

    Item* item = nullptr;       // owned; the prototype of the drop
    uint32_t heroTag = 0;       // only while the hero of this tag is played; 0 any hero
    uint8_t attrProb = 255;
    int8_t attrFineMin = 0;
    int8_t attrFineMax = 100;
    uint8_t fromDefinition = 0;  // came from the definition: copied to clones, not written as text
};
