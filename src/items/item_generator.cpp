/*
 * Builds a tree of item groups and records from a table, finds records by name and clones gold and
 * kits from prototypes. ReadConfig fills the single generator, which is itself the root of the
 * tree, and its "properties" list runs Load. Load reads the rows, turns weights into shares,
 * derives price and requirement slopes and sorts an index of records by name. The minimums and
 * default requirements feed those slopes, so their lists must come before the table in the
 * configuration. Prototypes and the index point into the tree, so they are dropped before it.
 * Generated counts live in the records, and WriteSave and ReadSave carry them by name.
 */
#include "items/item_generator.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "characters/actor/actor.h"
#include "characters/objects/attribute_rule.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/key_table.h"
#include "foundation/math/collision.h"
#include "foundation/logging/debug_log.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "foundation/text/text_helpers.h"
#include "items/item.h"
#include "items/item_magic_table.h"
#include "items/item_prices.h"
#include "items/tab_table.h"
#include "level/dynamic_object_manager.h"
#include "platform/path_resolver.h"

namespace {
namespace item_table_cells {

// Applies to the whole path, folder included; a path of exactly this length is still accepted.
constexpr size_t kMaxRecordPath = 256;

bool IsCellSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The blank-separated tokens of a cell.
std::vector<std::string> Tokens(const char* cell) {
    // The cell must not be null. An empty or blank cell gives no tokens, which the readers below
    // treat as "no value given".
    std::vector<std::string> tokens;
    const char* p = cell;
    while (*p) {
        while (*p && IsCellSeparator(*p)) ++p;
        const char* start = p;
        while (*p && !IsCellSeparator(*p)) ++p;
        if (p > start) tokens.emplace_back(start, p);
    }
    return tokens;
}

// Up to max numbers of a cell; with comma a ',' is read as the decimal point. The count read.
int ReadFloats(const char* cell, float* out, int max, bool comma) {
    // Entries of out past the returned count are left as they were, so callers can keep defaults
    // by ignoring a count of 0. With comma set, "1,5 2" gives 1.5 and 2.
    int count = 0;
    for (std::string token : Tokens(cell)) {
        if (count == max) break;
        if (comma) std::replace(token.begin(), token.end(), ',', '.');
        out[count++] = ParconAtof(token.c_str());
    }
    return count;
}

// Follows the same contract as ReadFloats: surplus tokens are ignored, and out is untouched beyond
// the returned count.
int ReadInts(const char* cell, int32_t* out, int max) {
    int count = 0;
    for (const std::string& token : Tokens(cell)) {
        if (count == max) break;
        out[count++] = ParconAtoi(token.c_str());
    }
    return count;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Weights come from data: their sums stay within 32 bits instead of overflowing.
int32_t SaturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace item_table_cells

// The keys of the configuration's "items" list, which builds the item generator.
constexpr auto kGeneratorKeys = MakeKeyTable("item generator", "config/config.txt", "dirName", "properties", "affixes",
    "gold", "random", "reqMin", "reqDef", "durWarning", "spoilParams");
const KeyTableRegistration kGeneratorKeysRegistered(kGeneratorKeys);

// The columns of the item table.
constexpr auto kItemTableColumns = MakeKeyTable("item table", "items/items.txt", "type", "file", "prob", "prop",
    "speed", "reqStr", "reqDex", "reqKn", "range", "dur", "price", "attr", "attrConst", "when", "fine", "distFact",
    "spellBonus");
const KeyTableRegistration kItemTableColumnsRegistered(kItemTableColumns);

}  // namespace

using namespace item_table_cells;

// --- ItemTableNode ---

ItemTableNode::~ItemTableNode() = default;

// Destroys the whole subtree, so the name index must be emptied first and prototypes made from its
// records released.
void ItemTableNode::ClearChildren() { children.clear(); }

// The new parent takes ownership, so the node must come from new and have no other owner. Range
// and weights are overwritten with the parent's, which means a row's own cells have to be applied
// after this call; a type mask set beforehand is kept.
void ItemTableNode::AttachTo(ItemTableNode* newParent) {
    parent = newParent;
    newParent->children.emplace_back(this);
    if (typeMask == 0) typeMask = newParent->typeMask;
    std::copy(std::begin(newParent->range), std::end(newParent->range), range);
    std::copy(std::begin(newParent->attrWeights), std::end(newParent->attrWeights), attrWeights);
}

void ItemTableNode::ComputeCurves(const std::vector<RequirementDefault>& defaults) {
    std::vector<float> pricePoints, requirementPoints;
    for (const auto& child : children) {
        // The child goes first because a record settles its requirement level in this call, and
        // GetStats below reads that level.
        child->ComputeCurves(defaults);
        float prop = 0.0f, requirement = 0.0f, price = 0.0f;
        // Groups and unique records return false here, so a group's minimums and slopes come from
        // its own ordinary records and not from nested groups.
        if (!child->GetStats(&prop, &requirement, &price)) continue;
        if (pricePoints.empty()) {
            minProp = prop;
            minRequirement = requirement;
            minPrice = price;
        } else {
            minProp = std::min(minProp, prop);
            minRequirement = std::min(minRequirement, requirement);
            minPrice = std::min(minPrice, price);
        }
        pricePoints.insert(pricePoints.end(), {prop, price});
        requirementPoints.insert(requirementPoints.end(), {prop, requirement});
    }
    // A group without ordinary records keeps its present slopes and minimums.
    if (pricePoints.empty()) return;
    // Equal first and last propMean give 0: no slope can be read from a single value.
    const int count = static_cast<int>(pricePoints.size() / 2);
    priceSlope = CurveSlopeSum(pricePoints.data(), count);
    requirementSlope = CurveSlopeSum(requirementPoints.data(), count);
}

// The default for a plain group: it has no figures of its own to add to its parent's curve.
bool ItemTableNode::GetStats(float*, float*, float*) const { return false; }

// With a slope of 20 per point, a difference of 2.5 gives 50.
float ItemTableNode::PriceDelta(float propDifference) const { return propDifference * priceSlope; }

float ItemTableNode::RequirementDelta(float propDifference) const { return propDifference * requirementSlope; }

// Skips a branch whose mask shares no bit with the one sought; the root has mask 0 and is searched
// regardless. The actual match is made by the record's override, which wants the exact mask, and
// the first in table order wins.
const ItemBaseRecord* ItemTableNode::FindByType(uint32_t mask) const {
    if (typeMask != 0 && !(typeMask & mask)) return nullptr;
    for (const auto& child : children)
        if (const ItemBaseRecord* found = child->FindByType(mask)) return found;
    return nullptr;
}

void ItemTableNode::Finalize() {
    const size_t n = children.size();
    // Keeps the division below valid for a single child, which then gets the low end of the
    // group's range.
    const float span = n < 2 ? 1.0f : static_cast<float>(n - 1);
    float sum = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        ItemTableNode& child = *children[i];
        sum += child.probability;
        if (!child.AsBaseRecord()) continue;
        // Spreads the group's fine range over its children by position. For three records and a
        // range of 1 to 2 they get 1, 1.5 and 2. Nested groups take up a position but receive no
        // value, and a record with its own high value keeps it.
        if (fineHigh != 0.0f && child.fineHigh == 0.0f) {
            const float t = static_cast<float>(i) / span;
            child.fineLow = child.fineHigh = fineLow + (fineHigh - fineLow) * t;
        }
        if (distanceFactor != 0.0f && child.distanceFactor == 0.0f) child.distanceFactor = distanceFactor;
    }
    for (size_t i = 0; i < n; ++i) {
        ItemTableNode& child = *children[i];
        // Turns a weight into a share of the whole. In a group whose share is 0.5, weights of 30
        // and 10 become 0.375 and 0.125. The parent's probability must already be final, so the
        // child's own Finalize comes after this line; weights adding up to 0 give 0 for all.
        child.probability = sum != 0.0f ? child.probability / sum * probability : 0.0f;
        child.Finalize();
        // The first child is left out, as it has no sibling below to start from.
        if (child.AsBaseRecord() && i > 0 && child.fineLow == 0.0f) FillFineGap(i);
    }
}

// Spreads fine values evenly between the nearest siblings below and above that have one.
void ItemTableNode::FillFineGap(size_t index) {
    // Unique records with their own fine value stand apart: they neither count nor anchor.
    auto counted = [](const ItemTableNode& node) { return !(node.IsUnique() && node.fineLow != 0.0f); };
    // The count starts at 1 for the record itself and grows with every counted sibling up to and
    // including both anchors.
    size_t count = 1, below = index, above = index;
    for (size_t k = index; k-- > 0;) {
        if (!counted(*children[k])) continue;
        ++count;
        below = k;
        if (children[k]->fineLow != 0.0f) break;
    }
    for (size_t k = index + 1; k < children.size(); ++k) {
        if (!counted(*children[k])) continue;
        ++count;
        above = k;
        if (children[k]->fineLow != 0.0f) break;
    }
    const float low = children[below]->fineLow, high = children[above]->fineLow;
    // With no counted neighbour there is nothing to interpolate from, and the division below would
    // be by zero. Negative anchors are left alone too.
    if (count < 2 || low < 0.0f || high < 0.0f) return;
    // For fine values 1, 0, 0, 4 the count is 4 and the step (4 - 1) / 3 = 1, so the gap is filled
    // with 2 and 3.
    const float step = (high - low) / static_cast<float>(count - 1);
    float value = low;
    for (size_t k = below + 1; k < above; ++k) {
        // Records left out of the count have a value already and are passed over without taking a
        // step, so the spacing agrees with the count.
        if (children[k]->fineLow != 0.0f) continue;
        value += step;
        children[k]->fineLow = value;
    }
}

// --- ItemBaseRecord ---

void ItemBaseRecord::ComputeCurves(const std::vector<RequirementDefault>& defaults) {
    uint8_t* requirements[3] = {&reqStrength, &reqDexterity, &reqKnowledge};
    // Defaults apply only when the row gave no requirement at all; a single given one switches
    // them off.
    if (reqStrength == 0 && reqDexterity == 0 && reqKnowledge == 0) {
        // From the last pair back, so the first matching pair in file order wins.
        for (auto pair = defaults.rbegin(); pair != defaults.rend(); ++pair) {
            // Every bit of the pair's mask must be present in the record's type, so a pair for a
            // broad group also covers its subtypes.
            if ((pair->typeMask & typeMask) != pair->typeMask) continue;
            if (pair->attribute < 0 || pair->attribute > 2) continue;
            *requirements[pair->attribute] = static_cast<uint8_t>(itemRequirementMinimum[pair->attribute]);
        }
    }
    // A level that is already set is kept.
    if (requirementLevel != 0) return;
    int largest = 0;
    for (int i = 1; i < 3; ++i)
        if (*requirements[i] > *requirements[largest]) largest = i;
    // The largest requirement counts in full and the others only by what exceeds their minimum.
    // With 60, 30 and 20 and minimums of 20, the level is 60 + 10 + 0 = 70.
    int level = *requirements[largest];
    if (level != 0) {
        for (int i = 0; i < 3; ++i) {
            if (i == largest) continue;
            const int excess = *requirements[i] - itemRequirementMinimum[i];
            if (excess > 0) level += excess;
        }
    }
    // Held at 255, the largest level the byte keeps: wrapped, a demanding item would count as an easy
    // one in its group's requirement slope and in the combinations it takes part in.
    requirementLevel = static_cast<uint8_t>(std::min(level, 255));
}

// Unique records stay out, so their figures do not bend the slopes of the group they stand in.
bool ItemBaseRecord::GetStats(float* prop, float* requirement, float* priceOut) const {
    if (unique) return false;
    *prop = propMean;
    *requirement = requirementLevel;
    *priceOut = static_cast<float>(price);
    return true;
}

// The slopes are kept in the group, so a record asks its parent. A record without a parent has no
// curve and gives 0.
float ItemBaseRecord::PriceDelta(float propDifference) const {
    return parent ? parent->PriceDelta(propDifference) : 0.0f;
}

float ItemBaseRecord::RequirementDelta(float propDifference) const {
    return parent ? parent->RequirementDelta(propDifference) : 0.0f;
}

// Needs equality, not a shared bit, unlike the pruning test in the group version.
const ItemBaseRecord* ItemBaseRecord::FindByType(uint32_t mask) const { return typeMask == mask ? this : nullptr; }

// The cell holds an optional count or count range, then one token per bonus: a code, a list with
// the value bounds, and an optional weight. An empty cell leaves the record as it is.
void ItemBaseRecord::ReadSpellBonuses(const char* cell) {
    const std::vector<std::string> tokens = Tokens(cell);
    if (tokens.empty()) return;
    size_t first = 0;
    // Without a leading number exactly one bonus is rolled; "1-3" rolls between one and three.
    bonusCountMin = bonusCountMax = 1;
    if (IsDigit(tokens[0][0])) {
        const size_t dash = tokens[0].find('-');
        bonusCountMin = static_cast<int8_t>(ParconAtoi(tokens[0].c_str()));
        bonusCountMax = dash == std::string::npos ? bonusCountMin
                                                  : static_cast<int8_t>(ParconAtoi(tokens[0].c_str() + dash + 1));
        // A single count reads no entries at all.
        first = dash == std::string::npos ? tokens.size() : 1;
    }
    std::string buffer;
    for (size_t t = first; t < tokens.size(); ++t) {
        std::string text = tokens[t];
        // Blanks separate the tokens, so inside a token dashes stand in for the blanks the list
        // parser expects.
        std::replace(text.begin(), text.end(), '-', ' ');
        size_t position = 0;
        ParconList* list = ParconParseString(true, text.c_str(), &position, buffer);
        if (!list) continue;
        if (list->count >= 2 && list->items[0].Text() && list->items[1].IsList()) {
            const ParconList* bounds = list->items[1].AsList();
            auto entry = std::make_unique<SpellBonusEntry>();
            entry->code = MakeTag4(list->items[0].Text());
            const char* low = bounds->count > 1 ? bounds->items[1].Text() : nullptr;
            const char* high = bounds->count > 2 ? bounds->items[2].Text() : nullptr;
            entry->valueLow = static_cast<int16_t>(low ? ParconAtoi(low) : 0);
            // A missing upper bound makes the value fixed at the lower one.
            entry->valueHigh = high ? static_cast<int16_t>(ParconAtoi(high)) : entry->valueLow;
            const char* weight = list->count > 2 ? list->items[2].Text() : nullptr;
            entry->weight = weight ? ParconAtoi(weight) : 100;
            // Entries with the same code share the first one as their head, which carries the
            // summed weight and the taken mark for all of them. An entry with a new code is its
            // own head.
            entry->head = entry.get();
            for (const auto& earlier : spellBonuses) {
                if (earlier->code == entry->code) {
                    entry->head = earlier.get();
                    break;
                }
            }
            entry->head->codeWeight = SaturatingAdd(entry->head->codeWeight, entry->weight);
            spellBonusWeight = SaturatingAdd(spellBonusWeight, entry->weight);
            // The entries are held through pointers, so growing the vector does not move them and
            // the head pointers stay valid.
            spellBonuses.push_back(std::move(entry));
        }
        ParconFreeNodeList(list);
    }
    // With nothing to choose from the counts go back to 0, and RollSpellBonuses returns at once.
    if (spellBonuses.empty()) bonusCountMin = bonusCountMax = 0;
}

// Writes up to three packed bonuses, the most valuable first, and returns how many; the remaining
// places are 0. The taken marks live in the shared entries, so one record cannot be rolled by two
// callers at the same time.
int ItemBaseRecord::RollSpellBonuses(int32_t out[3]) const {
    out[0] = out[1] = out[2] = 0;
    if (bonusCountMax <= 0) return 0;
    int k = RandomInt(bonusCountMin, bonusCountMax);
    if (k <= 0) return 0;
    // There are three places in out, whatever count the table gives.
    k = std::min(k, 3);
    // Marks from an earlier roll are still set and would exclude their codes from this one.
    for (const auto& entry : spellBonuses) entry->head->taken = false;
    struct Candidate {
        int32_t packed;
        int64_t score;
    };
    std::vector<Candidate> candidates;
    int64_t remaining = spellBonusWeight;
    while (remaining > 0 && k > 0) {
        // Draws by weight among codes not yet taken. With entries A 30, A 20 and B 50, a draw of
        // 35 passes the first A and lands on the second. Both A entries are then out, 50 remains,
        // and the next draw can only give B.
        const int32_t r = RandomInt(1, static_cast<int32_t>(remaining));
        int64_t sum = 0;
        SpellBonusEntry* chosen = nullptr;
        for (const auto& entry : spellBonuses) {
            if (entry->head->taken) continue;
            sum += entry->weight;
            if (sum >= r) {
                chosen = entry.get();
                break;
            }
        }
        if (!chosen) break;
        chosen->head->taken = true;
        remaining -= chosen->head->codeWeight;
        --k;
        const int32_t value = RandomInt(chosen->valueLow, chosen->valueHigh);
        // The code fills the low 24 bits and the value the top byte, so a value of 5 adds
        // 0x05000000.
        const int32_t packed = static_cast<int32_t>((chosen->code & 0xFFFFFFu) | (static_cast<uint32_t>(value) << 24));
        const ItemMagicEntry* magic = ItemMagicTable::FindByCode(chosen->code);
        // The score is the value times the price in the magic table. A code the table does not
        // know scores 0 and is not written below, so the result can hold fewer bonuses than were
        // rolled.
        candidates.push_back({packed, magic ? static_cast<int64_t>(value) * magic->price : 0});
    }
    int written = 0;
    while (written < 3) {
        auto best = candidates.end();
        // Takes the highest positive score each round; on a tie the one rolled earlier stays
        // ahead.
        for (auto c = candidates.begin(); c != candidates.end(); ++c)
            if (c->score > 0 && (best == candidates.end() || c->score > best->score)) best = c;
        if (best == candidates.end()) break;
        out[written++] = best->packed;
        candidates.erase(best);
    }
    return written;
}

// An empty cell keeps the weights inherited from the group, while any token replaces the whole
// set. A token without a dash weighs 100 and one ending in "-40" weighs 40. Codes with no matching
// property are skipped.
void ReadAttributeWeights(const char* cell, int16_t* weights) {
    const std::vector<std::string> tokens = Tokens(cell);
    if (tokens.empty()) return;
    std::fill(weights, weights + kItemPropertyCount, int16_t{0});
    for (const std::string& token : tokens) {
        const size_t dash = token.find('-');
        const int index = ItemGenerator::FindPropertyByCode(MakeTag2(token.c_str()));
        if (index < 0 || index >= kItemPropertyCount) continue;
        weights[index] =
            static_cast<int16_t>(dash == std::string::npos ? 100 : ParconAtoi(token.c_str() + dash + 1));
    }
}

// --- ItemGenerator ---

ItemGenerator::ItemGenerator() = default;

// The body runs before the base class destroys the tree, so the prototypes go while the records
// they point at still exist.
ItemGenerator::~ItemGenerator() {
    baseRecords.clear();
    goldPrototype.reset();
    medKitPrototype.reset();
    manaKitPrototype.reset();
}

ItemGenerator& ItemGenerator::Instance() {
    static ItemGenerator generator;
    return generator;
}

// Releases only the prototypes; the tree and the name index stay usable.
void ItemGenerator::Destroy() {
    ItemGenerator& self = Instance();
    self.goldPrototype.reset();
    self.medKitPrototype.reset();
    self.manaKitPrototype.reset();
}

// Empties the generator for a new configuration. Prototypes go first, then the index, then the
// tree, because the first two point into the third.
void ItemGenerator::Clear() {
    Destroy();
    ItemGenerator& self = Instance();
    self.baseRecords.clear();
    self.ClearChildren();
    self.requirementDefaults.clear();
    self.folder.clear();
    ResetAffixes();
    self.unitSeconds = self.unitMeters = nullptr;
    self.probability = 0.0f;
    self.minProp = self.minPrice = self.priceSlope = self.minRequirement = self.requirementSlope = 0.0f;
    for (RandomItemDef& definition : self.dropClasses) definition = RandomItemDef();
}

const RandomItemDef* ItemGenerator::DropClassTable() { return Instance().dropClasses; }

void ItemGenerator::ReadConfig(ParconCursor& cursor) {
    ItemGenerator& self = Instance();
    std::string buffer;
    while (SkipToNextList(cursor)) {
        ParconList* list = cursor.CurrentList();
        const char* key = list->Name();
        ParconCursor item(list);
        if (IsKey(key, kGeneratorKeys("dirName"))) {
            std::string name = LowerCaseAscii(item.NextString(true, ""));
            // ReadRow joins the folder and the file cell directly, so the folder has to end in a
            // separator.
            if (name.empty() || name.back() != '\\') name += '\\';
            self.folder = name;
        } else if (IsKey(key, kGeneratorKeys("properties"))) {
            if (const char* path = item.NextPath(&buffer, true, nullptr)) LoadTable(path);
        } else if (IsKey(key, kGeneratorKeys("affixes"))) {
            if (const char* path = item.NextPath(&buffer, true, nullptr)) LoadAffixes(path);
        } else if (IsKey(key, kGeneratorKeys("gold"))) {
            // Each gold parameter offers its present value as the default for its own number.
            for (float& value : self.goldParameters) value = item.NextFloat(false, value);
        } else if (IsKey(key, kGeneratorKeys("random"))) {
            while (SkipToNextList(item)) {
                ParconList* definition = item.CurrentList();
                const int dropClass = DropClassFromName(definition->Name());
                // Class 0 and names outside the table are skipped, which also keeps the index
                // below within the array.
                if (dropClass <= 0 || dropClass >= kDropClassCount) continue;
                ParconCursor definitionCursor(definition);
                self.dropClasses[dropClass].Parse(definitionCursor);
            }
        } else if (IsKey(key, kGeneratorKeys("reqMin"))) {
            ReadRequirementMinimums(item);
        } else if (IsKey(key, kGeneratorKeys("reqDef"))) {
            while (item.IsNextString()) {
                const char* typeName = item.NextString(true, "");
                // Fetched before the attribute is read, because reading moves the cursor on and
                // the warning needs that word's line.
                const ParconNode* word = item.Current();
                const char* attribute = item.NextString(true, "");
                const uint32_t mask = ItemTypeMaskFromName(typeName, true);
                // ALL stands for every group at once, which no item's type has: the pair is kept as
                // written, but it never gives a requirement.
                if (mask == kItemTypeGroupBits) {
                    debugLog->Warning(word && word->sourceFile ? word->sourceFile : list->sourceFile,
                                      word ? word->line : list->line,
                                      "reqDef %s %s does nothing: no item type has every group", typeName, attribute);
                }
                self.requirementDefaults.push_back({mask, AttributeFromLetter(attribute)});
            }
        } else if (IsKey(key, kGeneratorKeys("durWarning"))) {
            itemDurabilityWarning = item.NextFloat(true, itemDurabilityWarning);
        } else if (IsKey(key, kGeneratorKeys("spoilParams"))) {
            ReadWearParameters(item);
        }
    }
    // Comes after all lists, when the table the prototypes are looked up in has been read,
    // wherever its key stood.
    self.CreatePrototypes();
    self.unitSeconds = localStrings.Get("unit.s", true);
    self.unitMeters = localStrings.Get("unit.m", true);
}

void ItemGenerator::CreatePrototypes() {
    struct Prototype {
        std::unique_ptr<Item>* slot;
        uint32_t mask;
    };
    for (const Prototype& prototype : {Prototype{&goldPrototype, kItemGold}, Prototype{&medKitPrototype, kItemMedKit},
                                       Prototype{&manaKitPrototype, kItemManaKit}}) {
        // Fills only empty slots, so a repeated call keeps the existing prototypes. A type without
        // a record leaves its slot empty, and the matching create method then returns null.
        if (*prototype.slot) continue;
        const ItemBaseRecord* record = FindByType(prototype.mask);
        if (!record) continue;
        std::unique_ptr<DynamicObject> object(DynamicObjectManager::CreateByName(record->path.c_str(), 1, nullptr, "the items table"));
        if (auto* item = dynamic_cast<Item*>(object.get())) {
            // Ownership passes to the slot only when the object is an Item; otherwise the local
            // pointer deletes it.
            object.release();
            item->keptByOwner = 1;  // the generator deletes it
            prototype.slot->reset(item);
        }
    }
}

bool ItemGenerator::LoadTable(const char* path) { return Instance().Load(path); }

bool ItemGenerator::Load(const char* path) {
    // The prototypes point at records about to go (the key read twice, or again by a language's
    // configuration): the next CreatePrototypes makes them again from the new table.
    goldPrototype.reset();
    medKitPrototype.reset();
    manaKitPrototype.reset();
    // The old table is gone from here on, so a failure below leaves the generator empty and not
    // with the former records.
    baseRecords.clear();
    ClearChildren();
    TabTable table;
    if (!path || !table.Open(path)) return false;
    // The columns "attrConst", "fine" and "spellBonus" are not in this list, so a table may go
    // without them.
    static const char* const kRequired[] = {
        kItemTableColumns("type"),   kItemTableColumns("file"),   kItemTableColumns("prob"),
        kItemTableColumns("prop"),   kItemTableColumns("speed"),  kItemTableColumns("reqStr"),
        kItemTableColumns("reqDex"), kItemTableColumns("reqKn"),  kItemTableColumns("range"),
        kItemTableColumns("dur"),    kItemTableColumns("price"),  kItemTableColumns("attr"),
        kItemTableColumns("when"),   kItemTableColumns("distFact")};
    for (const char* column : kRequired) {
        if (table.Column(column) < 0) {
            debugLog->Printf("%s(1): the item table has no \"%s\" column; nothing is loaded\n", path, column);
            return false;
        }
    }
    // Rows refer to the group read last, so the order of rows decides the tree. Until a group
    // appears, records hang directly under the generator.
    ItemTableNode* lastGroup = this;
    while (table.NextRow()) ReadRow(table, &lastGroup);
    table.Close();
    // The root's share must be 1 before Finalize, which scales every share below by its parent's.
    // Both passes need all rows read, since they compare siblings.
    probability = 1.0f;
    Finalize();
    ComputeCurves(requirementDefaults);
    // Depth first, parents before children, in table order.
    std::vector<ItemTableNode*> stack{this};
    while (!stack.empty()) {
        ItemTableNode* node = stack.back();
        stack.pop_back();
        if (ItemBaseRecord* record = node->AsBaseRecord()) baseRecords.push_back(record);
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            stack.push_back(child->get());
    }
    // The order FindBaseRecord's binary search depends on. Being stable, it keeps records of equal
    // name in table order, so the first one in the table is found.
    std::stable_sort(baseRecords.begin(), baseRecords.end(),
                     [](const ItemBaseRecord* a, const ItemBaseRecord* b) { return a->name < b->name; });
    return true;
}

// A row with a type cell opens a group, one with only a file cell adds a record to the last group,
// and a row with neither is skipped.
void ItemGenerator::ReadRow(TabTable& table, ItemTableNode** lastGroup) {
    const char* typeCell = table.Cell(table.Column(kItemTableColumns("type")));
    const char* fileCell = table.Cell(table.Column(kItemTableColumns("file")));
    auto cell = [&table](const char* column) { return table.Cell(table.Column(column)); };
    // "distFact" and "spellBonus" are not read from the first column.
    auto laterCell = [&table](const char* column) {
        const int index = table.Column(column);
        return table.Cell(index > 0 ? index : -1);
    };
    if (*typeCell) {
        const uint32_t mask = ItemTypeMaskFromName(typeCell, false);
        // The last group stays in force here, so records after an unknown type name join the group
        // before it.
        if (mask == 0) return;
        auto* group = new ItemTableNode();
        group->typeMask = mask;
        ReadFloats(cell(kItemTableColumns("prob")), &group->probability, 1, true);
        // Climbs until a group's bits all belong to the new mask, which makes the new group a
        // refinement of its parent. After a group with bits 011, a new one with 101 climbs past it
        // to a group with 001, or to the root, whose mask is 0.
        ItemTableNode* candidate = *lastGroup;
        while (candidate->typeMask != 0 && (candidate->typeMask & ~mask) != 0) candidate = candidate->parent;
        group->AttachTo(candidate);
        float fine[2];
        const int fines = ReadFloats(cell(kItemTableColumns("fine")), fine, 2, true);
        if (fines > 0) {
            group->fineLow = fine[0];
            group->fineHigh = fines > 1 ? fine[1] : fine[0];
        }
        ReadFloats(laterCell(kItemTableColumns("distFact")), &group->distanceFactor, 1, true);
        float range[3];
        const int ranges = ReadFloats(cell(kItemTableColumns("range")), range, 3, true);
        for (int i = 0; i < ranges; ++i) group->range[i] = range[i];
        // Repeats the last number given: "2" becomes 2, 2, 2 and "2 3" becomes 2, 3, 3. An empty
        // cell leaves the inherited range.
        for (int i = std::max(ranges, 1); ranges > 0 && i < 3; ++i) group->range[i] = group->range[i - 1];
        ReadAttributeWeights(cell(kItemTableColumns("attr")), group->attrWeights);
        *lastGroup = group;
        return;
    }
    if (!*fileCell) return;
    // The record's file becomes a data path: it must stay inside the data roots.
    const std::string path = folder + LowerCaseAscii(fileCell);
    if (path.size() > kMaxRecordPath || !IsSafeGamePath(path)) {
        debugLog->Printf("%s(%d): item file \"%s\" refused: the path is longer than %zu characters or leaves the "
                         "data folder\n",
                         table.Name().c_str(), table.Line(), path.c_str(), kMaxRecordPath);
        return;
    }
    // Created only after the path has been accepted, and handed to its parent two lines below, so
    // no early return can leak it.
    auto* record = new ItemBaseRecord();
    ReadFloats(cell(kItemTableColumns("prob")), &record->probability, 1, true);
    // Must come before the range and attribute cells are read, because attaching copies the
    // group's values over the record's.
    record->AttachTo(*lastGroup);
    float range[3];
    const int ranges = ReadFloats(cell(kItemTableColumns("range")), range, 3, true);
    for (int i = 0; i < ranges; ++i) record->range[i] = range[i];
    for (int i = std::max(ranges, 1); ranges > 0 && i < 3; ++i) record->range[i] = record->range[i - 1];
    record->path = path;
    const size_t slash = path.rfind('\\');
    // The last part of the path is the name under which records are looked up and saved.
    record->name = slash == std::string::npos ? path : path.substr(slash + 1);
    int32_t numbers[2];
    const int props = ReadInts(cell(kItemTableColumns("prop")), numbers, 2);
    if (props > 0) {
        record->propLow = static_cast<int16_t>(numbers[0]);
        record->propHigh = static_cast<int16_t>(props > 1 ? numbers[1] : numbers[0]);
    }
    // Dividing by 2.0f keeps the half: 5 and 8 give 6.5.
    record->propMean = (record->propLow + record->propHigh) / 2.0f;
    // The cell is a percentage change: 20 gives a factor of 1.2 and -10 gives 0.9.
    float speed = 0.0f;
    if (ReadFloats(cell(kItemTableColumns("speed")), &speed, 1, false) > 0)
        record->speedFactor = 1.0f + speed / 100.0f;
    uint8_t* requirements[3] = {&record->reqStrength, &record->reqDexterity, &record->reqKnowledge};
    const char* requirementColumns[3] = {kItemTableColumns("reqStr"), kItemTableColumns("reqDex"),
                                         kItemTableColumns("reqKn")};
    // An empty cell leaves the requirement as it was; if all three are 0, ComputeCurves looks for
    // defaults.
    for (int i = 0; i < 3; ++i)
        if (ReadInts(cell(requirementColumns[i]), numbers, 1) > 0) *requirements[i] = static_cast<uint8_t>(numbers[0]);
    if (ReadInts(cell(kItemTableColumns("dur")), numbers, 1) > 0)
        record->durability = static_cast<int16_t>(numbers[0]);
    if (ReadInts(cell(kItemTableColumns("price")), numbers, 1) > 0) record->price = numbers[0];
    ReadAttributeWeights(cell(kItemTableColumns("attr")), record->attrWeights);
    if (table.Column(kItemTableColumns("attrConst")) >= 0 && *cell(kItemTableColumns("attrConst")))
        record->ReadConstProperties(cell(kItemTableColumns("attrConst")));
    const int whens = ReadInts(cell(kItemTableColumns("when")), numbers, 2);
    if (whens > 0) {
        // A single number leaves the upper end at 1000.
        record->whenLow = static_cast<float>(numbers[0]);
        record->whenHigh = whens > 1 ? static_cast<float>(numbers[1]) : 1000.0f;
    }
    float fine[2];
    const int fines = ReadFloats(cell(kItemTableColumns("fine")), fine, 2, true);
    // Without a value the fields stay unset, and Finalize later fills them from the group or the
    // neighbouring records.
    if (fines > 0) {
        record->fineLow = fine[0];
        record->fineHigh = fines > 1 ? fine[1] : fine[0];
    }
    ReadFloats(laterCell(kItemTableColumns("distFact")), &record->distanceFactor, 1, true);
    record->ReadSpellBonuses(laterCell(kItemTableColumns("spellBonus")));
}

// The comparison is exact and names are stored in lower case, so the caller must pass lower case
// too. Null or an unknown name gives null.
ItemBaseRecord* ItemGenerator::FindBaseRecord(const char* name) {
    if (!name) return nullptr;
    const std::vector<ItemBaseRecord*>& records = Instance().baseRecords;
    const std::string_view key(name);
    auto found = std::lower_bound(records.begin(), records.end(), key, [](const ItemBaseRecord* record, std::string_view k) {
        return std::string_view(record->name) < k;
    });
    return found != records.end() && (*found)->name == key ? *found : nullptr;
}

// Returns null when the table has no gold record, so the caller has to check. The amount goes into
// the low end of the value range, where the tooltip reads it.
Item* ItemGenerator::CreateGold(int32_t amount) {
    ItemGenerator& self = Instance();
    if (!self.goldPrototype) return nullptr;
    auto* gold = dynamic_cast<Item*>(self.goldPrototype->Clone());
    if (gold) gold->valueRange.low = static_cast<float>(amount);
    return gold;
}

// Null when no med kit prototype could be made.
Item* ItemGenerator::CreateMedKit() {
    ItemGenerator& self = Instance();
    return self.medKitPrototype ? dynamic_cast<Item*>(self.medKitPrototype->Clone()) : nullptr;
}

Item* ItemGenerator::CreateManaKit() {
    ItemGenerator& self = Instance();
    return self.manaKitPrototype ? dynamic_cast<Item*>(self.manaKitPrototype->Clone()) : nullptr;
}

void ItemGenerator::WriteSave(ChunkWriter& writer) {
    writer.BeginList("item", 0);
    for (const ItemBaseRecord* record : Instance().baseRecords) {
        // Records with a count of 0 are left out to keep the list short; ReadSave does not touch
        // what it does not find.
        if (record->generatedCount == 0) continue;
        writer.BeginList("prop", 2);
        // The name has to come first, because ReadSave takes the first field as the name without
        // looking at its tag.
        writer.AddString("name", record->name.c_str());
        writer.AddInt("gen", record->generatedCount);
        writer.EndList();
    }
    writer.EndList();
}

// Sets counts only for records named in the list and leaves the rest as they are, so old counts
// must be cleared with ResetCounts beforehand if they are not to mix with the loaded ones. A null
// list changes nothing.
void ItemGenerator::ReadSave(Chunk* list) {
    if (!list) return;
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next()) {
        if (reader.tag != MakeTag("prop")) continue;
        ChunkReader fields(reader.Current());
        if (fields.AtEnd()) continue;
        ItemBaseRecord* record = FindBaseRecord(fields.GetString(nullptr, false));
        // A saved name that the present table does not contain is passed over.
        if (!record) continue;
        while (fields.Next())
            if (fields.tag == MakeTag("gen")) record->generatedCount = fields.GetInt(record->generatedCount, false);
    }
}

// Zeroes the counts but keeps the records, so the table need not be loaded again.
void ItemGenerator::ResetCounts() {
    for (ItemBaseRecord* record : Instance().baseRecords) record->generatedCount = 0;
}
