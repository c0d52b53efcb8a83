/*
 * Builds small chunk trees by hand and through the writer, then checks their layout, order and
 * converted values. A chunk is empty, an array of one letter's type, or a list of child chunks.
 * The writer keeps a stack of open lists: BeginList pushes, adders fill the current list, EndList
 * compacts and pops, and Take hands over the root once everything is closed. The reader walks one
 * list's children forward, with a read position inside the current child. The reader tests share
 * one fixture, whose child order they depend on.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "support/chunk_tree.h"

namespace {
using Tree = ChunkTree;

uint32_t Tag(const char* text) { return MakeTag(text); }
}  // namespace

TEST(ChunkTree, TagsAndTypeSizes) {
    // The first character lands in the lowest byte: 'u' is 0x75, 'i' 0x69, '0' 0x30 and '1' 0x31.
    // Shorter names leave the upper bytes zero, and characters after the fourth are ignored.
    EXPECT_EQ(MakeTag("ui01"), 0x31306975u);
    EXPECT_EQ(MakeTag("ab"), 0x6261u);
    EXPECT_EQ(MakeTag("toolong"), MakeTag("tool"));
    Chunk c;
    EXPECT_EQ(c.SetName("hero"), MakeTag("hero"));
    EXPECT_STREQ(c.NameString(), "hero");
    // Size 0 covers the list letter 'L', the empty type 0 and unknown letters, none of which has
    // fixed-size elements.
    const struct { int letter, size; } table[] = {{'C', 1}, {'c', 1}, {'W', 2}, {'w', 2}, {'f', 2}, {'I', 4},
                                                  {'i', 4}, {'F', 4}, {'L', 0}, {0, 0},   {'X', 0}};
    for (auto row : table) EXPECT_EQ(ChunkTypeSize(row.letter), row.size) << char(row.letter);
}

TEST(ChunkTree, ArraysLiveInsideUpToFourBytes) {
    Chunk small, large, list;
    // Four elements of 1 byte just fit the chunk's own 4 bytes, so the returned pointer is the
    // chunk's data field itself.
    auto* four = static_cast<uint8_t*>(small.InitNamedArray("s", 'c', 1, 4));
    ASSERT_EQ(four, small.data.bytes);
    EXPECT_EQ(small.InitArray('c', 1, 1), nullptr) << "only an empty element takes an array";
    // Three elements of 2 bytes need 6, more than fits inside, so the values live in a separate
    // block.
    auto* five = static_cast<int16_t*>(large.InitNamedArray("l", 'W', 2, 3));
    ASSERT_NE(five, nullptr);
    EXPECT_NE(static_cast<void*>(five), static_cast<void*>(large.data.bytes));
    five[2] = -7;
    EXPECT_EQ(*ChunkShorts(&large, 2), -7);
    EXPECT_EQ(ChunkShorts(&large, 3), nullptr);
    EXPECT_EQ(ChunkInts(&large, 0), nullptr) << "accessor of another letter";
    EXPECT_EQ(list.InitArray('I', 2, 1), nullptr) << "size must match the letter";
    EXPECT_EQ(large.AddChildren(1, 1), nullptr) << "an array cannot become a list";
    small.Free();
    large.Free();
    EXPECT_EQ(large.type, 0u);
    EXPECT_EQ(large.tag, MakeTag("l")) << "Free keeps the tag";
}

TEST(ChunkTree, CompactKeepsLiveChildrenInOrder) {
    Chunk list;
    // Only slots 1 and 3 of the five are filled. Compact moves them to 0 and 1, keeps their order
    // and returns the number of live children.
    list.InitList("root", 5);
    list.Child(1)->InitString("b", "bee");
    list.Child(3)->InitString("d", "dee");
    EXPECT_EQ(list.LastLiveChild(), 3);
    EXPECT_EQ(list.Compact(true, true), 2);
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_STREQ(ChunkChars(list.Child(0), 0), "bee");
    EXPECT_STREQ(ChunkChars(list.Child(1), 0), "dee");
    EXPECT_EQ(list.Child(2), nullptr);
    list.Free();

    Chunk empty;
    empty.InitList("none", 3);
    // The second flag decides what becomes of a list without live children: false leaves an 'L'
    // with count 0, true turns the chunk back into an empty one.
    EXPECT_EQ(empty.Compact(true, false), 0);
    EXPECT_EQ(empty.type, uint32_t('L'));
    EXPECT_EQ(empty.Count(), 0u);
    Chunk dropped;
    dropped.InitList("none", 3);
    EXPECT_EQ(dropped.Compact(true, true), 0);
    EXPECT_EQ(dropped.type, 0u);
}

TEST(ChunkTree, SearchByTagOrdersOnTheFourthCharacter) {
    Chunk list;
    const char* names[] = {"aaab", "zzza", "mmmc", "bbba"};
    list.InitList("root", 4);
    for (int i = 0; i < 4; ++i) list.Child(i)->InitNamedArray(names[i], 'I', 4, 1);
    // Tags compare as integers whose highest byte is the fourth character. "bbba" is 0x61626262,
    // "zzza" 0x617A7A7A, "aaab" 0x62616161 and "mmmc" 0x636D6D6D, which gives the order checked
    // below.
    list.SortChildrenByTag(4);
    EXPECT_EQ(list.Child(0)->tag, MakeTag("bbba"));
    EXPECT_EQ(list.Child(1)->tag, MakeTag("zzza"));
    EXPECT_EQ(list.Child(3)->tag, MakeTag("mmmc"));
    for (const char* name : names) {
        ASSERT_NE(list.SearchChildByTag(name, 4), nullptr) << name;
        EXPECT_EQ(list.SearchChildByTag(name, 4)->tag, MakeTag(name));
    }
    EXPECT_EQ(list.SearchChildByTag("nope", 4), nullptr);
    // After the sort "mmmc" sits at index 3, just outside a limit of 3. A limit above the child
    // count, such as 100, is accepted.
    EXPECT_EQ(list.FindChildByTag("mmmc", 3), nullptr) << "only the first n children";
    EXPECT_NE(list.FindChildByTag("mmmc", 100), nullptr);
    list.Free();
}

TEST(ChunkTree, WriterClosesListsAndDropsEmptyOnes) {
    TestChunkWriter w;
    ASSERT_NE(w.BeginList("root", 0), nullptr);
    w.BeginList("void", 0);
    // The closed list had no children, so EndList has already emptied it, yet the returned pointer
    // still names its slot in the root.
    EXPECT_EQ(w.EndList(), w.openLists[0]->Child(0)) << "EndList returns the closed list";
    w.BeginList("five", 0);
    for (int i = 0; i < 5; ++i) w.AddInt("n", i);
    EXPECT_EQ(WrittenChildren(w), 5);
    w.EndList();
    w.EndList();
    Tree root = w.Take();
    ASSERT_EQ(root->Count(), 1u) << "the empty list is gone";
    EXPECT_EQ(root->Child(0)->tag, Tag("five"));
    EXPECT_EQ(root->Child(0)->Count(), 5u) << "grown to 8 slots, compacted to 5";
}

TEST(ChunkTree, ThirtyTwoLevelsAtMost) {
    TestChunkWriter w;
    for (int i = 0; i < ChunkWriter::kMaxDepth; ++i) ASSERT_NE(w.BeginList("lvl", 0), nullptr) << i;
    EXPECT_EQ(w.BeginList("deep", 0), nullptr);
    EXPECT_EQ(w.OpenChildList("deep", 10, false, false, 0), nullptr);
    // This value also keeps the deepest list alive: closed without children, it would be dropped
    // and the depth count below would come out short.
    EXPECT_NE(w.AddInt("v", 1), nullptr) << "values still go into the deepest list";
    for (int i = 0; i < ChunkWriter::kMaxDepth; ++i) ASSERT_NE(w.EndList(), nullptr);
    // The root stays reachable through openLists[0] after the last EndList. The walk follows first
    // children until it meets the 'I' value, counting each list passed.
    Chunk* c = w.openLists[0];
    int depth = 0;
    while (c->type == 'L') c = c->Child(0), ++depth;
    EXPECT_EQ(depth, 32);
}

TEST(ChunkTree, AddersStoreTheirLetters) {
    TestChunkWriter w;
    EXPECT_EQ(w.AddInt("none", 1), nullptr) << "no current list";
    w.BeginList("root", 0);
    // A half float is the upper 16 bits of a 32-bit float: 1.5 is 0x3FC00000, stored as 0x3FC0.
    // 1.1 is 0x3F8CCCCD, stored as 0x3F8C, where rounding would have given 0x3F8D.
    EXPECT_EQ(*w.AddHalfFloats(2, "half", 1.5, 1.1), 0x3FC0);
    // Values wider than the element keep their low bits: 70000 is 0x11170, stored as 0x1170, or
    // 4464. In the characters below, 0x141 becomes 0x41, which is 'A'.
    EXPECT_NE(w.AddShorts(2, "shrt", 70000, -1), nullptr);
    EXPECT_NE(w.AddChars(3, "chrs", 'a', 0x141, -1), nullptr);
    // The two prefix bytes come first, then the text and its terminating zero: 2 + 2 + 1 = 5
    // characters.
    EXPECT_NE(w.AddPrefixedString(2, "pfx", "hi", 7, 8), nullptr);
    EXPECT_EQ(w.AddIntArray(0, "zero", nullptr), nullptr) << "count 0 gives null but leaves the array";
    EXPECT_NE(w.AddFloats(2, "flts", 0.25, 3), nullptr);
    EXPECT_THROW(w.AddInts(3, "bad", 1, 2), Exception) << "count must match the values given";
    w.EndList();
    Tree root = w.Take();
    // Six adders left a child. The zero-count array is one of them despite its null result, while
    // the call that threw left nothing behind.
    ASSERT_EQ(root->Count(), 6u);
    Chunk* half = root->Child(0);
    EXPECT_EQ(*ChunkHalfFloats(half, 1), 0x3F8C) << "cut, not rounded";
    EXPECT_EQ(HalfFloatValue(*ChunkHalfFloats(half, 1)), 1.09375f);
    EXPECT_EQ(*ChunkShorts(root->Child(1), 0), int16_t(70000 & 0xFFFF));
    EXPECT_EQ(std::memcmp(ChunkChars(root->Child(2), 0), "aA\xff", 3), 0);
    EXPECT_EQ(root->Child(3)->Count(), 5u);
    EXPECT_EQ(std::memcmp(ChunkChars(root->Child(3), 0), "\x07\x08hi", 5), 0);
    EXPECT_EQ(root->Child(4)->type, uint32_t('I'));
    EXPECT_EQ(root->Child(4)->Count(), 0u);
    EXPECT_EQ(*ChunkFloats(root->Child(5), 1), 3.0f);
}

TEST(ChunkTree, ReopenedListsContinueOrRestart) {
    TestChunkWriter w;
    w.BeginList("root", 0);
    w.BeginList("aaaa", 0);
    w.AddInt("x", 1);
    w.EndList();
    w.BeginList("bbbb", 0);
    w.AddInt("y", 2);
    w.EndList();

    // The root has two written children here, so both are searched. The first flag asks to
    // continue an existing list, the second to restart it.
    ASSERT_NE(w.OpenChildList("aaaa", WrittenChildren(w), true, false, 0), nullptr);
    EXPECT_EQ(WrittenChildren(w), 1) << "continues after the last live child";
    w.AddInt("x2", 3);
    w.EndList();
    // The restart discards "y", so only "y2" is left in this list at the end.
    ASSERT_NE(w.OpenChildList("bbbb", 10, false, true, 2), nullptr);
    EXPECT_EQ(WrittenChildren(w), 0) << "reset starts over";
    w.AddInt("y2", 4);
    w.EndList();
    ASSERT_NE(w.OpenChildList("cccc", 10, false, false, 0), nullptr) << "not found: a new list";
    w.AddInt("z", 5);
    w.EndList();
    w.EndList();

    Tree root = w.Take();
    ASSERT_EQ(root->Count(), 3u);
    EXPECT_EQ(root->Child(0)->Count(), 2u);
    EXPECT_EQ(root->Child(1)->Count(), 1u);
    EXPECT_EQ(root->Child(1)->tag, Tag("bbbb")) << "a reset list keeps its tag";
    EXPECT_EQ(root->Child(1)->Child(0)->tag, Tag("y2"));
    EXPECT_EQ(root->Child(2)->tag, Tag("cccc"));
}

TEST(ChunkTree, AttachMovesAListIn) {
    Chunk part;
    part.InitList("part", 2);
    part.Child(0)->InitNamedArray("a", 'I', 4, 1);

    TestChunkWriter w;
    w.BeginList("root", 0);
    // The moved list has two slots with only the first in use. It becomes the current list, so the
    // next value goes in after "a" and EndList returns to the root.
    Chunk* slot = w.Attach(&part);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(part.type, 0u) << "the source is cleared";
    EXPECT_EQ(WrittenChildren(w), 1) << "writing continues after the moved children";
    w.AddInt("b", 2);
    w.EndList();
    EXPECT_EQ(w.Attach(w.openLists[0]), nullptr) << "an open list cannot hold itself";
    w.EndList();
    Tree root = w.Take();
    ASSERT_EQ(root->Count(), 1u);
    EXPECT_EQ(root->Child(0)->tag, Tag("part"));
    EXPECT_EQ(root->Child(0)->Count(), 2u);

    TestChunkWriter fresh;
    Chunk* attached = new Chunk();
    ASSERT_EQ(fresh.Attach(attached), attached) << "with no root the chunk becomes the root";
    // A list begun without contents starts with four empty slots. EndList later cuts them down to
    // the one that was used.
    EXPECT_EQ(attached->Count(), 4u);
    fresh.AddInt("v", 1);
    fresh.EndList();
    EXPECT_EQ(attached->Count(), 1u);
}

namespace {
// One child of every letter, read back through the converting getters.
Tree ReaderFixture() {
    // The children's order matters, because the tests step forward through them with Next.
    TestChunkWriter w;
    w.BeginList("root", 0);
    w.AddFloats(5, "F", 2.7, -2.7, 1.5, NAN, 3e9);
    *static_cast<uint16_t*>(w.NextSlot()->InitNamedArray("w", 'w', 2, 1)) = 0xFFFF;
    // The same 16 bits as the 'w' child above, but signed, so they read back as -1 instead of
    // 65535.
    w.AddShort("W", 0xFFFF);
    // 1069547520 is 0x3FC00000, the bit pattern of 1.5f, so reading by value and reading by bits
    // give different results.
    w.AddInt("I", 1069547520);
    w.AddUInt("i", 0xFFFFFFFFu);
    w.AddChar("C", -1);
    w.AddByte("c", 255);
    w.AddHalfFloats(1, "f", -2.5);
    // Exactly three bytes without a terminating zero, for the check that such data is not returned
    // as a string.
    w.AddRaw(3, "raw", "abc");
    w.AddString("str", "hello");
    w.AddInts(4, "vec", 1, 2, 3, 4);
    w.BeginList("sub", 0);
    w.AddInt("x", 1);
    w.EndList();
    w.EndList();
    return w.Take();
}
}  // namespace

TEST(ChunkTree, ReaderConvertsBetweenTypes) {
    Tree root = ReaderFixture();
    ChunkReader r(root.get());
    const struct {
        const char* tag;
        uint32_t pos;
        int asInt;
        float asFloat;
    } table[] = {
        {"F", 0, 2, 2.7f},           {"F", 1, -2, -2.7f},        {"F", 3, INT_MIN, NAN},
        {"F", 4, INT_MIN, 3e9f},     {"w", 0, 65535, 65535.0f},  {"W", 0, -1, -1.0f},
        {"I", 0, 1069547520, 1069547520.0f},                     {"i", 0, -1, 4294967296.0f},
        {"C", 0, -1, -1.0f},         {"c", 0, 255, 255.0f},      {"f", 0, -2, -2.5f},
    };
    // Floats are cut toward zero, and NaN or 3e9, which no int holds, give INT_MIN. 0xFFFFFFFF
    // reads as -1, and as a float it rounds up to 4294967296.
    for (const auto& row : table) {
        r.Begin(root.get());
        while (!r.AtEnd() && r.tag != MakeTag(row.tag)) r.Next();
        ASSERT_FALSE(r.AtEnd()) << row.tag;
        EXPECT_EQ(r.IntAt(row.pos, 99), row.asInt) << row.tag << row.pos;
        if (std::isnan(row.asFloat))
            EXPECT_TRUE(std::isnan(r.FloatAt(row.pos, 99))) << row.tag << row.pos;
        else
            EXPECT_EQ(r.FloatAt(row.pos, 99), row.asFloat) << row.tag << row.pos;
        EXPECT_EQ(r.IntAt(99, 7), 7) << "past the values";
    }

    r.Begin(root.get());
    // True moves the read position on by one value and false leaves it, so the next two calls both
    // read the second float, -2.7.
    EXPECT_EQ(r.GetInt(0, true), 2);
    EXPECT_EQ(r.readPos, 1u);
    EXPECT_EQ(r.GetUInt(0, false), uint32_t(-2));
    EXPECT_EQ(r.GetIntBits(0, true), 0xC02CCCCD) << "raw pattern of -2.7f";
    EXPECT_EQ(r.GetFloatBits(5.0f, true), 5.0f) << "only for 'I'";
    EXPECT_EQ(r.readPos, 3u) << "position moves even when the type gives the default";
    r.Next();
    r.Next();
    r.Next();
    EXPECT_EQ(r.tag, MakeTag("I"));
    EXPECT_EQ(r.GetFloatBits(0, false), 1.5f);
    EXPECT_EQ(r.GetFloat(0, false), 1069547520.0f);
    EXPECT_NE(r.IntData(), nullptr);
    EXPECT_EQ(r.CharData(), nullptr);
}

TEST(ChunkTree, ReaderStringsVectorsAndCopies) {
    Tree root = ReaderFixture();
    ChunkReader r(root.get());
    while (r.tag != MakeTag("raw")) r.Next();
    EXPECT_STREQ(r.GetString("dflt", false), "dflt") << "no terminating zero";
    r.Next();
    EXPECT_STREQ(r.GetString("dflt", true), "hello");
    EXPECT_EQ(r.tag, MakeTag("vec")) << "advance steps to the next child";

    const float* v = r.GetVec3(true);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[2], 3.0f);
    // Only the value 4 remains after the first three, so the result is zeros and the position
    // stays at 3.
    v = r.GetVec3(true);
    EXPECT_EQ(v[0], 0.0f) << "fewer than three remain";
    EXPECT_EQ(r.readPos, 3u);
    int32_t copy[4] = {};
    EXPECT_EQ(r.CopyData(copy, 6), 0u) << "not a multiple of the element size";
    // The request is limited to the 16 bytes the chunk holds, and copying starts at the first
    // value although the read position is 3.
    EXPECT_EQ(r.CopyData(copy, 64), 16u);
    EXPECT_EQ(copy[3], 4);

    r.Next();
    EXPECT_EQ(r.tag, MakeTag("sub"));
    EXPECT_EQ(r.values, nullptr);
    EXPECT_EQ(r.GetInt(-5, true), -5);
    EXPECT_FALSE(r.Next());
    EXPECT_EQ(r.tag, 0u);
    EXPECT_EQ(r.Current(), nullptr);

    ChunkReader first(root.get());
    const float* f = first.GetVec3(false);
    // The pointer leads into the tree itself, so it is valid only as long as the chunk's data is.
    EXPECT_EQ(f, ChunkFloats(root->Child(0), 0)) << "floats are read in place";

    Chunk notList;
    notList.InitNamedArray("x", 'I', 4, 1);
    ChunkReader none(&notList);
    EXPECT_TRUE(none.AtEnd());
    EXPECT_EQ(none.List(), nullptr);
}
