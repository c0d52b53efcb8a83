// datatool gui: the demo configuration against its golden output, window classes and templates on
// another screen, and the exits for configurations that do not load and for bad arguments.
// VELTOR_UPDATE_GOLDEN=1 rewrites the golden file instead of comparing (only when asked for).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "data_command_test.h"
#include "gui/windows/gui_window.h"
#include "gui/windows/gui_window_factory.h"

namespace {

class GuiCommand : public DataCommandTest {
protected:
    GuiCommand() : DataCommandTest("gui") {}
};

TEST_F(GuiCommand, TheDemoConfigurationMatchesItsGoldenOutput) {
    const std::filesystem::path golden = std::filesystem::path(VELTOR_TEST_DATA_DIR) / "tools" / "gui_demo.json";
    std::string o, e;
    ASSERT_EQ(RunSubcommand(ProjectRoot(), "gui", {"data/gui/gui.cfg", "--screen", "1024x768"}, o, e), 0) << e;
    if (RewriteGoldenWhenAsked(golden, o)) GTEST_SKIP() << "rewrote " << golden;
    EXPECT_EQ(o, ReadWholeFile(golden)) << "run with VELTOR_UPDATE_GOLDEN=1 to accept a deliberate change";
}

class Shop : public GUIWindow {};
std::unique_ptr<GUIWindow> MakeShop() { return std::make_unique<Shop>(); }

TEST_F(GuiCommand, ClassesLevelsAndTemplatesOnTheDefaultPathAndScreen) {
    data.Write("data\\gui\\gui.cfg", "(list data\\gui\\b.guishop data\\gui\\A.win) (tmp data\\gui\\t.win)");
    data.Write("data\\gui\\b.guishop", "(screenSize 512 384) (screenPos 10 20) (size 100 50) (renderLevel 3)");
    data.Write("data\\gui\\A.win", "(screenSize 1024 768) (size 8 4)");
    data.Write("data\\gui\\t.win", "(screenSize 1024 768) (name \"q\\\"\")");
    const GuiWindowMaker previous = SetGuiWindowMaker("GUIShop", MakeShop);
    const int code = Run({});
    SetGuiWindowMaker("GUIShop", previous);
    ASSERT_EQ(code, 0) << err;
    EXPECT_EQ(out,
              "{\"windows\":["
              "{\"name\":\"A\",\"class\":\"GUIWindow\",\"level\":0,\"rect\":[0,0,8,4]},"
              "{\"name\":\"b\",\"class\":\"GUIShop\",\"level\":3,\"rect\":[20,40,200,100]}],"
              "\"templates\":[{\"name\":\"q\\\"\",\"class\":\"GUIWindow\",\"level\":0,\"rect\":[0,0,0,0]}]}\n");

    // Run again on another screen: nothing of the first run is left over.
    ASSERT_EQ(Run({"--screen", "512x384"}), 0) << err;
    EXPECT_NE(out.find("\"rect\":[10,20,100,50]"), std::string::npos) << out;
    // The game's own shop maker is back in place.
    EXPECT_NE(out.find("\"class\":\"GUIShop\""), std::string::npos) << out;
}

TEST_F(GuiCommand, FailuresAndUsage) {
    data.Write("data\\gui\\bad.cfg", "(csMarginsSize)\n");
    const struct {
        const char* path;
        const char* message;
    } failures[] = {
        {"data\\gui\\none.cfg", "cannot open \"data\\gui\\none.cfg\""},
        {"data/gui/bad.cfg", "data\\gui\\bad.cfg"},
    };
    for (const auto& f : failures) {
        EXPECT_EQ(Run({f.path}), 2) << f.path;
        EXPECT_EQ(out, "");
        EXPECT_NE(err.find(f.message), std::string::npos) << err;
    }
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"a.cfg", "b.cfg"}, {"--screen"}, {"--screen", "800"}, {"--other"}}) {
        EXPECT_EQ(Run(args), kDatatoolUsageError) << testing::PrintToString(args);
        EXPECT_NE(err.find("usage"), std::string::npos);
    }
}

}  // namespace
