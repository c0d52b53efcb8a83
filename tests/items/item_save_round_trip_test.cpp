// An item of the generator saved and read back over a fresh item of its definition: the properties
// it was saved with, no more (the definition's own values do not come back).

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "foundation/formats/chunk_reader.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "items/item_types.h"
#include "support/chunk_tree.h"
#include "support/log_capture.h"
#include "support/save_source.h"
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

// Damaged numbers of a saved item (a shop's stock among them): its value range ("prop", the whole
// numbers a definition gives it), its four requirements ("req") and its properties ("attr"), both 16
// bits. A value that is no finite number gets what the item has without the chunk, one outside what
// its field holds is held there; each gives a warning naming the save and the chunk, and the chunk's
// other values come back as saved.
TEST(ItemSaveRoundTrip, DamagedValuesRequirementsAndPropertiesAreRefusedOrHeldWithAWarning) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    constexpr auto kMin = static_cast<float>(INT32_MIN), kMax = static_cast<float>(INT32_MAX);
    const struct {
        const char* tag;
        uint32_t index;
        float value, expected;
    } cases[] = {
        {"prop", 0, kNan, 0.0f},     {"prop", 0, -1e10f, kMin},      {"prop", 1, -kInf, 10.0f},
        {"prop", 1, 1e10f, kMax},    {"req", 0, kNan, 0.0f},         {"req", 1, kInf, 0.0f},
        {"req", 2, kMin, -32768.0f}, {"req", 3, kMax, 32767.0f},
        {"attr", 1, kNan, 0.0f},     {"attr", 1, kInf, 0.0f},        {"attr", 1, kMin, -32768.0f},
        {"attr", 1, kMax, 32767.0f},
    };
    ScopedSaveSource saveName("saves\\t.sav");
    ItemBaseRecord record;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " " << c.index << " = " << c.value);
        Item saved;
        saved.baseRecord = &record;
        saved.valueRange = {10.0f, 20.0f};
        for (int i = 0; i < kRequirementCount; ++i) saved.requirementValues[i] = static_cast<float>(5 + i);
        saved.properties[kRoundTripLife] = 3;
        ChunkTree tree = SavedItem(saved);
        if (std::string(c.tag) == "attr") {
            // A property's value in a wider element than the save's 16 bits, read after the first.
            TestChunkWriter writer;
            writer.Attach(tree.release());
            writer.AddFloats(2, "attr", static_cast<float>(kRoundTripLife), c.value);
            tree = writer.Take();
        } else {
            Chunk* chunk = tree->FindChildByTag(c.tag, Chunk::kMaxCount);
            ASSERT_TRUE(chunk && chunk->Floats(c.index));
            *chunk->Floats(c.index) = c.value;
        }

        LogCapture log;
        Item loaded;
        loaded.baseRecord = &record;
        ChunkReader reader(tree.get());
        reader.Next();
        loaded.LoadState(reader);
        loaded.AfterLoad();
        const std::string tag = c.tag;
        const float values[] = {loaded.valueRange.low, loaded.valueRange.high};
        for (uint32_t i = 0; tag == "prop" && i < 2; ++i)
            EXPECT_EQ(values[i], i == c.index ? c.expected : (i == 0 ? 10.0f : 20.0f)) << i;
        for (uint32_t i = 0; tag == "req" && i < kRequirementCount; ++i) {
            const float expected = i == c.index ? c.expected : static_cast<float>(5 + i);
            EXPECT_EQ(loaded.requirementValues[i], expected) << i;
            EXPECT_EQ(loaded.requirements[i], static_cast<int16_t>(expected)) << i;
        }
        if (tag == "attr") {
            EXPECT_EQ(loaded.properties[kRoundTripLife], static_cast<int16_t>(c.expected));
        }
        const std::string warning =
            "warning: saves\\t.sav: chunk \"it/" + tag + "\": value " + std::to_string(c.index + 1) + " ";
        EXPECT_NE(log.Text().find(warning), std::string::npos) << log.Text();
    }
}

}  // namespace
