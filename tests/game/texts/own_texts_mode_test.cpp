// The program's own texts in the demo's single-byte text mode (its strings files are Windows-1250, so
// its fonts draw a byte a character): the whole program on the demo (headless, demo_run.h), a damaged
// Parcon file typed on the console. What is checked is the bytes the console's font draws.

#include "game/demo_run.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "app/shell/console.h"
#include "foundation/text/utf8_text.h"
#include "support/temp_folder.h"
#include "world/editor/demo_editor.h"

namespace {
namespace own_texts_mode {

using demo_run::ConsoleText;
using demo_run::DemoRun;
using demo_run::RunApart;
namespace fs = std::filesystem;

// What the console shows, oldest line first.
// A camera file that stops the Parcon reader, typed on the console to be loaded: the refusal the
// console shows holds the reader's words in Windows-1250, one byte a letter as the font draws them,
// beside the data's own names (written in Windows-1250 too), not two bytes a Polish letter.
TEST(OwnTextsModeTest, TheParconReadersErrorsReachTheConsoleInTheSingleByteMode) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    const TempFolder home("veltor_own_texts_mode");
    demo_run::extraSwitches = {"-cheat"};
    RunApart(home.path / "run", [](DemoRun& run) {
        run.BeginQuickGame();
        ASSERT_TRUE(run.FramesUntil(demo_run::InGame, 600)) << "no game after the hero choice";
        ASSERT_EQ(utf8Text, 0) << "the demo's texts are Windows-1250";
        const fs::path file = run.UserFolder() / "data" / "cam.txt";
        fs::create_directories(file.parent_path());
        const struct {
            const char* what;
            const char* text;
            std::string shown;
        } cases[] = {
            {"an include of a missing file", "(standardCamRxDirLen -0.6 250)\n<data\\z\xB3.txt>\n",
             "B\xB3\xB9" "d w Parcon: Nie mog\xEA znale\x9F\xE6 pliku data\\z\xB3.txt!"},
            {"a missing value", "\n(standardCamRxDirLen -0.6)\n",
             "B\xB3\xB9" "d w Parcon: Spodziewa\xB3" "em si\xEA wi\xEAkszej ilo\x9C" "ci danych! Ostatnio wczytane:"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
            console->output.Clear();
            demo_editor::ConsoleLine(run, "CameraLoadStandardFromFile('data\\\\cam.txt')");
            if (testing::Test::HasFatalFailure()) return;
            const std::string shown = ConsoleText();
            EXPECT_NE(shown.find("CameraLoadStandardFromFile: \"data\\cam.txt\" is not loaded"), std::string::npos)
                << shown;
            EXPECT_NE(shown.find(c.shown), std::string::npos) << Cp1250ToUtf8(shown.c_str());
        }
        EXPECT_NE(ConsoleText().find("Warto\x9C\xE6: -0.6"), std::string::npos) << Cp1250ToUtf8(ConsoleText().c_str());
    });
    demo_run::extraSwitches.clear();
}

}  // namespace own_texts_mode
}  // namespace
