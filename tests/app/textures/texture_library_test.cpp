/*
 * Checks the library that gives pictures names: text lists and Add create entries, and lookups by
 * name lead to textures owned by the global texture manager. Each entry holds a reference to its
 * texture, which Clear gives back. Icons and GUI images find their pictures through the same
 * names. The tests follow the reference counts through these steps, since a texture lives in the
 * manager only while somebody holds it.
 */
#include "app/textures/texture_library.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/draw/basic_draw.h"
#include "gui/widgets/gui_image.h"
#include "support/shared_vertex_buffers.h"
#include "app/texture_test_util.h"

namespace {

class TextureLibraryTest : public TextureFixture {
protected:
    void TearDown() override {
        // The library must let go of its textures before the base class clears the manager and
        // takes its device away.
        library.Clear();
        TextureFixture::TearDown();
    }
    TextureLibrary library;
};

TEST_F(TextureLibraryTest, LoadNamesPictures) {
    // A path alone is entered under its file name, guard. The second line enters a and b but not
    // pair; the third enters c and more, while x in the inner list is no name. Text outside square
    // brackets is ignored.
    data.Write("data\\faces.txt",
               "[txr/faces/guard.tga]\n"
               "[txr\\pair a b]\n"
               "[txr\\more c (sub x)]\n"
               "(named txr\\ignored n)\n"
               "loose\n");
    library.Load("data\\faces.txt");
    ASSERT_EQ(library.entries.count, 5);
    const char* expected[] = {"a", "b", "c", "guard", "more"};
    // Entries are kept in name order, not in the order of the list.
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(library.entries[i]->name, expected[i]);

    Texture* a = library.Find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, library.Find("b"));
    // The two references belong to the entries a and b, which share one picture. Find has run
    // three times by now and added none.
    EXPECT_EQ(a->refCount, 2);
    EXPECT_EQ(library.Find("Guard"), library.Find("guard"));
    EXPECT_EQ(library.Find("more"), library.Find("c"));
    EXPECT_EQ(library.Find("n"), nullptr);
    EXPECT_EQ(library.Find("x"), nullptr);

    // Unlike Find, Acquire adds a reference, which the caller must give back to the manager.
    Texture* acquired = library.Acquire("a");
    EXPECT_EQ(acquired->refCount, 3);
    textureManager.ReleaseTexture(acquired);

    // A missing file changes nothing and says nothing.
    library.Load("data\\nope.txt");
    EXPECT_EQ(library.entries.count, 5);
    // Entries add to what is there; the same name may exist twice.
    library.Add("txr\\other", "a");
    EXPECT_EQ(library.entries.count, 6);

    library.Clear();
    EXPECT_EQ(library.entries.count, 0);
    EXPECT_EQ(textureManager.registry.count, 0);
}

TEST_F(TextureLibraryTest, DrawIconFacesTheCameraAtTheTexturesSize) {
    data.Write("txr\\balloon.tga", TgaFile(16, 8));
    // With a null name the entry takes the file's bare name, balloon.
    library.Add("txr\\balloon", nullptr);
    // The quad's size comes from the loaded picture, so loading has to precede drawing.
    LoadPending();
    Texture* t = library.Find("balloon");
    ASSERT_NE(t->handle, 0);
    dev.device->SetLookAt(Vec3{0, 0, 10}, Vec3{0, 0, 1}, Vec3{0, 1, 0});
    // The icon's quad goes through the shared vertex buffer.
    SharedVertexBuffers buffers(*dev.device);

    EXPECT_FALSE(library.DrawIcon("nobody", Vec3{1, 2, 3}, 0, 0, 0xFFFFFFFF));
    uint64_t draws = dev.backend->drawCalls;
    ASSERT_TRUE(dev.device->BeginScene());
    EXPECT_TRUE(library.DrawIcon("BALLOON", Vec3{1, 2, 3}, 0, -1, 0x80FF0000));
    dev.device->EndScene();
    ASSERT_EQ(dev.backend->drawCalls, draws + 1);
    EXPECT_EQ(dev.device->stageTextures[0], static_cast<uint32_t>(t->handle));

    // The quad: bottom edge centred on the point, the texture's own width and height.
    ASSERT_GE(dev.backend->lastVertices.size(), 4u * 36);
    // A vertex takes 36 bytes, with the position first and the colour at byte 24. The third vertex
    // therefore starts at byte 72.
    float first[3], third[3];
    uint32_t colour;
    std::memcpy(first, dev.backend->lastVertices.data(), sizeof first);
    std::memcpy(third, dev.backend->lastVertices.data() + 2 * 36, sizeof third);
    std::memcpy(&colour, dev.backend->lastVertices.data() + 24, 4);
    // A 16 x 8 picture spans x from -8 to 8 and y from 8 to 0. The corners are relative to the
    // point: its coordinates (1, 2, 3) do not show up in them.
    EXPECT_FLOAT_EQ(first[0], -8);
    EXPECT_FLOAT_EQ(first[1], 8);
    EXPECT_FLOAT_EQ(third[0], 8);
    EXPECT_FLOAT_EQ(third[1], 0);
    EXPECT_EQ(colour, 0x80FF0000u);
    // The world matrix must be identity again afterwards, or later draws would be moved along with
    // the icon.
    EXPECT_EQ(std::memcmp(&dev.device->worldMatrix, &identityMatrix, sizeof(Mat34)), 0);
    sharedVertexBuffer = 0;
}

TEST_F(TextureLibraryTest, PicturesForGuiImages) {
    data.Write("txr\\faces\\hero.tga", TgaFile(4, 4));
    library.Add("txr\\faces\\hero", "Hero");

    GUIImage* image = library.CreateImageWidget("hero", 40, 30, 1024, 768, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->alpha, 255);
    ASSERT_EQ(image->parts.count, 1);
    EXPECT_EQ(image->parts[0]->file, "hero");  // the name without folder finds the same record
    EXPECT_EQ(image->texture, library.Find("hero"));
    // One reference is the library entry's and the other the widget's own.
    EXPECT_EQ(image->texture->refCount, 2);
    EXPECT_NE(image->texture->handle, 0);  // the picture loads its texture at once
    EXPECT_FLOAT_EQ(image->screenWidth, 31.0f);  // 40 x 800 / 1024, rounded

    image->width = 20.7f;
    EXPECT_TRUE(library.SetWidgetImage(image, "HERO", 800, 600, nullptr));
    // The fraction is cut off, not rounded: 20.7 becomes 20.
    EXPECT_FLOAT_EQ(image->width, 20.0f);
    EXPECT_FALSE(library.SetWidgetImage(image, "villain", 800, 600, nullptr));
    EXPECT_EQ(library.CreateImageWidget("villain", 1, 1, 800, 600, nullptr), nullptr);
    // The caller owns the widget, and deletes it while the library and the manager still exist.
    delete image;
}

}  // namespace
