#pragma once
// The demo location's data root and a hidden GL window whose device is the program's, with the shared
// vertex buffers the location draws through, and the terrain libraries it is loaded with. Skipped when the build has not made the demo location.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "app/view/background.h"
#include "app/textures/texture_manager.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/draw/texture_ref.h"
#include "platform/path_resolver.h"
#include "platform/render/direct_draw.h"
#include "platform/render/gl/hidden_gl_window.h"
#include "platform/render/render_device.h"
#include "support/scoped_value.h"
#include "support/shared_vertex_buffers.h"
#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"

class DemoLocationGlTest : public testing::Test {
protected:
    static constexpr const char* kDemo = "data\\levels\\demo\\demo.trn";

    DemoLocationGlTest(int width, int height) : width_(width), height_(height) {}

    void SetUp() override {
        repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        if (!std::filesystem::exists(repository / "data" / "levels" / "demo" / "demo.trn"))
            GTEST_SKIP() << "the demo location is made by the build's demo_location target";
        previousRoot = DataRoot();
        SetDataRoot(repository.string());
        ClearPathCache();
        rootSet = true;

        std::ostringstream errors;
        ASSERT_TRUE(gl.Open("gl test", width_, height_, errors)) << errors.str();
        device = gl.device.get();
        AttachDirectDraw(*device);
        InitMathTables();
        deviceInUse.emplace(renderDevice, device);
        textureManager.device = device;
        buffers.emplace(*device, SharedVertexBuffers::kAll);
        cachedStateKey = 0;
        background.ResetView(1.0f);
    }

    // Loads the demo into the location with the default terrain libraries.
    void LoadDemo(Location& location) {
        ASSERT_TRUE(textures.Load("data\\Terrain_Txr\\default.txrs"));
        models.Load("data\\Terrain_Mdl\\default.mdls");
        location.terrainTextureLibrary = &textures;
        location.terrainModelLibrary = &models;
        ASSERT_TRUE(location.Load(kDemo, nullptr, 0, 0));
    }

    void TearDown() override {
        textures.Clear();
        models.Clear();
        textureManager.Clear();
        textureManager.device = nullptr;
        buffers.reset();
        if (device) DetachDirectDraw(*device);
        deviceInUse.reset();
        cachedStateKey = 0;
        device = nullptr;
        gl.Close();
        if (rootSet) {
            SetDataRoot(previousRoot);
            ClearPathCache();
        }
    }

    std::filesystem::path repository;
    RenderDevice* device = nullptr;
    TerrainTextureLibrary textures;
    TerrainModelLibrary models;

private:
    int width_, height_;
    std::string previousRoot;
    bool rootSet = false;
    HiddenGlWindow gl;
    // Made once the window has opened, gone before it closes.
    std::optional<ScopedValue<RenderDevice*>> deviceInUse;
    std::optional<SharedVertexBuffers> buffers;
};
