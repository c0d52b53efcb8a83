// The destructible object's keys of datatool dynobj.

#include "destructible_json.h"

#include <gtest/gtest.h>

#include "characters/objects/attribute_rule.h"
#include "characters/objects/destructible_object.h"
#include "items/item.h"

namespace {

// Checks the JSON text written for a destructible object, first with default values and then with
// each listed key changed. The expected text starts with a comma and has no braces, so it is a run
// of keys to place inside an object that is already open.
TEST(DestructibleJson, HitPointsSidesRemovalAndDrops) {
    DestructibleObject object;
    std::string out;
    DescribeDestructibleJson(object, out);
    EXPECT_EQ(out, ",\"hp\":[100,100],\"character\":0,\"removeTime\":null,\"drops\":[]");

    object.hitPoints = 12.5f;
    object.maxHitPoints = 40.0f;
    // The side is printed in decimal: 0x04100000 is 67108864 + 1048576 = 68157440.
    object.SetSide(0x04100000u);
    object.fadeTime = 2.0f;
    // A delay of zero still counts as set: the pair prints as [2,0], not null.
    object.removeDelay = 0.0f;
    auto* rule = new AttributeRule;
    rule->item = new Item;
    rule->item->SetDefinitionPath("data\\items\\\"odd\".item");
    object.attributeRules.Append(rule);
    object.attributeRules.Append(new AttributeRule);  // no item: not listed
    out.clear();
    DescribeDestructibleJson(object, out);
    EXPECT_EQ(out,
              ",\"hp\":[12.5,40],\"character\":68157440,\"removeTime\":[2,0],"
              "\"drops\":[\"data\\\\items\\\\\\\"odd\\\".item\"]");
}

}  // namespace
