// datatool pak, as a designer ships the demo with it: the whole data folder into data.pak and a
// patch of one text into data.p01; the program started in a folder that holds nothing but those two
// files shows the patched text on its menu and plays the valley out of the archive. Then the same
// archive under a second data root (-cd), with only the patch beside the program.

#include "game/demo_run.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <minizip/unzip.h>

#include "datatool.h"
#include "gui/widgets/gui_label.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using demo_run::DemoRun;
using demo_run::InGame;
using demo_run::RunApart;

int RunPak(const std::vector<std::string>& args, std::string& out, std::string& err) {
    std::ostringstream o, e;
    const int code = RunDatatool(args, o, e);
    out = o.str();
    err = e.str();
    return code;
}

std::vector<std::string> Members(const fs::path& archive) {
    std::vector<std::string> names;
    unzFile zip = unzOpen64(archive.c_str());
    if (!zip) return names;
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        char name[512];
        unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0);
        names.push_back(name);
    }
    unzClose(zip);
    return names;
}

class PakCommandTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    }
    void TearDown() override {
        demo_run::dataRootOverride.clear();
        demo_run::extraSwitches.clear();
    }
    TempFolder work{"veltor_pak"};
};

std::string CaptionOf(const char* window, const char* widget) {
    auto* label = dynamic_cast<GUILabel*>(DemoRun::VisibleWidget(window, widget));
    return label ? label->text.ShownText() : "(not shown)";
}

// The menu shows the patched caption, and a game begun with the quick hero choice reaches the valley.
void PlayFromTheArchive(DemoRun& run) {
    run.Frames(5);
    run.Strike("enter");
    ASSERT_TRUE(run.FramesUntil([] { return DemoRun::VisibleWidget("menu", "credits") != nullptr; }, 200))
        << "no menu after the title";
    EXPECT_EQ(CaptionOf("menu", "credits"), "Credits, patched (C)");
    EXPECT_EQ(CaptionOf("menu", "quit"), "Quit (Q)") << "a text the patch does not hold comes from data.pak";
    for (const char* key : {"h", "f1", "enter"}) run.Strike(key);
    ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game out of the archive";
    ASSERT_NE(demo_run::Here()->baseName, nullptr);
    EXPECT_STREQ(demo_run::Here()->baseName, "demo");
}

TEST_F(PakCommandTest, TheDemoPlaysOutOfItsArchiveWithAPatchOverIt) {
    const fs::path data = demo_run::Repository() / "data";
    const fs::path shipped = work.path / "shipped", patchSource = work.path / "patch";
    fs::create_directories(shipped);
    std::string out, err;
    ASSERT_EQ(RunPak({"pak", data.string(), (shipped / "data.pak").string()}, out, err), 0) << err;
    EXPECT_NE(out.find("files from"), std::string::npos) << out;
    const std::vector<std::string> members = Members(shipped / "data.pak");
    EXPECT_TRUE(std::find(members.begin(), members.end(), "levels/demo/demo.trn") != members.end())
        << "members are named by their path below the folder";
    EXPECT_FALSE(fs::exists(shipped / "data.pak.tmp"));

    // The patch: the English strings with one caption changed.
    fs::create_directories(patchSource / "local");
    {
        std::ifstream in(data / "local" / "strings.txt", std::ios::binary);
        std::ofstream patched(patchSource / "local" / "strings.txt", std::ios::binary);
        patched << in.rdbuf() << "menu.credits = \"Credits, patched (C)\"\n";
    }
    ASSERT_EQ(RunPak({"pak", patchSource.string(), (shipped / "data.p01").string()}, out, err), 0) << err;
    EXPECT_EQ(Members(shipped / "data.p01"), std::vector<std::string>{"local/strings.txt"});

    // 1. Both beside the program, no data folder.
    ASSERT_FALSE(fs::exists(shipped / "data"));
    demo_run::dataRootOverride = shipped;
    RunApart(work.path / "home1", PlayFromTheArchive);

    // 2. The archive under a second root; only the patch beside the program.
    const fs::path beside = work.path / "beside";
    fs::create_directories(beside);
    fs::copy_file(shipped / "data.p01", beside / "data.p01");
    demo_run::dataRootOverride = beside;
    demo_run::extraSwitches = {"-cd", shipped.string()};
    RunApart(work.path / "home2", PlayFromTheArchive);
}

TEST_F(PakCommandTest, AFolderThatIsNotThereNamesItselfAndLeavesTheArchiveAsItWas) {
    std::ofstream(work.path / "old.pak") << "old";
    std::string out, err;
    EXPECT_EQ(RunPak({"pak", (work.path / "nothing").string(), (work.path / "old.pak").string()}, out, err), 1);
    EXPECT_NE(err.find("nothing\" is not a folder"), std::string::npos) << err;
    std::ifstream in(work.path / "old.pak");
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "old");
    EXPECT_EQ(RunPak({"pak", "one"}, out, err), kDatatoolUsageError);
}

}  // namespace
