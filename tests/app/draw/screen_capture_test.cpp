#include "app/draw/screen_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/shell/editor_host.h"
#include "app/shell/main_window.h"
#include "app/shell/frame_loop.h"
#include "app/shell/loading_screen.h"
#include "app/shell_fixture.h"
#include "app/texture_test_util.h"
#include "foundation/files/file_stream.h"
#include "foundation/images/image_desc.h"
#include "foundation/images/image_files.h"
#include "gui/manager/gui_manager.h"
#include "platform/lua/script_compat.h"
#include "sound/movie_player.h"
#include "sound/movie_test_util.h"

namespace {

class CaptureTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        shellBackendConfig.pixels = true;  // captures read the back buffer
        data.Write("data\\lua_scripts\\_main.lua",
                   "captured = -1 waits = 0\n"
                   "function Render() captured = 0 end\n"
                   "function C_DrawTextWait() waits = waits + 1 end\n");
        Start();
    }

    double ScriptNumber(const char* name) {
        lua_getglobal(scriptState, name);
        const double value = lua_tonumber(scriptState, -1);
        lua_pop(scriptState, 1);
        return value;
    }
};

TEST_F(CaptureTest, ThumbnailIsHeldAndWrittenAsA16BitTga) {
    const std::string file = (data.dir / "save1.tga").string();
    WriteSaveThumbnail(file.c_str());  // nothing held: the file is not touched
    EXPECT_FALSE(std::filesystem::exists(file));

    const int presents = TraceCount("present");
    CaptureSaveThumbnail(true);
    ASSERT_NE(heldScreenImage, nullptr);
    EXPECT_EQ(heldScreenImage->width, 256);
    EXPECT_EQ(heldScreenImage->height, 256);
    EXPECT_EQ(heldScreenImage->format.bitsPerPixel, 16);
    EXPECT_EQ(ScriptNumber("captured"), 0);  // the world was drawn for it
    EXPECT_FALSE(guiManager.savingRender);   // only while drawing
    EXPECT_EQ(TraceCount("present"), presents);

    WriteSaveThumbnail(file.c_str());
    EXPECT_NE(heldScreenImage, nullptr);  // still held
    FileStream stream;
    ASSERT_EQ(stream.Open(file.c_str(), 'r'), 0);
    EXPECT_EQ(stream.Size(), 18 + 256 * 256 * 2);
    stream.Close();

    // A second capture replaces the first.
    CaptureScreenImage(64, 32, false);
    ASSERT_NE(heldScreenImage, nullptr);
    EXPECT_EQ(heldScreenImage->width, 64);
    FreeHeldScreenImage();
    EXPECT_EQ(heldScreenImage, nullptr);
}

TEST_F(CaptureTest, LoadingScreenDrawsItsFramesAndCallsTheScript) {
    const int presents = TraceCount("present");
    EXPECT_TRUE(ShowLoadingScreen(nullptr, 0, "C_DrawTextWait", false));
    EXPECT_EQ(TraceCount("present"), presents);

    // No description can be loaded: with failIfMissing nothing is shown, otherwise black frames.
    EXPECT_FALSE(ShowLoadingScreen("data\\bitmap\\load_screen", 3, "C_DrawTextWait", true));
    EXPECT_EQ(TraceCount("present"), presents);
    EXPECT_TRUE(ShowLoadingScreen("data\\bitmap\\load_screen", 3, "C_DrawTextWait", false));
    EXPECT_EQ(TraceCount("present"), presents + 3);
    EXPECT_EQ(ScriptNumber("waits"), 3);
    EXPECT_TRUE(ShowLoadingScreen(nullptr, 1, "NoSuchFunction", false));
    EXPECT_EQ(TraceCount("present"), presents + 4);
}

// The picture takes the screen's width, centred: 640 x 320 on the 640 x 480 screen, over black.
TEST_F(CaptureTest, LoadingScreenShowsItsPictureAcrossTheScreen) {
    data.Write("data\\bitmap\\load_screen.tga", TgaFile(512, 256));
    const int presents = TraceCount("present");
    EXPECT_TRUE(ShowLoadingScreen("data\\bitmap\\load_screen", 1, nullptr, true));
    EXPECT_EQ(TraceCount("present"), presents + 1);
    const auto& v = shellBackend->lastVertices;
    ASSERT_EQ(v.size(), 4 * sizeof(SharedVertex));
    const auto* quad = reinterpret_cast<const SharedVertex*>(v.data());
    EXPECT_FLOAT_EQ(quad[1].x, 0);
    EXPECT_FLOAT_EQ(quad[1].y, 80);
    EXPECT_FLOAT_EQ(quad[3].x, 640);
    EXPECT_FLOAT_EQ(quad[3].y, 400);
}

TEST_F(CaptureTest, ProgressBarDrawsOnlyWhenItAdvancedByAStep) {
    ProgressBar bar;
    bar.frameWidth = 200;
    bar.frameHeight = 20;
    bar.fillWidth = 196;
    bar.fillHeight = 16;
    bar.step = 0.05f;
    const int presents = TraceCount("present");
    bar.progress = 0.10f;
    DrawProgressBar(bar, nullptr);
    bar.progress = 0.12f;
    DrawProgressBar(bar, nullptr);
    EXPECT_EQ(TraceCount("present"), presents + 1);
    EXPECT_FLOAT_EQ(bar.drawnProgress, 0.10f);
}

TEST_F(CaptureTest, MovieThatCannotOpenReturnsWithInputAndTimerReset) {
    Advance(2.0);
    PlayMovie("data\\movies\\intro.avi", nullptr, 0, 0, 640, 480);
    FrameTick();
    EXPECT_LT(frameTime, 0.05);  // the time spent does not count
}

// The loop draws every frame as the clock moves on and the player is no longer current afterwards.
TEST_F(CaptureTest, MoviePlaysToItsEnd) {
    data.Write("data\\movies\\intro.avi", EncodeAvi(SolidClip(3)));
    const int presents = TraceCount("present");
    SetTimeSource([] { return shellClock += 0.01; });
    PlayMovie("data\\movies\\intro.avi", nullptr, 0, 0, 640, 480);
    SetTimeSource(ShellClock);
    EXPECT_GE(TraceCount("present"), presents + 3);
    EXPECT_EQ(currentMovie, nullptr);
}

TEST_F(CaptureTest, EditorDialogsAreCancelledAndKeepTheFolder) {
    const auto folder = std::filesystem::current_path();
    EditorFileDialog dialog;
    EXPECT_FALSE(EditorOpenFileDialog(dialog));
    EXPECT_FALSE(EditorSaveFileDialog(dialog));
    EXPECT_EQ(std::filesystem::current_path(), folder);
    EXPECT_EQ(editorHost.modalCount, 0);

    // In a window the host never takes over presenting, nested brackets or not.
    EXPECT_EQ(editorHost.BeginModal(), 1);
    EXPECT_EQ(editorHost.BeginModal(), 2);
    EXPECT_FALSE(editorHost.IsActive());
    editorHost.EndModal();
    editorHost.EndModal();
    EXPECT_EQ(editorHost.modalCount, 0);

    // In full screen the bracket shows the cursor and takes over presenting until the outer one ends.
    const int32_t mode = renderDevice->modeIndex;
    renderDevice->modeIndex = 0;
    editorHost.BeginModal();
    editorHost.BeginModal();
    EXPECT_TRUE(editorHost.IsActive());
    EXPECT_TRUE(cursorShown);
    editorHost.EndModal();
    EXPECT_TRUE(editorHost.IsActive());
    const int presents = TraceCount("present");
    Advance(0.06);
    FrameTick();
    FrameRender(true);
    EXPECT_EQ(TraceCount("present"), presents);
    editorHost.EndModal();
    EXPECT_FALSE(editorHost.IsActive());
    EXPECT_FALSE(cursorShown);
    renderDevice->modeIndex = mode;
    cursorShown = true;
}

TEST_F(CaptureTest, SurfaceIsSavedResizedAsATga) {
    const std::string file = (data.dir / "map_image.tga").string();
    EXPECT_FALSE(SaveResizedImage(nullptr, file.c_str(), 64, 64));
    ASSERT_NE(editorHost.back, nullptr);
    EXPECT_FALSE(SaveResizedImage(editorHost.back, file.c_str(), 0.5f, 64));
    EXPECT_FALSE(SaveResizedImage(editorHost.back, file.c_str(), 1e20f, 64));
    EXPECT_FALSE(std::filesystem::exists(file));

    ASSERT_TRUE(SaveResizedImage(editorHost.back, file.c_str(), 100.7f, 50.2f));
    FileStream stream;
    ASSERT_EQ(stream.Open(file.c_str(), 'r'), 0);
    ImageDesc image;
    std::vector<uint8_t> pixels(static_cast<size_t>(ReadTga(stream, image, nullptr)));
    ASSERT_FALSE(pixels.empty());
    ASSERT_GT(ReadTga(stream, image, pixels.data()), 0);
    EXPECT_EQ(image.width, 100);
    EXPECT_EQ(image.height, 50);
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
}

}  // namespace
