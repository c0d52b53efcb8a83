/*
 * Reads pictures from definition text and checks what becomes of them as they are fitted, faded,
 * cut to a bar and copied. Read() fills the fixture's list with reference coordinates.
 * SetScreenSize then chooses a part, works out scale and screen position, and fetches the texture,
 * so screen values and texture coordinates are checked only after it. SetRect works the other way
 * round and fits position and part regions to a widget, as far as the definition left them open.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "gui/windows/gui_window.h"
#include "gui/gui_image_fixture.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"

namespace {

// Gives null for a missing picture or an index past the last part, instead of reading beyond the
// array.
GUIImagePart* Part(GUIImage* image, int index) {
    return image && index < image->parts.count ? image->parts[index] : nullptr;
}

TEST_F(GuiImageTest, DefinitionKeys) {
    // The text mixes known keys with an unknown one, a stray word and a stray "junk" in the part;
    // these are skipped without spoiling what follows them.
    const char* text =
        "(img (name plain) (pos 40000 -3) (size 64 32) (move 3 -4) (color 1 0.5 0) (alpha 300) (noFilter 1)\n"
        "     (rotateSpeed 90) (unknownKey 5) word\n"
        "     (def junk (screenSize 800 600) (coords 1 2 33 34 1) (fileName .\\btn)))\n"
        "(img (name tinted) (color 2 -1 0 0.5) (forceFilter 1)\n"
        "     (def (screenSize 1024 768) (coords)) (def (coords 4 5) (fileName data\\gui\\big)))\n";
    Read(text);
    ASSERT_EQ(list.images.count, 2);

    GUIImage* plain = list.Find("plain");
    ASSERT_NE(plain, nullptr);
    // 40000 does not fit in 16 signed bits and wraps round: 40000 - 65536 = -25536.
    EXPECT_FLOAT_EQ(plain->x, -25536);  // 16-bit signed
    EXPECT_FLOAT_EQ(plain->y, -3);
    EXPECT_FLOAT_EQ(plain->width, 64);
    EXPECT_FLOAT_EQ(plain->height, 32);
    // Giving "pos" and "size" sets a lock for each, which later keeps SetRect from replacing the
    // values.
    EXPECT_EQ(plain->locks, GUIImage::kPositionLocked | GUIImage::kSizeLocked);
    EXPECT_FLOAT_EQ(plain->moveX, 3);
    EXPECT_FLOAT_EQ(plain->moveY, -4);
    EXPECT_EQ(plain->colour, 0xFFFF7F00u);  // 0.5 x 255 truncates to 127
    EXPECT_EQ(plain->alpha, 44);             // 300 & 0xFF, at once
    EXPECT_EQ(plain->targetAlpha, 44);
    EXPECT_TRUE(plain->noFilter);
    EXPECT_FALSE(plain->forceFilter);
    EXPECT_FLOAT_EQ(plain->rotateSpeed, 90);
    ASSERT_EQ(plain->parts.count, 1);
    const GUIImagePart* p = Part(plain, 0);
    EXPECT_EQ(p->file, "data\\gui\\btn");  // relative to the definition file
    EXPECT_EQ(p->screenWidth, 800);
    EXPECT_EQ(p->screenHeight, 600);
    EXPECT_FLOAT_EQ(p->x0, 1);
    EXPECT_FLOAT_EQ(p->y0, 2);
    EXPECT_FLOAT_EQ(p->x1, 33);
    EXPECT_FLOAT_EQ(p->y1, 34);
    // Set by the fifth number in "coords"; the first four are the two corners.
    EXPECT_TRUE(p->transposed);
    EXPECT_EQ(p->corners, GUIImagePart::kFirstCorner | GUIImagePart::kSecondCorner);

    GUIImage* tinted = list.Find("tinted");
    ASSERT_NE(tinted, nullptr);
    // Colour parts are limited to 0 to 1 first: 2 becomes FF, -1 becomes 00, and the fourth value,
    // 0.5, becomes the 7F in the alpha byte.
    EXPECT_EQ(tinted->colour, 0x7FFF0000u);
    EXPECT_EQ(tinted->alpha, 0);  // invisible until something sets its alpha
    EXPECT_TRUE(tinted->forceFilter);
    ASSERT_EQ(tinted->parts.count, 2);
    // The part without a screen size sorts first (sum 0); an empty "coords" clears both corners.
    EXPECT_EQ(Part(tinted, 0)->file, "data\\gui\\big");
    // Two numbers give the first corner only; the second is left for SetRect to work out.
    EXPECT_EQ(Part(tinted, 0)->corners, GUIImagePart::kFirstCorner);
    EXPECT_FLOAT_EQ(Part(tinted, 0)->x0, 4);
    EXPECT_FLOAT_EQ(Part(tinted, 0)->y0, 5);
    EXPECT_EQ(Part(tinted, 1)->screenWidth, 1024);
    EXPECT_EQ(Part(tinted, 1)->corners, 0);
    EXPECT_TRUE(Part(tinted, 1)->file.empty());
}

TEST_F(GuiImageTest, ScreenCoordinatesAreRelativeToTheWindowWhenItSaysSo) {
    GUIWindow window;
    window.objScrCoords = true;
    window.referenceHeight = 768;
    window.x = 50;
    window.y = 500;
    window.height = 100;
    GUIImage* image = Read("(img (pos 100 200))", &window);
    ASSERT_NE(image, nullptr);
    EXPECT_FLOAT_EQ(image->x, 50);
    // The window's y counts from the bottom, so its top edge is 768 - 500 - 100 = 168 below the
    // top of the screen, and 200 - 168 = 32.
    EXPECT_FLOAT_EQ(image->y, 32);  // the window's top edge lies 168 units below the screen's top
}

TEST_F(GuiImageTest, MissingValueIsTheParconErrorNamingTheFileAndKeepsTheList) {
    Read("(img (name first))");
    ASSERT_EQ(list.images.count, 1);
    // Each text stops one value short: "pos" with one number, "coords" with three, where two or
    // four would do, and "imgBase" without a name.
    for (const char* text : {"(img (name second) (pos 5))", "(img (def (coords 1 2 3)))", "(imgBase)"}) {
        SCOPED_TRACE(text);
        try {
            Read(text);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_NE(std::strstr(e.text, "Spodziewałem się większej ilości danych"), nullptr) << e.text;
            EXPECT_NE(std::strstr(e.text, "Plik: data\\gui\\test.def"), nullptr) << e.text;
        }
        // A failed read leaves the list as it was, with neither the old picture lost nor a
        // half-read one added.
        EXPECT_EQ(list.images.count, 1);
    }
}

// The text of one short-form definition, whether it is read for a window, and the picture and
// single part expected from it. corners holds the corner bits: 3 for both, 1 for the first only.
struct BaseCase {
    const char* text;
    bool inWindow;
    const char* name;
    int alpha;
    int32_t partWidth, partHeight;
    uint8_t corners;
    float x0, y0, x1, y1;
    const char* file;
};

TEST_F(GuiImageTest, BaseDefinitions) {
    // After the name and the options in parentheses comes a coordinate list and then the texture
    // path. The cases leave out or misplace these items one at a time.
    const BaseCase cases[] = {
        {"(imgBase b1 (alpha 255) (pos 10 20) (other 1) [0 0 32 16] .\\btn)", true, "b1", 255, 800, 600, 3, 0, 0, 32, 16,
         "data\\gui\\btn"},
        // A last option list is read again as the coordinates; nothing is left for a texture.
        {"(imgBase b2 (alpha 128) (coords 1 2 3 4))", true, "b2", 128, 800, 600, 3, 1, 2, 3, 4, ""},
        // Without a window the GUI's own reference screen.
        {"(imgBase b3)", false, "b3", 0, 1024, 768, 3, 0, 0, 0, 0, ""},
        // The item after the options is not a list: no coordinates, and the path is used up.
        {"(imgBase b4 data\\gui\\btn)", true, "b4", 0, 800, 600, 3, 0, 0, 0, 0, ""},
        {"(imgBase b5 [4 5] .\\big)", true, "b5", 0, 800, 600, 1, 4, 5, 0, 0, "data\\gui\\big"},
    };
    GUIWindow window;
    // The short form has no screen size of its own, so the part takes the window's reference size;
    // 800 x 600 differs from the 1024 x 768 used without a window, which tells the two sources
    // apart.
    window.referenceWidth = 800;
    window.referenceHeight = 600;
    for (const BaseCase& c : cases) {
        SCOPED_TRACE(c.text);
        list.Clear();
        GUIImage* image = Read(c.text, c.inWindow ? &window : nullptr);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->name, c.name);
        EXPECT_EQ(image->alpha, c.alpha);
        ASSERT_EQ(image->parts.count, 1);
        const GUIImagePart* p = Part(image, 0);
        EXPECT_EQ(p->screenWidth, c.partWidth);
        EXPECT_EQ(p->screenHeight, c.partHeight);
        EXPECT_EQ(p->corners, c.corners);
        EXPECT_FLOAT_EQ(p->x0, c.x0);
        EXPECT_FLOAT_EQ(p->y0, c.y0);
        EXPECT_FLOAT_EQ(p->x1, c.x1);
        EXPECT_FLOAT_EQ(p->y1, c.y1);
        EXPECT_EQ(p->file, c.file);
    }
}

// A screen size and extra options, followed by what fitting must give: the chosen part, the filter
// flag and the picture's size in pixels.
struct ScreenCase {
    int32_t screenW, screenH;
    const char* options;
    int32_t partWidth;  // the chosen part's reference screen width
    bool filter;
    float screenWidth, screenHeight;
};

TEST_F(GuiImageTest, PartChoiceScalingAndFiltering) {
    // Parts are compared by width plus height, here 1400 and 1792. The first part not below the
    // screen's sum is taken, or the largest if there is none: 1000 + 700 = 1700 takes 1792. Sizes
    // are scaled per axis and rounded, so 100 x 1000 / 1024 = 97.7 gives 98 and 50 x 700 / 768 =
    // 45.6 gives 46. Filtering follows scaling unless an option overrides it.
    const ScreenCase cases[] = {
        {1280, 1024, "", 1024, true, 125, 67},  // largest sum
        {1000, 700, "", 1024, true, 98, 46},    // first larger sum
        {640, 480, "", 800, true, 80, 40},
        {1024, 768, "", 1024, false, 100, 50},  // at the design size
        {800, 600, "", 800, false, 100, 50},
        {1280, 1024, "(noFilter 1)", 1024, false, 125, 67},
        {1024, 768, "(forceFilter 1)", 1024, true, 100, 50},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenW << " x " << c.screenH << " " << c.options);
        list.Clear();
        GUIImage* image = Read(std::string("(img (size 100 50) ") + c.options +
                               " (def (screenSize 1024 768) (fileName data\\gui\\big))"
                               " (def (screenSize 800 600) (fileName data\\gui\\btn)))");
        ASSERT_NE(image, nullptr);
        image->SetScreenSize(c.screenW, c.screenH, nullptr);
        ASSERT_NE(image->currentPart, nullptr);
        EXPECT_EQ(image->currentPart->screenWidth, c.partWidth);
        ASSERT_NE(image->texture, nullptr);
        EXPECT_STREQ(image->texture->BareName(), c.partWidth == 1024 ? "big" : "btn");
        EXPECT_NE(image->texture->handle, 0);  // loaded at once
        EXPECT_EQ(image->filter, c.filter);
        EXPECT_FLOAT_EQ(image->screenWidth, c.screenWidth);
        EXPECT_FLOAT_EQ(image->screenHeight, c.screenHeight);
        // The same screen again changes nothing and fetches nothing.
        image->SetScreenSize(c.screenW, c.screenH, nullptr);
        // A second fetch would have raised the count to 2.
        EXPECT_EQ(image->texture->refCount, 1);
    }
}

TEST_F(GuiImageTest, ScalingPlacesThePictureInItsWindow) {
    GUIImage* image = Read("(img (pos 10 20) (size 40 30) (move 3 5) (def (screenSize 400 300)))");
    ASSERT_NE(image, nullptr);
    GUIWindow window;
    window.scaledX = 100;
    window.scaledY = 50;  // bottom-up
    window.scaledHeight = 200;
    image->SetScreenSize(800, 600, &window);
    EXPECT_FLOAT_EQ(image->scaleX, 2);
    // The position is scaled and then added to the window's left edge: 100 + 10 x 2 = 120.
    EXPECT_FLOAT_EQ(image->screenX, 120);
    EXPECT_FLOAT_EQ(image->screenY, 390);  // 600 - (50 + 200 - 40)
    EXPECT_FLOAT_EQ(image->screenMoveX, 6);
    EXPECT_FLOAT_EQ(image->screenMoveY, 10);
    // Moving keeps reference and screen position together.
    image->MoveToScreen(130, 400, nullptr);
    // The screen position moved by 10 pixels on each axis, which at scale 2 is 5 reference units:
    // 10 + 5 = 15 and 20 + 5 = 25.
    EXPECT_FLOAT_EQ(image->x, 15);
    EXPECT_FLOAT_EQ(image->y, 25);
}

TEST_F(GuiImageTest, PartWithoutScreenSizeIsShownUnscaledAndReportedOnce) {
    // The flag is global and limits the message to one per run, so it has to be reset for the
    // message to appear here.
    partWithoutScreenSizeReported = false;  // reported by an earlier test of this run
    GUIImage* image = nullptr;
    std::string logged;
    {
        LogCapture capture;
        image = Read("(img (def))\n(img (size 40 30) (def (fileName data\\gui\\btn)))");
        // Copied while the capture is still alive. The text has two parts without a screen size,
        // yet the comparison below allows a single line.
        logged = LogCapture::Text();
    }
    ASSERT_NE(image, nullptr);
    for (auto [w, h] : {std::pair{1280, 1024}, std::pair{640, 480}}) {
        image->SetScreenSize(w, h, nullptr);
        EXPECT_FLOAT_EQ(image->scaleX, 1);
        EXPECT_FLOAT_EQ(image->scaleY, 1);
        EXPECT_FALSE(image->filter);
    }
    EXPECT_EQ(logged,
              "data\\gui\\test.def: a picture part without \"screenSize\" is shown unscaled on every screen\n");
}

// Fits four pictures to a widget at (7, 8) of 10 x 20 on a 640 x 480 screen. They differ in how
// much their definitions fixed: both corners, one corner, no corner, or position and size.
TEST_F(GuiImageTest, FittingSetsTheRegionsOfTheParts) {
    Read("(img (name both) (def (screenSize 800 600) (coords 1 2 33 34)))\n"
         "(img (name first) (def (screenSize 800 600) (coords 4 5)))\n"
         "(img (name none) (def (screenSize 800 600) (coords)))\n"
         "(img (name locked) (pos 1 2) (size 3 4) (def (screenSize 800 600)))\n");
    for (GUIImage* image : list.images) image->SetRect(7, 8, 10, 20, 640, 480);

    const GUIImagePart* both = Part(list.Find("both"), 0);
    list.Find("both")->SetRect(7, 8, 10, 20, 640, 480);  // twice: the smaller coordinates move 0.02
    EXPECT_NEAR(both->x0, 1.02f, 1e-5);
    EXPECT_NEAR(both->y0, 2.02f, 1e-5);
    EXPECT_FLOAT_EQ(both->x1, 33);
    EXPECT_FLOAT_EQ(both->y1, 34);
    EXPECT_EQ(both->screenWidth, 800);

    const GUIImagePart* first = Part(list.Find("first"), 0);
    // The smaller coordinates move by 0.01 at each fitting. The missing corner comes from the
    // first one before that shift plus the widget's size: 4 + 10 = 14 and 5 + 20 = 25.
    EXPECT_NEAR(first->x0, 4.01f, 1e-5);
    EXPECT_FLOAT_EQ(first->x1, 14);
    EXPECT_FLOAT_EQ(first->y1, 25);

    const GUIImagePart* none = Part(list.Find("none"), 0);
    // With no corner given, the part takes over the current screen size and a region as large as
    // the widget, starting at 0.
    EXPECT_EQ(none->screenWidth, 640);
    EXPECT_EQ(none->screenHeight, 480);
    EXPECT_NEAR(none->x0, 0.01f, 1e-6);
    EXPECT_FLOAT_EQ(none->x1, 10);
    EXPECT_FLOAT_EQ(none->y1, 20);
    EXPECT_FLOAT_EQ(list.Find("none")->x, 7);

    GUIImage* locked = list.Find("locked");
    // The locks set by "pos" and "size" win over the rectangle: x stays 1 instead of 7 and the
    // height 4 instead of 20.
    EXPECT_FLOAT_EQ(locked->x, 1);
    EXPECT_FLOAT_EQ(locked->height, 4);
}

TEST_F(GuiImageTest, FadesStepOncePerUpdateAndRotationRunsOnRealTime) {
    GUIImage image;
    image.SetAlpha(255, 1.0f);
    EXPECT_EQ(image.alpha, 0);
    std::vector<int> seen;
    for (int i = 0; i < 20; ++i) {
        image.Update();
        seen.push_back(image.alpha);
    }
    // A fade of one second takes 20 steps of 255 / 20 = 12.75. The exact value is kept between
    // steps and only the visible alpha is cut to a whole number: 12.75, 25.5 and 38.25 show as 12,
    // 25 and 38.
    const std::vector<int> expected = {12,  25,  38,  51,  63,  76,  89,  102, 114, 127,
                                       140, 153, 165, 178, 191, 204, 216, 229, 242, 255};
    EXPECT_EQ(seen, expected);

    image.SetAlpha(0, 1.0f);
    int previous = 255;
    for (int i = 0; i < 20; ++i) {
        image.Update();
        EXPECT_LT(image.alpha, previous);
        previous = image.alpha;
    }
    EXPECT_EQ(image.alpha, 0);
    // One update more than the fade needs: the alpha has to stay at 0 and not run below it.
    image.Update();
    EXPECT_EQ(image.alpha, 0);

    image.SetAlpha(200, 0.04f);  // shorter than one step: at once
    EXPECT_EQ(image.alpha, 200);

    {
        // Sets the frame time for this block only and restores it afterwards. Two updates of half
        // a second at 90 degrees per second turn the picture by 90, so rotation depends on the
        // frame time, unlike the fades.
        ScopedValue<double> frame{realFrameTime, 0.5};
        image.rotateSpeed = 90;
        image.Update();
        image.Update();
    }
    EXPECT_FLOAT_EQ(image.angle, 90);
}

// A bar is shortened by reducing both the drawn size and the part of the texture shown. The
// coordinates are u and v pairs for top left, bottom left, bottom right and top right.
TEST_F(GuiImageTest, BarFactorsKeepTheLeftAndBottomEdges) {
    GUIImage* image = Read("(img (size 45 32) (def (screenSize 800 600) (coords 0 0 64 32) (fileName data\\gui\\btn)))");
    ASSERT_NE(image, nullptr);
    image->SetScreenSize(800, 600, nullptr);
    const float whole[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(image->texCoords[i], whole[i]) << i;

    image->SetWidthFactor(0.5f);
    EXPECT_FLOAT_EQ(image->screenWidth, 23);  // 22.5 rounds away from zero
    // The left corners move to u 0.5 while the right ones stay at 1, so a half-wide bar shows the
    // right half of its texture.
    const float rightHalf[8] = {0.5f, 0, 0.5f, 1, 1, 1, 1, 0};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(image->texCoords[i], rightHalf[i]) << i;

    image->SetHeightFactor(0.5f);
    EXPECT_FLOAT_EQ(image->screenHeight, 16);
    // The height factor works on top of the width factor: the top corners move to v 0.5 and the u
    // values stay cut.
    const float bottomRight[8] = {0.5f, 0.5f, 0.5f, 1, 1, 1, 1, 0.5f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(image->texCoords[i], bottomRight[i]) << i;
}

TEST_F(GuiImageTest, CopiesShareTheTextureButNotColourLocksOrHowTheirPartsWereGiven) {
    GUIImage* original = Read(
        "(img (name orig) (color 1 0 0) (pos 5 6) (alpha 99)\n"
        "     (def (screenSize 800 600) (coords 0 0 32 16 1) (fileName data\\gui\\btn))\n"
        "     (def (screenSize 1024 768) (coords 4 5) (fileName data\\gui\\big)))");
    ASSERT_NE(original, nullptr);
    original->SetScreenSize(800, 600, nullptr);
    std::unique_ptr<GUIImage> copy = original->Clone();
    EXPECT_EQ(copy->name, "orig");
    EXPECT_EQ(copy->colour, 0xFFFFFFFFu);
    EXPECT_EQ(copy->locks, 0);
    EXPECT_EQ(copy->alpha, 99);
    EXPECT_FLOAT_EQ(copy->x, 5);
    EXPECT_EQ(copy->texture, original->texture);
    // The clone takes its own reference to the shared texture, which is what lets either picture
    // be destroyed first.
    EXPECT_EQ(copy->texture->refCount, 2);
    ASSERT_EQ(copy->parts.count, 2);
    // The current part must be the clone's own part at the same index; a pointer into the
    // original's parts would dangle once the original is gone.
    EXPECT_EQ(copy->currentPart, copy->parts[0]);
    EXPECT_NE(copy->currentPart, original->currentPart);
    // The finished coordinates are copied as they are, so the clone looks the same at first,
    // although its part has lost the transposed flag.
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(copy->texCoords[i], original->texCoords[i]);
    // A copied part starts as a new one: untransposed, both corners given; file, screen size and
    // coordinates come along.
    const GUIImagePart* copiedPart = copy->parts[0];
    EXPECT_FALSE(copiedPart->transposed);
    EXPECT_EQ(copiedPart->file, "data\\gui\\btn");
    EXPECT_EQ(copiedPart->screenWidth, 800);
    EXPECT_FLOAT_EQ(copiedPart->x1, 32);
    EXPECT_FLOAT_EQ(copiedPart->y1, 16);
    EXPECT_EQ(original->parts[1]->corners, GUIImagePart::kFirstCorner);
    EXPECT_EQ(copy->parts[1]->corners, GUIImagePart::kFirstCorner | GUIImagePart::kSecondCorner);
    // Shown on the other screen and back, the copy lays the texture untransposed, the original as it
    // was given.
    const float transposed[8] = {0, 0, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f};
    const float upright[8] = {0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0};
    // Fitting to the same screen again changes nothing, so a visit to the other size is needed to
    // have the coordinates worked out anew. Only then does the lost flag show in the clone.
    for (GUIImage* image : {original, copy.get()}) {
        image->SetScreenSize(1024, 768, nullptr);
        image->SetScreenSize(800, 600, nullptr);
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(original->texCoords[i], transposed[i]) << i;
        EXPECT_FLOAT_EQ(copy->texCoords[i], upright[i]) << i;
    }
    // Unlocked, the copy follows its widget at the next fitting.
    copy->SetRect(50, 60, 10, 10, 800, 600);
    EXPECT_FLOAT_EQ(copy->x, 50);
    copy.reset();
    EXPECT_EQ(original->texture->refCount, 1);
}

TEST_F(GuiImageTest, MarginPictures) {
    Read("(imgIn (name inner) (align top) (margin 5) (marginEdge 3) (size 10 10) (def (screenSize 400 300)))");
    auto* inner = dynamic_cast<GUIMarginImage*>(list.Find("inner"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->align, GUIMarginImage::kTop);
    inner->SetScreenSize(800, 900, nullptr);
    // The scales differ on purpose: x by 800 / 400 = 2 and y by 900 / 300 = 3. A top alignment
    // therefore gives 5 x 3 = 15 and an edge margin of 3 x 3 = 9.
    EXPECT_FLOAT_EQ(inner->screenMargin, 15);  // vertical alignment scales by y
    EXPECT_FLOAT_EQ(inner->screenMarginEdge, 9);
    std::unique_ptr<GUIImage> copy = inner->Clone();
    auto* innerCopy = dynamic_cast<GUIMarginImage*>(copy.get());
    ASSERT_NE(innerCopy, nullptr);
    EXPECT_EQ(innerCopy->align, GUIMarginImage::kTop);
    EXPECT_FLOAT_EQ(innerCopy->margin, 5);
    // The clone was never fitted itself, so the scaled margins must have been copied with it.
    EXPECT_FLOAT_EQ(innerCopy->screenMarginEdge, 9);

    list.Clear();
    Read("(imgIn (name side) (align Sideways) (margin 5) (def (screenSize 400 300)))");
    auto* side = dynamic_cast<GUIMarginImage*>(list.Find("side"));
    ASSERT_NE(side, nullptr);
    // An unknown word falls back to left. That is a horizontal alignment, so the margin scales by
    // x: 5 x 2 = 10.
    EXPECT_EQ(side->align, GUIMarginImage::kLeft);
    side->SetScreenSize(800, 900, nullptr);
    EXPECT_FLOAT_EQ(side->screenMargin, 10);
}

// Tries to reach a texture next to the data folder, once through "..\" and once through an
// absolute path. Both must leave the picture without a usable texture.
TEST_F(GuiImageTest, TexturePathsStayInsideTheDataRoot) {
    const std::filesystem::path outside = data.dir.string() + "_outside.tga";
    // The file really exists, so a missing handle means that the path was refused and not that
    // nothing was found. The temporary stream closes at the end of the statement, before anything
    // reads the file.
    std::ofstream(outside, std::ios::binary) << TgaFile(8, 8);
    const std::string relative = "..\\" + data.dir.filename().string() + "_outside";
    const std::string absolute = data.dir.string() + "_outside";
    for (const std::string& path : {relative, absolute}) {
        SCOPED_TRACE(path);
        list.Clear();
        // Emptied for each path, so that the second one cannot be answered with a texture entry
        // left by the first.
        textureManager.Clear();
        GUIImage* image = Read("(img (alpha 255) (size 8 8) (def (screenSize 800 600) (fileName \"" + path + "\")))");
        ASSERT_NE(image, nullptr);
        image->SetScreenSize(800, 600, nullptr);
        ASSERT_NE(image->texture, nullptr);
        // The texture object is still created, but nothing is loaded into it; GetTexture reports
        // such a texture as null.
        EXPECT_EQ(image->texture->handle, 0);
        EXPECT_EQ(image->GetTexture(nullptr), nullptr);
    }
    std::filesystem::remove(outside);
}

}  // namespace
