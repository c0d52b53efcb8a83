#pragma once
// The item generator: the one process-wide tree of every kind of item the game can create at random.
// Group rows of the base item table are plain ItemTableNodes, base records derive from it and so does
// the generator itself (the root). It also keeps the gold, med kit and mana kit prototypes that drops
// clone, and how many items of each record the drops made (saved with the game). All of it is read
// with the configuration and cleared with it (GameSession::FreeConfig): the prototypes' item cells
// hold GUI pictures, whose textures must not outlive the start that loaded them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "items/item_properties.h"
#include "items/item_types.h"
#include "items/random_drops.h"

struct Chunk;
class ChunkWriter;
class Item;
class ParconCursor;
class TabTable;
struct ItemBaseRecord;

// A pair of "reqDef": item types whose records without requirements take an attribute's minimum.
struct RequirementDefault {
    uint32_t typeMask = 0;
    int32_t attribute = 0;  // 0 strength, 1 dexterity, 2 knowledge, 3 vitality
};

// One spell bonus that the items of a record may carry.
struct SpellBonusEntry {
    uint32_t code = 0;  // MakeTag4 of the spell's code
    int16_t valueLow = 0, valueHigh = 0;
    int32_t weight = 100;
    // The item magic table's row is looked up by code at each roll: a second "spells" key replaces
    // the table, and a row kept from the first would be freed.
    SpellBonusEntry* head = nullptr;  // the record's first entry with the same code
    int32_t codeWeight = 0;           // kept on the head: the weights of all entries of the code
    bool taken = false;               // kept on the head: scratch of a roll
};

class ItemTableNode {
public:
    static constexpr int kAttributeCount = kItemPropertyCount;

    ItemTableNode() = default;
    virtual ~ItemTableNode();
    ItemTableNode(const ItemTableNode&) = delete;
    ItemTableNode& operator=(const ItemTableNode&) = delete;

    // Sets the parent, appends this node to its children and inherits the type mask (when this one's is
    // 0), the range and the attribute weights.
    virtual void AttachTo(ItemTableNode* newParent);
    // A group: the slopes of its children; a base record: its requirement level.
    virtual void ComputeCurves(const std::vector<RequirementDefault>& defaults);
    // A non-unique base record's propMean, requirement level and price; false for the others.
    virtual bool GetStats(float* prop, float* requirement, float* priceOut) const;
    virtual float PriceDelta(float propDifference) const;
    virtual float RequirementDelta(float propDifference) const;
    // The first base record below whose mask is exactly mask; a group whose own mask shares no bit
    // with mask answers none.
    virtual const ItemBaseRecord* FindByType(uint32_t mask) const;
    virtual ItemBaseRecord* AsBaseRecord() { return nullptr; }
    const ItemBaseRecord* AsBaseRecord() const { return const_cast<ItemTableNode*>(this)->AsBaseRecord(); }
    virtual bool IsUnique() const { return false; }

    // Spreads probabilities and fine values over the children, recursively.
    void Finalize();
    // Frees the children.
    void ClearChildren();

    uint8_t kind = 0;  // 0 group (and the root), 1 base record
    uint32_t typeMask = 0;
    float fineLow = 0.0f, fineHigh = 0.0f;
    float probability = 0.0f;
    float distanceFactor = 0.0f;
    float range[3] = {0.0f, 0.0f, 0.0f};
    ItemTableNode* parent = nullptr;
    std::vector<std::unique_ptr<ItemTableNode>> children;
    float minProp = 0.0f, minPrice = 0.0f, priceSlope = 0.0f, minRequirement = 0.0f, requirementSlope = 0.0f;
    int16_t attrWeights[kAttributeCount] = {};

private:
    void FillFineGap(size_t index);
};

struct ItemBaseRecord : public ItemTableNode {
    ItemBaseRecord() { kind = 1; }

    void ComputeCurves(const std::vector<RequirementDefault>& defaults) override;
    bool GetStats(float* prop, float* requirement, float* priceOut) const override;
    float PriceDelta(float propDifference) const override;
    float RequirementDelta(float propDifference) const override;
    const ItemBaseRecord* FindByType(uint32_t mask) const override;
    ItemBaseRecord* AsBaseRecord() override { return this; }
    bool IsUnique() const override { return unique; }

    // Rolls up to three spell bonuses into out (the code's low 24 bits, the value in the high 8), best
    // first; the number written.
    int RollSpellBonuses(int32_t out[3]) const;
    // Reads the "spellBonus" cell.
    void ReadSpellBonuses(const char* cell);
    // Reads the "attrConst" cell: "TYPE" (nothing), or an optional "UNIQUE" (every entry a fixed value)
    // and optional random property counts ("2" or "1-3"), then the entries: a code with a tier
    // ("LI2"; none or 0 any tier), a code with a tier and the weights of it and the tiers above
    // ("LI2-10-5"), "VAL" before a fixed value ("VAL LI25"), "[...]-W" a choice group of weight W.
    void ReadConstProperties(const char* cell);
    // Rolls up to count random properties whose tiers lie in the fine window; the number set. At most
    // one of the three elemental damage additions is taken.
    int RollAffixProperties(int16_t* properties, int count, float fineMin, float fineMax) const;
    // Applies the constant properties: a plain entry rolls its property in its tier, a fixed one sets
    // its value, a choice group picks one of its entries.
    void ApplyConstantProperties(int16_t* properties) const;

    std::string path;  // the generator's folder and the lower-cased "file" cell
    std::string name;  // path after its last backslash: the record's key
    int16_t propLow = 0, propHigh = 0;
    float propMean = 0.0f;
    float speedFactor = 1.0f;
    uint8_t reqStrength = 0, reqDexterity = 0, reqKnowledge = 0;
    uint8_t requirementLevel = 0;  // 0 until worked out
    int16_t durability = 0;
    int32_t price = 0;
    float whenLow = 0.0f, whenHigh = 1000.0f;
    std::vector<ConstPropertyEntry> constProperties;
    bool unique = false;
    int8_t attrCountMin = 0, attrCountMax = 0;
    int32_t generatedCount = 0;
    int8_t bonusCountMin = 0, bonusCountMax = 0;
    std::vector<std::unique_ptr<SpellBonusEntry>> spellBonuses;
    int32_t spellBonusWeight = 0;
};

class ItemGenerator : public ItemTableNode {
public:
    ItemGenerator();
    ~ItemGenerator() override;

    // The process-wide generator.
    static ItemGenerator& Instance();

    // The "items" list of config.txt (the cursor on its name): its keys in file order.
    static void ReadConfig(ParconCursor& cursor);
    // Loads the base item table in place of the current tree; false when nothing was loaded.
    static bool LoadTable(const char* path);
    // The base record of a lower-cased definition file name without folder; none when there is none.
    static ItemBaseRecord* FindBaseRecord(const char* name);
    // A clone of the gold prototype holding amount coins; the med kit and mana kit prototypes' clones.
    static Item* CreateGold(int32_t amount);
    static Item* CreateMedKit();
    static Item* CreateManaKit();
    // The save's "item" list: one "prop" list of "name" and "gen" per record with a non-zero count.
    static void WriteSave(ChunkWriter& writer);
    // Sets the counts the "item" list names; the other records keep theirs.
    static void ReadSave(Chunk* list);
    // Sets every generated count to 0: a new game, and before a save's counts are applied. The counts
    // belong to one game: kept over a new game or a load, a unique record made in another game, or
    // after the save was written, would never drop again in this run, and the item would be lost.
    static void ResetCounts();
    // Frees the three prototypes.
    static void Destroy();
    // Back to the state at program start: no tree, no defaults, no folder, no prototypes.
    static void Clear();

    // The nine drop classes of "random" (none, CHEST .. SUPER_BOSS).
    static const RandomItemDef* DropClassTable();
    // Works the definition out for the level into the pool and collects its candidates (in name order,
    // weighted by probability); useWhen keeps to records whose level window holds the level,
    // allowUnique lets unique records that were never made take part.
    static void PreparePool(DropPool* pool, const RandomItemDef& definition, float level, bool useWhen,
                            bool allowUnique);
    // Prepares pools 1 .. count - 1 from the definitions for the level.
    static void PrepareLocationPools(DropPool* pools, const RandomItemDef* definitions, int count, float level);
    // Creates the pool's items into the list; the number made.
    static int GenerateDrop(std::vector<Item*>* out, DropPool* pool, int extraFlag, int slot);

    // Loads the affix file into the property definitions (later lists of a property replace earlier
    // ones); false when the file cannot be opened.
    static bool LoadAffixes(const char* path);
    // Every property definition back to no affix.
    static void ResetAffixes();
    // Rebuilds propertiesByCode from the definitions' codes.
    static void SortPropertiesByCode();
    // The property index 0..29 of a two-letter code (first character in the low byte); -1 for none.
    static int FindPropertyByCode(uint16_t code);
    // A value of the property in the tier (below 0: any tier); 0 for a property below 0.
    static int32_t RollPropertyValue(int property, int tier);
    // The tooltip line of a property value into out; false (no line) when its text is missing.
    static bool PropertyText(std::string* out, int index, int value);
    // The price the 30 property values add, and the price of one of them.
    static int32_t PropertiesPrice(const int16_t* properties);
    static int32_t PropertyPrice(int index, int value);
    // The generated name: the definition name between the best prefix's text and the first bonus's
    // "magicof" text (or the best suffix's); nameForm is the prefix keys' form letter (0: 'M').
    static std::string BuildItemName(const char* definitionName, int nameForm, const int16_t* properties,
                                     const int32_t* bonuses);

    // Folder of the definition files: lower case, ending in a backslash.
    std::string folder;
    std::vector<ItemBaseRecord*> baseRecords;  // every record of the tree, sorted by name
    std::vector<RequirementDefault> requirementDefaults;
    std::unique_ptr<Item> goldPrototype, medKitPrototype, manaKitPrototype;
    const char* unitSeconds = nullptr;
    const char* unitMeters = nullptr;
    float lengthScale = 0.0f;  // metres shown in texts are multiplied by it when not 0 ("scaleLength")
    ItemPropertyDef propertyDefs[kItemPropertyCount];
    std::vector<const ItemPropertyDef*> propertiesByCode;  // sorted by code, after the affixes are read
    // The "gold" numbers: kept, unused.
    float goldParameters[3] = {25.0f, 1.125f, 20.0f};
    RandomItemDef dropClasses[kDropClassCount];

private:
    bool Load(const char* path);
    void ReadRow(TabTable& table, ItemTableNode** lastGroup);
    void CreatePrototypes();
};

// The "attr" cell into 30 weights: when not empty all become 0, then each code (optionally "-weight",
// default 100) sets the weight of its property.
void ReadAttributeWeights(const char* cell, int16_t* weights);
