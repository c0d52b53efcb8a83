// datatool window: the demo panel against its golden output, a small window with a dynamic widget on
// the default screen, the game's window classes, and the exits for files that do not load and for bad
// arguments.
// VELTOR_UPDATE_GOLDEN=1 rewrites the golden file instead of comparing (only when asked for).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data_command_test.h"
#include "gui/windows/gui_kind_bits.h"
#include "gui/places/gui_object.h"
#include "gui/widgets/gui_widget_factory.h"

namespace {

class WindowCommand : public DataCommandTest {
protected:
    WindowCommand() : DataCommandTest("window") {}
};

TEST_F(WindowCommand, DemoPanelMatchesItsGoldenOutput) {
    const std::filesystem::path golden = std::filesystem::path(VELTOR_TEST_DATA_DIR) / "tools" / "window_panel.json";
    std::string o, e;
    const std::vector<std::string> args = {"data/gui/demo/panel.win", "--screen", "1280x1024"};
    ASSERT_EQ(RunSubcommand(ProjectRoot(), "window", args, o, e), 0) << e;
    if (RewriteGoldenWhenAsked(golden, o)) GTEST_SKIP() << "rewrote " << golden;
    EXPECT_EQ(o, ReadWholeFile(golden)) << "run with VELTOR_UPDATE_GOLDEN=1 to accept a deliberate change";
}

// DYNAMIC widgets come with the game's widgets; this one only carries the bit.
std::unique_ptr<GUIObject> MakeDynamic(const char*) {
    auto widget = std::make_unique<GUIObject>();
    widget->kindBits = kGuiDynamicKind;
    return widget;
}

TEST_F(WindowCommand, WidgetsOfBothListsOnTheDefaultScreen) {
    const GuiObjectMaker previous = SetGuiObjectMaker("DYNAMIC", MakeDynamic);
    // Reference 512 x 384 on the default 1024 x 768: two pixels a unit. The triangle's screen points
    // are flipped to y downwards; the dynamic widget follows the normal ones, whatever its name.
    data.Write("data\\gui\\w.win",
               "(screenSize 512 384) (screenPos 10 20) (size 100 50) (points [0 0] [0 50] [100 0])\n"
               "(field DYNAMIC (name a) (pos 0 50) (size 10 10)) (field OBJECT (pos 0 10) (size 5 5))\n"
               "(field OBJECT (name zeta) (pos 50 50) (size 50 10))");
    const int code = Run({"data\\gui\\w.win"});
    SetGuiObjectMaker("DYNAMIC", previous);
    ASSERT_EQ(code, 0) << err;
    EXPECT_EQ(out,
              "{\"name\":\"w\",\"rect\":[20,40,200,100],\"points\":[[20,727],[20,627],[220,727]],\"widgets\":["
              "{\"name\":null,\"kind\":0,\"rect\":[20,639,29,648]},"
              "{\"name\":\"zeta\",\"kind\":0,\"rect\":[120,709,219,728]},"
              "{\"name\":\"a\",\"kind\":1024,\"rect\":[20,709,39,728]}]}\n");
}

TEST_F(WindowCommand, TheGameWidgetsCarryTheirOwnKindBits) {
    std::string o, e;
    ASSERT_EQ(RunSubcommand(ProjectRoot(), "window", {"tests/data/gui/buttons.txt"}, o, e), 0) << e;
    for (const char* widget : {"{\"name\":\"toggle\",\"kind\":7,", "{\"name\":\"voice\",\"kind\":4194311,",
                               "{\"name\":\"cell\",\"kind\":1027,"})
        EXPECT_NE(o.find(widget), std::string::npos) << widget << " in " << o;
}

TEST_F(WindowCommand, TheWindowIsOfTheGamesClassAndFailsWhereTheGameFails) {
    // A place's cells end one value short on line 5. A plain window skips the place keys; the shop
    // (named by the extension) and the equipment window (asked for, or named by a hero's "guiInv")
    // read them as the game does.
    const char* cells = "(screenSize 800 600)\n(%s (name p) (size 100 100)\n  (cells 2 2\n    1 1\n    1))\n";
    char text[256];
    std::snprintf(text, sizeof text, cells, "field PLACE");
    data.Write("data\\gui\\stall.GUIShop", text);
    std::snprintf(text, sizeof text, cells, "pMain");
    data.Write("data\\gui\\inv.gui", text);
    data.Write("data\\gui\\menu.txt", ")))\n(screen (name main))\n");
    // The game reads a file a hero's "guiInv" names as the equipment window, whatever its extension.
    std::snprintf(text, sizeof text, cells, "pMain");
    data.Write("data\\gui\\worn.gui", text);
    data.Write("data\\heroes\\h.hero", "(name h)\n(guiInv data/GUI/Worn.gui)\n");
    const struct {
        std::vector<std::string> args;
        const char* message;
    } failures[] = {
        {{"data\\gui\\stall.GUIShop"}, "datatool window: data\\gui\\stall.GUIShop, line 5: Błąd w Parcon: "},
        {{"data\\gui\\inv.gui", "--class", "HeroEquipment"}, "datatool window: data\\gui\\inv.gui, line 5: Błąd w Parcon: "},
        {{"data\\gui\\worn.gui"}, "datatool window: data\\gui\\worn.gui, line 5: Błąd w Parcon: "},
        {{"--class", "GUIMenu", "data\\gui\\menu.txt"},
         "datatool window: \"data\\gui\\menu.txt\": the menu has no pages"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.args[0]);
        EXPECT_EQ(Run(f.args), 2);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err.rfind(f.message, 0), 0u) << err;
    }
    for (const std::vector<std::string>& args : {std::vector<std::string>{"data\\gui\\inv.gui", "--class", "Nope"},
                                                 {"data\\gui\\inv.gui", "--class"},
                                                 {"data\\gui\\inv.gui", "--class", "GUIShop", "--class", "GUIShop"}})
        EXPECT_EQ(Run(args), kDatatoolUsageError) << testing::PrintToString(args);
}

TEST_F(WindowCommand, FailuresAndUsage) {
    data.Write("data\\gui\\bad.win", "(screenSize 800 600)\n(size 5)\n");
    const struct {
        const char* path;
        const char* message;
    } failures[] = {
        {"data\\gui\\none.win", "cannot open \"data\\gui\\none.win\""},
        {"data/gui/bad.win", "data\\gui\\bad.win"},
    };
    for (const auto& f : failures) {
        EXPECT_EQ(Run({f.path}), 2) << f.path;
        EXPECT_EQ(out, "");
        EXPECT_NE(err.find(f.message), std::string::npos) << err;
    }
    const std::vector<std::vector<std::string>> misuses = {
        {},
        {"a.win", "b.win"},
        {"a.win", "--screen"},
        {"--screen", "800x600"},
        {"a.win", "--other"},
    };
    for (const auto& args : misuses) EXPECT_EQ(Run(args), kDatatoolUsageError) << testing::PrintToString(args);
    for (const char* screen : {"800", "800x", "x600", "0x600", "800x-6", "800x+6", "800X600", "8193x600", "800x600x"}) {
        EXPECT_EQ(Run({"data\\gui\\w.win", "--screen", screen}), kDatatoolUsageError) << screen;
        EXPECT_NE(err.find("usage"), std::string::npos);
    }
}

}  // namespace
