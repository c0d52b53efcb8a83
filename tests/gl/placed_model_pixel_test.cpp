// The demo tree and door placed as MODEL objects and drawn on headless GL: the tree's sway moves the
// crown, so two animation times give different pictures; the door's lock box is small beside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "app/textures/texture_manager.h"
#include "demo_models.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/random.h"
#include "support/data_folder.h"
#include "foundation/draw/texture_ref.h"
#include "gl_test_util.h"
#include "models/placed/animated_model.h"
#include "models/mesh/mesh_model_cache.h"
#include "models/definitions/model_definition_cache.h"
#include "models/placed/placed_model.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "platform/render/render_types.h"
#include "platform/render_test_util.h"
#include "support/model_definition_cache_probe.h"
#include "support/random_table_aside.h"
#include "support/scoped_value.h"
#include "world/location/location.h"
#include "support/pixels.h"

namespace {

constexpr uint32_t kModelSky = 0xFF203040u;

class GlPlacedModelTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        if (HasFatalFailure()) return;
        textureManager.device = device.get();
        const std::filesystem::path repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        for (const char* name : {"tree.model", "door.model"})
            folder.Write(std::string("data\\models\\demo\\") + name, ReadFile(repository / "data/models/demo" / name));
        folder.Write("data\\models\\demo\\door\\door.anim", ReadFile(repository / "data/models/demo/door/door.anim"));
        for (const DemoModel& model : DemoModels()) {
            const std::string path = model.path;
            if (path.find("tree/") != std::string::npos || path.find("door/") != std::string::npos ||
                path.find("lockbox") != std::string::npos || path.find("crate_") != std::string::npos)
                folder.Write("data/" + path, model.make());
        }
    }
    void TearDown() override {
        tree.reset();  // gives the models and textures back while the device lives
        door.reset();
        textureManager.Clear();
        textureManager.device = nullptr;
        GlDrawTest::TearDown();
        EXPECT_TRUE(meshModelCache.models.empty());
        EXPECT_TRUE(ModelDefinitionCacheProbe::Files().empty());
    }
    std::vector<uint32_t> Draw() { return Draw(*tree); }
    std::vector<uint32_t> Draw(PlacedModel& model) {
        RenderDevice& d = *device;
        d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kModelSky, 1.0f, 0);
        ApplyPerspective(d, Vec3{0, 50, 220}, Vec3{0, 0, -1}, 60, 1, 1, 1000, 0, 0, kWidth, kHeight, kWidth, kHeight);
        d.SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
        d.SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
        d.SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFFFFFFFFu);
        EXPECT_TRUE(model.CheckVisible());
        model.Render(1, 0, 0, 0);
        return Colours(d);
    }

    DataFolder folder;
    SkeletalModelManager skeletalModels;  // the door is skeletal
    ScopedValue<SkeletalModelManager*> skeletalModelsInUse{skeletalModelManager, &skeletalModels};
    Location location;
    std::unique_ptr<PlacedModel> tree;
    std::unique_ptr<PlacedModel> door;
    ScopedValue<double> keepFrameTime{frameTime};
};

TEST_F(GlPlacedModelTest, TheSwayingTreeLooksDifferentAtTwoTimes) {
    // The tree's size is drawn at random: from the runtime's first state, whatever ran before.
    RandomTableAside tableAside;
    CrtSeed(1);
    tree = std::make_unique<PlacedModel>();
    ASSERT_TRUE(tree->Load("data\\models\\demo\\tree.model", 0));
    tree->SetLocation(&location);
    location.lightColour.packed = 0xFFFFFFFFu;  // stored lighting: full light on every vertex
    tree->ComputeLighting();
    ASSERT_TRUE(tree->PlayAnimation("idle", -1, 1.0f, 0, 0, false));
    frameTime = 0.1;
    tree->Animate();
    const std::vector<uint32_t> first = Draw();
    frameTime = 0.6;
    tree->Animate();
    const std::vector<uint32_t> second = Draw();
    ASSERT_EQ(first.size(), static_cast<size_t>(kWidth * kHeight));
    const auto drawn = std::count_if(first.begin(), first.end(), [](uint32_t c) { return c != kModelSky; });
    EXPECT_GT(drawn, 100) << "the tree covers part of the picture";
    int differing = 0;
    for (size_t i = 0; i < first.size(); ++i) differing += first[i] != second[i];
    EXPECT_GT(differing, 10) << "the crown moved";
}

// The door's lock box, a sub-model drawn at the door's scale, covers a small patch of the picture
// beside the shut door: a box as wide as the door would cover about half as much as the door.
TEST_F(GlPlacedModelTest, TheDoorsLockBoxIsSmallBesideTheDoor) {
    door = std::make_unique<PlacedModel>();
    ASSERT_TRUE(door->Load("data\\models\\demo\\door.model", 0)) << (door->loadProblem ? door->loadProblem : "");
    ASSERT_EQ(door->children.count, 1) << "the door has its lock box";
    PlacedModel& box = *door->children[0];
    location.lightColour.packed = 0xFFFFFFFFu;
    for (PlacedModel* model : {door.get(), &box}) {
        model->SetLocation(&location);
        model->ComputeLighting();
    }
    frameTime = 0.0;  // the swing's start: the door shut, facing the camera
    door->Animate();
    box.Animate();
    auto covered = [](const std::vector<uint32_t>& picture) {
        return std::count_if(picture.begin(), picture.end(), [](uint32_t c) { return c != kModelSky; });
    };
    const auto leaf = covered(Draw(*door));
    const auto lock = covered(Draw(box));
    EXPECT_GT(leaf, 100) << "the door covers part of the picture";
    EXPECT_GT(lock, 0) << "the lock box is drawn";
    EXPECT_LT(lock * 10, leaf) << "the lock box covers " << lock << " pixels beside the door's " << leaf;
}

}  // namespace
