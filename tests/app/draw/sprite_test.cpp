/*
 * Loads sprites from lists of texture names and follows what happens to the shared records in
 * textureManager: repeated names share a record, and a reload or the last Release gives the
 * references back. Sprites are made with new because that last Release destroys them, so no test
 * deletes one.
 */
#include "app/draw/sprite.h"

#include <gtest/gtest.h>

#include <string>

#include "app/texture_test_util.h"

namespace {

using SpriteTest = TextureFixture;

TEST_F(SpriteTest, FramesFollowTheNamesAndShareRecords) {
    Sprite* sprite = new Sprite;
    // Both separators split the list and the empty name in ";;" makes no frame, which leaves a, b,
    // c, a. The second a reuses the first record, raising its count to 2.
    sprite->Load("a;b,c;;a");
    ASSERT_EQ(sprite->frames.count, 4);
    EXPECT_STREQ(sprite->frames[0]->BareName(), "a");
    EXPECT_STREQ(sprite->frames[1]->BareName(), "b");
    EXPECT_STREQ(sprite->frames[2]->BareName(), "c");
    EXPECT_EQ(sprite->frames[3], sprite->frames[0]);
    EXPECT_EQ(sprite->frames[0]->refCount, 2);

    // Loading again gives the old references back first.
    sprite->Load("c");
    EXPECT_EQ(sprite->frames.count, 1);
    EXPECT_EQ(textureManager.registry.count, 1);

    // Nothing to load: no frames.
    for (std::string names : {std::string(""), std::string(",;,"), std::string(300, 'x')}) {
        sprite->Load(names.c_str());
        EXPECT_EQ(sprite->frames.count, 0) << names.size();
    }
    sprite->Load("d,e");
    EXPECT_EQ(sprite->Release(), 0);  // destroyed with its frames
    EXPECT_EQ(textureManager.registry.count, 0);
}

TEST_F(SpriteTest, BindFrameChecksTheIndex) {
    data.Write("f0.tga", TgaFile(2, 2));
    data.Write("f1.tga", TgaFile(4, 4));
    Sprite* sprite = new Sprite;
    // With a second reference, the first Release returns 1 and both textures stay registered.
    sprite->refCount = 2;
    sprite->Load("f0;f1");
    LoadPending();
    int handle = sprite->frames[1]->handle;
    ASSERT_NE(handle, 0);
    sprite->BindFrame(1);
    EXPECT_EQ(dev.device->stageTextures[0], static_cast<uint32_t>(handle));
    for (int bad : {2, -1, 1 << 30}) {
        // A real texture is bound first, so a 0 afterwards proves that BindFrame cleared the stage
        // and did not just return.
        dev.device->SetTexture(0, handle);
        sprite->BindFrame(bad);
        EXPECT_EQ(dev.device->stageTextures[0], 0u) << bad;
    }
    EXPECT_EQ(sprite->Release(), 1);
    EXPECT_EQ(textureManager.registry.count, 2);
    EXPECT_EQ(sprite->Release(), 0);
}

}  // namespace
