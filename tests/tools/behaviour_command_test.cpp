// datatool behaviour: a behaviour list's text form as JSON, each argument as its type reads it.

#include <gtest/gtest.h>

#include <string>

#include "datatool_fixture.h"

namespace {

// Small behaviour lists are written to the temporary data folder and run through the command,
// whose output is compared as one exact line. The same hexadecimal notation must come out as a
// signed integer, a float or a set of sides, depending on the command and the argument's place.
// Broken lists must fail with a message that gives the line.
class BehaviourTool : public DatatoolDataTest {
protected:
    BehaviourTool() : DatatoolDataTest("behaviour") {}
};

TEST_F(BehaviourTool, PrintsEveryArgumentAsItsTypeReadsIt) {
    // Bare arguments are hexadecimal: ffffffff reads as -1, 186a1 as 100001, and 3fc00000 as the
    // bits of the float 1.5. The two side names combine into one number, 786432, which is 0xC0000.
    Write("guard.beh",
          "12 -1 0 1\n"
          "\t[ANIM 0 [\"'idle 2\"] [ffffffff] [3]]\n"
          "\t[WAIT 0 [0] [3fc00000] [40000000]]\n"
          "\t[SET_ENEMY 0 ['HERO 'HELPER] [0] [0]]\n"
          "\t[WALK_TO_POINT 0 [186a1] [0] [1]]\n"
          "\t[SHOW_DIALOG 0 [\"gate \\\"1\\\"\"] [0] [0]]\n");
    std::string out, err;
    ASSERT_EQ(Run({"data\\guard.beh"}, out, err), 0) << err;
    EXPECT_EQ(out,
              R"({"id":12,"loops":-1,"step":0,"flags":1,"commands":[)"
              R"({"code":1,"name":"ANIM","args":["idle 2",-1,3]},)"
              R"({"code":21,"name":"WAIT","args":[0,1.5,2]},)"
              R"({"code":25,"name":"SET_ENEMY","args":[786432,0,0]},)"
              R"({"code":6,"name":"WALK_TO_POINT","args":[100001,0,1]},)"
              R"({"code":43,"name":"SHOW_DIALOG","args":["gate \"1\"",0,0]}]})"
              "\n");
    EXPECT_EQ(err, "");
}

TEST_F(BehaviourTool, AValueTheGameWouldPassOverIsAnErrorNamingItsLine) {
    Write("unknown.beh", "1 1 0\n\t[WAIT 0 [0] [0] [0]]\n\t[WIAT 0 [0] [0] [0]]\n");
    Write("stray.beh", "1 1 0\n\t[IDLE 0 [0] [0] [0]]\n\tIDLE\n");
    Write("header.beh", "1 one 0\n\t[IDLE 0 [0] [0] [0]]\n");
    ExpectFailures({{"data\\unknown.beh", "\"data\\unknown.beh\", line 3: unknown behaviour command \"WIAT\""},
                    {"data\\stray.beh", "line 3: \"IDLE\" is not a command"},
                    {"data\\header.beh", "line 1: \"one\" is not a number"},
                    {"data\\missing.beh", "cannot be read"}});
}

}  // namespace
