/*
 * Checks that chunk trees survive the way into a BIN file and back, and that damaged files and
 * failed saves do not cost data that was good. Trees are built with TestChunkWriter or by hand on
 * Chunk objects, saved with SaveBin or SaveBinFile, and loaded with LoadChunkTree or
 * BinFile::Load. Results are compared as values and, where the layout matters, as raw bytes.
 * Broken files are put together from bytes directly, so they do not depend on what the writer is
 * willing to produce. Several tests count the entries of their own temporary folder to show that a
 * save left nothing extra behind.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/formats/bin_file.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "support/temp_folder.h"
#include "support/chunk_tree.h"

namespace {
using Bytes = std::vector<uint8_t>;

using Tree = ChunkTree;

class BinFileTest : public testing::Test {
protected:
    // Returns the full path, so that a test can write a file and pass it to a load in one
    // expression. The stream is a temporary and is closed before the return.
    std::string Write(const std::string& name, const Bytes& bytes) {
        std::string path = folder + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    static Bytes Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // An element header: tag, 24-bit count, type letter.
    static void Header(Bytes& out, const char* tag, uint32_t count, char type) {
        // Takes four bytes whatever the length of the tag. A three-letter literal supplies its
        // terminator as the fourth, but a shorter one has to be padded by the caller, as in
        // "a\0\0\0".
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
        // The count goes out low byte first: 0x010203 becomes 03 02 01. Bits above the 24th are
        // dropped, so 0xFFFFFF is the largest count a header can hold.
        out.push_back(static_cast<uint8_t>(count));
        out.push_back(static_cast<uint8_t>(count >> 8));
        out.push_back(static_cast<uint8_t>(count >> 16));
        out.push_back(static_cast<uint8_t>(type));
    }

    TempFolder temp{"veltor_binfile"};
    // Depends on temp being declared first. The trailing slash lets tests append a file name
    // directly.
    std::string folder = temp.path.string() + "/";
};

// The exact image that the tree of the next test must produce. SaveFailuresLeaveThePreviousFile
// also uses it as the earlier file that a refused save has to leave untouched.
const Bytes kGolden = {0x42, 0x49, 0x4E, 0x00, 0x75, 0x69, 0x30, 0x31, 0x02, 0x00, 0x00, 0x4C,
                       0x6E, 0x61, 0x6D, 0x65, 0x03, 0x00, 0x00, 0x43, 0x61, 0x62, 0x00, 0x68,
                       0x65, 0x72, 0x6F, 0x01, 0x00, 0x00, 0x49, 0x03, 0x00, 0x00, 0x00};

TEST_F(BinFileTest, WritesTheDocumentedBytesAndReadsThemBack) {
    TestChunkWriter w;
    w.BeginList("ui01", 0);
    w.AddString("name", "ab");
    w.BeginList("gone", 0);  // left empty: neither counted nor written
    w.EndList();
    w.AddInt("hero", 3);
    w.EndList();
    std::string path = folder + "ui.bin";
    ASSERT_TRUE(w.SaveBin(path.c_str()));
    EXPECT_EQ(Read(path), kGolden);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "the temporary file was renamed";

    Tree loaded = LoadChunkTree(path.c_str());
    ASSERT_EQ(loaded->type, uint32_t('L'));
    EXPECT_EQ(loaded->tag, MakeTag("ui01"));
    ChunkReader r(loaded.get());
    // The true argument moves the reader on after the value, which is why the next line already
    // sees "hero". The false in GetInt leaves it in place. Both defaults differ from the stored
    // values, so a failed lookup would show.
    EXPECT_STREQ(r.GetString("", true), "ab");
    EXPECT_EQ(r.tag, MakeTag("hero"));
    EXPECT_EQ(r.GetInt(0, false), 3);

    std::string again = folder + "again.bin";
    // Saves the loaded tree and not the writer's, so anything lost or changed by the load would
    // alter these bytes.
    ASSERT_TRUE(SaveBinFile(loaded.get(), again.c_str()));
    EXPECT_EQ(Read(again), kGolden) << "load and save again is byte-identical";
}

TEST_F(BinFileTest, EveryLetterRoundTripsLittleEndian) {
    TestChunkWriter w;
    w.BeginList("root", 0);
    w.AddInts(2, "ints", 0x01020304, -2);
    w.AddUInt("uint", 0xA0B0C0D0u);
    w.AddShorts(3, "shrt", 0x0102, -3, 7);
    // 1.1 is no exact binary fraction, so it shows how the value is shortened; -0.0 shows that the
    // sign is kept.
    w.AddHalfFloats(3, "half", 1.5, 1.1, -0.0);
    w.AddFloats(2, "flts", 1.0, -2.5);
    w.AddByteArray(5, "byts", reinterpret_cast<const uint8_t*>("\x01\x02\x03\x04\xff"));
    w.AddChars(2, "chrs", -1, 'x');
    w.EndList();
    std::string path = folder + "all.bin";
    ASSERT_TRUE(w.SaveBin(path.c_str()));
    Bytes bytes = Read(path);
    ASSERT_GE(bytes.size(), 28u);
    // The first value starts at 20: 4 bytes of file mark, 8 for the header of "root" and 8 for
    // that of "ints". 0x01020304 is then stored as 4, 3, 2, 1, and -2 as FE FF FF FF.
    EXPECT_EQ(Bytes(bytes.begin() + 20, bytes.begin() + 28), (Bytes{4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF}));

    Chunk loaded;
    std::string error;
    ASSERT_TRUE(BinFile::Load(&loaded, path.c_str(), &error)) << error;
    ASSERT_EQ(loaded.Count(), 7u);
    EXPECT_EQ(*ChunkInts(loaded.Child(0), 1), -2);
    EXPECT_EQ(*ChunkUInts(loaded.Child(1), 0), 0xA0B0C0D0u);
    EXPECT_EQ(*ChunkShorts(loaded.Child(2), 1), -3);
    // These half floats are the upper 16 bits of a 32-bit float, not the IEEE 16-bit format. 1.1f
    // is 0x3F8CCCCD, and cutting off the lower half gives 0x3F8C; rounding would have given
    // 0x3F8D.
    EXPECT_EQ(*ChunkHalfFloats(loaded.Child(3), 1), 0x3F8C);
    EXPECT_EQ(*ChunkHalfFloats(loaded.Child(3), 2), 0x8000);
    EXPECT_EQ(*ChunkFloats(loaded.Child(4), 1), -2.5f);
    EXPECT_EQ(*ChunkBytes(loaded.Child(5), 4), 0xFF);
    EXPECT_EQ(*ChunkChars(loaded.Child(6), 1), 'x');
    loaded.Free();
}

TEST_F(BinFileTest, LargeTreesCrossReadBlocksIntact) {
    // Many small elements and one array larger than a read block, so reads straddle block edges.
    std::vector<float> big(30000);
    // Multiples of 0.25 in this range are exact as floats, so the copy can be compared with ==
    // later.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<float>(i) * 0.25f;
    TestChunkWriter w;
    w.BeginList("root", 0);
    for (int i = 0; i < 20000; ++i) {
        // The strings take four bytes with their terminator and come at every seventh step only,
        // so the elements do not settle into one fixed spacing in the file.
        if (i % 7 == 0) w.AddString("s", "abc");
        w.AddInt("i", i);
        if (i == 10000) w.AddFloatArray(static_cast<int>(big.size()), "big", big.data());
    }
    w.EndList();
    std::string path = folder + "large.bin";
    ASSERT_TRUE(w.SaveBin(path.c_str()));

    Tree loaded = LoadChunkTree(path.c_str());
    int next = 0;
    bool sawBig = false;
    for (ChunkReader r(loaded.get()); !r.AtEnd(); r.Next()) {
        if (r.tag == MakeTag("i")) {
            // The integers were written in rising order from 0, so one lost, doubled or swapped
            // element breaks the sequence. The default of -1 is never an expected value.
            ASSERT_EQ(r.GetInt(-1, false), next++);
        } else if (r.tag == MakeTag("big")) {
            std::vector<float> copy(big.size());
            // CopyData takes and returns sizes in bytes, not elements: 30000 floats are 120000
            // bytes.
            ASSERT_EQ(r.CopyData(copy.data(), static_cast<uint32_t>(copy.size() * 4)), copy.size() * 4);
            EXPECT_EQ(copy, big);
            sawBig = true;
        } else {
            ASSERT_STREQ(r.GetString("", false), "abc");
        }
    }
    // Without this check a reader that stopped early would pass, because the loop only tests the
    // elements it gets to see.
    EXPECT_EQ(next, 20000);
    EXPECT_TRUE(sawBig);
    std::string again = folder + "large2.bin";
    ASSERT_TRUE(SaveBinFile(loaded.get(), again.c_str()));
    EXPECT_EQ(Read(again), Read(path));
}

TEST_F(BinFileTest, DamagedFilesFailAndKeepWhatWasRead) {
    Bytes magic = {'B', 'I', 'N', 0};
    Bytes truncated = magic;
    // The list promises three children. The file holds "one" complete, then "two" with 3 of its 8
    // value bytes, and nothing of the third.
    Header(truncated, "root", 3, 'L');
    Header(truncated, "one", 1, 'I');
    truncated.insert(truncated.end(), {1, 0, 0, 0});
    Header(truncated, "two", 2, 'I');
    truncated.insert(truncated.end(), {2, 0, 0});  // ends inside the values

    Bytes typeZero = magic;
    Header(typeZero, "root", 1, 'L');
    // Letter 0 is an error even with a count of 0, whereas an unknown letter such as 'X' is
    // accepted as an element without values.
    Header(typeZero, "zero", 0, 0);

    // Counts that promise far more than the file holds must fail before anything that size is made.
    Bytes hugeArray = magic;
    // 0xFFFFFF floats would take 67,108,860 bytes, while the file ends right after this header.
    Header(hugeArray, "big", 0xFFFFFF, 'F');
    Bytes hugeList = magic;
    Header(hugeList, "big", 0xFFFFFF, 'L');
    Header(hugeList, "one", 1, 'c');
    // Only the first byte belongs to "one", a single 'c' value. The three left over are too few
    // for the 8-byte header of the next child, so the load fails on a header and not on values.
    hugeList.insert(hugeList.end(), {1, 0, 0, 0});

    const struct {
        const char* name;
        Bytes bytes;
        // A fragment that the error text must contain, so that each file is known to fail at the
        // intended check and not at an earlier one.
        const char* reason;
    } cases[] = {
        {"empty.bin", {}, "BIN"},
        {"magic.bin", magic, "header"},
        {"wrong.bin", {'B', 'I', 'M', 0, 0, 0, 0, 0, 1, 0, 0, 'c', 7}, "BIN"},
        {"truncated.bin", truncated, "values"},
        {"typezero.bin", typeZero, "type 0"},
        {"hugearray.bin", hugeArray, "values"},
        {"hugelist.bin", hugeList, "header"},
    };
    for (const auto& c : cases) {
        std::string path = Write(c.name, c.bytes);
        Chunk chunk;
        std::string error;
        EXPECT_FALSE(BinFile::Load(&chunk, path.c_str(), &error)) << c.name;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        if (std::string(c.name) == "truncated.bin") {
            ASSERT_EQ(chunk.type, uint32_t('L'));
            // Count gives the three promised children although only one was read; the unread ones
            // can be told by their type of 0.
            ASSERT_EQ(chunk.Count(), 3u);
            EXPECT_EQ(*ChunkInts(chunk.Child(0), 0), 1) << "the element read before the failure stays";
            EXPECT_EQ(chunk.Child(1)->type, 0u) << "the broken element is not half filled";
            EXPECT_EQ(chunk.Child(2)->type, 0u);
        }
        if (std::string(c.name) == "hugelist.bin") {
            ASSERT_EQ(chunk.type, uint32_t('L'));
            // The header claims 16,777,215 children. A count this low shows that the claim alone
            // does not create them.
            EXPECT_LT(chunk.Count(), 1000u) << "children are made as they are read";
            EXPECT_EQ(*ChunkBytes(chunk.Child(0), 0), 1);
        }
        // Needed after a failed load as well, because the part that was read stays in the chunk.
        chunk.Free();
    }

    // LoadChunkTree has no error result: for a missing file it still returns a chunk, with tag and
    // type 0, so a caller has to look at the type.
    Tree missing = LoadChunkTree((folder + "missing.bin").c_str());
    EXPECT_EQ(missing->tag, 0u);
    EXPECT_EQ(missing->type, 0u);
    Chunk chunk;
    std::string error;
    EXPECT_FALSE(BinFile::Load(&chunk, folder.c_str(), &error)) << "a folder is not a file";
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST_F(BinFileTest, NestingDeeperThanTheWriterMakesIsRefused) {
    // Builds the given number of lists inside each other, each with one child, around a single
    // byte value. The leaf is not a list and does not count as a level, so 32 passes and 33 is the
    // first to fail.
    auto nested = [](int lists) {
        Bytes bytes = {'B', 'I', 'N', 0};
        for (int i = 0; i < lists; ++i) Header(bytes, "nest", 1, 'L');
        Header(bytes, "leaf", 1, 'c');
        bytes.push_back(9);
        return bytes;
    };
    Chunk chunk;
    std::string error;
    EXPECT_TRUE(BinFile::Load(&chunk, Write("32.bin", nested(32)).c_str(), &error)) << error;
    EXPECT_FALSE(BinFile::Load(&chunk, Write("33.bin", nested(33)).c_str(), &error));
    EXPECT_NE(error.find("32 levels"), std::string::npos) << error;
    chunk.Free();

    // What the writer builds at its limit saves and loads again.
    TestChunkWriter w;
    // BeginList returns false once the writer's limit is reached, which ends the loop. The byte
    // comparison at the end shows that exactly 32 lists were opened, the same limit as the
    // reader's.
    while (w.BeginList("nest", 0)) {}
    w.AddByte("leaf", 9);
    while (w.depth > 0) w.EndList();
    w.EndList();
    std::string path = folder + "deep.bin";
    ASSERT_TRUE(w.SaveBin(path.c_str()));
    EXPECT_EQ(Read(path), nested(32));
}

TEST_F(BinFileTest, UnclosedTreesStillWriteConsistentCounts) {
    // Deleted children, empty lists and letters outside the table are skipped, and the counts
    // follow what is written, so the file reads back whole.
    Chunk root;
    // Four slots, of which only "keep" can be written: "empt" has two untouched children, "odd"
    // has an unknown letter, and the fourth slot is still untouched at the first save.
    root.InitList("root", 4);
    root.Child(0)->InitNamedArray("keep", 'I', 4, 1);
    root.Child(1)->InitList("empt", 2);
    Chunk* odd = root.Child(2);
    odd->SetName("odd");
    odd->type = 'X';
    // A count with no data behind it. The writer has to skip the element because of its letter and
    // must not look for five values.
    odd->count = 5;
    std::string path = folder + "unclosed.bin";
    ASSERT_TRUE(SaveBinFile(&root, path.c_str()));

    // Built by hand past the depth the reader accepts: refused rather than saved unreadable.
    Chunk* deepest = root.Child(3);
    // "root" is already one list, so kMaxListDepth more below it make one level too many.
    for (int i = 0; i < BinFile::kMaxListDepth; ++i) deepest = deepest->InitList("deep", 1);
    deepest->InitNamedArray("leaf", 'c', 1, 1);
    EXPECT_FALSE(SaveBinFile(&root, (folder + "deep.bin").c_str()));
    root.Free();

    Chunk loaded;
    std::string error;
    ASSERT_TRUE(BinFile::Load(&loaded, path.c_str(), &error)) << error;
    // One child and not four: the count in the file is that of the written children, otherwise the
    // reader would look for three more headers and fail.
    EXPECT_EQ(loaded.Count(), 1u);
    EXPECT_EQ(loaded.Child(0)->tag, MakeTag("keep"));
    loaded.Free();

    // A letter outside the table in a file is read as an element without values.
    Bytes bytes = {'B', 'I', 'N', 0};
    Header(bytes, "root", 2, 'L');
    // Claims five values, but the next header follows at once. The reader must take no bytes for
    // them, or it would lose its place before "one".
    Header(bytes, "odd", 5, 'X');
    Header(bytes, "one", 1, 'c');
    bytes.push_back(1);
    ASSERT_TRUE(BinFile::Load(&loaded, Write("odd.bin", bytes).c_str(), &error)) << error;
    EXPECT_EQ(loaded.Child(0)->type, uint32_t('X'));
    EXPECT_EQ(loaded.Child(0)->Data(nullptr, nullptr), nullptr);
    EXPECT_EQ(*ChunkBytes(loaded.Child(1), 0), 1);
    loaded.Free();
}

TEST_F(BinFileTest, ListsThatWriteNothingAreLeftOutAtAnyDepth) {
    // Lists without a written descendant sit before, between and inside written ones; each
    // written list's count must match the children that follow it.
    Chunk root;
    root.InitList("root", 3);
    Chunk* a = root.Child(0);
    a->InitList("a", 2);
    Chunk* a1 = a->Child(0);
    // Holds one untouched child and one with the unknown letter 'X', so nothing below "a1" can be
    // written and the list itself drops out.
    a1->InitList("a1", 2);
    a1->Child(1)->SetName("x");
    a1->Child(1)->type = 'X';
    Chunk* a2 = a->Child(1);
    a2->InitList("a2", 1);
    *static_cast<int32_t*>(a2->Child(0)->InitNamedArray("v", 'I', 4, 1)) = 5;
    Chunk* b = root.Child(1);
    b->InitList("b", 1);
    // The only child of "b" is a list whose own child is untouched. Leaving out "b1" makes "b"
    // empty in turn, so the writer must look all the way down before it can write the count of
    // "root".
    b->Child(0)->InitList("b1", 1);
    *static_cast<int32_t*>(root.Child(2)->InitNamedArray("c", 'I', 4, 1)) = 7;
    std::string path = folder + "sparse.bin";
    ASSERT_TRUE(SaveBinFile(&root, path.c_str()));
    root.Free();

    Bytes expected = {'B', 'I', 'N', 0};
    // Two of three children remain, "a" and "c". In the same way "a" has a count of 1, because
    // "a1" is gone and "a2" is kept for its value 5.
    Header(expected, "root", 2, 'L');
    Header(expected, "a\0\0\0", 1, 'L');
    Header(expected, "a2\0\0", 1, 'L');
    Header(expected, "v\0\0\0", 1, 'I');
    expected.insert(expected.end(), {5, 0, 0, 0});
    Header(expected, "c\0\0\0", 1, 'I');
    expected.insert(expected.end(), {7, 0, 0, 0});
    EXPECT_EQ(Read(path), expected);
}

TEST_F(BinFileTest, SaveFailuresLeaveThePreviousFile) {
    TestChunkWriter w;
    w.BeginList("ui01", 0);
    w.AddInt("hero", 3);
    w.EndList();
    // The parent folders do not exist, and the save reports this instead of creating them.
    EXPECT_FALSE(w.SaveBin((folder + "no/such/folder.bin").c_str()));

    // A tree the reader would refuse fails before anything is written, and leaves nothing behind.
    std::string path = Write("kept.bin", kGolden);
    Chunk deep;
    Chunk* deepest = &deep;
    // The <= makes one list more than kMaxListDepth, since here the first list is "deep" itself
    // and no root stands above it.
    for (int i = 0; i <= BinFile::kMaxListDepth; ++i) deepest = deepest->InitList("deep", 1);
    deepest->InitNamedArray("leaf", 'c', 1, 1);
    EXPECT_FALSE(SaveBinFile(&deep, path.c_str()));
    deep.Free();
    EXPECT_EQ(Read(path), kGolden);
    // Only kept.bin may be there: the save into the missing folder and the refused one must both
    // leave no trace.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no temporary file is left";

    // A FIFO where the save goes is neither waited on nor replaced.
    const std::string fifo = folder + "fifo.bin";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(w.SaveBin(fifo.c_str()));
    struct stat info;
    // lstat looks at the entry itself, so a link put in place of the FIFO would be noticed as
    // well.
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(BinFileTest, SavesToOneNameDoNotCollide) {
    // A file beside the target with a temporary-looking name is someone else's: left alone.
    std::string path = folder + "shared.bin";
    std::string bystander = Write("shared.bin.tmp", {1, 2, 3});
    auto tree = [](int32_t value) {
        TestChunkWriter w;
        w.BeginList("root", 0);
        for (int i = 0; i < 2000; ++i) w.AddInt("v", value);
        w.EndList();
        // Detach takes the finished tree out of the writer, which is destroyed when the lambda
        // returns, and Tree takes it over.
        return Tree(w.Detach());
    };
    // Both trees have the same shape and give files of equal size, 4 + 8 + 2000 * 12 = 24012
    // bytes. They differ only in the values, so a file mixed from two saves would match neither
    // image.
    Tree a = tree(1), b = tree(2);
    ASSERT_TRUE(SaveBinFile(a.get(), path.c_str()));
    EXPECT_EQ(Read(bystander), (Bytes{1, 2, 3}));
    Bytes imageA = Read(path);
    ASSERT_TRUE(SaveBinFile(b.get(), path.c_str()));
    Bytes imageB = Read(path);

    // Two saves to one name at once each write their own temporary file: both succeed, and the
    // file is always one whole image.
    std::atomic<int> failures = 0;
    auto saveMany = [&](const Chunk* root) {
        // Adds 1 for each save that returns false. The counter is atomic because both threads add
        // to it, while the trees are only read.
        for (int i = 0; i < 40; ++i) failures += !SaveBinFile(root, path.c_str());
    };
    std::thread first(saveMany, a.get()), second(saveMany, b.get());
    // Both threads must be finished before the file is read and the entries are counted, as a
    // running save may still have its temporary file in the folder.
    first.join();
    second.join();
    EXPECT_EQ(failures, 0);
    Bytes last = Read(path);
    // Which thread saves last is left to chance, so either image is right as long as it is
    // complete.
    EXPECT_TRUE(last == imageA || last == imageB);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2) << "the target and the bystander";
}

}  // namespace
