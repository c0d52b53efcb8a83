// A barrel whose model has a reflection layer, in a location with a reflection texture, drawn on
// headless GL through the location's own frame step and passes: the environment texture shines on
// it, and does not on the same barrel without the layer, nor on the shiny one while it fades.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "app/textures/texture_manager.h"
#include "app/view/background.h"
#include "characters/objects/dynamic_object.h"
#include "demo_models.h"
#include "game/session/game_session.h"
#include "gl_test_util.h"
#include "level/dynamic_object_manager.h"
#include "mdl2_writer.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "support/data_folder.h"
#include "support/terrain_shape.h"
#include "world/location/location.h"

namespace {

// Counts magenta pixels to tell whether the reflection layer was drawn. SetUp fills a data folder
// with one barrel model, two object definitions that share it, and a flat magenta environment
// texture. For each case the test builds a fresh location, adds one barrel with the case's
// definition and opacity, lets Frame run the location's update and render, and then counts pixels
// with IsShine.
constexpr uint32_t kShine = 0xFFFF00FFu;  // the reflection texture: nothing in the scene is magenta

// Binary mode keeps the model's bytes unchanged. A file that can't be opened yields an empty
// string, not an error.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The limits leave room for shading and filtering: 0xFFF030F0 (240, 48, 240) counts as shine,
// while white fails on its green.
bool IsShine(uint32_t argb) {
    const int r = static_cast<int>((argb >> 16) & 0xFF), g = static_cast<int>((argb >> 8) & 0xFF),
              b = static_cast<int>(argb & 0xFF);
    return r > 200 && b > 200 && g < 60;
}

int CountShine(const std::vector<uint32_t>& pixels) {
    int n = 0;
    for (uint32_t c : pixels) n += IsShine(c) ? 1 : 0;
    return n;
}

class GlModelReflectionTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        if (HasFatalFailure()) return;
        // Replaces the shared buffers set up by the base fixture with a set made with kAll.
        buffers.reset();
        buffers.emplace(*device, SharedVertexBuffers::kAll);
        textureManager.device = device.get();
        background.ResetView(1.0f);
        RegisterCharacterKinds();
        const std::filesystem::path repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        folder.Write("data\\models\\demo\\objects\\barrel.mdl", ReadFile(repository / "data/models/demo/objects/barrel.mdl"));
        for (const DemoModel& model : ObjectDemoModels()) folder.Write(std::string("data/") + model.path, model.make());
        // Both definitions name the same model file and differ only in the reflect entry, so a
        // difference in shine can't come from the mesh.
        folder.Write("data\\objects\\shiny.todestroy", "(model data\\models\\demo\\objects\\barrel.mdl (reflect))\n");
        folder.Write("data\\objects\\matte.todestroy", "(model data\\models\\demo\\objects\\barrel.mdl)\n");
        // All 16 texels are alike, so the result doesn't depend on which part of the texture the
        // reflection samples.
        folder.Write("data\\txr\\shine.tga", WriteTga32(4, 4, std::vector<uint32_t>(16, kShine)));
    }
    void TearDown() override {
        gameSession.currentLocation = nullptr;
        textureManager.Clear();
        textureManager.device = nullptr;
        GlDrawTest::TearDown();
    }

    // Two turns of the game loop with time standing still; the back buffer after.
    std::vector<uint32_t> Frame(Location& location) {
        for (int turn = 0; turn < 2; ++turn) {
            // Both times are zeroed on each turn, so nothing scaled by them moves or fades between
            // the two turns.
            frameTime = realFrameTime = 0.0;
            location.Update();
            // Each turn starts from black, so the picture read back holds only the second turn's
            // drawing.
            device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
            // The empty result is caught by the size check in the test.
            if (!device->BeginScene()) return {};
            location.Render(0);
            device->EndScene();
        }
        return Colours(*device);
    }

    DataFolder folder;
    SkeletalModelManager manager;
    // Declared after the manager and so destroyed before it: the scoped value ends while the
    // manager still exists.
    ScopedValue<SkeletalModelManager*> managerInUse{skeletalModelManager, &manager};
};

TEST_F(GlModelReflectionTest, TheReflectionLayerShinesOnTheOpaqueModelOnly) {
    struct Case {
        const char* definition;
        float opacity;
        bool shines;
    };
    // The second case changes only the definition against the first, and the third changes only
    // the opacity, so each isolates one condition for the shine.
    const Case cases[] = {
        {"data\\objects\\shiny.todestroy", 1.0f, true},
        {"data\\objects\\matte.todestroy", 1.0f, false},  // the same model without its layer
        {"data\\objects\\shiny.todestroy", 0.5f, false},  // fading
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.definition) + " at " + std::to_string(c.opacity));
        Location location;
        ASSERT_TRUE(ShapeTerrain(location, 4, 4, [](float, float) { return 0.0f; }));
        gameSession.currentLocation = &location;
        location.SetReflectionTexture("data\\txr\\shine");
        ASSERT_NE(location.reflectionTexture, nullptr);
        DynamicObject* barrel = DynamicObjectManager::CreateByName(c.definition, 0, nullptr);
        ASSERT_NE(barrel, nullptr);
        ASSERT_NE(barrel->model, nullptr);
        barrel->position = {0, 0, 0};
        location.dynamicObjects->Add(barrel, true);
        barrel->SetAlpha(c.opacity);
        location.camera.LookAt({0.0f, 30.0f, -60.0f}, {0.0f, -0.3f, 1.0f});
        location.camera.ApplyToView();

        const std::vector<uint32_t> pixels = Frame(location);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
        WriteFrameIfAsked(*device, "VELTOR_PIXEL_DIR", ("model_reflection_" + std::to_string(i)).c_str());
        // The background is cleared to black, so any other colour was drawn. Without this count an
        // empty picture would pass the two cases that expect no shine.
        int modelPixels = 0;
        for (uint32_t p : pixels) modelPixels += (p & 0xFFFFFFu) != 0 ? 1 : 0;
        EXPECT_GT(modelPixels, 100) << "the barrel is in view";
        if (c.shines)
            EXPECT_GT(CountShine(pixels), 100);
        else
            EXPECT_EQ(CountShine(pixels), 0);
        // The location is emptied while it is still the current one, and the global pointer is
        // dropped before the object goes out of scope at the end of this pass. TearDown also
        // resets the pointer, for a case that an ASSERT cut short.
        location.Clear();
        gameSession.currentLocation = nullptr;
    }
}

}  // namespace
