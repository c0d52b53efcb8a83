/*
 * Checks the stacks that fibers run on and the switching between a fiber and its resumer. A test
 * that runs a fiber allocates a FiberStack, prepares a FiberContext on it with an entry function
 * and one pointer argument, then calls Resume, which comes back when the entry calls Suspend. The
 * entry functions loop forever, so none of them returns; results come back through the struct that
 * also holds the context. The last test runs off the end of a stack on purpose.
 */
#include "platform/lua/fiber_stack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(FiberStackTest, SizesAndGuardPage) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t mib = size_t{1} << 20;
    struct Case {
        size_t requested, usable;
    };
    // Requests up to 1 MiB give 1 MiB, larger ones round up to whole pages: with 4096-byte pages,
    // 1048577 bytes become 1052672.
    const Case cases[] = {{0, mib}, {65536, mib}, {mib, mib}, {mib + 1, mib + page}, {3 * mib + 2, 3 * mib + page}};
    for (const Case& c : cases) EXPECT_EQ(FiberStack::UsableBytes(c.requested), c.usable) << c.requested;

    FiberStack stack;
    ASSERT_TRUE(stack.Allocate(65536, "a task name well over thirty-one characters"));
    EXPECT_EQ(stack.Size(), mib);
    // The owner's name is kept to its first 31 characters.
    EXPECT_STREQ(stack.Owner(), "a task name well over thirty-on");
    // The guard is the single page just below Bottom. These two addresses are its last and first
    // byte; the next two lie one byte outside it at either end.
    EXPECT_STREQ(FiberStack::GuardOwner(stack.Bottom() - 1), stack.Owner());
    EXPECT_STREQ(FiberStack::GuardOwner(stack.Bottom() - page), stack.Owner());
    EXPECT_EQ(FiberStack::GuardOwner(stack.Bottom()), nullptr);
    EXPECT_EQ(FiberStack::GuardOwner(stack.Bottom() - page - 1), nullptr);
    stack.Top()[-1] = 1;  // usable up to its top
    // Taken while the stack still exists, so that the lookup after Free asks about an address that
    // did have an owner.
    char* guard = stack.Bottom() - 1;
    stack.Free();
    EXPECT_FALSE(stack.Allocated());
    EXPECT_EQ(FiberStack::GuardOwner(guard), nullptr);
}

struct PingPong {
    FiberContext context;
    std::vector<std::string> log;
    int rounds = 0;
};

void PingPongEntry(void* argument) {
    auto* state = static_cast<PingPong*>(argument);
    for (;;) {
        ++state->rounds;
        // An exception thrown and caught on the fiber's own stack.
        try {
            throw std::runtime_error("round " + std::to_string(state->rounds));
        } catch (const std::runtime_error& error) {
            state->log.push_back(error.what());
        }
        double value = 0.1 * state->rounds;  // floating point state survives the switches
        state->context.Suspend();
        state->log.push_back("after " + std::to_string(value));
        state->context.Suspend();
    }
}

TEST(FiberContextTest, ResumeAndSuspendAlternate) {
    FiberStack stack;
    ASSERT_TRUE(stack.Allocate(0, "pingpong"));
    PingPong state;
    state.context.Prepare(stack, PingPongEntry, &state);
    // Each pass of the entry's loop suspends twice, so four resumes make two rounds.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(state.context.Running());
        state.context.Resume();
    }
    EXPECT_EQ(state.rounds, 2);
    EXPECT_EQ(state.log, (std::vector<std::string>{"round 1", "after 0.100000", "round 2", "after 0.200000"}));
}

// A fiber that leaves every register it can reach changed when it suspends.
struct Churn {
    FiberContext context;
    double sink = 0;
};

void ChurnEntry(void* argument) {
    auto* churn = static_cast<Churn*>(argument);
    for (uint64_t round = 1;; ++round) {
        // Volatile, so the compiler cannot work the values out beforehand and leave the registers
        // unused.
        volatile uint64_t seed = round;
        uint64_t a = seed * 3, b = seed * 5, c = seed * 7, d = seed * 11, e = seed * 13, f = seed * 17;
        double x = static_cast<double>(seed) * 0.5, y = x * 3.25, z = y - x, w = z * y;
        for (int i = 0; i < 8; ++i) {
            a += b ^ c, b += c ^ d, c += d ^ e, d += e ^ f, e += f ^ a, f += a ^ b;
            x += y * z, y -= z * w, z += w * x, w -= x * y;
        }
        // Storing a sum of all the values keeps the arithmetic from being optimised away.
        churn->sink = static_cast<double>(a + b + c + d + e + f) + x + y + z + w;
        churn->context.Suspend();
    }
}

TEST(FiberContextTest, ResumersValuesSurviveTheSwitch) {
    FiberStack stack;
    ASSERT_TRUE(stack.Allocate(0, "churn"));
    Churn churn;
    churn.context.Prepare(stack, ChurnEntry, &churn);
    volatile int seed = 2;
    // More live values than there are callee-saved registers, integer and floating point.
    uint64_t a = seed + 1u, b = seed + 2u, c = seed + 3u, d = seed + 4u, e = seed + 5u, f = seed + 6u, g = seed + 7u;
    double x = seed * 0.25, y = seed * 0.5, z = seed * 0.75, w = seed * 1.25, v = seed * 1.5;
    for (int round = 0; round < 3; ++round) {
        churn.context.Resume();
        a += 1, b += 2, c += 3, d += 4, e += 5, f += 6, g += 7;
        x += 1, y += 2, z += 3, w += 4, v += 5;
    }
    // For example a = 2 + 1 + 3 * 1 = 6 and g = 2 + 7 + 3 * 7 = 30. The doubles are all exact in
    // binary, so they can be compared with ==.
    EXPECT_EQ((std::vector<uint64_t>{a, b, c, d, e, f, g}), (std::vector<uint64_t>{6, 10, 14, 18, 22, 26, 30}));
    EXPECT_EQ((std::vector<double>{x, y, z, w, v}), (std::vector<double>{3.5, 7, 10.5, 14.5, 18}));
    EXPECT_NE(churn.sink, 0);
}

// The volatile buffer and the addition after the call keep every level a real frame of at least
// 4096 bytes; 100000 levels would need about 400 MB.
__attribute__((noinline)) int Recurse(int depth) {
    volatile char buffer[4096];
    buffer[0] = static_cast<char>(depth);
    return depth <= 0 ? buffer[0] : Recurse(depth - 1) + buffer[0];
}

struct Overflow {
    FiberContext context;
};

void OverflowEntry(void*) {
    Recurse(100000);  // far more than 1 MiB
    for (;;) {
    }
}

TEST(FiberContextDeathTest, GuardPageFaultNamesTheOwner) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, whose error output must match the pattern. Returning
    // early when the allocation fails counts as a failed death test, not as a pass.
    EXPECT_DEATH(
        {
            FiberStack stack;
            if (!stack.Allocate(0, "Runaway")) return;
            Overflow overflow;
            overflow.context.Prepare(stack, OverflowEntry, &overflow);
            overflow.context.Resume();
        },
        "Script task \"Runaway\": native stack overflow");
}

}  // namespace
