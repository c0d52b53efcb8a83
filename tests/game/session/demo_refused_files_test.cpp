// Files that cannot be written or read, as a person meets them in the demo (the whole program on the
// repository's data/, headless, driven by keys and clicks, demo_run.h): a save on a full disk, a new
// player on a full disk, a damaged location loaded from the console or reloaded in the editor, settings
// that cannot be written, and notes of interrupted writes that the program did not write.
// What is checked is what the person sees on the screen and finds on disk.

#include "game/demo_run.h"

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "characters/actor/actor.h"
#include "foundation/files/file_set.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_label.h"
#include "gui/widgets/gui_memo.h"
#include "gui/windows/gui_msg.h"
#include "screens/widgets/gui_list.h"
#include "screens/windows/gui_menu.h"
#include "support/file_size_limit.h"
#include "support/killed_write.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_refused_files {

using demo_run::ConsoleText;
using demo_run::DemoRun;
using demo_run::Here;
using demo_run::InGame;
using demo_run::RunApart;
namespace fs = std::filesystem;

// Files may not grow past a few bytes while it lives: every file the program writes meets a full disk.
class FullDisk : public FileSizeLimit {
public:
    FullDisk() : FileSizeLimit(8) {}
};

// The files below a folder whose names end with the extension ("" for every file), and the folders
// whose names begin with the prefix when one is given.
std::vector<std::string> Found(const fs::path& folder, const std::string& extension, const std::string& folderPrefix = "") {
    std::vector<std::string> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            if (!folderPrefix.empty() && name.rfind(folderPrefix, 0) == 0) found.push_back(name);
        } else if (folderPrefix.empty() && name.size() >= extension.size() &&
                   name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
            found.push_back(name);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> TemporaryFiles(const fs::path& folder) {
    std::vector<std::string> found;
    for (const std::string& name : Found(folder, ""))
        if (IsTemporaryFileName(name)) found.push_back(name);
    return found;
}

// The text a shown message box of that name holds; empty when none shows.
std::string BoxText(const char* name) {
    auto* box = dynamic_cast<GUIMsg*>(guiManager.FindVisibleWindow(name));
    std::string text;
    if (box && box->memo)
        for (const MemoKeptText& kept : box->memo->keptTexts) text += kept.text;
    return text;
}

// What the console shows, oldest line first.
class DemoRefusedFilesTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    }
    void TearDown() override {
        demo_run::extraSwitches.clear();
        demo_run::dataRootOverride.clear();
        demo_run::userFolderOverride.clear();
    }
    TempFolder home_{"veltor_demo_refused"};
};

// F8 saves the game and ends it. On a full disk the save fails: a box says so, the game goes on, the
// user's folder holds no new save and no half-written file; once there is room, F8 saves and ends.
TEST_F(DemoRefusedFilesTest, F8OnAFullDiskSaysSoAndTheGameGoesOn) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.BeginQuickGame();
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000));
        const std::vector<std::string> saves = Found(run.UserFolder(), ".sav");
        {
            FullDisk full;
            run.Strike("f8", 10);
        }
        const std::string text = BoxText("msg_save_failed");
        EXPECT_EQ(text, localStrings.Get("msg.saveFailed", true)) << "no box says that the game was not saved";
        EXPECT_NE(LogCapture::Text().find("the game could not be saved"), std::string::npos) << LogCapture::Text();
        EXPECT_TRUE(Here() && AsActor(gameSession.GetHero()) && !guiManager.activeMenu)
            << "the game ended without its save";
        EXPECT_EQ(Found(run.UserFolder(), ".sav"), saves);
        EXPECT_EQ(TemporaryFiles(run.UserFolder()), std::vector<std::string>{});

        run.Strike("enter", 5);
        EXPECT_EQ(guiManager.FindVisibleWindow("msg_save_failed"), nullptr) << "Enter did not close the box";
        ASSERT_TRUE(run.FramesUntil(InGame, 60)) << "the game does not go on";
        run.Strike("f8");
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.activeMenu != nullptr; }, 120))
            << "F8 did not end the game once it could save";
        EXPECT_EQ(Found(run.UserFolder(), ".sav").size(), saves.size() + 1);
    });
}

// A new player on a full disk: the player's folder cannot hold its profile. A box says so, the menu
// stays, and no empty folder is left to be listed as a player.
TEST_F(DemoRefusedFilesTest, ANewPlayerOnAFullDiskSaysSoAndLeavesNoFolder) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::OpenTheNewGamePage(run, "Ada");
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_TRUE(run.ClickWidget("menu", "heroVELT"));
        {
            FullDisk full;
            ASSERT_TRUE(run.ClickWidget("menu", "play"));
            run.Frames(10);
        }
        EXPECT_EQ(BoxText("msg_user_not_created"), localStrings.Get("msg.userNotCreated", true))
            << "no box says that the player was not made";
        EXPECT_NE(LogCapture::Text().find("Ada\" not created: the profile could not be written"), std::string::npos)
            << LogCapture::Text();
        EXPECT_FALSE(InGame()) << "a game began for a player without a folder";
        EXPECT_EQ(Found(run.UserFolder(), "", "user_"), std::vector<std::string>{});
        EXPECT_EQ(TemporaryFiles(run.UserFolder()), std::vector<std::string>{});
    });
}

// In the editor a designer loads a location from the console, then a damaged one, then reloads the
// edited location with F11 after its file was damaged on disk. Each damaged file is refused with a
// message naming the file and the line on the console, and the location being edited stays, with its
// changes. A save with F10 that cannot be written is said on the console too.
TEST_F(DemoRefusedFilesTest, ADamagedLocationIsRefusedAndTheEditedOneStays) {
    // A data root of its own holds a copy of the demo location to damage; the rest of the data is
    // the repository's, only read.
    TempFolder root{"veltor_demo_refused_root"};
    const fs::path data = demo_run::Repository() / "data";
    fs::create_directories(root / "data/levels/copy");
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename() != "levels") fs::create_directory_symlink(entry.path(), root / ("data/" + entry.path().filename().string()));
    fs::create_directory_symlink(data / "levels" / "demo", root / "data/levels/demo");
    for (const char* extension : {".trn", ".col", ".area", ".dyn", ".events"})
        fs::copy_file(data / "levels" / "demo" / ("demo" + std::string(extension)),
                      root / ("data/levels/copy/copy" + std::string(extension)));
    root.Write("data\\levels\\bad\\short.trn", "(size 4 4)\n(ambient 102030 1)\n");
    root.Write("data\\levels\\bad\\old.txt", "(size 8 8)\n(vert 0 0 0 10 0)\n");
    demo_run::dataRootOverride = root.path;
    demo_run::extraSwitches = {"-editor", "-cheat"};

    RunApart(home_.path / "run", [&root](DemoRun& run) {
        auto enter = [&](const std::string& line) {
            run.Strike("tab", 1);
            ASSERT_EQ(console->state, Console::Open) << "Tab did not open the console";
            run.Type(line, 1);
            ASSERT_EQ(console->inputLine, line) << "the console's line is not what was typed";
            run.Return(3);
            ASSERT_EQ(console->state, Console::Closed) << "Enter did not run the line";
        };
        run.Frames(5);
        run.Strike("enter");
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.IsMenuModeOn(); }, 120)) << "Enter did not leave the title";
        enter("TerrainLoad(\"data\\\\levels\\\\copy\\\\copy.trn\")");
        Location* edited = Here();
        ASSERT_NE(edited, nullptr) << ConsoleText();
        ASSERT_TRUE(edited->editMode) << "-editor did not open the location editor";
        edited->vertexBlocks[0]->baseHeight = 123.0f;  // the designer's change, not yet saved

        enter("TerrainLoad(\"data\\\\levels\\\\bad\\\\short.trn\")");
        EXPECT_EQ(Here(), edited);
        std::string shown = ConsoleText();
        EXPECT_NE(shown.find("TerrainLoad: \"data\\levels\\bad\\short.trn\" is not loaded, the current location stays"),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find("Plik: data\\levels\\bad\\short.trn\n"), std::string::npos) << shown;
        EXPECT_NE(shown.find("Linia: 2\n"), std::string::npos) << "the line of the missing value: " << shown;

        // A size given in the file's place that cannot be a grid.
        enter("CreateNewLocation(\"data\\\\levels\\\\copy\\\\copy.trn\", 3000, 3000)");
        EXPECT_EQ(Here(), edited);
        shown = ConsoleText();
        EXPECT_NE(shown.find("a terrain of 3000 x 3000 cells cannot be loaded"), std::string::npos) << shown;

        // An older terrain description that is misnamed, or imported at a size that cannot be a grid,
        // is refused naming the file; the edited location stays, and saving it writes it whole.
        const struct {
            const char* line;
            const char* shown;
        } imports[] = {
            {"TerrainImportHACK(\"data\\\\levels\\\\copy\\\\nope.txt\")",
             "TerrainImportHACK: \"data\\levels\\copy\\nope.txt\" cannot be read; the current location stays"},
            {"TerrainImportHACK(\"data\\\\levels\\\\bad\\\\old.txt\", 3000, 3000)",
             "a terrain of 3000 x 3000 cells cannot be loaded"},
            {"TerrainImportHACK(\"data\\\\levels\\\\bad\\\\old.txt\", -5, -5)", "file \"data\\levels\\bad\\old.txt\", line 1"},
        };
        for (const auto& import : imports) {
            console->output.Clear();
            enter(import.line);
            EXPECT_EQ(Here(), edited) << import.line;
            shown = ConsoleText();
            EXPECT_NE(shown.find(import.shown), std::string::npos) << shown;
        }
        enter("TerrainSave(\"data\\\\levels\\\\copy\\\\copy.trn\")");
        const std::string saved = root.Read("data/levels/copy/copy.trn");
        EXPECT_EQ(saved.rfind("(size 32 32)", 0), 0u) << saved.substr(0, 40);
        size_t objects = 0;
        for (size_t at = saved.find("(obj "); at != std::string::npos; at = saved.find("(obj ", at + 1)) ++objects;
        EXPECT_EQ(objects, 51u);

        // The file of the location being edited is damaged on disk; F11 asks, Enter says yes.
        std::ofstream(root / "data/levels/copy/copy.trn", std::ios::binary | std::ios::trunc) << "(size 32 32)\n(light 1)\n";
        console->output.Clear();
        run.Strike("f11", 3);
        ASSERT_NE(guiManager.FindVisibleWindow("msg"), nullptr) << "F11 did not ask";
        run.Strike("enter", 5);
        EXPECT_EQ(Here(), edited);
        EXPECT_FLOAT_EQ(Here()->vertexBlocks[0]->baseHeight, 123.0f) << "the change was lost";
        shown = ConsoleText();
        EXPECT_NE(shown.find("F11: \"data\\levels\\copy\\copy.trn\" is not loaded"), std::string::npos) << shown;
        run.Frames(5);
        EXPECT_EQ(Here(), edited) << "the game did not go on with the edited location";

        // F10 saves the edited location over its file; where its colours cannot be written (a folder
        // stands in their place) the console says so, and no file of the location is replaced.
        fs::remove(root / "data/levels/copy/copy.col");
        fs::create_directories(root / "data/levels/copy/copy.col");
        const std::string damaged = root.Read("data/levels/copy/copy.trn");
        console->output.Clear();
        run.Strike("f10", 3);
        ASSERT_NE(guiManager.FindVisibleWindow("msg"), nullptr) << "F10 did not ask";
        run.Strike("enter", 5);
        shown = ConsoleText();
        EXPECT_NE(shown.find("F10: the location could not be written to \"data\\levels\\copy\\copy.trn\""),
                  std::string::npos)
            << shown;
        EXPECT_EQ(root.Read("data/levels/copy/copy.trn"), damaged);
        EXPECT_EQ(TemporaryFiles(root / "data/levels/copy"), std::vector<std::string>{});
    });
}

// A save is written with its record (name and time) and its picture as one set. A kill after the
// save was put in place and before its record was leaves a note; the next start finishes the set, so
// the saved games' page lists the save under its new name, and no temporary file stays. So it is with
// the user's folder inside the data folder, or set to the data folder itself, which the start's pass
// over the data folder (where no save is written) leaves to the user's folder's own.
TEST_F(DemoRefusedFilesTest, AKillBetweenASaveAndItsRecordIsFinishedAtTheNextStart) {
    TempFolder root{"veltor_demo_user_in_data"};
    fs::create_directories(root / "data/user");
    for (const auto& entry : fs::directory_iterator(demo_run::Repository() / "data"))
        fs::create_directory_symlink(entry.path(), root / ("data/" + entry.path().filename().string()));
    const struct {
        const char* what;
        const char* userFolder;  // below the data root; none: apart
        const char* home;
    } setups[] = {{"the user's folder apart", nullptr, "apart"},
                  {"the user's folder inside the data folder", "data/user", "inside"},
                  {"the user's folder set to the data folder", "data", "itself"}};
    for (const auto& setup : setups) {
        SCOPED_TRACE(setup.what);
        demo_run::dataRootOverride = setup.userFolder ? root.path : fs::path();
        demo_run::userFolderOverride = setup.userFolder ? root / setup.userFolder : fs::path();
        const fs::path home = home_.path / setup.home;
        RunApart(home, [](DemoRun& run) {
            demo_run::BeginNewGameAsPlayer(run, "Tester");
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            ASSERT_TRUE(gameSession.SaveGame("keep", "Old name", false));
            ASSERT_TRUE(KilledBeforeStep(1, [] { gameSession.SaveGame("keep", "New name", false); }))
                << "the save was not killed between its files";
            const std::vector<std::string> left = Found(run.UserFolder(), "");
            EXPECT_NE(std::find(left.begin(), left.end(), "keep.sav.veltor-set"), left.end()) << "no note was left";
            EXPECT_FALSE(TemporaryFiles(run.UserFolder()).empty()) << "the record's new file was not left";
        });
        RunApart(home, [](DemoRun& run) {
            run.Frames(5);
            run.Strike("enter");
            ASSERT_TRUE(run.ClickWidget("menu", "newGame"));
            run.Strike("f2");
            auto* games = dynamic_cast<GUIList*>(run.VisibleWidget("menu", "games"));
            ASSERT_NE(games, nullptr) << "the saved games' page is not shown";
            std::string rows;
            for (const auto& item : games->items)
                if (auto* label = item ? dynamic_cast<GUILabel*>(item->widget) : nullptr) rows += label->text.ShownText() + "\n";
            EXPECT_NE(rows.find("New name"), std::string::npos) << rows;
            EXPECT_EQ(rows.find("Old name"), std::string::npos) << rows;
            EXPECT_EQ(TemporaryFiles(run.UserFolder()), std::vector<std::string>{});
            EXPECT_EQ(Found(run.UserFolder(), ".veltor-set"), std::vector<std::string>{}) << "the note stayed";
            EXPECT_EQ(Found(run.UserFolder(), ".bad"), std::vector<std::string>{}) << "the note was set aside";
            EXPECT_EQ(ConsoleText().find("cannot be read"), std::string::npos) << ConsoleText();
        }, true);
    }
}

// Leaving the Options page stores the settings. Where they cannot be written (here the settings file
// is a link that leads back to itself) a box says so, as of a save that failed, and the log says why.
TEST_F(DemoRefusedFilesTest, SettingsThatCannotBeWrittenAreToldOnLeavingTheOptions) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.Frames(5);
        run.Strike("enter");
        ASSERT_TRUE(run.ClickWidget("menu", "options"));
        const fs::path file = run.ConfigFolder() / "settings.txt";
        fs::remove(file);
        fs::create_symlink("settings.txt", file);
        run.Strike("esc", 5);
        EXPECT_EQ(BoxText("msg_settings_failed"), localStrings.Get("msg.settingsFailed", true))
            << "no box says that the settings were not saved";
        EXPECT_NE(LogCapture::Text().find("Settings file \"" + file.string() +
                                          "\" cannot be written: its links lead round in a circle"),
                  std::string::npos)
            << LogCapture::Text();
        run.Strike("enter", 5);
        EXPECT_EQ(guiManager.FindVisibleWindow("msg_settings_failed"), nullptr) << "Enter did not close the box";
        auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu);
        ASSERT_TRUE(menu && menu->currentPage);
        EXPECT_EQ(menu->currentPage->name, "main") << "the options were not left";
    });
}

// Data that came with notes of interrupted writes the program did not write: one beside the game's
// configuration that would delete it, one beside a location that would delete another location's
// files, a save's note in a pack of effects and one beside a location that would delete their
// pictures, notes that name another location's files in another letter case, a location's note among
// the GUI's files whose location is a planted temporary file, and a person's backup named as the
// program's temporary files once were; and in the user's folder, outside its save folder, saves' notes
// with temporary files that look like saves, beside a person's pictures. The start deletes and
// replaces nothing, tells of each note once on the console and in the log, and sets it aside; the
// next start is quiet.
TEST_F(DemoRefusedFilesTest, NotesTheProgramDidNotWriteMoveNothingAndAreToldOnce) {
    TempFolder root{"veltor_demo_notes_root"};
    const fs::path data = demo_run::Repository() / "data";
    fs::create_directories(root / "data/levels/copy");
    fs::create_directories(root / "data/fx");
    for (const auto& entry : fs::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        if (name != "levels" && name != "config" && name != "fx" && name != "gui")
            fs::create_directory_symlink(entry.path(), root / ("data/" + name));
    }
    fs::copy(data / "config", root / "data/config", fs::copy_options::recursive);
    fs::copy(data / "gui", root / "data/gui", fs::copy_options::recursive);
    root.Write("data/gui/menu_image.tga", "a designer's picture");
    root.Write("data/gui/menu.events", "a designer's events");
    fs::create_directory_symlink(data / "levels" / "demo", root / "data/levels/demo");
    for (const auto& entry : fs::directory_iterator(data / "fx")) {
        const std::string name = entry.path().filename().string();
        if (name != "demo") fs::create_directory_symlink(entry.path(), root / ("data/fx/" + name));
    }
    fs::copy(data / "fx" / "demo", root / "data/fx/demo", fs::copy_options::recursive);
    ASSERT_TRUE(fs::exists(root / "data/fx/demo/halo.tga"));
    // The copy, and another location beside it whose name differs in case.
    for (const char* stem : {"copy", "Copy"})
        for (const char* extension : {".trn", ".col", ".dyn", ".area", "_time0.col", ".tga"})
            fs::copy_file(data / "levels" / "demo" / ("demo" + std::string(extension)),
                          root / ("data/levels/copy/" + std::string(stem) + extension));
    root.Write("data/config/config.txt.veltor-set", "veltor file set\nd config.txt\n");
    root.Write("data/levels/copy/ridge.trn.veltor-set", "veltor file set\nd copy.trn\nd copy.col\nd copy.dyn\n");
    root.Write("data/levels/copy/copy.trn.veltor-backup", "a person's backup");
    const struct {
        const char* note;
        const char* lines;
        const char* temporary;  // a file named as the program's temporary files, planted beside the note
    } planted[] = {
        {"data/fx/demo/halo.sav.veltor-set", "d halo.tga\nr halo.sav.veltor|Pk0001\n", "data/fx/demo/halo.sav.veltor|Pk0001"},
        {"data/levels/copy/copy.sav.veltor-set", "d copy.tga\nr copy.sav.veltor|Pk0002\n",
         "data/levels/copy/copy.sav.veltor|Pk0002"},
        {"data/levels/copy/copy.trn.veltor-set",
         "d Copy.col\nd Copy_time0.col\nd Copy.area\nr Copy.trn.veltor|Pk0003\n", "data/levels/copy/Copy.trn.veltor|Pk0003"},
        {"data/levels/copy/COPY.TRN.veltor-set", "d copy.dyn\nd copy_time0.col\nr copy.trn.veltor|Pk0004\n",
         "data/levels/copy/copy.trn.veltor|Pk0004"},
        {"data/gui/menu.trn.veltor-set", "d menu_image.tga\nd menu.events\nr menu.trn.veltor|Pk0005\n",
         "data/gui/menu.trn.veltor|Pk0005"},
    };
    for (const auto& p : planted) {
        root.Write(p.note, std::string("veltor file set\n") + p.lines);
        root.Write(p.temporary, "planted");
    }
    const std::string config = root.Read("data/config/config.txt");
    // Every file of the copied folders, as they were.
    std::vector<std::pair<fs::path, std::string>> before;
    for (const char* folder : {"data/fx/demo", "data/levels/copy", "data/gui"})
        for (const auto& entry : fs::directory_iterator(root / folder))
            if (entry.is_regular_file() && entry.path().string().find(".veltor-set") == std::string::npos)
                before.emplace_back(entry.path(), root.Read(fs::relative(entry.path(), root.path).string()));
    demo_run::dataRootOverride = root.path;

    // Saves' notes where no save is written: temporary files that begin as a save does, beside pictures.
    const fs::path home = home_.path / "run";
    const struct {
        const char* note;
        const char* lines;
        const char* temporary;
        const char* picture;
    } userPlanted[] = {
        {"scr_00001.sav.veltor-set", "d scr_00001.tga\nr scr_00001.sav.veltor|Pk0006\n", "scr_00001.sav.veltor|Pk0006",
         "scr_00001.tga"},
        {"pictures/holiday.sav.veltor-set", "d holiday.tga\nr holiday.sav.veltor|Pk0007\n",
         "pictures/holiday.sav.veltor|Pk0007", "pictures/holiday.tga"},
    };
    const std::string save = std::string("BIN\0", 4) + "planted";
    for (const auto& p : userPlanted) {
        fs::create_directories((home / "user" / p.note).parent_path());
        std::ofstream(home / "user" / p.note, std::ios::binary) << "veltor file set\n" << p.lines;
        std::ofstream(home / "user" / p.temporary, std::ios::binary) << save;
        std::ofstream(home / "user" / p.picture, std::ios::binary) << "a person's picture";
    }

    const std::string told = "the note of an interrupted write of its file set cannot be read";
    RunApart(home, [&](DemoRun& run) {
        run.Frames(5);
        const std::string shown = ConsoleText();
        for (const std::string file :
             {"config.txt", "ridge.trn", "halo.sav", "copy.sav", "copy.trn", "COPY.TRN", "menu.trn", "scr_00001.sav",
              "holiday.sav"}) {
            EXPECT_NE(shown.find(file + "\": " + told), std::string::npos) << file << ": " << shown;
            EXPECT_NE(LogCapture::Text().find(file + ": " + told), std::string::npos) << LogCapture::Text();
        }
        EXPECT_EQ(LogCapture::Text().find("was finished"), std::string::npos) << LogCapture::Text();
        EXPECT_EQ(root.Read("data/config/config.txt"), config);
        for (const auto& [file, bytes] : before) EXPECT_EQ(root.Read(fs::relative(file, root.path).string()), bytes) << file;
        EXPECT_EQ(root.Read("data/levels/copy/copy.trn.veltor-backup"), "a person's backup");
        EXPECT_TRUE(fs::exists(root / "data/config/config.txt.veltor-set.bad"));
        EXPECT_TRUE(fs::exists(root / "data/levels/copy/ridge.trn.veltor-set.bad"));
        for (const auto& p : planted) EXPECT_TRUE(fs::exists(root / (p.note + std::string(".bad")))) << p.note;
        for (const auto& p : userPlanted) {
            const fs::path folder = run.UserFolder();
            EXPECT_TRUE(fs::exists(folder / (p.note + std::string(".bad")))) << p.note;
            std::stringstream picture, temporary;
            picture << std::ifstream(folder / p.picture, std::ios::binary).rdbuf();
            temporary << std::ifstream(folder / p.temporary, std::ios::binary).rdbuf();
            EXPECT_EQ(picture.str(), "a person's picture") << p.picture;
            EXPECT_EQ(temporary.str(), save) << p.temporary;
        }
        run.Strike("enter");
        EXPECT_TRUE(run.FramesUntil([] { return guiManager.IsMenuModeOn(); }, 120)) << "Enter did not leave the title";
    }, true);
    RunApart(
        home,
        [&](DemoRun& run) {
            run.Frames(5);
            EXPECT_EQ(ConsoleText().find(told), std::string::npos) << ConsoleText();
            EXPECT_EQ(LogCapture::Text().find(told), std::string::npos) << LogCapture::Text();
        },
        true);
}

// Notes planted where no location is kept, each with a temporary file that begins as a location's text
// and would delete a person's "holiday_image.tga" beside it: among the user's pictures, in the save
// folder and a folder below it (there beside a file named as the location's text, too: no location's
// note acts among saves), and among the GUI's files of the data folder. The start deletes nothing,
// tells of each note on the console naming the file, and sets it aside with its files.
TEST_F(DemoRefusedFilesTest, ALocationsNoteWhereNoLocationIsKeptMovesNothing) {
    TempFolder root{"veltor_demo_location_notes_root"};
    const fs::path data = demo_run::Repository() / "data";
    fs::create_directories(root / "data");
    for (const auto& entry : fs::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        if (name != "gui") fs::create_directory_symlink(entry.path(), root / ("data/" + name));
    }
    fs::copy(data / "gui", root / "data/gui", fs::copy_options::recursive);
    demo_run::dataRootOverride = root.path;
    const fs::path home = home_.path / "run";
    const fs::path folders[] = {home / "user/pictures", home / "user/saves", home / "user/saves/sub", root / "data/gui"};
    const std::string note = "veltor file set\nd holiday_image.tga\nr holiday.trn.veltor|Pk0001\n";
    for (const fs::path& folder : folders) {
        fs::create_directories(folder);
        if (folder == home / "user/saves/sub") std::ofstream(folder / "holiday.trn", std::ios::binary) << "(size 4 4)\n";
        std::ofstream(folder / "holiday_image.tga", std::ios::binary) << "a person's picture";
        std::ofstream(folder / "holiday.trn.veltor|Pk0001", std::ios::binary) << "(size 4 4)\nplanted\n";
        std::ofstream(folder / "holiday.trn.veltor-set", std::ios::binary) << note;
    }
    RunApart(home, [&](DemoRun& run) {
        run.Frames(5);
        const std::string shown = ConsoleText();
        for (const fs::path& folder : folders) {
            SCOPED_TRACE(folder.string());
            EXPECT_NE(shown.find((folder / "holiday.trn").string() +
                                 "\": the note of an interrupted write of its file set cannot be read"),
                      std::string::npos)
                << shown;
            std::stringstream picture, planted, aside;
            picture << std::ifstream(folder / "holiday_image.tga", std::ios::binary).rdbuf();
            planted << std::ifstream(folder / "holiday.trn.veltor|Pk0001", std::ios::binary).rdbuf();
            aside << std::ifstream(folder / "holiday.trn.veltor-set.bad", std::ios::binary).rdbuf();
            EXPECT_EQ(picture.str(), "a person's picture");
            EXPECT_EQ(planted.str(), "(size 4 4)\nplanted\n");
            EXPECT_EQ(aside.str(), note);
            EXPECT_EQ(fs::exists(folder / "holiday.trn"), folder == home / "user/saves/sub");
        }
    }, true);
}

}  // namespace demo_refused_files
}  // namespace
