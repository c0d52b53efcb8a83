#pragma once
// The terrain tile libraries over a temporary data root with a Null device behind the texture
// manager; the process-wide tile margin and size start from their initial values.

#include <gtest/gtest.h>

#include <string>

#include "app/texture_test_util.h"
#include "foundation/math/random.h"
#include "support/log_capture.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"

// Three painted types, each with a full tile and one corner tile.
inline constexpr char kThreeTypeTextures[] =
    "(type 5 (txr grass_1-1-1-1_0) (txr grass_1-0-0-0_0))\n"
    "(type 7 (txr sand_1-1-1-1_0) (txr sand_1-0-0-0_0))\n"
    "(type 9 (txr rock_1-1-1-1_0) (txr rock_1-0-0-0_0))\n";

class TerrainLibraryTest : public TextureFixture {
protected:
    void SetUp() override {
        TextureFixture::SetUp();
        tileUVMargin = 0;
        tileTextureSize = 1.0f;
        CrtSeed(1);
    }
    void TearDown() override {
        // Before the texture manager forgets its records.
        textures.Clear();
        models.Clear();
        textureManager.mipSkip = 0;
        TextureFixture::TearDown();
        tileUVMargin = 0;
        tileTextureSize = 1.0f;
    }

    TerrainTextureLibrary textures;
    TerrainModelLibrary models;
    LogCapture log;
};
