/*
 * Follows an item from its definition text through tooltip lines and save chunks to its fall,
 * landing and label on the ground. The definition tests write a text into a data folder and create
 * the item from that file by name; the tooltip tests compare colours and texts kept by a memo; the
 * save tests read back an in-memory chunk tree or look at its tags. Much of the state involved is
 * global: the session's current location, the localised strings, the minimum requirements and the
 * holder window. Fixtures and tests therefore put back what they change, or the next case would
 * start from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/draw/font.h"
#include "app/shell/frame_loop.h"
#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/math/fast_math.h"
#include "foundation/text/localisation.h"
#include "foundation/files/stream.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "characters/actor/actor.h"
#include "characters/companions/hero.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_manager.h"
#include "support/chunk_tree.h"
#include "support/string_stream.h"
#include "support/data_folder.h"
#include "support/draw_test_util.h"
#include "support/scoped_value.h"
#include "screens/widgets/gui_dynamic.h"
#include "world/location/location.h"

namespace {

// Creates items from definition texts written into a data folder.
class ItemDefinitionTest : public testing::Test {
protected:
    // googletest runs this once, ahead of the suite's first test, so the math tables and item
    // kinds are in place before any Make() call and are not set up again for each test.
    static void SetUpTestSuite() {
        InitMathTables();
        RegisterItemKinds();
    }
    // A new fixture starts counting files at t1 again, so a prototype kept from the previous test
    // could answer for a different text under the same name.
    void TearDown() override { PrototypeCache::ClearAll(); }
    // The counter gives each call its own file, so two texts in one test cannot share a prototype.
    // The caller owns the result, which is null when nothing could be created.
    std::unique_ptr<Item> Make(const std::string& text) {
        const std::string path = "data/items/t" + std::to_string(++count) + ".item";
        folder.Write(path, text);
        std::string game = path;
        // The file is written with forward slashes but asked for with backslashes:
        // data/items/t1.item becomes data\items\t1.item.
        for (char& c : game)
            if (c == '/') c = '\\';
        return std::unique_ptr<Item>(dynamic_cast<Item*>(DynamicObjectManager::CreateByName(game.c_str(), 1, nullptr)));
    }
    DataFolder folder;
    int count = 0;
    // Held at 0 while the fixture lives, so the items come from the texts written here whatever
    // the session had before.
    ScopedValue<int32_t> noTemplates{gameSession.useDynTemplates, 0};
};

// One number for a range fills both ends: "property 5" gives 5 to 5 and "durablity 30" gives 30 to
// 30. STRENGTH lands in properties[14].
TEST_F(ItemDefinitionTest, KeysFillTheFields) {
    auto item = Make(
        "(itemType ARMOUR_SHIELD)\n(hand LEFT)\n(hand BOTH)\n(attrib STRENGTH 4)\n(attrib NOSUCH 9)\n"
        "(property 5)\n(durablity 30)\n(price 120)\n(dropSnd data\\sounds\\drop.wav)\n(groundAnim 1)\n");
    // Stops the test here if creation failed, since the lines below dereference the item.
    ASSERT_NE(item, nullptr);
    char buffer[8];
    EXPECT_STREQ(item->GetTypeName(buffer), "ITEM");
    EXPECT_EQ(item->kindMask & 0xFFFF, 1u);
    // One type word sets two bits, 0x08000000 and 0x01000000.
    EXPECT_EQ(item->typeMask, 0x09000000u);
    EXPECT_EQ(item->hand, 3);  // each "hand" starts again from 0
    EXPECT_EQ(item->properties[14], 4);
    EXPECT_EQ(item->valueRange.low, 5.0f);
    EXPECT_EQ(item->valueRange.high, 5.0f);
    EXPECT_EQ(item->durability.low, 30.0f);
    EXPECT_EQ(item->durability.high, 30.0f);
    EXPECT_EQ(item->basePrice, 120);
    EXPECT_EQ(item->dropSound, "data\\sounds\\drop.wav");
    EXPECT_EQ(item->groundPoseInstant, 1);
    // No key in the text names these last two, so they show the values an item starts with.
    EXPECT_EQ(item->generatorGroup, -1);
    EXPECT_EQ(item->labelAlpha, 1.0f);

    // This is the text that proves the restart of "hand". LEFT then BOTH could also reach 3 by
    // merging bits, but BOTH then an unknown word ends at 0 only if the second key drops the 3 of
    // the first. Two plain numbers for "property" are the low and high ends.
    auto other = Make("(hand BOTH)\n(hand SIDEWAYS)\n(property 7 9)\n");
    EXPECT_EQ(other->hand, 0);
    EXPECT_EQ(other->valueRange.low, 7.0f);
    EXPECT_EQ(other->valueRange.high, 9.0f);
}

// In the list (3 7 2) the low value is rolled between 3 and 7 and the high one lies 2 above it, so
// a roll of 4 gives 4 to 6. The roll is random, hence the bounds and the twenty tries.
TEST_F(ItemDefinitionTest, PropertyListRollsTheLowValue) {
    for (int i = 0; i < 20; ++i) {
        auto item = Make("(property (3 7 2))\n");
        ASSERT_NE(item, nullptr);
        EXPECT_GE(item->valueRange.low, 3.0f);
        EXPECT_LE(item->valueRange.low, 7.0f);
        EXPECT_EQ(item->valueRange.high, item->valueRange.low + 2.0f);
    }
}

// The order of keys matters here: the cell takes the item's type bits at the moment its
// "guiObject" key is read. In the early text "itemType" comes after it and the cell stays at 0; in
// the late text it comes before and the cell gets 0x000C0000.
TEST_F(ItemDefinitionTest, WidgetTakesTheClassBitsKnownWhenMade) {
    auto early = Make("(guiObject (name cell) (size 10 10))\n(itemType WEAPON_HIT_AXE1)\n(hand BOTH)\n");
    auto late = Make("(itemType WEAPON_HIT_AXE1)\n(guiObject (name cell) (size 10 10))\n(hand RIGHT)\n");
    ASSERT_NE(early->guiObject, nullptr);
    ASSERT_NE(late->guiObject, nullptr);
    EXPECT_EQ(early->guiObject->itemClass, 0u);
    EXPECT_EQ(late->guiObject->itemClass, 0x000C0000u);
    EXPECT_EQ(early->guiObject->item, early.get());
    EXPECT_EQ(early->guiObject->ownerWindow, &guiManager.holderWindow);
    // A two-handed item's cell takes the partner place too.
    EXPECT_EQ(early->guiObject->mirror, 1);
    // Both texts give "hand" after "guiObject", so unlike the type bits, the mirror flag follows a
    // hand that is read later than the cell.
    EXPECT_EQ(late->guiObject->mirror, 0);

    // A clone gets a cell of its own; deleting an item takes its cell out of the holder window.
    std::unique_ptr<GameObject> copy(early->Clone());
    // Only a view of the clone; copy keeps the ownership and ends it at the reset below.
    auto* clone = dynamic_cast<Item*>(copy.get());
    ASSERT_NE(clone->guiObject, nullptr);
    EXPECT_NE(clone->guiObject, early->guiObject);
    EXPECT_EQ(clone->guiObject->item, clone);
    EXPECT_EQ(clone->hand, 3);
    // The address is kept because the clone cannot be asked for it once deleted. Afterwards it is
    // only compared, not dereferenced.
    GUIDynamic* cell = clone->guiObject;
    EXPECT_NE(guiManager.holderWindow.dynamicWidgets.Find("cell", 0), nullptr);
    copy.reset();
    // The search goes by address, as the cells of the two other items are also named "cell" and a
    // lookup by name would still find one.
    for (GUIObject* widget : guiManager.holderWindow.dynamicWidgets.widgets) EXPECT_NE(widget, cell);
}

// --- Tooltip lines ---

using Lines = std::vector<std::pair<uint32_t, std::string>>;

// Supplies the texts the tooltip lines are built from and turns an item's description into colour
// and text pairs that can be compared as a whole, order included.
class ItemDescriptionTest : public testing::Test {
protected:
    void SetUp() override {
        const std::pair<const char*, const char*> texts[] = {
            {"obj.stone", "Stone"},
            {"itemProp.reserved", "Reserved"},
            {"itemProp.unidentified", "Unidentified"},
            {"itemProp.DAMAGE", "Damage: %s"},
            {"itemProp.DAMAGE2", "Damage: %s-%s"},
            {"itemProp.ARMOUR", "Armour: %n%s"},  // a text that would write memory is shown as it stands
            {"itemProp.durablity", "Durability: %d/%d 100%%"},
            {"itemProp.destroyed", "Destroyed"},
            {"itemProp.requirements", "Requires"},
            {"actorAttrib.STRENGTH", "Strength"},
            {"actorAttrib.KNOWLEDGE", "Knowledge"},
            {"itemProp.identValue", "Identify:"},
            {"itemProp.reserveValue", "Reserve:"},
            {"kit.combBonus", "Kit bonus"},
        };
        for (const auto& [key, text] : texts) localStrings.Set(key, text);
    }
    // The string table is global, so texts left in it would show up in later tests.
    void TearDown() override { localStrings.Clear(); }
    // The mask selects which groups of lines are written, for example 1 for the name, 8 for
    // durability and 16 for requirements. The texts are copied out because the memo ends with this
    // call.
    Lines Describe(Item& item, uint32_t mask) {
        GUIMemo memo;
        item.DescribeAllProperties(&memo, mask);
        Lines lines;
        for (const MemoKeptText& kept : memo.keptTexts) lines.emplace_back(kept.colour, kept.text);
        return lines;
    }
    // Without a location there is no hero to measure against, so requirement lines come out in the
    // unmet colour and without a reduced value.
    ScopedValue<Location*> noLocation{gameSession.currentLocation, nullptr};
};

// Several cases sit on an edge. Gold of 42.7 is cut to 42, not rounded. Durability 0.4 shows as 0
// but is not yet destroyed, which takes exactly 0, and a maximum of 0 gives no line at all. A
// requirement of 3 equal to its minimum of 3 is left out, so only Strength 10 remains.
TEST_F(ItemDescriptionTest, LinesFollowTheItem) {
    struct Case {
        const char* what;
        void (*setUp)(Item&);
        uint32_t mask;
        Lines lines;
    } cases[] = {
        {"a plain name", [](Item& i) { i.SetBaseName("stone"); }, 1, {{0xFFF0E8B0, "Stone"}}},
        {"a generated name", [](Item& i) { i.SetName("Stone of Might"); }, 1, {{0xFFFFDF8F, "Stone of Might"}}},
        {"a gold amount", [](Item& i) { i.SetName("Gold"), i.typeMask = kItemGold, i.valueRange = {42.7f, 42.7f}; },
         1, {{0xFFF0E8B0, "Gold  [42]"}}},
        {"an item worth more than itself", [](Item& i) { i.SetName("Axe"), i.propertyValue = 5; }, 1,
         {{0xFFFFDF8F, "Axe"}}},
        {"one damage number",
         [](Item& i) { i.typeMask = 0x000C0004, i.valueRange = {12.0f, 12.0f}; }, 4, {{0xFFF4F5D4, "Damage: 12"}}},
        {"a damage range",
         [](Item& i) { i.typeMask = 0x000C0004, i.valueRange = {12.0f, 18.0f}; }, 4, {{0xFFF4F5D4, "Damage: 12-18"}}},
        {"a damage of no weapon", [](Item& i) { i.valueRange = {12.0f, 18.0f}; }, 4, {}},
        {"an armour text that does not fit",
         [](Item& i) { i.typeMask = 0x03000000, i.valueRange = {3.0f, 3.0f}; }, 4, {{0xFFF4F5D4, "Armour: %n%s"}}},
        {"durability to nearest integers", [](Item& i) { i.durability = {0.4f, 20.0f}; }, 8,
         {{0xFFDDDDDD, "Durability: 0/20 100%"}}},
        {"a destroyed item", [](Item& i) { i.durability = {0.0f, 20.0f}; }, 8, {{0xFFFF4444, "Destroyed"}}},
        {"an item that does not wear", [](Item& i) { i.durability = {5.0f, 0.0f}; }, 8, {}},
        {"requirements without a hero",
         [](Item& i) { i.requirements[0] = 10, i.requirements[2] = 3, itemRequirementMinimum[2] = 3; }, 16,
         {{0xFFFF4444, "Requires: Strength 10"}}},
        {"an unidentified reserved item",
         [](Item& i) { i.unidentified = 1, i.reserved = 1, i.properties[0] = 5; }, 2 | 256 | 512,
         {{0xFFFFFFFF, "Reserved"}, {0xFFB9C9D8, "Unidentified"}, {0xFFFF5555, "Identify: 250"}}},
        {"reserve value and kit bonus", [](Item& i) { i.typeMask = kItemRing; }, 512 | 1024 | 2048,
         {{0xFFFF5555, "Reserve: 0"}, {0xFF88FF88, "Kit bonus"}, {0xFF88FF88, "Kit bonus"}}},
    };
    for (const Case& c : cases) {
        Item item;
        c.setUp(item);
        EXPECT_EQ(Describe(item, c.mask), c.lines) << c.what;
        // One case raises this global minimum to 3; resetting it after each case keeps the next
        // ones independent of the order in the table.
        itemRequirementMinimum[2] = 0;
    }
}

// The hero's requirement reductions (its gift) follow each shown requirement with the value the hero
// still has to meet, never below the attribute's minimum, and the colour is that of the equip check:
// current attributes (an item's bonus counts) with the reductions.
TEST_F(ItemDescriptionTest, TheRequirementLineCountsTheHerosReductions) {
    // The hero is a local that the location merely points to, so the pointer is cleared at the end
    // of the test before either goes out of scope.
    Location location;
    Hero hero;
    location.hero = &hero;
    ScopedValue<Location*> here{gameSession.currentLocation, &location};
    // The bracketed number is the requirement less the reduction, raised to the minimum if it
    // falls below: 14 - 4 = 10, while 14 - 6 = 8 becomes 12. It is missing when the reduction is
    // 0. A base of 8 with a current 14 passes, which shows that the current value decides.
    const struct {
        const char* what;
        int16_t base, current, reduction, minimum;
        std::pair<uint32_t, std::string> line;
    } cases[] = {
        {"too weak", 10, 10, 0, 0, {0xFFFF4444, "Requires: Strength 14"}},
        {"strong enough", 14, 14, 0, 0, {0xFFC8E8B9, "Requires: Strength 14"}},
        {"strong enough with a ring", 8, 14, 0, 0, {0xFFC8E8B9, "Requires: Strength 14"}},
        {"the gift makes up the rest", 10, 10, 4, 0, {0xFFC8E8B9, "Requires: Strength 14 (10)"}},
        {"the gift is not enough", 9, 9, 4, 0, {0xFFFF4444, "Requires: Strength 14 (10)"}},
        {"never below the minimum", 12, 12, 6, 12, {0xFFC8E8B9, "Requires: Strength 14 (12)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // These four are set in every round, so no case inherits a value from the one before.
        hero.baseAttributes[0] = c.base;
        hero.attributes[0] = c.current;
        hero.requirementBonuses[0] = c.reduction;
        itemRequirementMinimum[0] = c.minimum;
        Item item;
        item.requirements[0] = 14;
        EXPECT_EQ(Describe(item, 16), Lines{c.line});
    }
    itemRequirementMinimum[0] = 0;
    location.hero = nullptr;
}

// --- Save chunks ---

// Keeps the bytes written to it.
ChunkTree Save(Item& item) {
    // The item writes its chunks into the list that is open, so the list is opened before
    // SaveState and closed before the tree is taken.
    TestChunkWriter writer;
    writer.BeginList("obj", 0);
    item.SaveState(writer);
    writer.EndList(false);
    return writer.Take();
}

// Lists the direct children in the order they were written, so a test can check the order as well
// as the presence of a chunk.
std::vector<std::string> Tags(const Chunk* list) {
    std::vector<std::string> tags;
    for (uint32_t i = 0; i < list->Count(); ++i) tags.push_back(list->Child(i)->NameString());
    return tags;
}

// Saves an item, loads it into a fresh one and saves that again. Comparing the bytes of both saves
// covers every value written, including those without a check of their own.
TEST(ItemSave, ChunksRoundTripByteForByte) {
    ItemBaseRecord record;
    Item item;
    item.baseRecord = &record;
    item.unidentified = 1;
    item.reserved = 1;
    item.valueRange = {4.0f, 9.0f};
    item.durability = {7.5f, 20.0f};
    item.requirementValues[0] = 11.5f;
    item.requirementValues[3] = 2.0f;
    item.properties[3] = -4;
    item.properties[26] = 15;
    item.combineCount = 2;
    item.generatorGroup = 3;
    // An owner id without an owner is what brings out "lown" instead of "wher".
    item.ownerId = 77;
    ChunkTree first = Save(item);
    const std::vector<std::string> tags = Tags(first.get());
    // Only the last nine tags are pinned; whatever is saved ahead of them may change without
    // failing this check.
    EXPECT_EQ(std::vector<std::string>(tags.end() - 9, tags.end()),
              (std::vector<std::string>{"lown", "unid", "rese", "prop", "dura", "req", "attr", "comb", "genN"}));

    Item loaded;
    ChunkReader reader(first.get());
    loaded.LoadState(reader);
    // The whole number is derived from the saved 11.5 on loading. The fraction itself must
    // survive, or the second save would hold 12 and its bytes would differ.
    EXPECT_EQ(loaded.requirements[0], 12);  // rounded half away from zero
    EXPECT_EQ(loaded.properties[26], 15);
    // The record has to be set before the second save, which would otherwise end after "prop". The
    // unique id is copied so that both items save from the same identity.
    loaded.baseRecord = &record;
    loaded.uniqueId = item.uniqueId;
    ChunkTree second = Save(loaded);
    EXPECT_EQ(ChunkBytes(second.get()), ChunkBytes(first.get()));
}

TEST(ItemSave, WhatIsWrittenDependsOnOwnerAndRecord) {
    DynamicObject holder;
    holder.id = 5;
    Item item;
    item.valueRange = {3.0f, 3.0f};
    item.durability = {3.0f, 3.0f};
    item.SetOwner(&holder);
    item.placeFlags = 2;
    item.placeSlot = 4;
    // The temporary tree lives to the end of this statement, which is long enough because Tags
    // copies the names out.
    std::vector<std::string> tags = Tags(Save(item).get());
    EXPECT_NE(std::find(tags.begin(), tags.end(), "wher"), tags.end());
    EXPECT_EQ(std::find(tags.begin(), tags.end(), "lown"), tags.end());
    // Nothing after "prop" without a base record.
    EXPECT_EQ(tags.back(), "prop");

    // A previous owner's id saves "lown" and no "wher".
    item.ClearOwner(&holder);
    // The id outlives the owner pointer, and the save below depends on it.
    EXPECT_EQ(item.ownerId, 5);
    tags = Tags(Save(item).get());
    EXPECT_EQ(std::find(tags.begin(), tags.end(), "wher"), tags.end());
    EXPECT_NE(std::find(tags.begin(), tags.end(), "lown"), tags.end());

    // A maximum durability of 0 is not kept.
    ItemBaseRecord record;
    // The record is needed for this check to mean anything: without one "dura" would be missing
    // whatever the maximum was.
    item.baseRecord = &record;
    item.durability = {0.0f, 0.0f};
    tags = Tags(Save(item).get());
    EXPECT_EQ(std::find(tags.begin(), tags.end(), "dura"), tags.end());
}

// The first argument of each Add call is the number of values that follow. Fields beyond that
// number must keep what the item already had, so they are given recognisable values before
// loading.
TEST(ItemSave, ShortArraysFillOnlyWhatTheyHold) {
    TestChunkWriter writer;
    writer.BeginList("obj", 0);
    writer.AddShorts(1, "wher", 1);
    writer.AddFloats(2, "req", 5.0f, 6.0f);
    // "attr" holds pairs of index and value: 2, 8 sets properties[2] to 8, and the lone 4 has no
    // value to go with it.
    writer.AddShorts(3, "attr", 2, 8, 4);  // the unpaired index is dropped
    writer.AddShorts(2, "attr", 40, 1);     // an index past the table is ignored
    writer.EndList(false);
    ChunkTree tree = writer.Take();
    Item item;
    item.placeSlot = 9;
    item.requirementValues[2] = 7.0f;
    item.requirementValues[3] = 8.0f;
    ChunkReader reader(tree.get());
    item.LoadState(reader);
    EXPECT_EQ(item.placeFlags, 1);
    EXPECT_EQ(item.placeSlot, 9);
    EXPECT_EQ(item.requirementValues[1], 6.0f);
    EXPECT_EQ(item.requirementValues[2], 7.0f);
    // Nothing set this whole number directly: it comes from the kept 8.0, so loading derives all
    // four even when the chunk holds two.
    EXPECT_EQ(item.requirements[3], 8);
    EXPECT_EQ(item.properties[2], 8);
    EXPECT_EQ(item.properties[4], 0);
}

// --- Drop, flight, landing and label on the Null backend ---

class ItemWorldTest : public DrawTest {
protected:
    // The grid is set up before any object is added. With every glyph 9 wide, the width of a label
    // depends only on the number of its letters.
    void SetUp() override {
        DrawTest::SetUp();
        location.dynamicObjects->SetGrid(4, 4);
        font.cellHeight = 20;
        font.spacing = 1.0f;  // with the label's spacing of -1 each glyph advances by its width
        for (Glyph& glyph : font.cells) glyph.width = 9;
    }
    Location location;
    Font font;
    // Declared after the location and the font, so these are destroyed first and the globals stop
    // pointing at both before they go.
    ScopedValue<Location*> current{gameSession.currentLocation, &location};
    ScopedValue<Font*> labelFont{guiFont, &font};
    // A fixed frame time makes each Update advance the flight by the same step, however fast the
    // test runs.
    ScopedValue<double> step{frameTime, 0.05};
};

// Takes one item through the stages in order, as each relies on the one before: the label is laid
// out at the landed position, and the box is drawn from the last layout.
TEST_F(ItemWorldTest, DropFallLandAndLabel) {
    auto* item = new Item;  // the location owns it once dropped
    item->SetName("Ring");
    ASSERT_TRUE(item->DropToGround(Vec3{100.0f, 0.0f, 100.0f}, 50.0f, nullptr, 110.0f));
    EXPECT_EQ(item->location, &location);
    EXPECT_EQ(location.dynamicObjects->FindById(item->id), item);
    EXPECT_EQ(item->dropState, 1);
    // The start height is 0.8 x 50 = 40 above the given point.
    EXPECT_EQ(item->position.y, 40.0f);  // raised by 0.8 x the height
    // The spin is rolled anew for each drop, so only its range can be checked.
    EXPECT_GE(item->yawSpeed, 400.0f);
    EXPECT_LE(item->yawSpeed, 600.0f);
    Vec3 hit;
    // The ray runs straight down through x 100, z 100, where the item hangs at height 40, so the
    // missing hit is not a matter of aim.
    EXPECT_EQ(item->RayPick(hit, Vec3{100, 100, 100}, Vec3{100, -100, 100}, nullptr, false, 0), 0);

    item->visibleInPass[0] = 1;  // seen objects fly every frame
    // The limit of 200 frames turns an item that does not land into a failed check below instead
    // of an endless loop.
    for (int frame = 0; frame < 200 && item->dropState == 1; ++frame) item->Update();
    EXPECT_EQ(item->dropState, 0);
    EXPECT_EQ(item->flight, nullptr);
    EXPECT_EQ(item->yawSpeed, 0.0f);
    EXPECT_NEAR(item->position.y, 0.0f, 0.01f);

    // Labels show while the location shows them; the hero's distance fades them.
    DynamicObject hero;
    location.hero = &hero;
    item->screenX = 400.0f;
    item->screenY = 300.0f;
    {
        // With no render device the layout cannot project the item and keeps the screen position
        // 400, 300 set above, on which the rectangle's numbers rest. The device is back before the
        // box is drawn.
        ScopedValue<RenderDevice*> noProjection{renderDevice, nullptr};
        item->LayoutLabel();
        // This point lies inside the rectangle found later, so it fails here only because labels
        // are not shown yet.
        EXPECT_FALSE(item->LabelContains(400, 310));
        location.showLabels = 1;
        // The fade goes by squared distance: 300 x 300 + 200 x 200 = 130000 hides the label,
        // 110000 leaves half and 90000 shows it fully. The full one must come last, since the
        // rectangle and colours below use the layout it leaves.
        const struct {
            float distance2;
            float alpha;
            Vec3 offset;  // squares that add up exactly
        } fades[] = {{130000.0f, 0.0f, {300, 0, 200}}, {110000.0f, 0.5f, {300, 100, 100}}, {90000.0f, 1.0f, {300, 0, 0}}};
        for (const auto& fade : fades) {
            hero.position = Vec3{item->position.x + fade.offset.x, item->position.y + fade.offset.y,
                                 item->position.z + fade.offset.z};
            item->LayoutLabel();
            EXPECT_NEAR(item->labelAlpha, fade.alpha, 1e-3f) << fade.distance2;
            // A right edge of 0 stands for no label.
            EXPECT_EQ(item->labelRect[2] != 0, fade.alpha > 0.0f) << fade.distance2;
        }
    }
    // "Ring": w = 4 x 9 x 0.5 + 7 = 25, h = 20 x 0.5 + 3 = 13; left = trunc(400 - 3 - 12.5).
    EXPECT_EQ(item->labelRect[0], 384);
    EXPECT_EQ(item->labelRect[3], 316);
    EXPECT_EQ(item->labelRect[2], 409);
    EXPECT_EQ(item->labelRect[1], 303);
    EXPECT_TRUE(item->LabelContains(384, 303));
    // Both far edges belong to the label; one pixel further right, at 410, does not.
    EXPECT_TRUE(item->LabelContains(409, 316));
    EXPECT_FALSE(item->LabelContains(410, 310));

    // The box comes first: at (left, top - 1), one pixel wider and higher than the rectangle.
    const auto boxDrawn = [&] {
        // Vertices pile up over the draws, so the count before drawing marks where this overlay's
        // own begin. Clearing the trace makes the check on Draws() count this call alone.
        const size_t before = Written().size();
        nd.backend->trace.clear();
        item->RenderOverlay();
        EXPECT_FALSE(Draws().empty());
        const std::vector<SharedVertex> all = Written();
        // Takes at most four vertices. If fewer were written the end is held to what exists, and
        // the size check at the caller reports it.
        return std::vector<SharedVertex>(all.begin() + static_cast<std::ptrdiff_t>(before),
                                         all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), before + 4)));
    };
    std::vector<SharedVertex> box = boxDrawn();
    ASSERT_EQ(box.size(), 4u);
    EXPECT_EQ(box[0].colour, 0x33002299u);  // alpha 1: 51 in the alpha byte
    // Width 25 + 1 takes the box from 384 to 410, and height 13 + 1 takes it from 302 to 316. The
    // first vertex is on the bottom edge, the second at the top left.
    EXPECT_EQ(box[1].x, 384.0f);
    EXPECT_EQ(box[1].y, 302.0f);
    EXPECT_EQ(box[2].x, 410.0f);
    EXPECT_EQ(box[0].y, 316.0f);

    // Being under the cursor changes only the colour here, with no new layout needed.
    location.cursorObject = item;
    box = boxDrawn();
    ASSERT_EQ(box.size(), 4u);
    EXPECT_EQ(box[0].colour, 0x880022AAu);
    location.cursorObject = nullptr;
    // The hero is a local of this test, while the location lives on in the fixture and must not
    // keep its address.
    location.hero = nullptr;
}

// Taken into a bag and dropped again before the frame step: the removal the taking queued is
// called off, and the item stays registered on the ground (the location deletes it at the end).
TEST_F(ItemWorldTest, AnItemTakenAndDroppedWithinAFrameStaysOnTheGround) {
    auto* item = new Item;
    ASSERT_TRUE(item->DropToGround(Vec3{100.0f, 0.0f, 100.0f}, 50.0f, nullptr, 110.0f));
    auto* taker = new Actor;
    location.dynamicObjects->Add(taker, true);
    // Stashing makes the actor the owner and queues the item's removal from the location, which is
    // still pending when the item is dropped again.
    taker->StashItem(item);
    EXPECT_EQ(item->owner, taker);
    ASSERT_TRUE(item->DropToGround(Vec3{150.0f, 0.0f, 100.0f}, 50.0f, nullptr, 110.0f));
    EXPECT_EQ(item->owner, nullptr);
    // The frame step is where queued removals take effect, so the checks below would prove nothing
    // before it.
    location.dynamicObjects->Update();
    EXPECT_EQ(item->location, &location);
    EXPECT_EQ(location.dynamicObjects->FindById(item->id), item) << "still registered after the frame step";
    std::vector<DynamicObject*> found;
    // Looks the item up by place, not by id: being registered does not show that it can be found
    // where it now lies, near x 150.
    location.dynamicObjects->FindInRadius(item->position, 20.0f, 100.0f, 1, 0, &found, nullptr, nullptr, false);
    EXPECT_NE(std::find(found.begin(), found.end(), item), found.end()) << "back in its cell";
}

// The inner value hides the fixture's location for this test. The item can live on the stack
// because a refused drop hands it to nobody and leaves its state and location untouched.
TEST_F(ItemWorldTest, NoLocationNoDrop) {
    ScopedValue<Location*> none{gameSession.currentLocation, nullptr};
    Item item;
    EXPECT_FALSE(item.DropToGround(Vec3{0, 0, 0}, 50.0f, nullptr, 110.0f));
    EXPECT_EQ(item.dropState, 0);
    EXPECT_EQ(item.location, nullptr);
}

}  // namespace
