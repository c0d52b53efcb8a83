// guiview's message box over the demo configuration: the buttons the flags ask for, in a row
// centred on the box, and flags it cannot take.
#include <gtest/gtest.h>

#include <algorithm>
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

const std::string kMsgProjectRoot =
    std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path().string();

class GuiViewMsgBoxTest : public testing::Test {
protected:
    int Run(const std::vector<std::string>& args) {
        std::ostringstream e;
        const int code = RunGuiView(args, kMsgProjectRoot, e);
        err = e.str();
        return code;
    }

    // The written picture's pixels as ARGB with full alpha, row 0 at the top.
    bool Read() {
        FileStream stream;
        if (stream.Open(out.c_str(), 'r') != 0) return false;
        pixels.assign(static_cast<size_t>(std::max<int64_t>(ReadTga(stream, image, nullptr), 0)), 0);
        return !pixels.empty() && ReadTga(stream, image, pixels.data()) > 0 && image.width == 1024;
    }
    uint32_t At(int x, int y) const {
        uint32_t value = 0;
        std::memcpy(&value, image.levels[0].data + static_cast<size_t>(y) * image.levels[0].pitch + x * 4, 4);
        return value | 0xFF000000u;
    }

    TempFolder folder{"veltor_guiview_msgbox"};
    const std::string out = (folder / "msg.tga").string();
    std::string err;
    ImageDesc image;
    std::vector<uint8_t> pixels;
};

// The box is 400 x 160 at (312, 304) from the top-left of the 1024 x 768 screen; its buttons are
// 100 x 24 with their tops 116 below the box's, 24 apart.
constexpr int kRowY = 432;

TEST_F(GuiViewMsgBoxTest, TheFlagsButtonsAreDrawnInACentredRow) {
    ASSERT_EQ(Run({"--cfg", "data/gui/gui.cfg", "--msgbox", "6", "--out", out}), 0) << err;
    ASSERT_TRUE(Read());
    const uint32_t backdrop = At(10, 10);
    const uint32_t yes = At(450, kRowY);  // 400 .. 500
    const uint32_t no = At(574, kRowY);   // 524 .. 624
    const uint32_t gap = At(512, kRowY);  // the frame between them
    EXPECT_NE(gap, backdrop);
    EXPECT_EQ(yes, no);
    EXPECT_NE(yes, gap);
    EXPECT_EQ(At(395, kRowY), gap);

    // One button sits in the middle, where the gap was.
    ASSERT_EQ(Run({"--cfg", "data/gui/gui.cfg", "--msgbox", "1", "--out", out}), 0) << err;
    ASSERT_TRUE(Read());
    EXPECT_EQ(At(512, kRowY), yes);
    EXPECT_EQ(At(450, kRowY), gap);
}

TEST_F(GuiViewMsgBoxTest, FlagsThatAreNoNumberOfTheFourBitsAreAUsageError) {
    for (const char* flags : {"x", "16", "-1", "", "007"}) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(Run({"--cfg", "data/gui/gui.cfg", "--msgbox", flags, "--out", out}), kGuiViewUsageError);
        EXPECT_NE(err.find("--msgbox FLAGS"), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
