#pragma once
// Item properties: what the affix file says of each of the 30 property values an item carries (value
// tiers, a two-letter code, a price per point, the prefix or suffix role by which it names items),
// the constant properties of base records, and the rolls that give a generated item its values.
//
// Affix file (Parcon), one list per property:
//   (affix preM LIFE "LI" (price 3) (fine 10 50) (prob 100 20) [(val 1 5)] [(val 6 10)] [(val 11 20) (prob 5)])
// The kind word starting "pre"/"suf" makes a prefix/suffix; its fourth character (or a single-character
// word) is the unit: '%', 'm', 's', '*' (text per tier) or any character written after the number.
// Tiers without their own fine or prob take an even spread of the definition's "fine" and "prob".

#include <cstdint>
#include <vector>

struct PropertyTier {
    int32_t valueLow = 0, valueHigh = 0;
    float fine = 0.0f;  // the quality at which the tier can appear
    int32_t prob = 0;   // its weight
};

struct ItemPropertyDef {
    int32_t kind = 0;    // 0 none, 1 prefix, 2 suffix
    int16_t code = 0;    // first character in the low byte; 0 without affix
    int8_t index = -1;   // the property index, -1 without affix
    char unit = 0;       // 0 plain number, '%', 'm', 's', '*' or a character written after the number
    float fineLow = 0.0f, fineHigh = 100.0f;
    int32_t probLow = 0, probHigh = 0;
    int32_t price = 0;   // per point of value
    std::vector<PropertyTier> tiers;

    // The first tier whose range holds value; -1 for none.
    int FindTier(int32_t value) const;
    // A value of the tier (clamped to the last); below 0 anywhere from the first tier's low to the
    // last one's high; 0 without tiers.
    int32_t RollTierValue(int tier) const;
};

// A constant property of a base record (the "attrConst" cell), or a choice group of them.
struct ConstPropertyEntry {
    int8_t property = -1;  // -1 for a choice group
    uint8_t tier = 0;      // 1-based; 0 any tier
    uint8_t weight = 0;
    bool fixedValue = false;  // tier (low byte) and weight (high byte) hold one signed 16-bit value
    std::vector<ConstPropertyEntry> subList;

    int16_t Value() const { return static_cast<int16_t>(tier | (weight << 8)); }
};

// Reads the entries of an "attrConst" cell after its head (see ItemBaseRecord::ReadConstProperties):
// fixed makes every entry a fixed value, as in a unique record.
std::vector<ConstPropertyEntry> ReadConstPropertyList(const char* text, bool fixed);

// Applies up to count entries of the list to values; the number set. Fixed: every entry in order,
// a plain one only on a value still 0. Otherwise weighted picks; with keep a pick of a property that
// already has a value sets nothing.
int RollConstChoice(const std::vector<ConstPropertyEntry>& list, bool fixed, int16_t* values, int count, bool keep);
