// The worm-and-club tree of the test fixture drawn on headless GL through the tree's own drawing:
// the worm under its green glow layer, and the club, scaled up past the worm's head, in its own wood
// because the glow is for the worm alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/draw/draw_colours.h"
#include "app/textures/texture_manager.h"
#include "demo_models.h"
#include "support/data_folder.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "gl_test_util.h"
#include "models/effects/model_effect_definition.h"
#include "models/effects/model_effect_library.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "platform/render/render_types.h"
#include "platform/render_test_util.h"
#include "support/pixels.h"
#include "support/scoped_value.h"

namespace {

constexpr uint32_t kTreeSky = 0xFF203040u;

constexpr uint32_t kGlow = 0xFF20E020u;

int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

class GlWormTreeTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        if (HasFatalFailure()) return;
        InitMathTables();
        textureManager.device = device.get();
        vertexColour = 0xFFFFFFFFu;
        const std::filesystem::path repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        folder.Write("data\\models\\demo\\worm\\worm.mdl", ReadFile(repository / "data/models/demo/worm/worm.mdl"));
        folder.Write("data\\models\\demo\\club\\club.mdl", ReadFile(repository / "data/models/demo/club/club.mdl"));
        for (const DemoModel& model : DemoModels()) {
            const std::string path = model.path;
            if (path.find("worm/") != std::string::npos || path.find("club/") != std::string::npos)
                folder.Write("data/" + path, model.make());
        }
        folder.Write("data\\m\\tree.txt", ReadFile(repository / "tests/data/models/worm_tree/worm_tree.txt"));
        auto* glow = new ModelEffectDefinition;
        glow->name = "glow";
        glow->fileName = "glow.txt";
        glow->color = kGlow;
        glow->dist = 0.5f;
        glow->addU = glow->addV = 0;
        glow->flags = ModelEffectDefinition::kParentOnly;
        modelEffectLibrary.byName.Append(glow);
        modelEffectLibrary.byFile.Append(glow);
    }
    void TearDown() override {
        tree.reset();
        modelEffectLibrary.Clear();
        textureManager.Clear();
        textureManager.device = nullptr;
        GlDrawTest::TearDown();
    }

    DataFolder folder;
    SkeletalModelManager manager;
    ScopedValue<SkeletalModelManager*> managerInUse{skeletalModelManager, &manager};
    std::unique_ptr<ModelNode> tree;
};

TEST_F(GlWormTreeTest, WormGlowsAndCarriesTheClubInItsOwnWood) {
    Parcon parcon;
    ASSERT_TRUE(parcon.Load("data\\m\\tree.txt", false));
    ParconCursor cursor(parcon.root);
    ASSERT_TRUE(cursor.NextList());
    ParconCursor list(cursor.CurrentList());
    tree = std::make_unique<ModelNode>();
    ASSERT_TRUE(tree->Load(list));
    ASSERT_EQ(tree->children.count, 1);
    tree->UpdateModelEffects(true);
    ASSERT_NE(tree->currentEffect, nullptr);
    tree->Update(0, nullptr);

    RenderDevice& d = *device;
    d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kTreeSky, 1.0f, 0);
    // From above and in front, far enough back to see the club past the worm's head.
    ApplyPerspective(d, Vec3{24, 34, 56}, Vec3{0, -34, -56}, 60, 1, 1, 1000, 0, 0, kWidth, kHeight, kWidth, kHeight);
    d.SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    d.SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    SetCulling(false);
    const Mat34 world = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
    tree->Render(world, 63, 0, 1, nullptr, 1, false, true);
    const std::vector<uint32_t> pixels = Colours(d);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));

    // The worm's body (seen over its spine) under the glow.
    const uint32_t back = WorldPixel(pixels, {18, 0, 0});
    EXPECT_GT(Channel(back, 8), Channel(back, 16) + 80) << std::hex << back;

    // The club's knob, where the tree puts it: red over blue like the wood, not green.
    ModelNode* club = tree->children[0];
    Mat34 clubWorld = world;
    club->GetBoneWorldMatrix(clubWorld, nullptr);
    Vec3 knob{5.5f, 0, 0};
    clubWorld.Transform(&knob);
    EXPECT_GT(knob.x, 40) << "past the worm's head";
    const uint32_t wood = WorldPixel(pixels, knob);
    EXPECT_GT(Channel(wood, 16), Channel(wood, 0) + 30) << std::hex << wood;
    EXPECT_GE(Channel(wood, 16), Channel(wood, 8)) << std::hex << wood;
    EXPECT_NE(wood, kTreeSky);
}

}  // namespace
