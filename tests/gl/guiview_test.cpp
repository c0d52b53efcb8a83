// guiview on the demo content: the shown panel and the cursor picture at the pointer land in the
// picture it writes, and what cannot be drawn leaves no picture.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/files/file_stream.h"
#include "foundation/images/image_desc.h"
#include "foundation/images/image_files.h"
#include "guiview.h"
#include "support/temp_folder.h"

namespace {

const std::string kProjectRoot = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path().string();

class GuiViewTest : public testing::Test {
protected:
    int Run(const std::vector<std::string>& args) {
        std::ostringstream e;
        const int code = RunGuiView(args, kProjectRoot, e);
        err = e.str();
        return code;
    }

    TempFolder folder{"veltor_guiview"};
    const std::string out = (folder / "gui.tga").string();
    std::string err;
};

TEST_F(GuiViewTest, ThePanelAndTheCursorAreDrawn) {
    ASSERT_EQ(Run({"--cfg", "data/gui/gui.cfg", "--show", "panel", "--out", out}), 0) << err;
    FileStream stream;
    ASSERT_EQ(stream.Open(out.c_str(), 'r'), 0);
    ImageDesc image;
    std::vector<uint8_t> pixels(static_cast<size_t>(std::max<int64_t>(ReadTga(stream, image, nullptr), 0)));
    ASSERT_FALSE(pixels.empty());
    ASSERT_GT(ReadTga(stream, image, pixels.data()), 0);
    ASSERT_EQ(image.width, 1024);
    ASSERT_EQ(image.height, 768);
    const auto at = [&](int x, int y) {
        uint32_t value = 0;
        std::memcpy(&value, image.levels[0].data + static_cast<size_t>(y) * image.levels[0].pitch + x * 4, 4);
        return value | 0xFF000000u;
    };
    const uint32_t backdrop = at(10, 10);
    EXPECT_EQ(at(1000, 700), backdrop);
    EXPECT_EQ(at(356, 450), 0xFFB8C8E0u);  // the panel frame's light rim, 352 .. 366
    EXPECT_NE(at(450, 450), backdrop);     // its translucent fill
    // The select picture hangs from the pointer in the middle of the screen: its outline at the
    // spot, its white body just inside.
    EXPECT_EQ(at(513, 385), 0xFF101010u);
    EXPECT_EQ(at(514, 392), 0xFFF4F4F4u);
}

TEST_F(GuiViewTest, NothingIsWrittenWhenTheFrameCannotBeMade) {
    const struct {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{"--cfg", "data/gui/none.cfg", "--out", out}, kGuiViewFailed, "cannot open \"data/gui/none.cfg\""},
        {{"--cfg", "data/gui/gui.cfg", "--show", "nobody", "--out", out}, kGuiViewFailed, "no window \"nobody\""},
        {{"--cfg", "data/gui/gui.cfg"}, kGuiViewUsageError, "usage"},
        {{"--out", out, "--show"}, kGuiViewUsageError, "usage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(Run(c.args), c.code);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
