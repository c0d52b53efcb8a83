/*
 * Checks the list that holds a widget's pictures: sorted by name, searched by name, copied, faded
 * and drawn as a whole. The order of the list is also the drawing order, so the names decide which
 * picture lies on top. SetAlpha shows the named picture and hides the others, while SetAlphaOf
 * changes that picture alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/gui_image_fixture.h"

namespace {

std::vector<std::string> Names(const GUIImageList& list) {
    std::vector<std::string> names;
    for (const GUIImage* image : list.images) names.push_back(image->name);
    return names;
}

std::vector<int> Alphas(const GUIImageList& list) {
    std::vector<int> alphas;
    for (const GUIImage* image : list.images) alphas.push_back(image->alpha);
    return alphas;
}

using GuiImageListTest = GuiImageTest;

TEST_F(GuiImageListTest, SortedByteWiseWithDuplicatesAndTheEmptyName) {
    Read("(img (name normal))(img (name Pushed))(img (name pushed) (alpha 1))(img (alpha 2))"
         "(img (name pushed) (alpha 3))(img (name \xC5\x9Bwiat))");
    // Bytes compare as unsigned: capitals come before small letters, and the name starting with
    // 0xC5 comes last.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"", "Pushed", "normal", "pushed", "pushed", "\xC5\x9Bwiat"}));
    ASSERT_NE(list.Find("pushed"), nullptr);
    EXPECT_EQ(list.Find("pushed")->name, "pushed");
    EXPECT_EQ(list.Find(nullptr), list.images[0]);  // a picture without a name is found as ""
    EXPECT_EQ(list.Find("PUSHED"), nullptr);

    GUIImageList copy;
    copy.CopyFrom(list);
    EXPECT_EQ(Names(copy), Names(list));
    // The two pictures called "pushed" differ only in alpha, so this shows that the copy keeps
    // their order.
    EXPECT_EQ(Alphas(copy), Alphas(list));
    EXPECT_NE(copy.images[0], list.images[0]);
}

TEST_F(GuiImageListTest, ShowingOnePictureByName) {
    Read("(img (name normal) (alpha 255))(img (name over) (alpha 255))");
    list.SetAlpha("pushed", 255, 0, false);  // no such picture: nothing changes
    EXPECT_EQ(Alphas(list), (std::vector<int>{255, 255}));
    list.SetAlpha("over", 128, 0, false);
    EXPECT_EQ(Alphas(list), (std::vector<int>{0, 128}));
    list.SetAlpha("pushed", 255, 0, true);  // hide all when missing
    EXPECT_EQ(Alphas(list), (std::vector<int>{0, 0}));
    list.SetAlphaOf("normal", 77, 0);
    EXPECT_EQ(Alphas(list), (std::vector<int>{77, 0}));
    list.SetAlpha(nullptr, 9, 0, false);
    EXPECT_EQ(Alphas(list), (std::vector<int>{9, 9}));
    list.SetAlpha("normal", 255, 1.0f, false);  // fades take one step per update
    list.Update();
    // One step is a twentieth of the one-second fade: 9 + 246 / 20 = 21.3 gives 21, and 9 - 9 / 20
    // = 8.55 gives 8.
    EXPECT_EQ(Alphas(list), (std::vector<int>{21, 8}));
}

TEST_F(GuiImageListTest, DrawingAddsTheVerticalOffsetAndKeepsListOrder) {
    Read("(img (name a) (alpha 255) (pos 0 100) (size 10 10) (def (screenSize 800 600) (fileName data\\gui\\btn)))"
         "(img (name b) (alpha 255) (pos 50 100) (size 10 10) (def (screenSize 800 600) (fileName data\\gui\\btn)))");
    list.SetScreenSize(800, 600, nullptr);
    list.drawOffsetY = 30;
    nd.backend->trace.clear();
    list.Draw(5, 10, 1.0f);
    ASSERT_EQ(Draws().size(), 2u);
    // The vertices are those of "b", which is drawn second.
    const std::vector<SharedVertex> v = Last();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[1].x, 55);
    EXPECT_FLOAT_EQ(v[1].y, 460);  // 600 - 100 - (10 + 30)
}

}  // namespace
