// A button's caption in the demo font on the GL backend: white ink inside the button, its shadow
// down and to the right of the ink, nothing outside.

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
#include "support/data_folder.h"
#include "gl_test_util.h"
#include "gui/widgets/gui_button.h"
#include "gui/manager/gui_filter_state.h"
#include "support/scoped_value.h"

namespace {

// Copies a font image into the test's data folder, draws one captioned button over a flat colour
// and sorts the pixels read back into ink and shadow by channel value. The fixture puts its font
// in the global guiFont, so loading comes before drawing. The background's red, green and blue are
// 64, 128 and 192, so it counts neither as white (all above 240) nor as dark (blue below 96).
constexpr uint32_t kButtonBackground = 0xFF4080C0u;

// The printable ASCII characters, the demo font's character list.
std::string DemoCharacters() {
    std::string chars;
    // '~' is 126, so c ends at 127 and the loop stops even where char is signed; that makes 95
    // characters.
    for (char c = ' '; c <= '~'; ++c) chars += c;
    return chars;
}

int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

class GlButtonTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        // An ASSERT that fails in the base SetUp only returns from that function, so the rest must
        // be skipped here.
        if (HasFatalFailure()) return;
        // The font image tools/fontgen draws as the build runs.
        const std::filesystem::path image =
            std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path() / "data" / "fonts" / "default.tga";
        std::ifstream in(image, std::ios::binary);
        ASSERT_TRUE(in) << image << " is missing: the build draws it";
        std::ostringstream bytes;
        bytes << in.rdbuf();
        data.Write("data\\fonts\\default.tga", bytes.str());
        font.Load("data\\fonts\\default.tga", DemoCharacters().c_str());
        ASSERT_GT(font.cellHeight, 0);
        fontInUse.emplace(guiFont, &font);
        guiFilterState = 0;
    }
    void TearDown() override {
        // guiFont lets go of the font before it is freed, and the device goes last.
        fontInUse.reset();
        font.Free();
        GlDrawTest::TearDown();
    }

    DataFolder data;
    Font font;
    std::optional<ScopedValue<Font*>> fontInUse;
};

TEST_F(GlButtonTest, TheCaptionAndItsShadowLandInsideTheButton) {
    GUIButton button;
    button.left = 4;
    button.top = 16;
    button.right = 60;
    button.bottom = 48;
    button.text.align = GUIText::kAlignCentre;
    button.SetText("OK");
    device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kButtonBackground, 1.0f, 0);
    Begin2D();
    ApplyBlendString("sa 1-sa");
    button.Render();
    End2D();
    const std::vector<uint32_t> pixels = Colours(*device);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
    int ink = 0, shadow = 0, inkWithShadowBelow = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Forcing alpha to 255 makes the comparison with the background depend on colour
            // alone.
            const uint32_t p = pixels[static_cast<size_t>(y) * kWidth + x] | 0xFF000000u;
            const bool white = Channel(p, 16) > 240 && Channel(p, 8) > 240 && Channel(p, 0) > 240;
            const bool dark = p != kButtonBackground && Channel(p, 0) < Channel(kButtonBackground, 0) / 2;
            if (white || dark) {
                // The two extra pixels leave room for the shadow: x may reach 62 and y 50, still
                // inside the 64 x 64 frame.
                EXPECT_TRUE(x >= button.left && x <= button.right + 2 && y >= button.top && y <= button.bottom + 2)
                    << "drawn outside the button at " << x << "," << y;
            }
            ink += white;
            shadow += dark;
            if (white && x + 2 < kWidth && y + 2 < kHeight) {
                // Ink at (10, 20) is paired with (12, 22), index 22 * 64 + 12 = 1420.
                const uint32_t below = pixels[static_cast<size_t>(y + 2) * kWidth + x + 2] | 0xFF000000u;
                const bool belowWhite = Channel(below, 0) > 240;
                if (!belowWhite && Channel(below, 0) < Channel(kButtonBackground, 0) / 2) ++inkWithShadowBelow;
            }
        }
    }
    EXPECT_GT(ink, 20);
    EXPECT_GT(shadow, 5);
    // One pair is enough, since within a stroke the offset pixel can be ink itself.
    EXPECT_GT(inkWithShadowBelow, 0);
}

}  // namespace
