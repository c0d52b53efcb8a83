// A movie's first frame on headless GL: the decoded picture, uploaded to the streaming texture, fills
// the destination rectangle (counted from the top-left corner) and nothing else.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/draw/immediate_draw.h"
#include "foundation/system/clock.h"
#include "support/data_folder.h"
#include "gl_test_util.h"
#include "sound/movie_player.h"
#include "sound/movie_test_util.h"
#include "support/time_source.h"

namespace {

class GlMovieTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        now = 0;
        SetTimeSource([] { return now; });
    }
    void TearDown() override {
        SetTimeSource(nullptr);
        GlDrawTest::TearDown();
    }

    inline static double now = 0;
    DataFolder data;
};

TEST_F(GlMovieTest, FirstFrameFillsTheDestinationRectangle) {
    data.Write("data\\movies\\a.avi", EncodeAvi(SolidClip(2, 32, 16)));
    device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    MoviePlayer player;
    ASSERT_TRUE(player.Open("data\\movies\\a.avi"));
    Begin2D();
    // Twice the movie's size, 8 pixels from the left and 16 from the top.
    ASSERT_TRUE(player.Start(nullptr, nullptr, 8, 16, 48, 32, 0));
    now += 0.125;
    ASSERT_TRUE(player.DrawNextFrame(nullptr));
    End2D();

    const std::vector<uint32_t> pixels = Colours(*device);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFFu; };
    for (const auto& [x, y] : {std::pair{8, 16}, {31, 31}, {55, 16}, {8, 47}, {55, 47}})
        EXPECT_TRUE(ColourNear(at(x, y), FrameColour(0))) << x << "," << y << ": " << std::hex << at(x, y);
    for (const auto& [x, y] : {std::pair{7, 30}, {56, 30}, {30, 15}, {30, 48}, {0, 0}})
        EXPECT_EQ(at(x, y), 0u) << x << "," << y;
}

}  // namespace
