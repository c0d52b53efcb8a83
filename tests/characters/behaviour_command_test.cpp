// The behaviour commands' vocabulary: names and codes.

#include <gtest/gtest.h>

#include <string>

#include "characters/behaviour_command.h"

namespace {

// The codes run from 1 to kCmdStopEventCall without gaps. Reading each name back also proves the
// names distinct, since a shared name could return only one of its codes.
TEST(BehaviourCommandNames, EveryCodeHasANameThatReadsBack) {
    for (int code = 1; code <= kCmdStopEventCall; ++code) {
        const char* name = BehaviourCommandName(code);
        // Stops the test here, because a null name must not reach the lookup and the message
        // below.
        ASSERT_NE(name, nullptr) << code;
        EXPECT_EQ(BehaviourCommandCode(name), code) << name;
    }
    // Literal spellings catch names shifted against their codes, which the round trip above would
    // still accept.
    const struct {
        int code;
        const char* name;
    } kNamed[] = {
        {kCmdAnim, "ANIM"},
        {kCmdAiOn, "AI_ON"},
        {kCmdSetHp, "SET_HP"},
        {kCmdSetShiftY, "SET_SHIFT_Y"},
        {kCmdVillageAnims, "VILLAGE_ANIMS"},
        {kCmdRemoveActiveWeapon, "REMOVE_ACTIVE_WEAPON"},
        {kCmdBlockBegin, "BLOCK_BEGIN"},
        {kCmdStopEventCall, "STOP_EVENT_CALL"},
    };
    for (const auto& n : kNamed) EXPECT_STREQ(BehaviourCommandName(n.code), n.name);
}

TEST(BehaviourCommandNames, UnknownCodesAndNamesGiveNothing) {
    EXPECT_EQ(BehaviourCommandName(0), nullptr);
    // This bound and the loop above rely on kCmdStopEventCall being the highest code.
    EXPECT_EQ(BehaviourCommandName(kCmdStopEventCall + 1), nullptr);
    EXPECT_EQ(BehaviourCommandCode(nullptr), 0);
    EXPECT_EQ(BehaviourCommandCode("wait"), 0);  // names are case-sensitive
    EXPECT_EQ(BehaviourCommandCode("WAIT "), 0);
    EXPECT_EQ(BehaviourCommandCode(""), 0);
}

}  // namespace
