/*
 * Checks how magic callbacks are tagged, restored and read back from a save. The tests build a
 * small chunk list with TestChunkWriter, take it as a tree and pass it to RestoreFromSave, which
 * picks the class by tag, or straight to ReadState, which feeds the children to ReadChunk.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "magic/spells/magic_callback.h"
#include "support/chunk_tree.h"

namespace {

// Notes the tags its ReadChunk is given.
class NotingCallback : public MagicCallback {
public:
    void ReadChunk(ChunkReader& reader) override { seen.push_back(reader.tag); }
    std::vector<uint32_t> seen;
};

TEST(MagicCallbackTest, TagFromStringKeepsUpToFourCharacters) {
    // The first character goes into the lowest byte, and a missing fourth leaves the top byte 0. A
    // fifth character is dropped, so "phgmx" and "phgm" give one tag.
    EXPECT_EQ(MagicCallback::TagFromString("ump"), 'u' | ('m' << 8) | ('p' << 16));
    EXPECT_EQ(MagicCallback::TagFromString("phgmx"), MagicCallback::TagFromString("phgm"));
    EXPECT_EQ(MagicCallback::TagFromString(""), 0u);
}

TEST(MagicCallbackTest, UnknownClassesRestoreToNone) {
    TestChunkWriter writer;
    writer.BeginList("cb", 0);
    NotingCallback written;
    written.type = MagicCallback::TagFromString("zzzz");
    written.WriteState(writer);
    writer.AddInt("more", 1);
    writer.EndList(false);
    ChunkTree saved = writer.Take();
    EXPECT_EQ(MagicCallback::RestoreFromSave(saved.get(), 0), nullptr);
    EXPECT_EQ(MagicCallback::RestoreFromSave(saved.get(), MagicCallback::TagFromString("abc")), nullptr);
    EXPECT_EQ(MagicCallback::RestoreFromSave(nullptr, 0), nullptr);
    EXPECT_EQ(MagicCallback::CreateByType(0), nullptr);
}

TEST(MagicCallbackTest, ReadStateHandsEveryChildFromTheCurrentOneToReadChunk) {
    TestChunkWriter writer;
    writer.BeginList("cb", 0);
    writer.AddInt("cbtp", 7);
    writer.AddInt("aaaa", 1);
    writer.AddInt("bbbb", 2);
    writer.EndList(false);
    ChunkTree saved = writer.Take();
    NotingCallback callback;
    ChunkReader reader(saved.get());
    // The type chunk must not reach ReadChunk: after this step ReadState hands over "aaaa" and
    // "bbbb" alone.
    reader.Next();
    callback.ReadState(reader);
    EXPECT_EQ(callback.seen, (std::vector<uint32_t>{MakeTag("aaaa"), MakeTag("bbbb")}));
    EXPECT_TRUE(reader.AtEnd());
}

}  // namespace
