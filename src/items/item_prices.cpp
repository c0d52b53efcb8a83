/*
 * Reads the tuning numbers for item prices and wear, and computes what an item is worth to buy,
 * reserve, sell and repair. LoadItemPriceRules fills the global itemPriceRules and a stored list
 * of type rules; ReadWearParameters fills itemWearParameters. ComputeValues turns the base record,
 * the rolled properties and the magic bonuses into basePrice and propertyValue, which the price
 * methods then only read. It therefore has to run again after one of its inputs changes.
 */
#include "items/item_prices.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/float_to_int.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "items/item_magic_table.h"
#include "items/item_types.h"
#include "screens/equipment_window.h"

namespace {

// Pairs a key with the field it sets, so one loop in LoadItemPriceRules serves all of them and a
// new number needs just a row in the table.
struct RuleKey {
    const char* name;
    float ItemPriceRules::* field;
};

constexpr RuleKey kRuleKeys[] = {
    {"MOD_WEAPON_PROPERTY", &ItemPriceRules::modWeaponProperty},
    {"MOD_WEAPON_DURABILITY", &ItemPriceRules::modWeaponDurability},
    {"MOD_ARMOR_DURABILITY", &ItemPriceRules::modArmorDurability},
    {"MOD_MAGIC_PRICE_REQUIRE", &ItemPriceRules::modMagicPriceRequire},
    {"MOD_BOOK_REQUIRE", &ItemPriceRules::modBookRequire},
    {"MOD_SCROLL_REQUIRE", &ItemPriceRules::modScrollRequire},
    {"DURABILITY_MIN", &ItemPriceRules::durabilityMin},
    {"MOD_PRICE_REPAIR", &ItemPriceRules::modPriceRepair},
    {"MOD_PRICE_DURABILITY", &ItemPriceRules::modPriceDurability},
    {"MOD_PRICE_DURABILITY_MORE", &ItemPriceRules::modPriceDurabilityMore},
    {"MOD_PRICE_PROPERTY", &ItemPriceRules::modPriceProperty},
    {"MOD_PRICE_PROPERTY_POW", &ItemPriceRules::modPricePropertyPow},
    {"MOD_PRICE_REQUIRE", &ItemPriceRules::modPriceRequire},
    {"MIN_REQUIRE", &ItemPriceRules::minRequire},
    {"KIT_PRICE_BONUS", &ItemPriceRules::kitPriceBonus},
    {"RING_PRICE_BONUS", &ItemPriceRules::ringPriceBonus},
};
// The price rules' file: the rules above and the item type modifiers.
constexpr auto kPriceFileKeys = MakeKeyTable("", "", "itemTypeMod");
// The lambda runs once, during initialisation, and joins the file's fixed words with the rule
// names, so the table above stays the only list of them.
const KeyTableRegistration kRuleKeysRegistered("item price rules", "config/combparams.txt", [] {
    std::vector<std::string_view> words(kPriceFileKeys.words.begin(), kPriceFileKeys.words.end());
    for (const RuleKey& rule : kRuleKeys) words.push_back(rule.name);
    return words;
}());
// The keys of an item type modifier.
constexpr auto kTypeModKeys = MakeKeyTable("item type modifier", "config/combparams.txt", "modPriceProp",
    "addPriceProp", "modItemPrice", "addItemPrice");
const KeyTableRegistration kTypeModKeysRegistered(kTypeModKeys);

// The item wear parameters of the configuration's "spoilParams" list.
struct WearKey {
    const char* name;
    float ItemWearSettings::* field;
};
constexpr WearKey kWearKeys[] = {
    {"ARMOR", &ItemWearSettings::armour},          {"ARMOR_ARMOR", &ItemWearSettings::armourArmour},
    {"ARMOR_SHIELD", &ItemWearSettings::armourShield}, {"ARMOR_HELMET", &ItemWearSettings::armourHelmet},
    {"WEAPON", &ItemWearSettings::weapon},          {"WEAPON_HIT", &ItemWearSettings::weaponHit},
    {"WEAPON_SHOT", &ItemWearSettings::weaponShot}, {"WEAPON_PLUS_LEVEL", &ItemWearSettings::weaponPlusLevel},
};
const KeyTableRegistration kWearKeysRegistered("item wear", "config/config.txt", [] {
    std::vector<std::string_view> words;
    for (const WearKey& key : kWearKeys) words.push_back(key.name);
    return words;
}());

// The list holds the rules in reading order and points into owned. FindItemTypeMod depends on that
// order.
struct TypeModStore {
    std::vector<std::unique_ptr<ItemTypeMod>> owned;
    std::vector<ItemTypeMod*> list;
};

TypeModStore& PriceRuleStore() {
    static TypeModStore store;
    return store;
}

void ReadTypeMod(ParconCursor& cursor) {
    const uint32_t mask = ItemTypeMaskFromName(cursor.NextString(true, ""), false);
    // A mask of 0 must not be stored: its bits lie in every item's mask, so FindItemTypeMod would
    // match it to any item.
    if (mask == 0) return;
    auto mod = std::make_unique<ItemTypeMod>();
    mod->typeMask = mask;
    // Keys that are absent leave their number at 0, which ComputeValues takes as not set.
    while (cursor.Next()) {
        ParconList* list = cursor.CurrentList();
        if (!list) continue;
        ParconCursor entry(list);
        const char* key = list->Name();
        if (IsKey(key, kTypeModKeys("modPriceProp"))) {
            mod->modPriceProp = entry.NextFloat(true, 0.0f);
        } else if (IsKey(key, kTypeModKeys("addPriceProp"))) {
            mod->addPriceProp = entry.NextFloat(true, 0.0f);
        } else if (IsKey(key, kTypeModKeys("modItemPrice"))) {
            mod->modItemPrice = entry.NextFloat(true, 0.0f);
        } else if (IsKey(key, kTypeModKeys("addItemPrice"))) {
            mod->addItemPrice = entry.NextFloat(true, 0.0f);
        }
    }
    // The raw pointer is listed before the move empties mod.
    PriceRuleStore().list.push_back(mod.get());
    PriceRuleStore().owned.push_back(std::move(mod));
}

}  // namespace

// Adds to what is already loaded: a second file overrides the numbers it names, and its type rules
// go behind the earlier ones, where they win. FreeItemPriceRules gives a fresh start.
void LoadItemPriceRules(const char* path) {
    Parcon parcon;
    if (!path || !parcon.Load(path, false)) return;
    ParconCursor root(parcon.root);
    while (root.Next()) {
        ParconList* list = root.CurrentList();
        if (!list) continue;
        const char* key = list->Name();
        if (!key) continue;
        ParconCursor cursor(list);
        if (IsKey(key, kPriceFileKeys("itemTypeMod"))) {
            ReadTypeMod(cursor);
            continue;
        }
        for (const RuleKey& rule : kRuleKeys) {
            if (!IsKey(key, rule.name)) continue;
            itemPriceRules.*rule.field = cursor.NextFloat(true, itemPriceRules.*rule.field);
            break;
        }
    }
}

void FreeItemPriceRules() {
    // Pointers got from FindItemTypeMod end here and must not be used afterwards.
    PriceRuleStore().list.clear();
    PriceRuleStore().owned.clear();
    itemPriceRules = ItemPriceRules{};
}

const ItemTypeMod* FindItemTypeMod(uint32_t typeMask) {
    const std::vector<ItemTypeMod*>& list = PriceRuleStore().list;
    // Searched from the back, so later rules override earlier ones. With rules 0x3 and then 0x1,
    // an item of mask 0x7 fits both and gets 0x1; for an item of mask 0x4 neither fits.
    for (auto mod = list.rbegin(); mod != list.rend(); ++mod)
        if (((*mod)->typeMask & typeMask) == (*mod)->typeMask) return *mod;
    return nullptr;
}

void ReadWearParameters(ParconCursor& cursor) {
    while (SkipToNextList(cursor)) {
        ParconList* list = cursor.CurrentList();
        ParconCursor entry(list);
        for (const WearKey& key : kWearKeys) {
            if (!IsKey(list->Name(), key.name)) continue;
            itemWearParameters.*key.field = entry.NextFloat(true, itemWearParameters.*key.field);
            break;
        }
    }
}

// --- Item prices ---

// Prices are held to what an int takes: a value range or properties as large as a save may hold
// make them larger.
int32_t Item::Value() const {
    // An unidentified item is priced without its properties, so the price does not give them away.
    // The sum is made in double because two large ints could overflow.
    return unidentified ? basePrice : DoubleToInt32(static_cast<double>(basePrice) + propertyValue);
}

int32_t Item::Price() const {
    const int32_t value = Value();
    // The tenth is cut to a whole number the same way as in ReservePrice, so deposit and remainder
    // add up to the full value: 99 splits into 9 and 90.
    return reserved ? value - value / 10 : value;
}

int32_t Item::ReservePrice() const { return Value() / 10; }

int32_t Item::SellPrice() const {
    // The price is split into the record's price, the extra ComputeValues added for a good value
    // range, and the properties. A quarter of the first and third counts, and all of the extra.
    // Record price 400, base price 500 and property value 200 give 100 + 100 + 50 = 250 for an
    // item that does not wear.
    const int32_t recordPrice = baseRecord ? baseRecord->price : basePrice;
    const float extra = baseRecord ? static_cast<float>(static_cast<double>(basePrice) - recordPrice) : 0.0f;
    const float b = 0.25f * static_cast<float>(recordPrice);
    const float p = unidentified ? 0.0f : 0.25f * static_cast<float>(propertyValue);
    // Guards the division below; written as a negation so that a NaN maximum also takes this way
    // out.
    if (!(durability.high > 0.0f)) return DoubleToInt32(b + extra + p);
    const float r = durability.low / durability.high;
    // Wear scales three quarters of the record and property parts but only one quarter of the
    // extra. At half durability the example becomes 62.5 + 87.5 + 31.25 = 181.25. The extra and
    // the property part count here only when positive.
    float sum = 0.25f * b + 0.75f * b * r;
    if (extra > 0.0f) sum += 0.75f * extra + 0.25f * extra * r;
    if (p > 0.0f) sum += 0.25f * p + 0.75f * p * r;
    return DoubleToInt32(sum);
}

int32_t Item::DurabilityPropertyValue() const {
    // RepairPrice takes this share out of the property value, so a durability bonus does not make
    // repairs dearer. It is 0 while the item is unidentified.
    return unidentified ? 0 : ItemGenerator::PropertyPrice(kPropertyDurability, properties[kPropertyDurability]);
}

int32_t Item::RepairPrice(float amount, float maximum, float factor) const {
    // Guards the division by maximum.
    if (maximum == 0.0f) return 0;
    const float recordPrice = static_cast<float>(baseRecord ? baseRecord->price : basePrice);
    const float propertyPart =
        0.14f * static_cast<float>(static_cast<double>(propertyValue) - DurabilityPropertyValue());
    // The repaired share of the maximum times a full repair: 14 percent of the other properties
    // plus half the record price. Restoring 10 of 40 at record price 400, property value 200 and
    // durability share 50 costs 0.25 x (21 + 200) = 55.25 before the conversion, at factor 1.
    return DoubleToInt32(amount / maximum * (propertyPart + 0.5f * recordPrice) * factor);
}

int32_t Item::FullRepairPrice() const {
    return RepairPrice(durability.high - durability.low, durability.high, 1.0f);
}

bool Item::IsAffordable(int32_t amount) const {
    // Without an equipment window for this item nobody can pay, so the answer is false.
    EquipmentWindow* payer = EquipmentWindow::Of(this);
    return payer && payer->CanAfford(amount);
}

Actor* Item::TradeInfo() const {
    EquipmentWindow* window = EquipmentWindow::Of(this);
    return window ? window->GetPayer() : nullptr;
}

void Item::ComputeValues() {
    const ItemBaseRecord* record = baseRecord;
    // An item without a record keeps the values it has.
    if (!record) return;
    propertyValue = DoubleToInt32(static_cast<double>(ItemGenerator::PropertiesPrice(properties)) +
                                  ItemMagicTable::BonusValue(Bonuses()));
    // Starts from the record each time, so repeated calls do not pile up the extra.
    basePrice = record->price;
    const float mid = valueRange.Mid();
    const float mean = record->propMean;
    // Only a range whose middle lies above the record's mean raises the price; a mean of 0 would
    // divide by zero. At price 100, mean 10 and middle 12 the extra is 20. A type rule with
    // modItemPrice 1.5 and addItemPrice 5 makes it 20 x 1.5 + 5 x 2 = 40, so basePrice is 140.
    if (mid > mean && mean > 0.0f) {
        float extra = (mid - mean) / mean * static_cast<float>(record->price);
        if (typeMod) {
            if (typeMod->modItemPrice > 0.0f) extra *= typeMod->modItemPrice;
            if (typeMod->addItemPrice > 0.0f) extra += typeMod->addItemPrice * (mid - mean);
        }
        basePrice = DoubleToInt32(static_cast<float>(basePrice) + extra);
    }
}
