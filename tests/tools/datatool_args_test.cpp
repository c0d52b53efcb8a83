/*
 * A probe subcommand registered by this test records the context it receives, which makes the
 * tool's option parsing visible. The tests call the tool in-process and then compare the recorded
 * values or the exit code. The JSON escaping helpers are checked directly.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "datatool.h"

namespace {
// These keep the values of the last probe run; a call that fails before reaching the probe leaves
// them unchanged.
std::string seenRoot, seenCd;
std::vector<std::string> seenArgs;
int Probe(DatatoolContext& c) {
    seenRoot = c.root;
    seenCd = c.cd;
    seenArgs = c.args;
    c.out << "ok\n";
    return 0;
}
DATATOOL_COMMAND("probe-args", "ARGS...", Probe);

int RunTool(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
    std::ostringstream o, e;
    int code = RunDatatool(args, o, e);
    if (out) *out = o.str();
    if (err) *err = e.str();
    return code;
}
}  // namespace

TEST(Datatool, OptionsReachTheSubcommand) {
    // Options end at the subcommand's name, so the second --root is handed on as a plain argument.
    EXPECT_EQ(RunTool({"--root", "/r", "--cd", "/c", "probe-args", "a", "--root"}), 0);
    EXPECT_EQ(seenRoot, "/r");
    EXPECT_EQ(seenCd, "/c");
    EXPECT_EQ(seenArgs, (std::vector<std::string>{"a", "--root"}));
    // This run overwrites the recorded values, so the defaults seen next are not left over from
    // the first call.
    EXPECT_EQ(RunTool({"probe-args"}), 0);
    EXPECT_EQ(seenRoot, ".");
    EXPECT_EQ(seenCd, "");
}

TEST(Datatool, UsageErrorsExit64) {
    std::string err;
    EXPECT_EQ(RunTool({}, nullptr, &err), 64);
    EXPECT_NE(err.find("usage"), std::string::npos);
    EXPECT_EQ(RunTool({"--root"}), 64);
    EXPECT_EQ(RunTool({"--bogus", "probe-args"}), 64);
    EXPECT_EQ(RunTool({"no-such-command"}, nullptr, &err), 64);
    EXPECT_NE(err.find("no-such-command"), std::string::npos);
    std::string out;
    EXPECT_EQ(RunTool({"--help"}, &out), 0);
    EXPECT_NE(out.find("probe-args ARGS..."), std::string::npos);
}

TEST(Datatool, JsonEscaping) {
    EXPECT_EQ(JsonEscape("a\"b\\c\n\x7f"), "a\\\"b\\\\c\\u000A\\u007F");
    EXPECT_EQ(JsonEscapeLatin1("\xe9"), "\xc3\xa9");
    // The explicit length is needed because the text starts with a zero byte. The byte ff becomes
    // the UTF-8 pair c3 bf.
    EXPECT_EQ(JsonEscapeLatin1(std::string_view("\x00\xff", 2)), "\\u0000\xc3\xbf");
}
