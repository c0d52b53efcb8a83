// An item of the generator saved and read back over a fresh item of its definition: the properties
// it was saved with, no more (the definition's own values do not come back).

#include <gtest/gtest.h>

#include "foundation/formats/chunk_reader.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "items/item_types.h"
#include "support/chunk_tree.h"
#include "support/string_stream.h"

namespace {

// Property indices: LIFE and MANA.
constexpr int kRoundTripLife = 0, kRoundTripMana = 1;

ChunkTree SavedItem(Item& item) {
    TestChunkWriter writer;
    writer.BeginList("it", 0);
    item.SaveState(writer);
    writer.EndList(false);
    return writer.Take();
}

TEST(ItemSaveRoundTrip, AGeneratedItemComesBackWithTheSavedPropertiesOnly) {
    struct Case {
        const char* name;
        int16_t life, mana;  // as saved
    } cases[] = {
        {"rolled without properties", 0, 0},
        {"rolled with another property", 0, 7},
        {"keeping the definition's value", 5, 0},
    };
    ItemBaseRecord record;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Item saved;
        saved.baseRecord = &record;
        saved.properties[kRoundTripLife] = c.life;
        saved.properties[kRoundTripMana] = c.mana;
        ChunkTree first = SavedItem(saved);

        Item loaded;  // as its definition made it: LIFE 5
        loaded.baseRecord = &record;
        loaded.properties[kRoundTripLife] = 5;
        ChunkReader reader(first.get());
        reader.Next();
        loaded.LoadState(reader);
        loaded.AfterLoad();
        EXPECT_EQ(loaded.properties[kRoundTripLife], c.life);
        EXPECT_EQ(loaded.properties[kRoundTripMana], c.mana);
        ChunkTree second = SavedItem(loaded);
        EXPECT_EQ(ChunkBytes(second.get()), ChunkBytes(first.get()));
    }
}

}  // namespace
