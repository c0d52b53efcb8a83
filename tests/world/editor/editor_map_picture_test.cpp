// The location's map picture exported by a designer in the editor, on the demo (the whole program,
// headless, demo_run.h): Ctrl and M write the whole location's picture beside its file, where loading
// the location finds it; the console's TerrainSaveMap writes one of the cells asked for, at the pixels
// per cell asked for. Each is found on disk as a TGA picture of its size.

#include "game/demo_run.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "app/shell/console.h"
#include "game/designers_data.h"
#include "support/temp_folder.h"
#include "world/editor/demo_editor.h"
#include "world/location/location.h"

namespace {
namespace editor_map_picture {

using demo_run::DemoRun;
using demo_run::RunApart;
using designers_data::DesignersData;
namespace fs = std::filesystem;

void Key(DemoRun& run, const char* key, bool down) {
    PlatformEvent event;
    event.type = down ? PlatformEventType::KeyDown : PlatformEventType::KeyUp;
    event.scanCode = demo_run::ScanCodeOf(key);
    run.Post(event);
}

// The width and height a TGA file gives; 0 x 0 when there is none.
std::pair<int, int> PictureSize(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    uint8_t header[18] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return {0, 0};
    return {header[12] | header[13] << 8, header[14] | header[15] << 8};
}

// Whether a line of the console holds the text.
bool ConsoleSays(const std::string& text) {
    for (int32_t i = 0; i < console->output.lineCount; ++i)
        if (std::string(console->output.Get(i)).find(text) != std::string::npos) return true;
    return false;
}

// The picture's side for a count of cells at 8 pixels a cell: the power of two that holds them.
int SideFor(int cells) {
    int side = 2;
    while (side < cells && side < 2048) side *= 2;
    return side * 8;
}

TEST(EditorMapPictureTest, CtrlMAndTerrainSaveMapWriteTheMapPictureBesideTheLocation) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    TempFolder home{"veltor_editor_map_picture"};
    TempFolder root{"veltor_editor_map_picture_root"};
    DesignersData data(root.path);
    // The designer's copy of the demo's folder, without the map picture the demo comes with.
    data.Write("levels/demo/notes.txt", "the designer's notes\n");
    const fs::path picture = root.path / "data" / "levels" / "demo" / "demo_map.tga";
    fs::remove(picture);
    ASSERT_FALSE(fs::exists(fs::symlink_status(picture)));
    demo_run::extraSwitches = demo_editor::Switches();
    RunApart(home.path / "run", [&picture](DemoRun& run) {
        demo_editor::LoadTheDemoInTheEditor(run);
        if (testing::Test::HasFatalFailure()) return;
        const int cellsX = gameSession.currentLocation->cellsX, cellsZ = gameSession.currentLocation->cellsZ;

        Key(run, "lctrl", true);
        run.Frames(1);
        run.Strike("m", 1);
        Key(run, "lctrl", false);
        run.Frames(3);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(picture))) << "Ctrl and M wrote no map picture";
        EXPECT_EQ(PictureSize(picture), std::make_pair(SideFor(cellsX), SideFor(cellsZ)));
        EXPECT_TRUE(ConsoleSays("data\\levels\\demo\\demo_map.tga written")) << "the console does not say where";

        // Five columns and three rows at 2 pixels a cell, the ground alone.
        demo_editor::ConsoleLine(run, "TerrainSaveMap(2, 2, 0, 0, 4, 2)");
        if (testing::Test::HasFatalFailure()) return;
        run.Frames(2);
        EXPECT_EQ(PictureSize(picture), std::make_pair(16, 8)) << "TerrainSaveMap wrote no picture of the cells";
    });
    demo_run::extraSwitches.clear();
}

}  // namespace editor_map_picture
}  // namespace
