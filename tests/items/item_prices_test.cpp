/*
 * Checks what items cost: the value, buying, reserving, selling and repair prices of an item, and
 * the rules from which they are worked out. The price tests build an Item by hand, mostly with a
 * local ItemBaseRecord, and compare whole numbers. ComputeValues is the step that fills the base
 * price from the record and the value range, and an item type rule can change its result. Those
 * rules and the wear parameters are global and read from parenthesised lists, so the tests that
 * load them put the defaults or the former values back afterwards.
 */
#include <gtest/gtest.h>

#include "foundation/formats/parcon.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "items/item_prices.h"
#include "items/item_types.h"
#include "support/data_folder.h"
#include "support/scoped_value.h"

namespace {

// One item and its four expected amounts. In the case names B is the record's price, or the base
// price where there is no record, E is what the base price has above B, and P is the property
// value.
struct PriceCase {
    const char* what;
    int32_t recordPrice;  // 0: no base record
    int32_t basePrice, propertyValue;
    bool unidentified, reserved;
    float current, maximum;
    int32_t value, price, reservePrice, sellPrice;
};

// Value, buying, reserving and selling follow the base record, identification and wear.
TEST(ItemPrices, PricesFollowRecordIdentificationAndWear) {
    // In the second row B = 100, E = 140 - 100 = 40 and P = 80, so selling gives 25 + 40 + 20 =
    // 85; with durability 0 it is 6.25 + 30 + 5 = 41.25, cut to 41. Half worn lies midway: (25 +
    // 6.25) / 2 = 15.625 gives 15. A maximum of 0 counts as unworn, as the first and fourth rows
    // show.
    const PriceCase cases[] = {
        {"reserved 99 costs 90, reserves for 9", 0, 99, 0, false, true, 0, 0, 99, 90, 9, 24},
        {"full durability: B/4 + E + P/4", 100, 140, 80, false, false, 20, 20, 220, 220, 22, 85},
        {"durability 0: B/16 + 3E/4 + P/16", 100, 140, 80, false, false, 0, 20, 220, 220, 22, 41},
        {"unidentified counts no property value", 100, 140, 80, true, false, 0, 0, 140, 140, 14, 65},
        {"half worn, no record", 0, 100, 0, false, false, 10, 20, 100, 100, 10, 15},
    };
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(c.what);
        ItemBaseRecord record;
        record.price = c.recordPrice;
        Item item;
        // The item only points at the record, so the record is declared first and outlives it.
        item.baseRecord = c.recordPrice ? &record : nullptr;
        item.basePrice = c.basePrice;
        item.propertyValue = c.propertyValue;
        item.unidentified = c.unidentified;
        item.reserved = c.reserved;
        item.durability = {c.current, c.maximum};
        EXPECT_EQ(item.Value(), c.value);
        EXPECT_EQ(item.Price(), c.price);
        EXPECT_EQ(item.ReservePrice(), c.reservePrice);
        EXPECT_EQ(item.SellPrice(), c.sellPrice);
    }
}

TEST(ItemPrices, RepairPriceScalesWithTheMissingShare) {
    ItemBaseRecord record;
    record.price = 100;
    Item item;
    item.baseRecord = &record;
    item.basePrice = 300;  // the record's price counts, not the item's
    item.propertyValue = 80;
    item.durability = {10.0f, 20.0f};
    // 0.25 × 61.2 = 15.3, cut to 15. The next call doubles the factor before the cut: 30.6 gives
    // 30.
    EXPECT_EQ(item.RepairPrice(5.0f, 20.0f, 1.0f), 15);  // 5/20 × (0.14 × 80 + 50)
    EXPECT_EQ(item.RepairPrice(5.0f, 20.0f, 2.0f), 30);
    // A maximum of 0 costs nothing, and no share is divided by it.
    EXPECT_EQ(item.RepairPrice(5.0f, 0.0f, 1.0f), 0);
    // 10 of 20 points are missing, so the share is 0.5: 0.5 × 61.2 = 30.6, cut to 30.
    EXPECT_EQ(item.FullRepairPrice(), 30);
}

TEST(ItemPrices, NothingIsAffordableOutsideATradeWindow) {
    Item item;
    // Even a price of 0 is refused, so the answer does not come from comparing amounts of money.
    EXPECT_FALSE(item.IsAffordable(0));
}

TEST(ItemPrices, ComputeValuesRaisesTheBasePriceAboveTheMean) {
    ItemBaseRecord record;
    record.price = 100;
    record.propMean = 10.0f;
    Item item;
    item.baseRecord = &record;
    item.valueRange = {12.0f, 16.0f};
    item.ComputeValues();
    // The range 12 to 16 has the mean 14, which is 1.4 times the record's propMean of 10: 100 ×
    // 1.4 = 140.
    EXPECT_EQ(item.basePrice, 140);
    EXPECT_EQ(item.propertyValue, 0);

    ItemTypeMod mod;
    mod.modItemPrice = 2.0f;
    mod.addItemPrice = 5.0f;
    item.typeMod = &mod;
    item.ComputeValues();
    // The 40 is the price gained above the record's 100, and the 4 is how far the mean 14 lies
    // above 10.
    EXPECT_EQ(item.basePrice, 200);  // 100 + 40 × 2 + 5 × 4

    // The mean is now 9. The type rule is still attached, yet neither its factor nor its addition
    // takes effect below the record's mean.
    item.valueRange = {8.0f, 10.0f};  // below the mean: the record's price
    item.ComputeValues();
    EXPECT_EQ(item.basePrice, 100);

    // Without a record there is nothing to compute from, so the base price set beforehand stays.
    Item loose;
    loose.basePrice = 77;
    loose.ComputeValues();
    EXPECT_EQ(loose.basePrice, 77);
}

// The loaded rules are global. TearDown frees them even when an assertion ends a test early.
class PriceRulesFile : public testing::Test {
protected:
    void TearDown() override { FreeItemPriceRules(); }
    DataFolder folder;
};

TEST_F(PriceRulesFile, KeysAndTypeRulesAreRead) {
    // The unknown key, the bracketed numbers and the loose word stand before the type rules, so
    // reading must pass over them to reach the rest.
    folder.Write("data/config/comb.txt",
                 "(MOD_PRICE_REPAIR 0.75)\n(MOD_PRICE_REPAIR 0.8)\n(NOSUCH 3)\n[1 2]\nloose\n"
                 "(itemTypeMod WEAPON (modPriceProp 2) (other 9) (addItemPrice 1.5))\n"
                 "(itemTypeMod NOTATYPE (modPriceProp 7))\n"
                 "(itemTypeMod WEAPON_HIT_SWORD1 (modItemPrice 3))\n"
                 "(itemTypeMod ALL (addPriceProp 4))\n");
    LoadItemPriceRules("data\\config\\comb.txt");
    EXPECT_FLOAT_EQ(itemPriceRules.modPriceRepair, 0.8f);  // the later list wins
    // The file does not name this value, so it keeps its default.
    EXPECT_FLOAT_EQ(itemPriceRules.durabilityMin, 5.0f);

    const ItemTypeMod* sword = FindItemTypeMod(ItemTypeMaskFromName("WEAPON_HIT_SWORD1", false));
    const ItemTypeMod* bow = FindItemTypeMod(ItemTypeMaskFromName("WEAPON_SHOT_THROW_BOW", false));
    ASSERT_NE(sword, nullptr);
    ASSERT_NE(bow, nullptr);
    // Both WEAPON and WEAPON_HIT_SWORD1 fit the sword, and the later rule is returned. The bow has
    // no rule of its own and falls back to WEAPON, so a general rule must stand before the special
    // ones.
    EXPECT_FLOAT_EQ(sword->modItemPrice, 3.0f);  // the last matching rule
    EXPECT_FLOAT_EQ(bow->modPriceProp, 2.0f);
    EXPECT_FLOAT_EQ(bow->addItemPrice, 1.5f);
    // ALL matches nothing, and a name that is no type made no rule (one of mask 0 would fit any).
    EXPECT_EQ(FindItemTypeMod(ItemTypeMaskFromName("RING", false)), nullptr);

    // Freeing drops the type rules and also sets the repair factor back, from 0.8 to its default
    // 0.5.
    FreeItemPriceRules();
    EXPECT_EQ(FindItemTypeMod(ItemTypeMaskFromName("WEAPON_HIT_SWORD1", false)), nullptr);
    EXPECT_FLOAT_EQ(itemPriceRules.modPriceRepair, 0.5f);
}

TEST_F(PriceRulesFile, MissingFileKeepsTheDefaults) {
    LoadItemPriceRules("data\\config\\none.txt");
    EXPECT_FLOAT_EQ(itemPriceRules.modPriceDurabilityMore, 10.0f);
    EXPECT_EQ(FindItemTypeMod(ItemTypeMaskFromName("WEAPON", false)), nullptr);
}

TEST(WearParameters, NamedListsSetTheirValue) {
    // Starts from default settings and restores the global ones when the test ends.
    ScopedValue<ItemWearSettings> kept(itemWearParameters, ItemWearSettings{});
    std::string tokens;
    size_t position = 0;
    ParconList* list = ParconParseString(true, "spoilParams (WEAPON 0.2) (ARMOR_SHIELD 0.4) (OTHER 9) stray (WEAPON_SHOT 0.1)",
                                         &position, tokens);
    ASSERT_NE(list, nullptr);
    ParconCursor cursor(list);
    ReadWearParameters(cursor);
    // The cursor walks this list, so the list may be freed only after the reading is done.
    ParconFreeNodeList(list);
    EXPECT_FLOAT_EQ(itemWearParameters.weapon, 0.2f);
    EXPECT_FLOAT_EQ(itemWearParameters.armourShield, 0.4f);
    EXPECT_FLOAT_EQ(itemWearParameters.weaponShot, 0.1f);
    // ARMOR_SHIELD set the shield's value alone; plain armour was not listed and keeps its
    // default. The unknown OTHER and the bare word did not stop the later WEAPON_SHOT from being
    // read.
    EXPECT_FLOAT_EQ(itemWearParameters.armour, 0.006f);
}

}  // namespace
