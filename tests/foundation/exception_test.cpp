/*
 * Checks the error path of the foundation code: how messages are built and cut, which code each
 * kind of failure carries, and that the memory wrappers throw where the C functions return null.
 * It also covers the floating-point control word and the quit request, both of which are state
 * shared by the whole process and are put back at the end of their tests.
 */
#include "foundation/exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The out-of-memory test asks for more than exists; under the sanitizer that must fail like malloc does.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

// The limit holds on both ways in, through formatting and through the constructor. A null message
// becomes an empty text.
TEST(Exception, LongMessagesAreCutAt1023) {
    std::string long_text(2000, 'x');
    try {
        FatalError("%s", long_text.c_str());
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.code, Exception::Error);
        EXPECT_EQ(std::strlen(e.text), 1023u);
    }
    Exception direct(1, long_text.c_str());
    EXPECT_EQ(std::strlen(direct.text), 1023u);
    EXPECT_EQ(std::string(Exception(0, nullptr).text), "");
}

TEST(Exception, ThrowExceptionKeepsCodeAndFormats) {
    try {
        ThrowException(3, "%s %d", "n", 7);
    } catch (const Exception& e) {
        EXPECT_EQ(e.code, 3);
        EXPECT_STREQ(e.text, "n 7");
    }
}

// Without an expression the text simply ends after the separator.
TEST(Exception, AssertFailedText) {
    try {
        AssertFailed(nullptr, "Game", 12);
    } catch (const Exception& e) {
        EXPECT_EQ(e.code, Exception::Assertion);
        EXPECT_STREQ(e.text, "Assertion failed!\nGame(12) : ");
    }
    try {
        AssertFailed("screen.Init(64, 64)", "Game", 539);
    } catch (const Exception& e) {
        EXPECT_STREQ(e.text, "Assertion failed!\nGame(539) : screen.Init(64, 64)");
    }
}

TEST(Memory, WrappersThrowInsteadOfReturningNull) {
    void* p = MemAlloc(16);
    ASSERT_NE(p, nullptr);
    p = MemRealloc(p, 64);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MemRealloc(p, 0), nullptr);  // frees, no error
    MemFree(nullptr);
    try {
        // More than any machine can give: must arrive as code 3, never as null.
        MemRealloc(nullptr, static_cast<std::size_t>(-1) / 2);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.code, Exception::OutOfMemory);
        EXPECT_STREQ(e.text, "Not enough memory!");
    }
    EXPECT_THROW(MemNew(static_cast<std::size_t>(-1) / 2), Exception);
}

TEST(Fpu, PrecisionRoundTrip) {
    uint16_t original = FpuGetControlWord();
    uint16_t before = FpuSetPrecision(false);
    EXPECT_EQ(before, original);
    EXPECT_EQ(FpuGetControlWord() & 0x0F3F, 0x003F);  // 24-bit, nearest, all masked
    FpuSetPrecision(true);
    // Bits 8 and 9 both set select the 64-bit mantissa; the rounding bits 10 and 11 must still be
    // 0.
    EXPECT_EQ(FpuGetControlWord() & 0x0F00, 0x0300);
    FpuLoadControlWord(before);
    EXPECT_EQ(FpuGetControlWord(), original);
}

namespace {
int pumps = 0;
void CountPump() { ++pumps; }
}  // namespace

// quitState goes from 0 (none) to 1 (requested), and the call that throws moves it to 2. The idle
// hook runs in all three calls, also in the throwing one, hence 3 pumps.
TEST(CheckQuit, ThrowsSilentlyOnceQuitIsRequested) {
    idleHook = CountPump;
    pumps = 0;
    quitState = 0;
    EXPECT_NO_THROW(CheckQuit());
    quitState = 1;
    try {
        CheckQuit();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.code, 0);
        EXPECT_STREQ(e.text, "");
    }
    EXPECT_EQ(quitState, 2);
    EXPECT_NO_THROW(CheckQuit());  // already being carried out: only pumps
    EXPECT_EQ(pumps, 3);
    quitState = 0;
    idleHook = nullptr;
}
