// The behaviour list's resume points: walks and blocks mark where an interrupted list goes on.

#include <gtest/gtest.h>

#include "characters/ai/behaviour_command.h"

namespace {

TEST(BehaviourListResume, BlocksAndWalksMarkTheSafePoint) {
    struct Case {
        // Labels the case in failure messages.
        const char* what;
        uint8_t flags, blockKind;
        int16_t step;
        int code;
        int16_t safePoint;
        uint8_t blockAfter;
    };
    const Case kCases[] = {
        {"a walk marks when the list asks", 1, 0, 2, 6, 2, 6},
        {"a walk marks nothing otherwise", 0, 0, 2, 7, -1, 0},
        {"a walk inside a block keeps the block's point", 1, 61, 2, 6, -1, 61},
        {"a block resumes at its first command", 0, 0, 1, 61, 2, 61},
        {"a block at the last command resumes there", 0, 0, 3, 61, 3, 61},
        {"the block's end clears the point", 0, 61, 2, 62, -1, 0},
    };
    for (const Case& c : kCases) {
        BehaviourCommandList list;
        // Index 3 is the last command, so a block begun at step 1 marks 2, the command after it,
        // while one begun at step 3 stays at 3 because 4 would be past the end.
        list.commands.resize(4);
        list.flags = c.flags;
        list.blockKind = c.blockKind;
        list.step = c.step;
        // The expected points follow step and not this jump: the block begun at step 1 marks 2,
        // not 3.
        list.pendingJump = 3;
        list.MarkBlock(c.code);
        // Each case starts from a fresh list, whose point of -1 means none is marked.
        EXPECT_EQ(list.safePoint, c.safePoint) << c.what;
        EXPECT_EQ(list.blockKind, c.blockAfter) << c.what;
    }
}

TEST(BehaviourListResume, RestoringGoesBackOnlyToAPoint) {
    BehaviourCommandList list;
    list.commands.resize(4);
    list.step = 3;
    list.pendingJump = 2;
    // With no point marked yet, restoring must leave both the step and the pending jump alone.
    list.RestoreSafePoint();
    EXPECT_EQ(list.step, 3);
    EXPECT_EQ(list.pendingJump, 2);
    list.safePoint = 1;
    // Going back to a point also drops the pending jump.
    list.RestoreSafePoint();
    EXPECT_EQ(list.step, 1);
    EXPECT_EQ(list.pendingJump, 0);
}

}  // namespace
