// Previews of combining ingredients into an item: durability, properties and the price.

#include <gtest/gtest.h>

#include <vector>

#include "items/item.h"
#include "items/item_generator.h"
#include "items/item_prices.h"
#include "items/item_types.h"
#include "items/magic_item.h"
#include "magic/spells/spell.h"
#include "support/scoped_value.h"

namespace {

class CombinePreviewTest : public testing::Test {
protected:
    void SetUp() override {
        targetRecord.price = 100;
        targetRecord.requirementLevel = 10;
        targetRecord.durability = 10;
        target.baseRecord = &targetRecord;
        target.basePrice = 100;
        ingredientRecord.requirementLevel = 20;  // twice the target's level
        ingredient.baseRecord = &ingredientRecord;
    }
    // Runs the preview and keeps its outputs.
    bool Preview() {
        return target.PreviewCombination({&ingredient}, &damage, &current, &maximum, changes, increases, &price);
    }
    ItemBaseRecord targetRecord, ingredientRecord;
    Item target, ingredient;
    float damage = -1.0f, current = -1.0f, maximum = -1.0f;
    float changes[kRequirementCount] = {};
    int16_t increases[kItemPropertyCount] = {};
    int32_t price = -1;
    ScopedValue<ItemPriceRules> rules{itemPriceRules, ItemPriceRules{}};
};

TEST_F(CombinePreviewTest, RingIsPaidForAndRaisesWeightedProperties) {
    ScopedValue<int32_t> perPoint(ItemGenerator::Instance().propertyDefs[3].price, 10);
    target.durability = {4.0f, 8.0f};
    target.properties[3] = 2;
    targetRecord.attrWeights[3] = 100;  // property 4 has no weight: it is not raised
    ingredient.typeMask = kItemRing;
    ingredient.basePrice = 101;
    ingredient.properties[3] = 5;
    ingredient.properties[4] = 7;
    ASSERT_TRUE(Preview());
    EXPECT_EQ(increases[3], 3);
    EXPECT_EQ(increases[4], 0);
    EXPECT_EQ(price, -25 + 30);  // a quarter of the ring's value back, three points at 10
    EXPECT_EQ(damage, 0.0f);
    EXPECT_EQ(current, 4.0f);
    EXPECT_EQ(maximum, 8.0f);

    target.properties[3] = 0;
    ingredient.properties[3] = 0;
    ASSERT_TRUE(Preview());
    EXPECT_EQ(price, -25);
}

TEST_F(CombinePreviewTest, WeaponWearStopsAtTheDurabilityMinimum) {
    itemPriceRules.modWeaponDurability = 0.25f;
    itemPriceRules.durabilityMin = 9.5f;
    target.durability = {10.0f, 10.0f};
    ingredient.typeMask = kItemWeapon;
    ASSERT_TRUE(Preview());  // wear 2 × 0.25 × 10 = 5 would leave 5
    EXPECT_FLOAT_EQ(maximum, 9.5f);
    EXPECT_FLOAT_EQ(current, 9.5f);
    EXPECT_EQ(price, 25);  // 5 points of the base 10 at twice the repair factor: 5/10 × 50 × 1
    EXPECT_EQ(damage, 0.0f);  // a record without a mean value adds no damage
}

TEST_F(CombinePreviewTest, ArmourRepairsThenRaisesTheMaximumBeyondTheBase) {
    itemPriceRules.modArmorDurability = 0.5f;
    target.durability = {6.0f, 8.0f};
    ingredient.typeMask = kItemArmour;
    ASSERT_TRUE(Preview());  // 8 points: 2 repair, 2 up to the base of 10, 4 beyond it
    EXPECT_FLOAT_EQ(maximum, 14.0f);
    EXPECT_FLOAT_EQ(current, 14.0f);
    EXPECT_EQ(price, 5 + 20 + 200);
}

// A book lowers the requirements above the minimum, but not below the minimum itself.
TEST_F(CombinePreviewTest, BookLowersRequirementsDownToTheMinimum) {
    ScopedValue<int16_t> minimum(itemRequirementMinimum[0], int16_t{10});
    targetRecord.reqStrength = 50;
    target.requirementValues[0] = 50.0f;
    target.basePrice = 100000;  // a = 0.00002 × 20 / 10 × 100000 = 4 per point above the minimum
    MagicItem book;
    book.typeMask = kItemMagic | MagicItem::kBookBit;
    book.baseRecord = &ingredientRecord;
    book.spell = new Spell;
    book.spell->requireKnow.base = 20.0f;
    ASSERT_TRUE(target.PreviewCombination({&book}, &damage, &current, &maximum, changes, increases, &price));
    EXPECT_FLOAT_EQ(changes[0], -40.0f);  // -4 × 40 would pass the minimum
    EXPECT_FLOAT_EQ(changes[1], 0.0f);
    EXPECT_EQ(price, 40 * 20 * (50 - 10 + 20));
}

TEST_F(CombinePreviewTest, WithoutBaseRecordNothingIsPreviewed) {
    target.baseRecord = nullptr;
    target.durability = {3.0f, 9.0f};
    ingredient.typeMask = kItemRing;
    ingredient.basePrice = 101;
    EXPECT_FALSE(Preview());
    EXPECT_EQ(price, 0);
    EXPECT_EQ(current, 3.0f);
    EXPECT_EQ(maximum, 9.0f);
}

}  // namespace
