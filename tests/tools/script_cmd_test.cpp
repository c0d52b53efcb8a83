/*
 * Runs the script subcommand, which expands macros in Lua scripts and checks that the result
 * compiles. The first path after expand or check names the macro definitions, and the paths after
 * it are the scripts. Most tests write both into a temporary data folder, while the last one runs
 * on the project's own scripts, which is why Run takes the root as an argument.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "datatool.h"
#include "foundation/text/utf8_text.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class ScriptCmdTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(root / "data"); }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(root / "data" / name, std::ios::binary) << text;
    }
    int Run(std::vector<std::string> args, const fs::path& at) {
        args.insert(args.begin(), {"--root", at.string()});
        std::ostringstream o, e;
        int code = RunDatatool(args, o, e);
        out = o.str();
        err = e.str();
        return code;
    }
    TempFolder folder{"veltor_script"};
    // Taken from folder, which must be declared before it.
    const fs::path root = folder.path;
    std::string out, err;
};

TEST_F(ScriptCmdTest, ExpandAndCheck) {
    Write("def.lua", "function SAY(who, what)\nprint(!who, !what)\nendf\n");
    Write("a.lua", "SAY(x, 1)\ny = 2\n");
    Write("old.lua", "function f() return %x end\n");
    Write("cut.lua", "SAY x\n");
    EXPECT_EQ(Run({"script", "expand", "data\\def.lua", "data\\a.lua"}, root), 0) << err;
    EXPECT_EQ(out, "do print(x, 1)  end\ny = 2\n");

    EXPECT_EQ(Run({"script", "check", "data\\def.lua", "data\\a.lua"}, root), 0) << err;
    // Only the script is reported; the definitions file gets no line of its own.
    EXPECT_EQ(out, "data\\a.lua: ok\n");
    // 4.0-only syntax does not compile; a script cut at a macro name is a failure too.
    EXPECT_EQ(Run({"script", "check", "data\\def.lua", "data\\a.lua", "data\\old.lua"}, root), 1);
    EXPECT_NE(err.find("data\\old.lua:1:"), std::string::npos) << err;
    EXPECT_EQ(Run({"script", "check", "data\\def.lua", "data\\cut.lua"}, root), 1);
    EXPECT_NE(err.find("data\\cut.lua, line 1: macro SAY used without \"(\""), std::string::npos) << err;
    // The UTF-8 signature only switches the text mode; its notice is no failure.
    Write("utf8.lua", "\xEF\xBB\xBFy = \"\xC5\x82\"\n");
    EXPECT_EQ(Run({"script", "check", "data\\def.lua", "data\\utf8.lua"}, root), 0) << err;
    EXPECT_EQ(out, "data\\utf8.lua: ok\n");
    // The text mode is a global that outlives the run, so it is reset here for the tests that
    // follow in the same process.
    utf8Text = 0;
}

TEST_F(ScriptCmdTest, UsageAndMissingFiles) {
    Write("def.lua", "");
    EXPECT_EQ(Run({"script", "expand", "data\\def.lua"}, root), 64);
    EXPECT_EQ(Run({"script", "run", "data\\def.lua", "x"}, root), 64);
    // A missing file exits 1 here, whether it is the definitions or a script, where parcon and
    // strings exit 2.
    EXPECT_EQ(Run({"script", "expand", "data\\nodef.lua", "data\\a.lua"}, root), 1);
    EXPECT_NE(err.find("data\\nodef.lua"), std::string::npos);
    EXPECT_EQ(Run({"script", "check", "data\\def.lua", "data\\none.lua"}, root), 1);
    EXPECT_NE(err.find("data\\none.lua"), std::string::npos);
}

TEST_F(ScriptCmdTest, DemoScriptsPass) {
    fs::path source = fs::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
    std::vector<std::string> args = {"script", "check", "data\\lua_scripts\\def.lua"};
    // The listing includes def.lua itself, so it is passed twice: as the definitions and as a
    // script that must also compile.
    for (const auto& entry : fs::directory_iterator(source / "data" / "lua_scripts")) {
        if (entry.path().extension() == ".lua") args.push_back("data\\lua_scripts\\" + entry.path().filename().string());
    }
    EXPECT_EQ(Run(args, source), 0) << err;
    EXPECT_EQ(Run({"script", "expand", "data\\lua_scripts\\def.lua", "data\\lua_scripts\\_main.lua"}, source), 0);
    // The doubled backslash stands for the two characters \n in the Lua source: expansion must
    // copy the escape and not turn it into a line break.
    EXPECT_NE(out.find("do write(_STDERR, \"Veltor\", \": \", \"main script started\", \"\\n\")  end\n"), std::string::npos)
        << out;
}

}  // namespace
