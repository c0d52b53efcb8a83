// Drop-class words and attribute rules: reading, text and chunk round trips.

#include "characters/objects/attribute_rule.h"

#include <gtest/gtest.h>

#include <memory>

#include "characters/destructible_fixture.h"
#include "gui/manager/gui_manager.h"
#include "items/item.h"

namespace {

using destructible_test::Fixture;

// Checks the table of drop-class words first, then AttributeRule: read from parsed text, written
// back as text and as chunks, cloned, and asked for a drop item. The rule tests borrow the
// destructible fixture, whose data folder holds the sword and ring definitions that the item paths
// lead to. A parsed list belongs to the fixture's parcon and is freed by the following Parse call,
// so a list is read before another text is parsed.
TEST(DropClassFromName, LongAndShortWordsMatchWhole) {
    struct Case {
        const char* word;
        int value;
    } cases[] = {
        {"CHEST", 1}, {"C", 1},     {"VERY_LIGHT", 2}, {"VL", 2}, {"LIGHT", 3},     {"L", 3}, {"NORMAL", 4},
        {"N", 4},     {"STRONG", 5}, {"S", 5},          {"HARD", 6}, {"H", 6},       {"BOSS", 7}, {"B", 7},
        {"SUPER_BOSS", 8}, {"SB", 8}, {"SUPER", 0},     {"V", 0},  {"boss", 0},     {"", 0},  {"BOSSY", 0},
        {"CH", 0},
    };
    for (const Case& k : cases) EXPECT_EQ(DropClassFromName(k.word), k.value) << k.word;
    EXPECT_EQ(DropClassFromName(nullptr), 0);
}

class AttributeRuleTest : public Fixture {};

// Keys that are left out give hero 0, probability 255 and bounds 0 to 100. A single attrFine
// number sets only the upper bound, so 30 reads as 0 to 30, while 40 60 sets both. The hero's name
// shortens to its first four letters, and unknown entries such as stray and (other 1) are passed
// over.
TEST_F(AttributeRuleTest, ReadTakesTheItemTheHeroAndTheBounds) {
    struct Case {
        const char* text;
        bool item;
        uint32_t hero;
        int prob, low, high;
    } cases[] = {
        {"(r \"data\\\\items\\\\sword.item\" (hero VELTOR) (attrProb 50) (attrFine 30))", true, MakeTag("VELT"), 50, 0, 30},
        {"(r \"data\\\\items\\\\sword.item\" (attrFine 40 60) stray (other 1))", true, 0, 255, 40, 60},
        {"(r \"data\\\\items\\\\sword.item\")", true, 0, 255, 0, 100},
        {"(r \"data\\\\items\\\\none.item\" (attrProb 5))", false, 0, 5, 0, 100},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        ParconList* list = Parse(std::string(k.text) + "\n");
        ASSERT_NE(list, nullptr);
        AttributeRule rule;
        ParconCursor cursor(list);
        // A missing item makes Read answer false, yet the rest of the list is still taken: the
        // last case keeps its probability of 5.
        EXPECT_EQ(rule.Read(cursor), k.item);
        EXPECT_EQ(rule.heroTag, k.hero);
        EXPECT_EQ(rule.attrProb, k.prob);
        EXPECT_EQ(rule.attrFineMin, k.low);
        EXPECT_EQ(rule.attrFineMax, k.high);
    }
}

TEST_F(AttributeRuleTest, TextAndChunksRoundTrip) {
    AttributeRule rule;
    rule.SetItem("data\\items\\ring.item");
    rule.heroTag = MakeTag("MIRE");
    rule.attrProb = 77;
    rule.attrFineMin = -5;
    rule.attrFineMax = 60;
    rule.fromDefinition = 1;

    destructible_test::StringStream text;
    // Write gives only the rule's contents, so the test adds the brackets and the leading word
    // that make it a list for Parse.
    text.WriteText("(r");
    rule.Write(text);
    text.WriteText(")\n");
    ParconList* list = Parse(text.bytes);
    ASSERT_NE(list, nullptr);
    AttributeRule read;
    ParconCursor cursor(list);
    ASSERT_TRUE(read.Read(cursor));
    EXPECT_EQ(read.item->definitionPath, "data\\items\\ring.item");
    EXPECT_EQ(read.heroTag, rule.heroTag);
    EXPECT_EQ(read.attrProb, 77);
    EXPECT_EQ(read.attrFineMin, -5);
    EXPECT_EQ(read.attrFineMax, 60);

    TestChunkWriter writer;
    writer.BeginList("it", 0);
    rule.Save(writer);
    writer.EndList(false);
    ChunkTree saved = writer.Take();
    AttributeRule loaded;
    ASSERT_TRUE(loaded.Load(saved.get()));
    EXPECT_EQ(loaded.item->definitionPath, "data\\items\\ring.item");
    EXPECT_EQ(loaded.heroTag, rule.heroTag);
    EXPECT_EQ(loaded.attrProb, 77);
    EXPECT_EQ(loaded.attrFineMin, -5);
    EXPECT_EQ(loaded.attrFineMax, 60);
    // Only the chunk form is checked for fromDefinition; nothing is asserted about it after the
    // text form.
    EXPECT_EQ(loaded.fromDefinition, 1);

    std::unique_ptr<AttributeRule> copy(rule.Clone());
    EXPECT_NE(copy->item, rule.item);
    EXPECT_EQ(copy->attrFineMax, 60);
    std::unique_ptr<Item> drop(rule.MakeDropItem());
    ASSERT_NE(drop, nullptr);
    EXPECT_NE(drop.get(), rule.item);
}

}  // namespace

namespace {

// A rule's prototype with an item cell sits among the GUI's unplaced cells; the GUI's reset (as a
// game is loaded) deletes the items nobody keeps. The rule's own, and its clone's, must survive it,
// so that a later drop is made from a live item.
TEST_F(AttributeRuleTest, ThePrototypeWithAnItemCellOutlivesTheGuisReset) {
    folder.Write("data/items/cell.item", "(name cell)\n(guiObject (size 50 100))\n");
    AttributeRule rule;
    rule.SetItem("data\\items\\cell.item");
    ASSERT_NE(rule.item, nullptr);
    // Without a cell the reset below would have nothing of this item to delete, and the test would
    // prove nothing.
    ASSERT_NE(rule.item->guiObject, nullptr) << "the prototype has no item cell";
    std::unique_ptr<AttributeRule> copy(rule.Clone());
    ASSERT_NE(copy->item, nullptr);
    guiManager.ResetState();
    for (const AttributeRule* kept : {&rule, copy.get()}) {
        std::unique_ptr<Item> drop(kept->MakeDropItem());
        ASSERT_NE(drop, nullptr);
        EXPECT_EQ(drop->definitionPath, "data\\items\\cell.item");
    }
}

}  // namespace
