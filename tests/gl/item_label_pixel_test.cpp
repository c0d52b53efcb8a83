// A ground item's name label on the GL backend: the translucent box over the scene and the name's ink
// inside it, nothing outside.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/draw/font.h"
#include "app/draw/immediate_draw.h"
#include "app/draw/render_state_string.h"
#include "gl_test_util.h"
#include "gui/manager/gui_filter_state.h"
#include "items/item.h"
#include "support/data_folder.h"
#include "support/scoped_value.h"

namespace {

int LabelChannel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

class GlItemLabelTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        if (HasFatalFailure()) return;
        // The font image tools/fontgen draws as the build runs.
        const std::filesystem::path image =
            std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path() / "data" / "fonts" / "default.tga";
        std::ifstream in(image, std::ios::binary);
        ASSERT_TRUE(in) << image << " is missing: the build draws it";
        std::ostringstream bytes;
        bytes << in.rdbuf();
        data.Write("data\\fonts\\default.tga", bytes.str());
        std::string chars;
        for (char c = ' '; c <= '~'; ++c) chars += c;
        font.Load("data\\fonts\\default.tga", chars.c_str());
        ASSERT_GT(font.cellHeight, 0);
        fontInUse.emplace(guiFont, &font);
        guiFilterState = 0;
    }
    void TearDown() override {
        fontInUse.reset();
        font.Free();
        GlDrawTest::TearDown();
    }

    DataFolder data;
    Font font;
    std::optional<ScopedValue<Font*>> fontInUse;
};

TEST_F(GlItemLabelTest, TheBoxAndTheNameShowOverTheScene) {
    Item item;
    item.SetName("MM");
    // Left, top, right, bottom with y upwards, as the layout leaves them.
    item.labelRect[0] = 8;
    item.labelRect[1] = 20;
    item.labelRect[2] = 56;
    item.labelRect[3] = 34;
    device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    Begin2D();
    ApplyBlendString("sa 1-sa");
    item.DrawLabel();
    End2D();
    const std::vector<uint32_t> pixels = Colours(*device);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
    int tinted = 0, ink = 0;
    for (int row = 0; row < kHeight; ++row) {
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(row) * kWidth + x];
            const int y = kHeight - 1 - row;  // upwards, as the label's rectangle
            const bool lit = (p & 0x00FFFFFFu) != 0;
            if (lit) {
                EXPECT_TRUE(x >= 8 && x <= 57 && y >= 19 && y <= 34) << "drawn outside the label at " << x << "," << y;
            }
            if (lit && LabelChannel(p, 0) > LabelChannel(p, 16)) ++tinted;  // the box's blue
            if (LabelChannel(p, 16) > 90 && LabelChannel(p, 8) > 80) ++ink;  // the name's pale yellow
        }
    }
    EXPECT_GT(tinted, 300);
    EXPECT_GT(ink, 3);
}

}  // namespace
