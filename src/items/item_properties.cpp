/*
 * Parses the constant-property cells of item tables and the affix definitions, rolls property
 * values from them, and turns the results into names, texts and prices. Everything rests on the
 * generator's propertyDefs, indexed by property, and on propertiesByCode, a sorted view into them.
 * LoadAffixes has to run before cells are parsed or values rolled, because cell tokens are
 * resolved by property code and the ranges come from the tiers. ApplyConstantProperties and
 * RollAffixProperties both write into a caller's array that needs room for kItemPropertyCount
 * values; BuildItemName and PropertiesPrice read such arrays.
 */
#include "items/item_properties.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/text/checked_format.h"
#include "foundation/logging/debug_log.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "foundation/text/text_helpers.h"
#include "foundation/text/utf8_text.h"
#include "game/session/game_session.h"
#include "items/item_generator.h"
#include "items/item_magic_table.h"
#include "items/item_types.h"

namespace {

// The words of an item table's constant property cell.
constexpr auto kItemCellWords = MakeKeyTable("item table property cell", "items/items.txt", "VAL", "TYPE", "UNIQUE");
const KeyTableRegistration kItemCellWordsRegistered(kItemCellWords);
// The keys of the affix file, and the kind words an affix starts with (their first three letters).
constexpr auto kAffixKeys = MakeKeyTable("item affix", "items/affixes.txt", "affix", "pre", "suf", "val", "fine",
    "prob", "price");
const KeyTableRegistration kAffixKeysRegistered(kAffixKeys);

namespace item_property_rules {

constexpr int kFirstElementalAddition = 27;  // 27, 28, 29: at most one of them per item
constexpr size_t kMaxPropertyText = 1024;

bool IsElementalAddition(int index) { return index >= kFirstElementalAddition && index < kItemPropertyCount; }

int32_t Saturated(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// Converting a NaN or an out-of-range double to an int is undefined, so both are dealt with first.
// NaN needs its own test because clamp would pass it through.
int32_t TruncatedToInt(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t RoundedHalfAway(double value) {
    if (std::isnan(value)) return 0;
    return TruncatedToInt(value < 0 ? value - 0.5 : value + 0.5);
}

// A draw of 1 .. total; totals past what a draw can reach are cut.
int64_t DrawUpTo(int64_t total) { return RandomInt(1, static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX))); }

bool IsCellBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Windows-1250 lower case of one byte: ASCII and the accented capitals of the code page.
char LowerCp1250(char c) {
    // Made unsigned because a plain char may be negative for bytes from 0x80 up, and the range
    // tests would then fail.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z') return static_cast<char>(byte + 32);
    switch (byte) {
        case 0x8A: case 0x8C: case 0x8D: case 0x8E: case 0x8F: return static_cast<char>(byte + 0x10);
        case 0xA3: return static_cast<char>(0xB3);
        case 0xA5: return static_cast<char>(0xB9);
        case 0xAA: return static_cast<char>(0xBA);
        case 0xAF: return static_cast<char>(0xBF);
        case 0xBC: return static_cast<char>(0xBE);
        default: break;
    }
    // In this range the lower case lies 0x20 higher. 0xD7 is the multiplication sign and has no
    // case.
    if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) return static_cast<char>(byte + 0x20);
    return c;
}

// The localised property text is data: it may format the one number its '*' became, and "%%";
// anything else is shown as written.
bool FormatsOnlyTheValue(const std::string& format) {
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        // Both characters of a pair are consumed, so "%%d" reads as an escaped percent sign and a
        // letter, not as a conversion. Something like "%5d" or a lone "%" at the end is refused.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
        } else if (i + 1 < format.size() && format[i + 1] == 'd') {
            ++conversions;
            ++i;
        } else {
            return false;
        }
    }
    return conversions <= 1;
}

const char* LocalOrNull(const std::string& key) { return localStrings.Get(key.c_str(), true); }

// One token of an "attrConst" cell into entries.
void ReadConstToken(const std::string& token, bool fixed, std::vector<ConstPropertyEntry>& out) {
    // The first two characters are the property code and the rest holds the numbers. A token with
    // an unknown code is dropped without a message.
    const int property = ItemGenerator::FindPropertyByCode(MakeTag2(token.c_str()));
    if (property < 0) return;
    const char* rest = token.size() > 2 ? token.c_str() + 2 : "";
    ConstPropertyEntry entry;
    entry.property = static_cast<int8_t>(property);
    if (fixed) {
        // A fixed value borrows the tier and weight bytes as the low and high half of a 16-bit
        // number: 300 is stored as tier 44 and weight 1. Such an entry has to be read through
        // Value(), never by its tier or weight.
        const auto value = static_cast<uint16_t>(ParconAtoi(rest));
        entry.fixedValue = true;
        entry.tier = static_cast<uint8_t>(value & 0xFF);
        entry.weight = static_cast<uint8_t>(value >> 8);
        out.push_back(entry);
        return;
    }
    const char* dash = std::strchr(rest, '-');
    // Without a dash only the tier is given, and the weight keeps its default.
    if (!dash) {
        entry.tier = static_cast<uint8_t>(ParconAtoi(rest));
        out.push_back(entry);
        return;
    }
    // The form is a first tier and then one weight for each tier from there on: after the code,
    // "3-10-20" makes tier 3 with weight 10 and tier 4 with weight 20. A tier of 0 or less drops
    // the token.
    const int32_t tier = ParconAtoi(std::string(rest, dash).c_str());
    if (tier <= 0) return;
    int32_t step = 0;
    for (const char* part = dash + 1; *part;) {
        const char* next = std::strchr(part, '-');
        const std::string weight = next ? std::string(part, next) : std::string(part);
        // Two dashes in a row end the token; the entries made before them stay.
        if (weight.empty()) break;
        // In 64 bits: a tier at the top of the int range must not overflow; the byte keeps the low bits.
        entry.tier = static_cast<uint8_t>(static_cast<int64_t>(tier) + step++);
        entry.weight = static_cast<uint8_t>(ParconAtoi(weight.c_str()));
        out.push_back(entry);
        if (!next) break;
        part = next + 1;
    }
}

// The entries of [p, end); false when a '[' has no ']' (which ends the whole cell).
bool ReadConstRange(const char* p, const char* end, bool fixed, std::vector<ConstPropertyEntry>& out) {
    // Set by the word VAL and used up by the next property token, so VAL turns just that one token
    // into a fixed value.
    bool nextIsValue = false;
    while (p < end) {
        while (p < end && IsCellBlank(*p)) ++p;
        if (p == end) break;
        if (*p == '[') {
            // The first ']' closes the group, so groups do not nest: a '[' inside one finds no ']'
            // within its range and ends the whole cell. What was read before it is kept.
            const char* close = std::find(p + 1, end, ']');
            if (close == end) return false;
            ConstPropertyEntry group;
            const bool closed = ReadConstRange(p + 1, close, fixed, group.subList);
            p = close + 1;
            // A weight may follow the bracket directly, as in "]-20"; blanks are allowed after the
            // dash but not before it.
            if (p < end && *p == '-') {
                ++p;
                while (p < end && IsCellBlank(*p)) ++p;
                const char* start = p;
                while (p < end && !IsCellBlank(*p)) ++p;
                group.weight = static_cast<uint8_t>(ParconAtoi(std::string(start, p).c_str()));
            }
            // A group without a single usable entry is left out, so the rolling code does not meet
            // an empty choice from here.
            if (!group.subList.empty()) out.push_back(std::move(group));
            if (!closed) return false;
            continue;
        }
        const char* start = p;
        while (p < end && !IsCellBlank(*p)) ++p;
        // A token runs to the next blank, so a '[' opens a group only where a token would start.
        const std::string token(start, p);
        if (token == kItemCellWords("VAL")) {
            nextIsValue = true;
            continue;
        }
        ReadConstToken(token, fixed || nextIsValue, out);
        nextIsValue = false;
    }
    return true;
}

}  // namespace item_property_rules
}  // namespace

using namespace item_property_rules;

// --- ItemPropertyDef ---

int ItemPropertyDef::FindTier(int32_t value) const {
    // Bounds are inclusive and the first fitting tier wins. Callers add 1 to the result, so tiers
    // are numbered from 1 in text keys and 0 means that no tier fits.
    for (size_t i = 0; i < tiers.size(); ++i)
        if (tiers[i].valueLow <= value && value <= tiers[i].valueHigh) return static_cast<int>(i);
    return -1;
}

int32_t ItemPropertyDef::RollTierValue(int tier) const {
    if (tiers.empty()) return 0;
    // A negative tier draws from the whole span, first tier's low to last tier's high, which takes
    // the tiers to be in rising order. With tiers 1 to 5 and 6 to 10 it draws 1 to 10.
    if (tier < 0) return RandomInt(tiers.front().valueLow, tiers.back().valueHigh);
    // A tier past the end is cut to the last one: with three tiers, index 7 uses index 2.
    const PropertyTier& chosen = tiers[std::min<size_t>(static_cast<size_t>(tier), tiers.size() - 1)];
    return RandomInt(chosen.valueLow, chosen.valueHigh);
}

// --- Constant properties ---

std::vector<ConstPropertyEntry> ReadConstPropertyList(const char* text, bool fixed) {
    std::vector<ConstPropertyEntry> entries;
    // The result is not needed: on an unclosed bracket the entries read so far still count.
    if (text) ReadConstRange(text, text + std::strlen(text), fixed, entries);
    return entries;
}

int RollConstChoice(const std::vector<ConstPropertyEntry>& list, bool fixed, int16_t* values, int count, bool keep) {
    if (list.empty() || count < 1) return 0;
    // No more picks than entries. The fixed branch below does not use count: it goes through the
    // whole list.
    count = std::min(count, static_cast<int>(list.size()));
    int set = 0;
    if (fixed) {
        for (const ConstPropertyEntry& entry : list) {
            if (entry.property < 0) {
                // A group inside a fixed list still yields one weighted choice, which may replace
                // a value already there. It is counted as set whatever it rolled.
                RollConstChoice(entry.subList, false, values, 1, false);
                ++set;
            } else if (values[entry.property] == 0) {
                values[entry.property] = entry.Value();
                ++set;
            }
        }
        return set;
    }
    std::vector<bool> taken(list.size(), false);
    int64_t total = 0;
    for (const ConstPropertyEntry& entry : list) total += entry.weight;
    for (int pick = 0; pick < count && total > 0; ++pick) {
        // Weighted choice by running sum: with weights 10 and 30, draws 1 to 10 take the first
        // entry and 11 to 40 the second. An entry of weight 0 is not drawn.
        const int64_t r = DrawUpTo(total);
        int64_t sum = 0;
        size_t at = 0;
        for (; at < list.size(); ++at) {
            if (taken[at]) continue;
            sum += list[at].weight;
            if (sum >= r) break;
        }
        // Can happen because a pick marks all entries of its property as taken while only its own
        // weight leaves the total. If one property has weights 10 and 20 and the first is picked,
        // 20 remains in the total with no entry left to match it, and the picking ends.
        if (at == list.size()) break;
        const ConstPropertyEntry& entry = list[at];
        if (entry.property < 0) {
            // Exactly one member of the group is tried, and a property that already has a value is
            // kept. The group itself stays in the draw and can come up again.
            set += RollConstChoice(entry.subList, false, values, 1, true);
            continue;
        }
        // The pick is used up although nothing is set, so fewer than count values may result.
        if (keep && values[entry.property] != 0) continue;
        // Cells number tiers from 1 and definitions from 0. A cell tier of 0 becomes -1, which
        // rolls over the whole span.
        values[entry.property] = static_cast<int16_t>(ItemGenerator::RollPropertyValue(entry.property, entry.tier - 1));
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].property == entry.property) taken[i] = true;
        total -= entry.weight;
        ++set;
    }
    return set;
}

void ItemBaseRecord::ReadConstProperties(const char* cell) {
    const char* p = cell;
    // Each call moves p behind the token and leaves start on its first character, so the text can
    // be taken up again from either point.
    auto nextToken = [&p](const char** start) {
        while (*p && IsCellBlank(*p)) ++p;
        *start = p;
        while (*p && !IsCellBlank(*p)) ++p;
        return std::string(*start, p);
    };
    const char* start = nullptr;
    std::string token = nextToken(&start);
    // An empty cell or the word TYPE leaves the record's constant properties as they are.
    if (token.empty() || token == kItemCellWords("TYPE")) return;
    // Reading resumes at the start of the first token unless it proves to be a keyword or a count,
    // so a property token looked at here is not lost.
    const char* rest = start;
    if (token == kItemCellWords("UNIQUE")) {
        unique = true;
        rest = p;
        token = nextToken(&start);
    }
    // An optional count of random properties: "2-4" gives a minimum of 2 and a maximum of 4, "3"
    // gives 3 for both. Property codes are told apart from it by not starting with a digit.
    if (!token.empty() && token[0] >= '0' && token[0] <= '9') {
        const size_t dash = token.find('-');
        attrCountMin = static_cast<int8_t>(ParconAtoi(token.c_str()));
        attrCountMax = dash == std::string::npos ? attrCountMin : static_cast<int8_t>(ParconAtoi(token.c_str() + dash + 1));
        rest = p;
    }
    // For a UNIQUE record all numbers in the list are fixed values, not tiers.
    constProperties = ReadConstPropertyList(rest, unique);
}

// Writes the entries in cell order, so a later top-level entry replaces an earlier value of the
// same property. Other elements of the array are left alone.
void ItemBaseRecord::ApplyConstantProperties(int16_t* values) const {
    for (const ConstPropertyEntry& entry : constProperties) {
        if (entry.property < 0) {
            // In a unique record the group is handled as a fixed list and all its members are
            // applied; otherwise one is chosen by weight and may replace a value already set.
            RollConstChoice(entry.subList, unique, values, 1, false);
        } else if (entry.fixedValue) {
            // A fixed value at the top level is a value, as it is inside a group: read as a tier it
            // would roll some other number.
            values[entry.property] = entry.Value();
        } else {
            values[entry.property] = static_cast<int16_t>(ItemGenerator::RollPropertyValue(entry.property, entry.tier - 1));
        }
    }
}

int ItemBaseRecord::RollAffixProperties(int16_t* values, int count, float fineMin, float fineMax) const {
    const ItemGenerator& generator = ItemGenerator::Instance();
    // Scratch weights of this roll: per property, then per tier of each.
    int64_t rollWeight[kItemPropertyCount] = {};
    // Places the tiers of all properties in one flat array. Properties with 2, 0 and 3 tiers start
    // at 0, 2 and 2, and the next one at 5.
    size_t tierStart[kItemPropertyCount + 1] = {};
    for (int i = 0; i < kItemPropertyCount; ++i) tierStart[i + 1] = tierStart[i] + generator.propertyDefs[i].tiers.size();
    std::vector<int64_t> tierWeight(tierStart[kItemPropertyCount], 0);
    int64_t total = 0;
    for (int i = 0; i < kItemPropertyCount; ++i) {
        const int64_t w = attrWeights[i];
        if (w == 0) continue;
        const std::vector<PropertyTier>& tiers = generator.propertyDefs[i].tiers;
        for (size_t t = tiers.size(); t-- > 0;) {
            // Only tiers whose fineness lies within the wanted bounds, both included, enter the
            // draw. A property with none of them keeps weight 0 and cannot be chosen.
            if (tiers[t].fine < fineMin || tiers[t].fine > fineMax) continue;
            // A negative weight could never be drawn fairly: it counts as none.
            const int64_t weight = std::max<int64_t>(w * tiers[t].prob, 0);
            tierWeight[tierStart[i] + t] = weight;
            rollWeight[i] += weight;
        }
        total += rollWeight[i];
    }
    int set = 0;
    // Keeps total equal to the sum of rollWeight, which the draw depends on. The weight is zeroed,
    // so a second call for the same property changes nothing.
    auto leaveDraw = [&](int i) {
        total -= rollWeight[i];
        rollWeight[i] = 0;
    };
    while (total > 0 && count > 0) {
        // Draws in two steps, first the property by its summed weight, then one of its tiers. As
        // the draw starts at 1, entries of weight 0 are passed over, so the chosen property has at
        // least one tier to offer.
        const int64_t r = DrawUpTo(total);
        int64_t sum = 0;
        int chosen = 0;
        for (; chosen < kItemPropertyCount; ++chosen) {
            sum += rollWeight[chosen];
            if (sum >= r) break;
        }
        if (chosen == kItemPropertyCount) break;
        const ItemPropertyDef& definition = generator.propertyDefs[chosen];
        // Needs the property's weight, so it has to come before leaveDraw clears it.
        const int64_t r2 = DrawUpTo(rollWeight[chosen]);
        int64_t tierSum = 0;
        for (size_t t = definition.tiers.size(); t-- > 0;) {
            tierSum += tierWeight[tierStart[chosen] + t];
            if (tierSum >= r2) {
                // Replaces what the array held for this property, constant values included.
                values[chosen] = static_cast<int16_t>(definition.RollTierValue(static_cast<int>(t)));
                ++set;
                break;
            }
        }
        --count;
        if (IsElementalAddition(chosen)) {
            // One elemental addition takes the whole group out of the draw, the chosen one
            // included. Any other property takes out only itself, so no property is rolled twice.
            for (int i = kFirstElementalAddition; i < kItemPropertyCount; ++i) leaveDraw(i);
        } else {
            leaveDraw(chosen);
        }
    }
    return set;
}

// --- ItemGenerator: affixes, names, texts, prices ---

void ItemGenerator::ResetAffixes() {
    ItemGenerator& self = Instance();
    for (ItemPropertyDef& definition : self.propertyDefs) definition = ItemPropertyDef();
    // With the view empty, FindPropertyByCode finds nothing until affixes are loaded again.
    self.propertiesByCode.clear();
}

// Does not reset first: properties the file does not name keep their earlier definition, and for
// named ones only the tiers are sure to be emptied. Call ResetAffixes before it for a fresh set.
bool ItemGenerator::LoadAffixes(const char* path) {
    Parcon parcon;
    if (!path || !parcon.Load(path, false)) return false;
    ItemGenerator& self = Instance();
    ParconCursor root(parcon.root);
    while (root.Next()) {
        ParconList* list = root.CurrentList();
        if (!list || !IsKey(list->Name(), kAffixKeys("affix"))) continue;
        ParconCursor affix(list);
        const char* kindWord = affix.NextString(true, "");
        const char* propertyName = affix.NextString(true, "");
        const int index = PropertyIndexFromName(propertyName);
        if (index < 0) {
            debugLog->Printf("%s(%d): affix \"%s\" names no property; the list is skipped\n", path, list->line,
                             propertyName);
            continue;
        }
        ItemPropertyDef& definition = self.propertyDefs[index];
        definition.tiers.clear();
        definition.index = static_cast<int8_t>(index);
        // The code is optional. Without one it is 0, which FindPropertyByCode refuses to look up.
        definition.code = affix.IsNextString() ? static_cast<int16_t>(MakeTag2(affix.NextString(false, ""))) : 0;
        // Sorted at once: a reader error later in the file leaves every code read so far usable.
        SortPropertiesByCode();
        if (std::strncmp(kindWord, kAffixKeys("pre"), 3) == 0) definition.kind = 1;
        else if (std::strncmp(kindWord, kAffixKeys("suf"), 3) == 0) definition.kind = 2;
        const size_t kindLength = std::strlen(kindWord);
        // The fourth letter of the kind word is the unit: "pre%" is a prefix shown with a percent
        // sign. A word of one letter gives only the unit and leaves the kind alone.
        if (kindLength > 3) definition.unit = kindWord[3];
        else if (kindLength == 1) definition.unit = kindWord[0];
        while (affix.Next()) {
            ParconList* part = affix.CurrentList();
            if (!part) continue;
            ParconCursor values(part);
            const char* name = part->Name();
            // A list without a name is one tier; the named lists hold settings for the whole
            // property.
            if (!name) {
                PropertyTier tier;
                while (values.Next()) {
                    ParconList* field = values.CurrentList();
                    if (!field) continue;
                    ParconCursor value(field);
                    if (IsKey(field->Name(), kAffixKeys("val"))) {
                        tier.valueLow = value.NextInt(false, 0);
                        // A single number stands for both bounds.
                        tier.valueHigh = value.NextInt(false, tier.valueLow);
                    } else if (IsKey(field->Name(), kAffixKeys("fine"))) {
                        tier.fine = value.NextFloat(false, 0.0f);
                    } else if (IsKey(field->Name(), kAffixKeys("prob"))) {
                        tier.prob = TruncatedToInt(value.NextFloat(false, 0.0f));
                    }
                }
                definition.tiers.push_back(tier);
            } else if (IsKey(name, kAffixKeys("price"))) {
                definition.price = values.NextInt(true, 0);
            } else if (IsKey(name, kAffixKeys("fine"))) {
                definition.fineLow = values.NextFloat(true, 0.0f);
                definition.fineHigh = values.NextFloat(true, 0.0f);
            } else if (IsKey(name, kAffixKeys("prob"))) {
                definition.probLow = values.NextInt(true, 0);
                definition.probHigh = values.NextInt(false, definition.probLow);
            }
        }
        const size_t n = definition.tiers.size();
        // Runs after the whole affix is read, because the property's bounds may follow its tiers.
        // Fineness or probability left at 0 is filled in along a straight line from first to last
        // tier: with probabilities 100 to 20 over five tiers, the second gets 100 - 0.25 x 80 =
        // 80. A single tier is left alone, since n - 1 would be 0.
        if (n >= 2) {
            for (size_t i = 0; i < n; ++i) {
                PropertyTier& tier = definition.tiers[i];
                const double at = static_cast<double>(i) / static_cast<double>(n - 1);
                if (tier.fine == 0.0f)
                    tier.fine = static_cast<float>(definition.fineLow + at * (definition.fineHigh - definition.fineLow));
                if (tier.prob == 0)
                    tier.prob = TruncatedToInt(definition.probLow +
                                               at * (static_cast<double>(definition.probHigh) - definition.probLow));
            }
        }
    }
    return true;
}

void ItemGenerator::SortPropertiesByCode() {
    ItemGenerator& self = Instance();
    self.propertiesByCode.clear();
    // Points into the generator's own propertyDefs, so a change to a code there needs this sort
    // again. Among equal codes the lower property index comes first and is the one found.
    for (const ItemPropertyDef& definition : self.propertyDefs) self.propertiesByCode.push_back(&definition);
    std::stable_sort(self.propertiesByCode.begin(), self.propertiesByCode.end(),
                     [](const ItemPropertyDef* a, const ItemPropertyDef* b) { return a->code < b->code; });
}

int ItemGenerator::FindPropertyByCode(uint16_t code) {
    // Properties without a code are in the view with code 0, so a search for 0 would hit one of
    // them.
    if (code == 0) return -1;
    const std::vector<const ItemPropertyDef*>& byCode = Instance().propertiesByCode;
    // Narrowed to the signed type the definitions store, so that the search uses the same order as
    // the sort.
    const auto key = static_cast<int16_t>(code);
    auto found = std::lower_bound(byCode.begin(), byCode.end(), key,
                                  [](const ItemPropertyDef* definition, int16_t k) { return definition->code < k; });
    return found != byCode.end() && (*found)->code == key ? (*found)->index : -1;
}

int32_t ItemGenerator::RollPropertyValue(int property, int tier) {
    if (property < 0 || property >= kItemPropertyCount) return 0;
    return Instance().propertyDefs[property].RollTierValue(tier);
}

std::string ItemGenerator::BuildItemName(const char* definitionName, int nameForm, const int16_t* properties,
                                         const int32_t* bonuses) {
    const std::string baseName = definitionName ? definitionName : "";
    const ItemGenerator& self = Instance();
    // Kind 1 is the prefix and kind 2 the suffix; slot 0 stays unused, since other kinds are
    // skipped.
    int best[3] = {-1, -1, -1};  // by kind
    int64_t bestScore[3] = {0, 0, 0};
    for (int i = 0; properties && i < kItemPropertyCount; ++i) {
        const ItemPropertyDef& definition = self.propertyDefs[i];
        if (properties[i] == 0 || (definition.kind != 1 && definition.kind != 2)) continue;
        // The property worth most names the item: 10 points at price 50 score 500 and beat 30
        // points at price 10. Negative scores do not count, and on a tie the lower index stays.
        const int64_t score = static_cast<int64_t>(properties[i]) * definition.price;
        if (score < 0) continue;
        if (best[definition.kind] < 0 || score > bestScore[definition.kind]) {
            best[definition.kind] = i;
            bestScore[definition.kind] = score;
        }
    }
    // A value outside all tiers gives number 0, so a key ending in "_0" is looked up.
    auto tierNumber = [&](int p) { return self.propertyDefs[p].FindTier(properties[p]) + 1; };
    // A magic's text takes the place after the name; the best suffix property is used only when
    // there is none.
    const char* suffix = bonuses ? ItemMagicTable::MagicOfText(bonuses) : nullptr;
    const char* prefix = nullptr;
    if (best[1] >= 0) {
        // The form is a letter that becomes part of the text key, with 'M' when none is given, as
        // in "preM." followed by the property name and tier number.
        const char letter = nameForm ? static_cast<char>(nameForm) : 'M';
        prefix = LocalOrNull(std::string("pre") + letter + "." + PropertyName(best[1]) + "_" +
                             std::to_string(tierNumber(best[1])));
    }
    if (!suffix && best[2] >= 0)
        suffix = LocalOrNull(std::string("suf.") + PropertyName(best[2]) + "_" + std::to_string(tierNumber(best[2])));
    if (prefix) {
        std::string name = baseName;
        // Changes a single byte, so it is skipped for UTF-8 text, where the first character may
        // take several.
        if (gameSession.lowCaseAfterPrefix && utf8Text != 1 && !name.empty()) name[0] = LowerCp1250(name[0]);
        return suffix ? std::string(prefix) + " " + name + " " + suffix : std::string(prefix) + " " + name;
    }
    if (suffix) return baseName + " " + suffix;
    return baseName;
}

bool ItemGenerator::PropertyText(std::string* out, int index, int value) {
    if (index < 0 || index >= kItemPropertyCount) return false;
    const ItemGenerator& self = Instance();
    const ItemPropertyDef& definition = self.propertyDefs[index];
    const std::string name = PropertyName(index);
    // This unit stands for properties described in words: the tier picks the whole text and no
    // number is formatted. When a text is missing, false is returned and out is left untouched.
    if (definition.unit == '*') {
        const char* text = LocalOrNull("attr." + name + "_" + std::to_string(definition.FindTier(value) + 1));
        if (!text) return false;
        *out = text;
        return true;
    }
    const char* text = LocalOrNull("attr." + name);
    if (!text) return false;
    // Lengths are scaled before display and rounded: 3 at a scale of 0.5 is shown as 2.
    if (definition.unit == 'm' && self.lengthScale != 0.0f)
        value = RoundedHalfAway(static_cast<double>(value) * self.lengthScale);
    // Turns the '*' into a conversion plus unit, so "Range *" with unit 'm' becomes "Range %dm" by
    // default. A text with two '*' holds two conversions for one value; FormatsOnlyTheValue
    // refuses it and it is shown unformatted.
    const std::string format = ExpandChar(text, '*', [&](std::string& expanded) {
        expanded += "%d";
        switch (definition.unit) {
            case 0: break;
            // Formatting halves the signs: UTF-8 text ends up with one percent sign, other text
            // with two.
            case '%': expanded += utf8Text == 1 ? "%%" : "%%%%"; break;
            case 'm': expanded += self.unitMeters ? self.unitMeters : "m"; break;
            case 's': expanded += self.unitSeconds ? self.unitSeconds : "s"; break;
            default: expanded += definition.unit; break;
        }
    });
    *out = FormatsOnlyTheValue(format) ? CheckedFormat(kMaxPropertyText, format.c_str(), value) : format;
    return true;
}

int32_t ItemGenerator::PropertyPrice(int index, int value) {
    if (index < 0 || index >= kItemPropertyCount) return 0;
    // Multiplied in 64 bits and then held to the int range, so a large value cannot wrap round to
    // the opposite sign.
    return Saturated(static_cast<int64_t>(value) * Instance().propertyDefs[index].price);
}

int32_t ItemGenerator::PropertiesPrice(const int16_t* properties) {
    if (!properties) return 0;
    int64_t sum = 0;
    // The sum stays in 64 bits and is cut only at the end, so negative and positive parts offset
    // each other before the limit applies.
    for (int i = 0; i < kItemPropertyCount; ++i)
        if (properties[i] != 0) sum += static_cast<int64_t>(properties[i]) * Instance().propertyDefs[i].price;
    return Saturated(sum);
}
