/*
 * Runs the stream class over memory blocks and real files: line reading, errors that stick, open
 * modes, cached reads and writes, and replacing a file through ReplaceFile. The memory tests point
 * a stream at a local array, while the file tests take their folder from StreamTest, and
 * LoggedStreamTest adds a captured log on top. File contents are prepared and checked with
 * standard library streams, so a mistake in the tested class cannot cancel itself out. A test that
 * writes through a FileStream calls Close before it reads the file back, because written bytes
 * need not have reached the file earlier.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/formats/bin_file.h"
#include "foundation/logging/debug_log.h"
#include "foundation/files/file_stream.h"
#include "support/temp_folder.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"

namespace fs = std::filesystem;

namespace {

class StreamTest : public ::testing::Test {
protected:
    std::string PathOf(const char* name) const { return (dir / name).string(); }
    void WriteFile(const char* name, const std::string& bytes) const {
        // The unnamed ofstream is destroyed at the end of this statement, so the bytes are flushed
        // and the file closed before the caller opens it.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string ReadFile(const char* name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Must stay above dir: members are initialized in declaration order, and dir is made from
    // temp.path.
    TempFolder temp{"veltor_stream"};
    const fs::path dir = temp.path;
};

// Bytes whose value depends on the offset, so a read from the wrong place shows.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    // i * 7 alone repeats every 256 bytes, so a read that is off by 256 would go unseen. The i /
    // 251 term breaks this: offset 0 gives 0, while offset 256 gives 1792 + 1, which is 1 after
    // the mask.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Collects lines until ReadLine returns null. Each line is copied into a std::string before the
// next call overwrites the shared buffer.
std::vector<std::string> AllLines(Stream& stream, int max) {
    std::vector<std::string> lines;
    // Keeps at least one byte, so that data() points at real storage even for a max of 0 or less.
    std::vector<char> buffer(max > 0 ? max : 1);
    while (const char* line = stream.ReadLine(buffer.data(), max)) lines.push_back(line);
    return lines;
}

TEST(StreamReadLine, Table) {
    struct Case {
        const char* name;
        std::string data;
        int max;
        std::vector<std::string> lines;
    };
    // max counts the terminator, so 5 leaves room for four characters. "abcdefgh\n" gives "abcd"
    // and the rest up to the line end is skipped. In "abcd\nz" the four letters fill the buffer
    // and the line end is dropped but still consumed, so the next line is "z" and not an empty
    // one.
    const Case cases[] = {
        {"crlf becomes lf, last line without end", "abc\r\ndef", 10, {"abc\n", "def"}},
        {"long line cut, rest skipped", "abcdefgh\nxy\n", 5, {"abcd", "xy\n"}},
        {"lf that does not fit is dropped", "abcd\nz", 5, {"abcd", "z"}},
        {"empty lines", "\n\r\n\n", 10, {"\n", "\n", "\n"}},
        {"line longer than one read piece", std::string(150, 'q') + "\nend", 400,
         {std::string(150, 'q') + "\n", "end"}},
        {"cut line longer than one read piece", std::string(130, 'q') + "\nend", 100,
         {std::string(99, 'q'), "end"}},
        {"lone cr stays", "a\rb\n", 10, {"a\rb\n"}},
        {"max below 2 reads nothing", "abc\n", 1, {}},
        {"empty stream", "", 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileStream stream;
        // The stream gets the bare length without the string's terminator. The data belongs to the
        // case table, which outlives the stream.
        stream.OpenMemory(c.data.data(), static_cast<int32_t>(c.data.size()));
        EXPECT_EQ(AllLines(stream, c.max), c.lines);
        // Running into the end of the data only ends the loop; it must not count as a read error.
        EXPECT_EQ(stream.status, 0);
    }
}

TEST(StreamReadLine, TerminatesBufferWhenNothingIsRead) {
    FileStream stream;
    const char data[] = "abc";
    // A length of 3 leaves the literal's terminator out of the stream, so position 3 is the end.
    stream.OpenMemory(data, 3);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // A size of 1 has room for the terminator alone, so the call returns null although data is
    // left. The 'x' filler proves that the terminator was really written.
    EXPECT_EQ(stream.ReadLine(buffer, 1), nullptr);
    EXPECT_EQ(buffer[0], '\0');
    // Now the size is large enough but no data is left: the other way to get null, with the same
    // promise about the buffer.
    stream.Seek(3);
    buffer[0] = 'x';
    EXPECT_EQ(stream.ReadLine(buffer, 4), nullptr);
    EXPECT_EQ(buffer[0], '\0');
}

TEST(StreamMemory, ReadsAndRefusesWrites) {
    const char data[] = "0123456789";
    FileStream stream;
    stream.OpenMemory(data, 10);
    char out[4] = {};
    stream.Seek(6);
    // 6 + 4 is exactly the length of 10: a read may end at the last byte without an error.
    stream.Read(out, 4);
    EXPECT_EQ(std::string(out, 4), "6789");
    EXPECT_EQ(stream.Tell(), 10);
    stream.Write("x", 1);
    EXPECT_EQ(stream.status, Stream::kWriteError);
    // A null block closes the stream whatever length is given, and kClosed takes the place of the
    // earlier write error.
    stream.OpenMemory(nullptr, 10);
    EXPECT_EQ(stream.status, Stream::kClosed);
}

TEST(StreamMemory, FailedReadGivesZerosUntilClearError) {
    const char data[] = "0123456789";
    FileStream stream;
    stream.OpenMemory(data, 10);
    std::vector<char> out(10, 'x');
    stream.Seek(6);
    // Asks for bytes 6 to 15 when only 6 to 9 exist. The whole buffer becomes zero, including the
    // four bytes that could have been served; compare ShortFileReadIsAnError, where the bytes that
    // were found are kept.
    stream.Read(out.data(), 10);
    EXPECT_EQ(stream.status, Stream::kReadError);
    EXPECT_EQ(out, std::vector<char>(10, '\0'));
    out.assign(2, 'x');
    stream.Seek(0);
    stream.Read(out.data(), 2);
    EXPECT_EQ(out, std::vector<char>(2, '\0'));  // the error sticks
    stream.ClearError();
    // There is no second Seek here: the Seek(0) made during the error took effect, and the refused
    // read did not move the position, so this read starts at 0.
    stream.Read(out.data(), 2);
    EXPECT_EQ(std::string(out.data(), 2), "01");
}

TEST(StreamMemory, ReadOutsideTheDataFails) {
    const char data[] = "0123";
    // The valid positions are 0 to 4, so these are the nearest ones outside on either side.
    for (int32_t position : {-1, 5}) {
        FileStream stream;
        stream.OpenMemory(data, 4);
        stream.Seek(position);
        char c = 'x';
        // With a count of 0 no byte is missing, so the error can only come from the position.
        stream.Read(&c, 0);
        EXPECT_EQ(stream.status, Stream::kReadError) << position;
    }
}

TEST(StreamMemory, ClearErrorKeepsClosedStreamClosed) {
    FileStream stream;
    stream.ClearError();
    EXPECT_EQ(stream.status, Stream::kClosed);
    // SetError puts kReadError over kClosed. The next ClearError therefore finds an ordinary error
    // and resets it to 0, unlike the call above.
    stream.SetError(Stream::kReadError);
    stream.ClearError();
    EXPECT_EQ(stream.status, 0);
}

TEST_F(StreamTest, OpenModes) {
    FileStream stream;
    // Open reports its result twice, as the return value and in status; both are checked. 'w'
    // needs an existing file, and the check on the folder shows that the failed call created none.
    EXPECT_EQ(stream.Open(PathOf("missing").c_str(), 'w'), Stream::kCannotOpen);
    EXPECT_EQ(stream.status, Stream::kCannotOpen);
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_EQ(stream.Open(PathOf("missing").c_str(), 'r'), Stream::kCannotOpen);

    EXPECT_EQ(stream.Open(PathOf("new").c_str(), 'c'), 0);
    EXPECT_EQ(stream.Size(), 0);
    char c;
    // The new file is empty, so even one byte is too many.
    stream.Read(&c, 1);
    EXPECT_EQ(stream.status, Stream::kReadError);
    stream.Close();
    EXPECT_TRUE(fs::exists(dir / "new"));

    WriteFile("data", "abc");
    // The same stream object ended its last use with a read error; a successful Open starts again
    // from status 0.
    EXPECT_EQ(stream.Open(PathOf("data").c_str(), 'r'), 0);
    EXPECT_EQ(stream.Size(), 3);
    stream.Write("x", 1);
    EXPECT_EQ(stream.status, Stream::kWriteError);

    // 'w' neither creates nor truncates.
    EXPECT_EQ(stream.Open(PathOf("data").c_str(), 'W'), 0);
    // One byte at position 0 turns "abc" into "Xbc". Had the open truncated the file, only "X"
    // would be left.
    stream.Write("X", 1);
    stream.Close();
    EXPECT_EQ(ReadFile("data"), "Xbc");

    // A folder is not a stream.
    EXPECT_EQ(stream.Open(dir.c_str(), 'r'), Stream::kCannotOpen);
}

TEST_F(StreamTest, WriteBehindRewritesInPlace) {
    FileStream stream;
    ASSERT_EQ(stream.Open(PathOf("out").c_str(), 'c'), 0);
    std::string first(100, 'a');
    stream.Write(first.data(), 100);
    // Goes back into data already written. Bytes 10 to 14 are replaced and the other 85 behind
    // them must survive, so the size stays 100 and does not become 15 or 105.
    stream.Seek(10);
    stream.Write("BCDEF", 5);
    EXPECT_EQ(stream.Size(), 100);
    stream.Close();
    EXPECT_EQ(ReadFile("out"), std::string(10, 'a') + "BCDEF" + std::string(85, 'a'));
}

TEST_F(StreamTest, WritesOfMixedSizesLandInOrder) {
    const std::string expected = Pattern(70000);
    FileStream stream;
    ASSERT_EQ(stream.Open(PathOf("out").c_str(), 'c'), 0);
    size_t offset = 0;
    // The sizes are chosen around 16384: 1 + 16383 reaches it exactly, then come a tiny write, one
    // of exactly that size and one well above it. They add up to 69775, which leaves 225 bytes for
    // the write after the loop.
    const size_t sizes[] = {1, 16383, 2, 16384, 30000, 5, 7000};
    for (size_t n : sizes) {
        stream.Write(expected.data() + offset, static_cast<int32_t>(n));
        offset += n;
    }
    stream.Write(expected.data() + offset, static_cast<int32_t>(expected.size() - offset));
    EXPECT_EQ(stream.status, 0);
    // Asked before Close, so the size must include bytes that are still waiting to be written.
    EXPECT_EQ(stream.Size(), 70000);
    stream.Close();
    EXPECT_EQ(ReadFile("out"), expected);
}

TEST_F(StreamTest, ReadsAcrossTheCacheServeTheRightBytes) {
    const std::string expected = Pattern(50000);
    WriteFile("in", expected);
    FileStream stream;
    ASSERT_EQ(stream.Open(PathOf("in").c_str(), 'r'), 0);
    // Small reads, a read that starts inside the cache and runs past it, a large read that
    // bypasses the cache, and seeks backwards into and out of the cached window.
    const struct {
        int32_t position;
        int32_t count;
    } reads[] = {{0, 10}, {10, 16380}, {16000, 20000}, {100, 3}, {49990, 10}, {16380, 8}, {0, 50000}};
    // All reads share one stream, so each starts with the cache as the previous one left it; their
    // order is part of the test. For example {10, 16380} ends at 16390, and {16000, 20000} then
    // starts before that point and runs on to 36000.
    for (auto [position, count] : reads) {
        std::string out(count, '\0');
        stream.Seek(position);
        stream.Read(out.data(), count);
        EXPECT_EQ(out, expected.substr(position, count)) << position << "+" << count;
        EXPECT_EQ(stream.Tell(), position + count);
    }
    EXPECT_EQ(stream.status, 0);
}

TEST_F(StreamTest, ShortFileReadIsAnError) {
    WriteFile("in", "0123456789");
    FileStream stream;
    ASSERT_EQ(stream.Open(PathOf("in").c_str(), 'r'), 0);
    fs::resize_file(dir / "in", 4);  // shrinks behind the stream's back
    std::string out(8, 'x');
    // Eight bytes lie within the ten the file had at Open, so the shortage shows only during the
    // read itself. The four bytes found are delivered and the remainder is zeroed, which the 'x'
    // filler makes visible.
    stream.Read(out.data(), 8);
    EXPECT_EQ(stream.status, Stream::kReadError);
    EXPECT_EQ(out, std::string("0123") + std::string(4, '\0'));
}

TEST_F(StreamTest, WriteTextUsesWindowsLineEnds) {
    FileStream stream;
    ASSERT_EQ(stream.Open(PathOf("text").c_str(), 'c'), 0);
    // Each "\n" becomes "\r\n" wherever it stands, inside a text or alone, and an empty text adds
    // nothing: six bytes in total.
    stream.WriteText("a\nb");
    stream.WriteText("\n");
    stream.WriteText("");
    stream.Close();
    EXPECT_EQ(ReadFile("text"), "a\r\nb\r\n");
}

// Log lines of a test go to lines; the previous log comes back afterwards.
class LoggedStreamTest : public StreamTest {
protected:
    // Must stay above logInUse: members are destroyed in reverse order, so debugLog points back at
    // the previous log before this one goes away.
    CaptureLog log;
    ScopedValue<Log*> logInUse{debugLog, &log};
};

// A FIFO or a device would block open (or feed endless bytes): every reader refuses them at once and
// the log names the path.
TEST_F(LoggedStreamTest, OnlyRegularFilesOpen) {
    // Nobody opens the other end of this FIFO, so a plain blocking open would hang the test
    // instead of failing it.
    ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0600), 0);
    for (const std::string& path : {PathOf("fifo"), std::string("/dev/zero"), dir.string()}) {
        SCOPED_TRACE(path);
        // Cleared for each path, so a message about the previous one cannot satisfy the search
        // below.
        log.lines.clear();
        FileStream stream;
        // 'c' is included because a mode that creates files must not replace or reuse what is
        // already there either.
        for (int mode : {'r', 'w', 'c'}) EXPECT_EQ(stream.Open(path.c_str(), mode), Stream::kCannotOpen) << char(mode);
        BinFile bin;
        EXPECT_FALSE(bin.Open(path.c_str()));
        EXPECT_NE(log.lines.find("\"" + path + "\" is not a regular file"), std::string::npos) << log.lines;
    }
    EXPECT_EQ(fs::status(dir / "fifo").type(), fs::file_type::fifo);
}

TEST_F(LoggedStreamTest, ReplaceFileWritesThroughATemporaryAndNeverThroughALink) {
    // Builds the callback that ReplaceFile runs to fill the new file. Its return value tells
    // ReplaceFile whether the content is complete; true lets the replacement go ahead.
    auto write = [](const char* text) {
        return [text](Stream& out) {
            out.Write(text, static_cast<int32_t>(std::strlen(text)));
            return true;
        };
    };
    EXPECT_TRUE(ReplaceFile(PathOf("plain"), write("one")));
    // Narrows the mode between two replacements. The second one puts a new file in place, which
    // must take over 0600 instead of the default mode.
    chmod(PathOf("plain").c_str(), 0600);
    EXPECT_TRUE(ReplaceFile(PathOf("plain"), write("two")));
    EXPECT_EQ(ReadFile("plain"), "two");
    EXPECT_EQ(fs::status(dir / "plain").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // A failed write leaves the old file and no temporary, and says why in errno.
    errno = 0;
    EXPECT_FALSE(ReplaceFile(PathOf("plain"), [](Stream&) { return false; }));
    EXPECT_NE(errno, 0);
    EXPECT_EQ(ReadFile("plain"), "two");
    // The folder holds just "plain", so a leftover temporary file would raise the count to 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A link is replaced itself, whatever it names (a file through a second link, a file not there
    // yet, itself): the files it named are left as they were.
    fs::create_directory(dir / "real");
    WriteFile("real/precious", "old");
    // Link targets are relative and resolve from the folder of the link. So "link" leads to "hop"
    // and on to real/precious, which gives two links to follow by mistake.
    fs::create_symlink("real/precious", dir / "hop");
    fs::create_symlink("hop", dir / "link");
    fs::create_symlink("real/later", dir / "dangling");
    fs::create_symlink("loop", dir / "loop");
    for (const char* name : {"link", "dangling", "loop"}) {
        SCOPED_TRACE(name);
        log.lines.clear();
        // The name doubles as the content, so each result can be told apart from the others and
        // from "old".
        EXPECT_TRUE(ReplaceFile(PathOf(name), write(name)));
        EXPECT_FALSE(fs::is_symlink(dir / name));
        EXPECT_EQ(ReadFile(name), name);
        EXPECT_NE(log.lines.find("\"" + PathOf(name) + "\" is a symbolic link"), std::string::npos) << log.lines;
    }
    // Only the link that was named is replaced; the one in the middle of the chain stays a link.
    EXPECT_TRUE(fs::is_symlink(dir / "hop"));
    EXPECT_EQ(ReadFile("real/precious"), "old");
    EXPECT_FALSE(fs::exists(dir / "real" / "later"));

    // Anything else that is there is refused and kept: a FIFO, a folder.
    ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0600), 0);
    for (const char* name : {"fifo", "real"}) {
        SCOPED_TRACE(name);
        log.lines.clear();
        errno = 0;
        EXPECT_FALSE(ReplaceFile(PathOf(name), write("x")));
        EXPECT_NE(errno, 0);
        EXPECT_NE(log.lines.find(PathOf(name)), std::string::npos) << log.lines;
    }
    EXPECT_EQ(fs::status(dir / "fifo").type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_directory(dir / "real"));
    // The seven entries are plain, real, hop, link, dangling, loop and fifo. The iterator does not
    // go into real, so precious is not counted, and a temporary file would make eight.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 7);
}

TEST_F(StreamTest, ReopenAfterCloseReusesTheStream) {
    WriteFile("a", "first");
    WriteFile("b", "second");
    FileStream stream;
    ASSERT_EQ(stream.Open(PathOf("a").c_str(), 'r'), 0);
    char buffer[16];
    ASSERT_NE(stream.ReadLine(buffer, 16), nullptr);
    EXPECT_STREQ(buffer, "first");
    // Opens "b" while the stream is still open on "a", with no Close between, so Open itself has
    // to drop the old file and its cached bytes.
    ASSERT_EQ(stream.Open(PathOf("b").c_str(), 'r'), 0);  // the cached bytes of "a" must not show
    ASSERT_NE(stream.ReadLine(buffer, 16), nullptr);
    EXPECT_STREQ(buffer, "second");
}

}  // namespace
