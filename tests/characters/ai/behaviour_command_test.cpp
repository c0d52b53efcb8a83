// The behaviour commands' vocabulary: names and codes, and the editor's parameter declarations.

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <string>

#include "characters/ai/behaviour_command.h"

namespace {

// Goes from code to name and back for the whole range, which has no gaps. This also proves the
// names distinct: if two codes shared one, the lookup could return just one of them and the other
// would fail.
TEST(BehaviourCommandNames, EveryCodeHasANameThatReadsBack) {
    for (int code = 1; code <= kCmdStopEventCall; ++code) {
        const char* name = BehaviourCommandName(code);
        ASSERT_NE(name, nullptr) << code;
        EXPECT_EQ(BehaviourCommandCode(name), code) << name;
    }
    // The round trip would still pass if names and codes were shifted together, so these pairs tie
    // single codes to their exact spelling.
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

// Code 0 is the answer for a name that is not found, so it can have no name itself. Lookup is
// exact: the blank after WAIT is not trimmed away.
TEST(BehaviourCommandNames, UnknownCodesAndNamesGiveNothing) {
    EXPECT_EQ(BehaviourCommandName(0), nullptr);
    EXPECT_EQ(BehaviourCommandName(kCmdStopEventCall + 1), nullptr);
    EXPECT_EQ(BehaviourCommandCode(nullptr), 0);
    EXPECT_EQ(BehaviourCommandCode("wait"), 0);  // names are case-sensitive
    EXPECT_EQ(BehaviourCommandCode("WAIT "), 0);
    EXPECT_EQ(BehaviourCommandCode(""), 0);
}

// Declarations keep float defaults and limits in int32_t fields as bit patterns, so 1.0f is stored
// as 0x3f800000 and not as 1. Zero has the same bits in both types, which is why float rows below
// use a plain 0.
int32_t Bits(float value) { return std::bit_cast<int32_t>(value); }

// Each row checks one parameter of one command. The index counts from 0, but failure messages
// count from 1, so index 2 of kCmdWait is reported as WAIT #3.
TEST(BehaviourCommandParams, TheEditorSeesCaptionsDefaultsRangesAndFilters) {
    struct Case {
        int code, index;
        int type;
        const char* caption;
        int32_t defaultValue, minimum, maximum;
        const char* filter;
    };
    const Case kCases[] = {
        {kCmdAnim, 1, kBehaviourParamInt, "Loop min [1 - 99; LOOP = -1]", 1, -1, 99, ""},
        {kCmdAttackPointBlank, 1, kBehaviourParamFloat, "Speed factor (0 = default;  -1 = NOW)", 0, 0, 0, ""},
        {kCmdAttackObject, 1, kBehaviourParamBool, "Blank attak", 1, 0, 0, ""},
        {kCmdWalkToObject, 1, kBehaviourParamFloat, "Tolerance", 0, 0, Bits(500.0f), ""},
        {kCmdSetPos, 2, kBehaviourParamBool, "Walk fast out of screen", 0, 0, 0, ""},
        {kCmdEvent, 0, kBehaviourParamInt, "Event id", 0, INT_MIN, INT_MAX, ""},
        {kCmdWait, 0, kBehaviourParamNone, "", 0, 0, 0, ""},
        {kCmdWait, 2, kBehaviourParamFloat, "Time max [s]", Bits(1.0f), 0, Bits(10000.0f), ""},
        {kCmdWaitForFlag, 2, kBehaviourParamBool, "Inverse after", 0, 0, 0, ""},
        {kCmdSetCommander, 0, kBehaviourParamCharacter, "Character", 0, 0, 0, ""},
        {kCmdSetScale, 0, kBehaviourParamFloat, "Scale", Bits(50.0f), Bits(0.01f), Bits(10000.0f), ""},
        {kCmdPlaySound, 0, kBehaviourParamFile, "Sound file name", 0, 0, 0, "Wave files (*.wav)|*.wav"},
        {kCmdPlaySound, 1, kBehaviourParamInt, "Priority", 0, -10, 20, ""},
        {kCmdShakeCam, 1, kBehaviourParamFloat, "Time", Bits(0.4f), Bits(0.1f), Bits(100.0f), ""},
        {kCmdWeapon, 0, kBehaviourParamWeaponCode, "Weaopn code", 0, 0, 0, ""},
        {kCmdAddWeapon, 0, kBehaviourParamFile, "Weapon file", 0, 0, 0, "Weapon files (*.weapon)|*.weapon"},
        {kCmdFx, 2, kBehaviourParamPoint, "Point (0 = Owner pos)", 0, 0, 0, ""},
    };
    for (const Case& c : kCases) {
        BehaviourParamDecl declared[3];
        // Asserted before the name is used below: an unknown code has a null name, and a
        // std::string must not be built from null.
        ASSERT_TRUE(DeclareBehaviourCommandParams(c.code, declared, true)) << c.code;
        const BehaviourParamDecl& d = declared[c.index];
        const std::string where = std::string(BehaviourCommandName(c.code)) + " #" + std::to_string(c.index + 1);
        EXPECT_EQ(d.type, c.type) << where;
        EXPECT_EQ(d.caption, c.caption) << where;
        EXPECT_EQ(d.defaultValue, c.defaultValue) << where;
        EXPECT_EQ(d.minimum, c.minimum) << where;
        EXPECT_EQ(d.maximum, c.maximum) << where;
        EXPECT_EQ(d.filter, c.filter) << where;
    }
}

TEST(BehaviourCommandParams, TheStoredFormsSeeTypesOnlyAndTheHiddenJumpFlag) {
    for (int code = 1; code <= kCmdStopEventCall; ++code) {
        BehaviourParamDecl typesOnly[3], editor[3];
        ASSERT_TRUE(DeclareBehaviourCommandParams(code, typesOnly, false));
        ASSERT_TRUE(DeclareBehaviourCommandParams(code, editor, true));
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(typesOnly[i].caption.empty() && typesOnly[i].filter.empty()) << code;
            // The three values joined by OR give 0 when each of them is 0.
            EXPECT_EQ(typesOnly[i].defaultValue | typesOnly[i].minimum | typesOnly[i].maximum, 0) << code;
            // This flag is a bool in the stored forms and undeclared for the editor, so comparing
            // the types would fail. It is checked separately after the loop; the checks above
            // still cover it.
            if (code == kCmdJumpToLabel && i == 1) continue;
            EXPECT_EQ(typesOnly[i].type, editor[i].type) << code << " #" << i + 1;
            // Every declared parameter is shown with a caption.
            EXPECT_EQ(editor[i].type != kBehaviourParamNone, !editor[i].caption.empty()) << code << " #" << i + 1;
        }
    }
    // One array serves both calls, so the second must also clear the bool that the first left at
    // index 1.
    BehaviourParamDecl declared[3];
    DeclareBehaviourCommandParams(kCmdJumpToLabel, declared, false);
    EXPECT_EQ(declared[1].type, kBehaviourParamBool);
    DeclareBehaviourCommandParams(kCmdJumpToLabel, declared, true);
    EXPECT_EQ(declared[1].type, kBehaviourParamNone);
    // Hiding the flag does not move the probability up: it stays at index 2, where the stored
    // forms have it.
    EXPECT_EQ(declared[2].caption, "Probability [0-100]");
    EXPECT_EQ(declared[2].defaultValue, 100);
}

// The array is filled with leftovers at both ends first, because a refused code must still reset
// the declarations. A caller that ignores the false result then sees no parameters instead of
// those of an earlier command.
TEST(BehaviourCommandParams, AnUnknownCodeDeclaresNothing) {
    for (int code : {0, kCmdStopEventCall + 1, -1}) {
        BehaviourParamDecl declared[3];
        declared[0].type = kBehaviourParamInt;
        declared[2].caption = "left over";
        EXPECT_FALSE(DeclareBehaviourCommandParams(code, declared, true)) << code;
        EXPECT_EQ(declared[0].type, kBehaviourParamNone);
        EXPECT_TRUE(declared[2].caption.empty());
    }
}

}  // namespace
