// Slide shows on the Null screen: the clock's phases and skips, empty slides at either end, the
// definition keys, the after-actions once the window has closed, and the fade overlay's quad.

#include "events/slide_show.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/gui_manager_fixture.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_memo.h"

namespace {
namespace slides {

class SlideShowTest : public GuiManagerTest {
protected:
    // Starts the show of the definition keys (written as data\gui\slides\s.img); the window, or null.
    SlideShowWindow* Start(const std::string& keys, GUICloseFunction onEnd = nullptr,
                           GUICloseObject onEndObject = UnownedCloseObject()) {
        data.Write("data\\gui\\slides\\s.img", "(screenSize 800 600) " + keys);
        if (!StartSlideShow("data\\gui\\slides\\s.img", onEnd, std::move(onEndObject))) return nullptr;
        return static_cast<SlideShowWindow*>(guiManager.FindWindow("_slide_show", false));
    }
    static constexpr const char* kTwoPictures = "(slideImg \"data\\gui\\big\") (slideImg \"data\\gui\\btn\")";
};

TEST_F(SlideShowTest, TheClockFadesInShowsFadesOutAndMovesOn) {
    SlideShowWindow* show = Start(std::string("(slideFadeTime 1) ") + kTwoPictures);
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(show->visible);
    EXPECT_EQ(show->modalKind, 1);
    EXPECT_EQ(show->renderLevel, 0x7FFF);
    EXPECT_EQ(show->current, 0);
    EXPECT_FLOAT_EQ(show->total, 3.0f) << "show time 2 by default, plus the fade";
    const struct {
        float step;
        int slide;
        float fade;
    } frames[] = {
        {0.0f, 0, 1.0f}, {0.25f, 0, 0.75f}, {0.75f, 0, 0.0f}, {2.0f, 0, 0.0f},
        {0.5f, 0, 0.5f}, {0.5f, 1, 1.0f},  {0.5f, 1, 0.5f},
    };
    float time = 0;
    for (const auto& f : frames) {
        time += f.step;
        show->Advance(f.step, false, false);
        EXPECT_EQ(show->current, f.slide) << time;
        EXPECT_NEAR(show->fade, f.fade, 1e-5) << time;
    }
    show->Advance(3.5f, false, false);
    EXPECT_FALSE(show->visible) << "no slide after the last";
}

TEST_F(SlideShowTest, SkipsMirrorTheFadeAndEscapeEndsOnlyWhenAllowed) {
    SlideShowWindow* show = Start(std::string("(slideFadeTime 1) ") + kTwoPictures);
    ASSERT_NE(show, nullptr);
    show->Advance(0.3f, false, true);  // Space at 0.3 s of the fade-in: the same opacity, fading out
    EXPECT_NEAR(show->elapsed, 3.7f, 1e-5);
    EXPECT_NEAR(show->fade, 0.7f, 1e-5);
    show->Advance(0.3f, false, false);  // 4.0: the next slide
    EXPECT_EQ(show->current, 1);
    show->Advance(1.5f, false, true);  // shown: straight to the fade-out
    EXPECT_NEAR(show->elapsed, 3.0f, 1e-5);
    show->Advance(0.0f, true, false);
    EXPECT_FALSE(show->visible);

    SlideShowWindow* unbreakable = Start(std::string("(canBreak 0) (slideFadeTime 1) ") + kTwoPictures);
    ASSERT_NE(unbreakable, nullptr);
    unbreakable->Advance(1.5f, true, false);
    EXPECT_TRUE(unbreakable->visible) << "Escape only skips";
    EXPECT_NEAR(unbreakable->elapsed, 3.0f, 1e-5);
}

TEST_F(SlideShowTest, WithoutFadesEachSlideShowsForItsTime) {
    // A word among a slide's keys is passed by.
    SlideShowWindow* show = Start("(slideImg \"data\\gui\\big\" stray (showTime 0.5)) (slideImg \"data\\gui\\btn\")");
    ASSERT_NE(show, nullptr);
    show->Advance(0.49f, false, false);
    EXPECT_EQ(show->current, 0);
    show->Advance(0.01f, false, false);
    EXPECT_EQ(show->current, 1);
    EXPECT_EQ(show->fade, 0.0f);
    EXPECT_FLOAT_EQ(show->total, 2.0f) << "show time 0 takes the window's 2.0";
}

TEST_F(SlideShowTest, EmptySlidesOpenAtTheirFadeOutAndCloseOnceFadedIn) {
    SlideShowWindow* show = Start("(slideFadeTime 1) (slideEmpty) (slideImg \"data\\gui\\big\") (slideEmpty)");
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->slideList.back()->breakAfterShow, 1);
    EXPECT_FLOAT_EQ(show->elapsed, show->total) << "the opening empty slide starts at its fade-out";
    EXPECT_EQ(show->fade, 0.0f);
    show->Advance(0.5f, false, false);
    EXPECT_NEAR(show->fade, 0.5f, 1e-5);
    show->Advance(0.5f, false, false);
    EXPECT_EQ(show->current, 1);
    show->Advance(4.0f, false, false);
    ASSERT_EQ(show->current, 2);
    show->Advance(1.0f, false, false);  // faded in
    EXPECT_TRUE(show->visible);
    show->Advance(0.0f, false, false);
    EXPECT_FALSE(show->visible);
}

// The picture fills the screen's width, centred, and stays so when the GUI rescales its windows.
TEST_F(SlideShowTest, PictureSlidesKeepTheirPlaceWhenTheScreenIsRescaled) {
    SlideShowWindow* show = Start(kTwoPictures);
    ASSERT_NE(show, nullptr);
    auto pictureQuad = [&] {
        nd.backend->trace.clear();
        show->Render();
        std::vector<float> box = {1e9f, 1e9f, -1e9f, -1e9f};
        for (const SharedVertex& v : Last()) {
            box[0] = std::min(box[0], v.x), box[1] = std::min(box[1], v.y);
            box[2] = std::max(box[2], v.x), box[3] = std::max(box[3], v.y);
        }
        return box;
    };
    const std::vector<float> before = pictureQuad();
    EXPECT_NEAR(before[0], 0.0f, 2.0f);
    EXPECT_NEAR(before[2], 800.0f, 2.0f);
    EXPECT_NEAR(before[1] + before[3], 600.0f, 2.0f) << "centred";
    show->SetScreenSize(800, 600, true);
    const std::vector<float> after = pictureQuad();
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(after[i], before[i], 1.0f) << i;
    show->End();
}

// A picture's text table: one memo per cell, row by row, each placed by its column and row (the
// second coordinate at the cell's top edge, y up); the next slide takes them away.
TEST_F(SlideShowTest, TextTableCellsBecomeMemosForTheirSlide) {
    data.Write("data\\gui\\slides\\cells.txt", "first\n#NEXT second\n#NEXT third\n");
    SlideShowWindow* show = Start(
        "(slideImg \"data\\gui\\big\" (text (pos 100 100) (size 300 200) (cells 2 2 10)"
        " (file data\\gui\\slides\\cells.txt))) (slideEmpty)");
    ASSERT_NE(show, nullptr);
    ASSERT_EQ(show->textMemos.size(), 3u) << "as many memos as cells, at most columns x rows";
    const float expected[3][2] = {{100, 195}, {255, 195}, {100, 300}};
    for (size_t i = 0; i < 3; ++i) {
        const GUIMemo* memo = show->textMemos[i];
        EXPECT_FLOAT_EQ(memo->x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(memo->y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(memo->width, 145.0f);
        EXPECT_FLOAT_EQ(memo->height, 95.0f);
        EXPECT_EQ(memo->ownerWindow, show);
    }
    show->NextSlide();
    EXPECT_TRUE(show->textMemos.empty());
    EXPECT_EQ(show->widgets.widgets.count, 0);
    show->End();
}

// A grid without a column or a row (a count of 256 is 0 in its byte) shows no cell of its text.
TEST_F(SlideShowTest, ATextTableWithoutAColumnOrARowShowsNothing) {
    data.Write("data\\gui\\slides\\cells.txt", "first\n#NEXT second\n");
    for (const char* cells : {"(cells 0 2)", "(cells 2 0)", "(cells 256 1)"}) {
        SCOPED_TRACE(cells);
        SlideShowWindow* show = Start(std::string("(slideImg \"data\\gui\\big\" (text (pos 100 100) (size 300 200) ") +
                                      cells + " (file data\\gui\\slides\\cells.txt))) (slideEmpty)");
        ASSERT_NE(show, nullptr);
        EXPECT_TRUE(show->textMemos.empty());
        EXPECT_EQ(show->widgets.widgets.count, 0);
        show->End();
    }
}

// A movie slide plays nothing and shows the window's own picture for its time: at the start, after
// a picture slide put its own picture in its place and after an empty slide cleared the window.
TEST_F(SlideShowTest, MovieSlidesShowTheWindowsOwnPicture) {
    SlideShowWindow* show = Start(
        "(img (name own) (alpha 255) (pos 0 600) (size 800 600)"
        " (def (screenSize 800 600) (coords 0 0 64 32) (fileName data\\gui\\btn)))"
        " (slideMovie) (slideImg \"data\\gui\\big\") (slideMovie) (slideEmpty) (slideMovie) (slideEmpty)");
    ASSERT_NE(show, nullptr);
    // The files of the pictures the window draws, each with its texture loaded.
    auto shown = [&] {
        std::vector<std::string> files;
        for (const GUIImage* picture : show->images.images) {
            EXPECT_NE(picture->texture, nullptr);
            files.push_back(picture->currentPart ? picture->currentPart->file : "");
        }
        return files;
    };
    const std::vector<std::string> own = {"data\\gui\\btn"}, slidePicture = {"data\\gui\\big"}, none;
    const std::vector<std::string> expected[] = {own, slidePicture, own, none, own};
    for (int slide = 0; slide < 5; ++slide) {
        SCOPED_TRACE(slide);
        ASSERT_EQ(show->current, slide);
        EXPECT_EQ(shown(), expected[slide]);
        nd.backend->trace.clear();
        show->Render();
        EXPECT_EQ(Draws().size(), expected[slide].size()) << "one quad per picture";
        show->Advance(2.0f, false, false);
    }
    show->End();
}

TEST_F(SlideShowTest, DefinitionKeys) {
    const struct {
        const char* keys;
        uint32_t fadeColor, background;
    } cases[] = {
        {"(fadeColor 1 0 0)", 0xFFFF0000u, 0},
        {"(fadeColor ff0000)", 0x00FF0000u, 0},
        {"(fadeColor 2 -1 0.5) (bkgColor 0 0 1)", 0xFFFF007Fu, 0xFF0000FFu},
        {"(bkgColor 0 0 1 0.5)", 0, 0x7F0000FFu},
    };
    for (const auto& c : cases) {
        SlideShowWindow* show = Start(std::string(c.keys) + " (slideEmpty)");
        ASSERT_NE(show, nullptr) << c.keys;
        EXPECT_EQ(show->fadeColor, c.fadeColor) << c.keys;
        EXPECT_EQ(show->backgroundColour, c.background) << c.keys;
        show->End();
    }
    // The same red overlay either way.
    SlideShowWindow* show = Start("(fadeColor ff0000) (after TRN data\\x.trn) (after SOMETHING) (slideEmpty)");
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->OverlayColour(), 0x00FF0000u) << "fade 0";
    EXPECT_EQ(show->afterAction, kAfterTrn) << "an unknown word changes nothing";
    EXPECT_EQ(show->afterArgument.value_or(""), "data\\x.trn");
    show->End();
}

TEST_F(SlideShowTest, NothingShowsWithoutAReadableFileOrASlide) {
    EXPECT_FALSE(StartSlideShow("data\\gui\\slides\\missing.img"));
    EXPECT_EQ(Start("(slideFadeTime 1)"), nullptr);
    EXPECT_FALSE(StartSlideShow("..\\outside.img"));
    EXPECT_EQ(guiManager.FindWindow("_slide_show", false), nullptr);
}

void CountEnd(void* counter) { ++*static_cast<int*>(counter); }

TEST_F(SlideShowTest, AfterActionsRunOnceTheWindowHasClosed) {
    GUIWindow& next = Make("next");
    int ended = 0;
    SlideShowWindow* show = Start("(after GUI next) (slideEmpty)", CountEnd, UnownedCloseObject(&ended));
    ASSERT_NE(show, nullptr);
    show->Advance(2.0f, false, false);
    EXPECT_EQ(ended, 1) << "the end callback still runs";
    EXPECT_TRUE(next.visible);
    guiManager.HandleInput();  // the hidden show is deleted
    EXPECT_EQ(guiManager.FindWindow("_slide_show", false), nullptr);

    // Without an argument nothing opens; "TRN" does nothing.
    Hide(next);
    show = Start("(after GUI) (slideEmpty)", CountEnd, UnownedCloseObject(&ended));
    ASSERT_NE(show, nullptr);
    show->End();
    EXPECT_EQ(ended, 2);
    EXPECT_FALSE(next.visible);
}

TEST_F(SlideShowTest, TheFadeOverlayCoversTheScreenWithItsOpacity) {
    SlideShowWindow* show = Start(std::string("(fadeColor 0 0 1) (slideFadeTime 1) ") + kTwoPictures);
    ASSERT_NE(show, nullptr);
    show->Advance(0.5f, false, false);
    nd.backend->trace.clear();
    show->Render();
    const std::vector<SharedVertex> quad = Last();
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_EQ(quad[0].colour, 0x7F0000FFu) << "alpha trunc(0.5 x 255)";
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const SharedVertex& v : quad) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    EXPECT_EQ(minX, 0.0f);
    EXPECT_EQ(minY, 0.0f);
    EXPECT_EQ(maxX, static_cast<float>(d.width));
    EXPECT_EQ(maxY, static_cast<float>(d.height));

    show->Advance(0.5f, false, false);  // shown: no overlay
    nd.backend->trace.clear();
    show->Render();
    for (const std::string& line : Draws()) EXPECT_EQ(line.find("texture0=0"), std::string::npos) << line;
    show->End();
}

}  // namespace slides
}  // namespace
