// A location's note planted beside a person's files whose names are a location's: "holiday.trn" that
// is no location (a person's notes) and "holiday_image.tga" (a person's picture), with a temporary file
// that begins as the location writer begins its text. The whole program starts on the demo (headless,
// demo_run.h); what is checked is what a person finds on disk and on the console.

#include "game/demo_run.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/shell/console.h"
#include "support/temp_folder.h"

namespace {
namespace planted_location_note {

using demo_run::ConsoleText;
using demo_run::DemoRun;
using demo_run::RunApart;
namespace fs = std::filesystem;

// What the console shows, oldest line first.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Among the user's pictures and beside the demo's location (both folders where a start finishes a
// location's interrupted write), the note would replace the person's "holiday.trn" with the planted
// text and delete the picture. The start keeps both as they were, sets the note aside with the planted
// file beside it, and says so on the console naming the file.
TEST(PlantedLocationNoteTest, APersonsFileNamedAsALocationIsNeitherReplacedNorItsPictureDeleted) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    const TempFolder home("veltor_planted_location_note");
    const TempFolder root("veltor_planted_location_note_root");
    const fs::path data = demo_run::Repository() / "data";
    fs::create_directories(root.path / "data" / "levels");
    for (const auto& entry : fs::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        if (name != "levels") fs::create_directory_symlink(entry.path(), root.path / "data" / name);
    }
    for (const auto& entry : fs::directory_iterator(data / "levels")) {
        const std::string name = entry.path().filename().string();
        if (name != "demo") fs::create_directory_symlink(entry.path(), root.path / "data" / "levels" / name);
    }
    fs::copy(data / "levels" / "demo", root.path / "data" / "levels" / "demo", fs::copy_options::recursive);
    demo_run::dataRootOverride = root.path;

    const fs::path runHome = home.path / "run";
    const fs::path folders[] = {runHome / "user" / "pictures", root.path / "data" / "levels" / "demo"};
    const std::string note = "veltor file set\nd holiday_image.tga\nr holiday.trn.veltor|Pk0001\n";
    const std::string planted = "(size 4 4)\nplanted\n";
    for (const fs::path& folder : folders) {
        fs::create_directories(folder);
        std::ofstream(folder / "holiday.trn", std::ios::binary) << "a person's notes";
        std::ofstream(folder / "holiday_image.tga", std::ios::binary) << "a person's picture";
        std::ofstream(folder / "holiday.trn.veltor|Pk0001", std::ios::binary) << planted;
        std::ofstream(folder / "holiday.trn.veltor-set", std::ios::binary) << note;
    }
    RunApart(runHome, [&](DemoRun& run) {
        run.Frames(5);
        const std::string shown = ConsoleText();
        for (const fs::path& folder : folders) {
            SCOPED_TRACE(folder.string());
            EXPECT_EQ(Read(folder / "holiday.trn"), "a person's notes");
            EXPECT_EQ(Read(folder / "holiday_image.tga"), "a person's picture");
            EXPECT_FALSE(fs::exists(folder / "holiday.trn.veltor-set"));
            EXPECT_EQ(Read(folder / "holiday.trn.veltor-set.bad"), note);
            EXPECT_EQ(Read(folder / "holiday.trn.veltor|Pk0001"), planted);
            EXPECT_NE(shown.find((folder / "holiday.trn").string() +
                                 "\": the note of an interrupted write of its file set cannot be read"),
                      std::string::npos)
                << shown;
        }
    }, true);
    demo_run::dataRootOverride.clear();
}

}  // namespace planted_location_note
}  // namespace
