#include "sound/text_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/textures/texture_manager.h"
#include "app/texture_test_util.h"
#include "support/data_folder.h"
#include "support/draw_test_util.h"
#include "gui/manager/gui_filter_state.h"
#include "gui/widgets/gui_image.h"

namespace {

// A 1024 x 768 Null screen with a 512 x 256 picture at data\bitmap\wide.
class TextWindowTest : public DrawTest {
protected:
    TextWindowTest() : DrawTest(1024) {}
    void SetUp() override {
        DrawTest::SetUp();
        textureManager.device = &d;
        guiFilterState = 0;
        data.Write("data\\bitmap\\wide.tga", TgaFile(512, 256));
    }
    void TearDown() override {
        window.Clear();
        textureManager.Clear();
        textureManager.device = nullptr;
        DrawTest::TearDown();
    }

    // The last drawn quad as left, bottom, right, top (pixels, y up).
    struct Rect {
        float left, bottom, right, top;
    };
    Rect LastQuad() const {
        const std::vector<SharedVertex> v = Last();
        if (v.size() != 4) return {-1, -1, -1, -1};
        return {v[1].x, v[1].y, v[2].x, v[0].y};
    }

    DataFolder data;
    TextWindow window;
};

// The picture in the whole screen's box: its own size without a stretch bit, else the box's width
// (or height) with its proportions kept, centred either way.
TEST_F(TextWindowTest, PictureIsStretchedAndCentredInTheBox) {
    const struct {
        uint32_t flags;
        Rect expected;
    } cases[] = {
        {0, {256, 256, 768, 512}},
        {TextWindow::kStretchWidth, {0, 128, 1024, 640}},
        {TextWindow::kStretchWidth | TextWindow::kStretchHeight, {0, 128, 1024, 640}},  // width first
        {TextWindow::kStretchWidth | TextWindow::kConstProportion, {0, 128, 1024, 640}},
        {TextWindow::kStretchHeight, {-256, 0, 1280, 768}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        ASSERT_TRUE(window.Setup(nullptr, 0, 0, 1024, 768, "data\\bitmap\\wide", 0, c.flags, nullptr));
        EXPECT_EQ(window.images.images.count, 1);
        window.Render();
        const Rect r = LastQuad();
        // The picture's part is made for a screen size truncated to whole pixels: a pixel or two of
        // slack where the scale is not a power of two.
        EXPECT_NEAR(r.left, c.expected.left, 2);
        EXPECT_NEAR(r.bottom, c.expected.bottom, 2);
        EXPECT_NEAR(r.right, c.expected.right, 2);
        EXPECT_NEAR(r.top, c.expected.top, 2);
    }
    // A box of half the screen's width: the stretched picture keeps to it.
    ASSERT_TRUE(window.Setup(nullptr, 0, 0, 512, 768, "data\\bitmap\\wide", 0, TextWindow::kStretchWidth, nullptr));
    window.Render();
    const Rect r = LastQuad();
    EXPECT_NEAR(r.right - r.left, 512, 1);
    EXPECT_NEAR(r.top - r.bottom, 256, 1);
}

TEST_F(TextWindowTest, SetupStoresTheWindowAndFailsWithoutAPicture) {
    const int32_t override[2] = {640, 480};
    ASSERT_TRUE(window.Setup(nullptr, 0, 0, 1024, 768, "data\\bitmap\\wide", 0xFF000000u, 5, override));
    EXPECT_EQ(window.name, "data\\bitmap\\wide");  // named after the picture when no name is given
    EXPECT_EQ(window.referenceWidth, 1024);
    EXPECT_EQ(window.referenceHeight, 768);
    EXPECT_EQ(window.screenWidth, 1024);
    EXPECT_EQ(window.screenHeight, 768);
    EXPECT_FLOAT_EQ(window.width, 640);
    EXPECT_FLOAT_EQ(window.height, 480);
    EXPECT_FLOAT_EQ(window.scaledWidth, 1024);  // the current rectangle keeps the box
    EXPECT_EQ(window.backgroundColour, 0xFF000000u);
    EXPECT_EQ(window.sizeFlags, 5u);
    EXPECT_TRUE(window.kindBits & kTextWindowKind);

    const struct {
        const char* picture;
        float width;
        uint32_t flags;
    } failures[] = {
        {nullptr, 1024, 0},
        {"data\\bitmap\\missing", 1024, 0},
        {"data\\bitmap\\wide", 0, TextWindow::kStretchWidth},  // a box without width stretches to nothing
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.picture ? f.picture : "(none)");
        EXPECT_FALSE(window.Setup("", 0, 0, f.width, 768, f.picture, 0, f.flags, nullptr));
        EXPECT_EQ(window.images.images.count, 0);
    }
}

TEST_F(TextWindowTest, BackgroundIsAFlatRectangleUnderThePicture) {
    ASSERT_TRUE(window.Setup("", 0, 0, 1024, 768, "data\\bitmap\\wide", 0, 0, nullptr));
    window.Render();
    EXPECT_EQ(Draws().size(), 1u);  // the picture alone

    nd.backend->trace.clear();
    ASSERT_TRUE(window.Setup("", 0, 0, 1024, 768, "data\\bitmap\\wide", 0xFF000000u, 0, nullptr));
    window.Render();
    const std::vector<std::string> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_NE(draws[0].find("texture0=0"), std::string::npos);
    EXPECT_EQ(draws[1].find("texture0=0"), std::string::npos);
    const std::vector<SharedVertex> all = Written();
    const SharedVertex* background = &all[all.size() - 8];
    EXPECT_EQ(background[0].colour, 0xFF000000u);
    EXPECT_FLOAT_EQ(background[1].x, 0);
    EXPECT_FLOAT_EQ(background[1].y, 0);
    EXPECT_FLOAT_EQ(background[3].x, 1024);
    EXPECT_FLOAT_EQ(background[3].y, 768);
}

TEST_F(TextWindowTest, CopiesTakeTheColourAndFlagsOnlyFromPictureWindows) {
    window.backgroundColour = 0xFF102030u;
    window.sizeFlags = 5;
    GUIWindow plain;
    plain.SetName("plain");
    window.CopyFrom(plain);
    EXPECT_EQ(window.name, "plain");
    EXPECT_EQ(window.backgroundColour, 0xFF102030u);
    EXPECT_EQ(window.sizeFlags, 5u);

    const std::unique_ptr<GUIWindow> clone = window.Clone();
    auto* copy = dynamic_cast<TextWindow*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->kindBits & kTextWindowKind);
    EXPECT_EQ(copy->backgroundColour, 0xFF102030u);
    EXPECT_EQ(copy->sizeFlags, 5u);
    EXPECT_EQ(copy->name, "plain");
}

}  // namespace
