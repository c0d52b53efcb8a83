// The designer's examples that the demo itself shows or reads, through the program's own entries: the
// title's pre-rendered backdrop (data\gui\backdrop\title.txt, loaded by the main script), its tiles
// built from the source images and drawn over the whole screen, freed when the title gives way; and
// the same description read by a console line as a camera view of its own (LoadCamera), given a
// screen rectangle and applied.

#include "game/demo_run.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "app/textures/bitmap.h"
#include "app/view/background.h"
#include "app/view/camera_view.h"
#include "app/view/screen.h"
#include "game/script/script_host.h"
#include "platform/lua/script_compat.h"
#include "platform/render/render_device.h"
#include "support/draw_recorder.h"
#include "support/temp_folder.h"
#include "world/editor/demo_editor.h"

namespace {
namespace demo_designer_examples {

using demo_editor::ConsoleLine;
using demo_run::DemoRun;
using demo_run::RunApart;
using draw_recording::recorder;

// A pixel of an image as A8R8G8B8.
uint32_t PixelAt(const ImageDesc& image, int x, int y) {
    uint32_t value = 0;
    std::memcpy(&value, image.levels[0].data + static_cast<size_t>(y) * image.levels[0].pitch + x * 4u, 4);
    return value;
}

std::unique_ptr<Bitmap> LoadAsArgb(const char* path) {
    std::unique_ptr<Bitmap> image = LoadBitmapFile(path);
    if (image && image->desc.format != pixelFormatA8R8G8B8) image = ConvertBitmap(image->desc, pixelFormatA8R8G8B8);
    return image;
}

class DemoDesignerExamplesTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
        demo_run::extraSwitches = {"-cheat"};
        demo_run::nullBackendMaker = draw_recording::MakeRecorder;
    }
    void TearDown() override {
        demo_run::extraSwitches.clear();
        demo_run::nullBackendMaker = nullptr;
    }
    TempFolder home_{"veltor_designer_examples"};
};

// The title shows the backdrop's picture, tile by tile over the 640 x 480 screen (64-pixel tiles of
// the 512 x 384 picture, 80 pixels a side on the screen), each tile's colours those of the picture
// and its alpha the depth image's index; Enter frees it and the menu draws none of it. Then the same
// description, read by a console line as a camera, gives the view the picture was drawn with.
TEST_F(DemoDesignerExamplesTest, TheTitlesBackdropShowsAndItsDescriptionReadsAsACamera) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.Frames(3);
        ASSERT_EQ(background.descriptionPath, "data\\gui\\backdrop\\title.txt") << "the title loaded no backdrop";
        EXPECT_TRUE(std::filesystem::exists(demo_run::Repository() / "data" / "gui" / "backdrop" / "title.bkg"))
            << "the tile file was not built from the source images";
        ASSERT_EQ(background.bitmapWidth, 512);
        ASSERT_EQ(background.bitmapHeight, 384);
        const std::unique_ptr<Bitmap> picture = LoadAsArgb("data_src\\gui\\backdrop\\title.tga");
        const std::unique_ptr<Bitmap> depth = LoadAsArgb("data_src\\gui\\backdrop\\title_g.tga");
        ASSERT_TRUE(picture && depth);

        recorder->draws.clear();
        run.Frame();
        std::set<uint32_t> shownTiles;
        int depthLevels = 0;
        std::set<int> depthsSeen;
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 8; ++column) {
                SCOPED_TRACE("tile " + std::to_string(column) + ", " + std::to_string(row));
                ScreenTile& tile = screen.TileAt(column, row);
                ASSERT_EQ(tile.x, column);
                ASSERT_EQ(tile.y, row);
                const ImageDesc* image = renderDevice->TextureImage(tile.texture);
                ASSERT_NE(image, nullptr);
                int wrong = 0;
                for (int y = 0; y < 64; y += 7)
                    for (int x = 0; x < 64; x += 7) {
                        const int px = column * 64 + x, py = row * 64 + y;
                        const uint32_t expected =
                            (PixelAt(depth->desc, px, py) & 0xFFu) << 24 | (PixelAt(picture->desc, px, py) & 0xFFFFFFu);
                        wrong += PixelAt(*image, x, y) != expected;
                        depthsSeen.insert(static_cast<int>(PixelAt(*image, x, y) >> 24));
                    }
                EXPECT_EQ(wrong, 0) << "the tile's texture is not that part of the picture with its depth";
                const uint32_t id = renderDevice->BackendTexture(tile.texture);
                bool drawn = false;
                for (const draw_recording::Drawn& d : recorder->draws)
                    if (d.texture == id && d.screen) {
                        drawn = true;
                        EXPECT_NEAR(d.lowY, row * 80.0f, 1.0f);
                        EXPECT_NEAR(d.highY, row * 80.0f + 80.0f, 1.0f);
                    }
                EXPECT_TRUE(drawn) << "the tile is not drawn on the screen";
                shownTiles.insert(id);
            }
        }
        depthLevels = static_cast<int>(depthsSeen.size());
        EXPECT_GT(depthLevels, 20) << "the depth image's levels did not reach the tiles (-h keeps all 256)";
        EXPECT_EQ(shownTiles.size(), 48u);

        run.Strike("enter");
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.IsMenuModeOn(); }, 120)) << "Enter did not leave the title";
        EXPECT_TRUE(background.descriptionPath.empty()) << "the backdrop outlived the title";
        EXPECT_TRUE(background.tileData.empty());
        recorder->draws.clear();
        const std::vector<std::string> trace = run.FrameTrace();
        for (const draw_recording::Drawn& d : recorder->draws)
            EXPECT_FALSE(shownTiles.count(d.texture)) << "the menu draws a tile of the title's backdrop";
        bool cleared = false;
        for (const std::string& line : trace) cleared |= line.rfind("clear flags=7 ", 0) == 0;
        EXPECT_TRUE(cleared) << "the menu's frame is not cleared once the backdrop is gone";

        // The description as a camera: the eye and aim give the direction, the plane through p0, p1
        // and p2 the far clip (1500 from the eye) and dist the near one (20).
        ConsoleLine(run, "overlook = LoadCamera(\"data\\\\gui\\\\backdrop\\\\title.txt\", 640, 480)");
        ConsoleLine(run, "SetViewport(overlook, 0, 0, 320, 240) SetCamera(overlook)");
        lua_getglobal(scriptState, "overlook");
        auto* view = static_cast<CameraView*>(ToScriptObject(scriptState, -1, cameraTag));
        lua_pop(scriptState, 1);
        ASSERT_NE(view, nullptr) << "LoadCamera made no camera";
        EXPECT_EQ(view->fileName, "data\\gui\\backdrop\\title.txt");
        EXPECT_EQ(view->parallel, 0);
        EXPECT_NEAR(view->eye.x, 0.0f, 1e-3f);
        EXPECT_NEAR(view->eye.y, 160.0f, 1e-3f);
        EXPECT_NEAR(view->eye.z, -900.0f, 1e-3f);
        EXPECT_NEAR(view->direction.y / view->direction.z, -40.0f / 900.0f, 1e-4f);
        EXPECT_NEAR(view->fov, 60.0f, 1e-4f);
        EXPECT_NEAR(view->aspect, 0.75f, 1e-4f);
        EXPECT_NEAR(view->farClip, 1500.0f, 0.5f);
        EXPECT_NEAR(view->nearClip, 20.0f, 0.5f);
        EXPECT_EQ(view->sx, 640);
        EXPECT_EQ(view->sy, 480);
        EXPECT_EQ(view->right, 320);
        EXPECT_EQ(view->bottom, 240);
        EXPECT_EQ(console->state, Console::Closed) << "a line stopped with a script error";
    });
}

}  // namespace demo_designer_examples
}  // namespace
