/*
 * Checks the exceptions that carry fatal errors, the memory wrappers that throw them, the
 * floating-point control word, and the quit check. FatalText runs a lambda and gives back the text
 * of the exception it throws, with the code through a pointer. The quit and floating-point tests
 * change state shared by the whole process and put it back at the end.
 */
#include "foundation/logging/exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/fatal_text.h"

// The out-of-memory test asks for more than exists; under the sanitizer that must fail like malloc does.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

TEST(Exception, LongMessagesAreCutAt1023) {
    std::string long_text(2000, 'x');
    int code = 0;
    EXPECT_EQ(FatalText([&] { FatalError("%s", long_text.c_str()); }, &code), std::string(1023, 'x'));
    EXPECT_EQ(code, Exception::Error);
    Exception direct(1, long_text.c_str());
    EXPECT_EQ(std::strlen(direct.text), 1023u);
    // A null message gives empty text instead of being read.
    EXPECT_EQ(std::string(Exception(0, nullptr).text), "");
}

TEST(Exception, ThrowExceptionKeepsCodeAndFormats) {
    int code = 0;
    EXPECT_EQ(FatalText([] { ThrowException(3, "%s %d", "n", 7); }, &code), "n 7");
    EXPECT_EQ(code, 3);
}

TEST(Exception, AssertFailedText) {
    int code = 0;
    // With no expression given, the text ends after the colon.
    EXPECT_EQ(FatalText([] { AssertFailed(nullptr, "Game", 12); }, &code), "Assertion failed!\nGame(12) : ");
    EXPECT_EQ(code, Exception::Assertion);
    EXPECT_EQ(FatalText([] { AssertFailed("screen.Init(64, 64)", "Game", 539); }),
              "Assertion failed!\nGame(539) : screen.Init(64, 64)");
}

TEST(Memory, WrappersThrowInsteadOfReturningNull) {
    void* p = MemAlloc(16);
    ASSERT_NE(p, nullptr);
    p = MemRealloc(p, 64);
    ASSERT_NE(p, nullptr);
    // The block is gone after this call, so p must be neither used nor freed again.
    EXPECT_EQ(MemRealloc(p, 0), nullptr);  // frees, no error
    MemFree(nullptr);
    // More than any machine can give: must arrive as code 3, never as null.
    int code = 0;
    // Half of the largest size_t, 2^63 - 1 bytes on a 64-bit machine, is beyond what an allocator
    // can supply.
    EXPECT_EQ(FatalText([] { MemRealloc(nullptr, static_cast<std::size_t>(-1) / 2); }, &code), "Not enough memory!");
    EXPECT_EQ(code, Exception::OutOfMemory);
    EXPECT_THROW(MemNew(static_cast<std::size_t>(-1) / 2), Exception);
}

TEST(Fpu, PrecisionRoundTrip) {
    uint16_t original = FpuGetControlWord();
    // Returns the control word from before the change, which is what FpuLoadControlWord needs
    // later to restore it.
    uint16_t before = FpuSetPrecision(false);
    EXPECT_EQ(before, original);
    // The mask picks the six exception masks (0x3F), precision (0x300) and rounding (0xC00).
    // Precision 0 is 24-bit and rounding 0 is to nearest.
    EXPECT_EQ(FpuGetControlWord() & 0x0F3F, 0x003F);  // 24-bit, nearest, all masked
    FpuSetPrecision(true);
    // Both precision bits set mean the full 64-bit mantissa, with rounding still to nearest.
    EXPECT_EQ(FpuGetControlWord() & 0x0F00, 0x0300);
    FpuLoadControlWord(before);
    EXPECT_EQ(FpuGetControlWord(), original);
}

namespace {
int pumps = 0;
void CountPump() { ++pumps; }
}  // namespace

TEST(CheckQuit, ThrowsSilentlyOnceQuitIsRequested) {
    idleHook = CountPump;
    pumps = 0;
    quitState = 0;
    EXPECT_NO_THROW(CheckQuit());
    // 1 stands for a requested quit. CheckQuit moves it to 2 as it throws, so a further call
    // during the shutdown does not throw again.
    quitState = 1;
    int code = -1;
    EXPECT_EQ(FatalText([] { CheckQuit(); }, &code), "");  // silent: no text
    EXPECT_EQ(code, 0);
    EXPECT_EQ(quitState, 2);
    EXPECT_NO_THROW(CheckQuit());  // already being carried out: only pumps
    // One pump for each of the three calls, the throwing one included.
    EXPECT_EQ(pumps, 3);
    quitState = 0;
    idleHook = nullptr;
}
