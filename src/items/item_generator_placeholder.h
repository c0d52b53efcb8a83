#pragma once
// Stand-in for the item generator until the items subsystem lands.

#include <cstdint>
#include <string>
#include <vector>

class Item;
class ParconCursor;

// A base record of the item table: one kind of item that can be generated (the numbers an item takes).
struct ItemBaseRecord {
    std::string name;                // lower-cased definition file name
    int16_t propLow = 0, propHigh = 0;
    float durability = 0.0f;
    int32_t price = 0;
    float reqStrength = 0.0f, reqDexterity = 0.0f, reqKnowledge = 0.0f;
    float fineLow = 0.0f, fineHigh = 0.0f;
    uint8_t unique = 0;
    int8_t attrCountMin = 0, attrCountMax = 0;
    // Rolls count random properties within the fine window. Stand-in until the affixes land: none.
    void RollAffixProperties(int16_t* /*properties*/, int /*count*/, float /*fineLow*/, float /*fineHigh*/) const {}
    // Stand-in until the affixes land: no constant properties.
    void ApplyConstantProperties(int16_t* /*properties*/) const {}
};

// A random drop definition of the drop-class table.
struct RandomItemDef {
    int32_t presentItems = 0;
};

// A drop definition worked out for one level.
struct DropPool {
    float level = 0.0f;  // the level it was prepared for
};

class ItemGenerator {
public:
    // Frees the generator's tables.
    static void Destroy() {}
    // Prepares pools 1 .. count - 1 from the definitions for the level.
    static void PrepareLocationPools(DropPool* pools, const RandomItemDef* definitions, int count, float level);
    // Creates the pool's items into the list; the number made. There are no item tables yet.
    static int GenerateDrop(std::vector<Item*>* out, DropPool* pool, int extraFlag, int slot);
    // The nine drop classes (none, CHEST .. SUPER_BOSS).
    static const RandomItemDef* DropClassTable();
    // Stand-in: config.txt's "items" list (the items after the cursor) is not read yet.
    static void ReadConfig(ParconCursor& cursor);
    // The base record of a lower-cased definition file name. Stand-in: there is no table yet, so none.
    static const ItemBaseRecord* FindBaseRecord(const char* /*name*/) { return nullptr; }
    // The tooltip text of a property value. Stand-in until the property texts land: none (no line).
    static const char* PropertyText(int /*index*/, int /*value*/) { return nullptr; }
    // The price the 30 property values add. Stand-in: 0.
    static int32_t PropertiesPrice(const int16_t* /*properties*/) { return 0; }
    // The generated name from the definition name, its name-form byte, the properties and bonuses.
    // Stand-in until the names land: the definition name as it is.
    static std::string BuildItemName(const char* definitionName, int /*nameForm*/, const int16_t* /*properties*/,
                                     const int32_t* /*bonuses*/) {
        return definitionName ? definitionName : "";
    }
    // Stand-ins until the generated counts land: the "item" list of a saved game stays empty, reading
    // it and resetting the counts do nothing.
    static void WriteSave(class ChunkWriter& /*writer*/) {}
    static void ReadSave(struct Chunk* /*list*/) {}
    static void ResetCounts() {}
};
