// The framed window on the Null device: the background box and the eight tiled pieces it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "gui/windows/gui_window_factory.h"
#include "gui/gui_window_fixture.h"
#include "screens/screen_classes.h"
#include "screens/windows/gui_sizeable.h"

namespace {

// Fixture that writes a framed window's description to the data folder, loads it and keeps it
// registered and owned for the length of a test. Tests either read the window's computed fields
// directly, or render it and rebuild its quads from what the Null device recorded.
class GuiSizeableTest : public GuiWindowTest {
protected:
    // A framed window of 16-unit pieces cut from data\gui\btn, registered with the manager.
    GUISizeable& LoadSizeable(const std::string& extra = "") {
        // The background's alpha of 0.5 is 127.5 of 255 and is cut to 127, which is why the tests
        // expect 0x7F000000.
        std::string text = "(screenSize 800 600) (frameSize 16) (bkgColor 0 0 0 0.5)\n";
        for (const char* piece : GUISizeable::kPieceNames)
            text += std::string("(") + piece + " (alpha 255) (def (screenSize 800 600) (fileName data\\gui\\btn)))\n";
        // Each call rewrites the same file, so extra applies to this load only, not to a later
        // one.
        data.Write("data\\gui\\frame.win", text + extra);
        auto window = std::make_unique<GUISizeable>();
        EXPECT_TRUE(window->LoadFile("data\\gui\\frame.win"));
        // The raw pointer is taken before the move. The object itself stays where it is, so the
        // returned reference holds as long as windows owns it.
        auto* sizeable = window.get();
        guiManager.AddWindow(sizeable, false);
        windows.push_back(std::move(window));
        return *sizeable;
    }

    // Left, bottom, right, top (pixels, y up) and the largest texture coordinates of a traced quad.
    struct Quad {
        float left, bottom, right, top, uMax, vMax;
        uint32_t colour;
    };
    // Rebuilds one quad per recorded draw, in drawing order. It counts back from the end of the
    // written vertices, four to a draw, so earlier vertices are skipped; this holds only while
    // each draw is a single quad.
    std::vector<Quad> Quads() const {
        std::vector<Quad> quads;
        const std::vector<SharedVertex> all = Written();
        const size_t draws = Draws().size();
        for (size_t i = all.size() - 4 * draws; i + 4 <= all.size(); i += 4) {
            // The bounds start inverted so that the first vertex replaces them. The colour comes
            // from the first vertex alone, so a quad shaded differently at its corners would not
            // show here.
            Quad q{1e9f, 1e9f, -1e9f, -1e9f, 0, 0, all[i].colour};
            for (size_t k = i; k < i + 4; ++k) {
                q.left = std::min(q.left, all[k].x);
                q.right = std::max(q.right, all[k].x);
                q.bottom = std::min(q.bottom, all[k].y);
                q.top = std::max(q.top, all[k].y);
                q.uMax = std::max(q.uMax, all[k].u);
                q.vMax = std::max(q.vMax, all[k].v);
            }
            quads.push_back(q);
        }
        return quads;
    }
};

TEST_F(GuiSizeableTest, DrawsTheBackgroundThenEightPiecesRepeatingPerFrameSize) {
    GUISizeable& window = LoadSizeable();
    window.SetRect(100, 200, 300, 150);
    // Cleared just before rendering, since Quads takes its number of quads from the recorded
    // draws.
    nd.backend->trace.clear();
    window.Render();
    const std::vector<Quad> quads = Quads();
    // The window spans x 100..400 and y 200..350 (pixels, y up); corners are 16 pixels square and
    // the edges overlap them by one pixel at each end.
    const Quad expected[] = {
        {102, 202, 398, 348, 1, 1, 0x7F000000u},  // background, 2 pixels inside, untextured
        {100, 334, 116, 350, 1, 1, 0xFFFFFFFFu},  // fr_lt
        {100, 200, 116, 216, 1, 1, 0xFFFFFFFFu},  // fr_lb
        {384, 334, 400, 350, 1, 1, 0xFFFFFFFFu},  // fr_rt
        {384, 200, 400, 216, 1, 1, 0xFFFFFFFFu},  // fr_rb
        {100, 215, 116, 335, 1, 7.5f, 0xFFFFFFFFu},   // fr_l: 120 high, the picture 7.5 times
        {384, 215, 400, 335, 1, 7.5f, 0xFFFFFFFFu},   // fr_r
        {115, 334, 385, 350, 16.875f, 1, 0xFFFFFFFFu},  // fr_t: 270 wide
        {115, 200, 385, 216, 16.875f, 1, 0xFFFFFFFFu},  // fr_b
    };
    // Stops on a mismatch, because the loop below indexes expected by the number of quads drawn.
    ASSERT_EQ(quads.size(), std::size(expected));
    for (size_t i = 0; i < quads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(quads[i].left, expected[i].left);
        EXPECT_FLOAT_EQ(quads[i].bottom, expected[i].bottom);
        EXPECT_FLOAT_EQ(quads[i].right, expected[i].right);
        EXPECT_FLOAT_EQ(quads[i].top, expected[i].top);
        EXPECT_FLOAT_EQ(quads[i].uMax, expected[i].uMax);
        EXPECT_FLOAT_EQ(quads[i].vMax, expected[i].vMax);
        EXPECT_EQ(quads[i].colour, expected[i].colour);
    }
}

TEST_F(GuiSizeableTest, SizesBelowTwoFramesGrowToThemAndPsSetsTheRect) {
    // An edge is the grown side less two frames plus the two overlap pixels: 5 grows to 32 and
    // gives 32 - 32 + 2 = 2, while 48 gives 18. The texture repeats are these over 16, so 0.125
    // and 1.125.
    const struct {
        const char* name;
        float w, h;
        float width, height;  // of the window
        float edgeLength;     // of fr_l, and the texture repeat along it
    } cases[] = {
        {"narrower and lower than two frames", 10, 5, 32, 32, 2},
        {"exactly two frames: the edges keep their overlap", 32, 32, 32, 32, 2},
        {"one frame taller than two", 40, 48, 40, 48, 18},
    };
    // One window serves all cases in turn, so each SetRect must recompute the pieces and points
    // left by the case before.
    GUISizeable& window = LoadSizeable();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.SetRect(50, 60, c.w, c.h);
        EXPECT_FLOAT_EQ(window.width, c.width);
        EXPECT_FLOAT_EQ(window.height, c.height);
        const GUIImage& left = window.frame[GUISizeable::kLeft];
        EXPECT_FLOAT_EQ(left.height, c.edgeLength);
        EXPECT_FLOAT_EQ(left.texCoords[3], c.edgeLength / 16);
        // Guards the indexing below; point 2 is the corner opposite the origin, so it carries the
        // grown size.
        ASSERT_EQ(window.points.size(), 4u);
        EXPECT_FLOAT_EQ(window.points[2].x, c.width);
        EXPECT_FLOAT_EQ(window.points[2].y, c.height);
    }
    // Here the rectangle comes from the file during loading, with no SetRect call from the test;
    // the top edge still gets its length of 170.
    GUISizeable& placed = LoadSizeable("(ps 10 20 200 100)");
    EXPECT_FLOAT_EQ(placed.x, 10);
    EXPECT_FLOAT_EQ(placed.y, 20);
    EXPECT_FLOAT_EQ(placed.scaledWidth, 200);
    EXPECT_FLOAT_EQ(placed.frame[GUISizeable::kTop].width, 200 - 32 + 2);
}

TEST_F(GuiSizeableTest, ACopyTakesTheFrameFromAFramedWindowOnly) {
    GUISizeable& source = LoadSizeable();
    GUISizeable copy;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.frameSize, 16);
    EXPECT_EQ(copy.bkgColor, 0x7F000000u);
    EXPECT_EQ(copy.frame[GUISizeable::kBottom].parts.count, 1);
    // A source without a frame leaves the copy with no frame size and the background 0x44000000.
    GUIWindow plain;
    plain.referenceWidth = 800;
    GUISizeable fromPlain;
    fromPlain.CopyFrom(plain);
    EXPECT_EQ(fromPlain.frameSize, 0);
    EXPECT_EQ(fromPlain.bkgColor, 0x44000000u);
}

TEST_F(GuiSizeableTest, TheWindowFactoryMakesTheFramedAndTheCombinationWindow) {
    // The classes are registered before the factory is asked for them by name. Each check tests a
    // single kind bit, so a window may carry others as well.
    RegisterGameScreenClasses();
    EXPECT_TRUE(CreateGuiWindow("GUISizeable")->kindBits & kGuiSizeableKind);
    EXPECT_TRUE(CreateGuiWindow("GUIItemComb")->kindBits & kGuiItemCombKind);
}

}  // namespace
