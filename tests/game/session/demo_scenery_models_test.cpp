// The scenery's model definitions as a person sees them in the demo location (demo_run.h): the small
// trees' leaves drift over their crowns while the tall trees' leaves stay in place.

#include "game/demo_run.h"
#include "game/demo_magic.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "level/level_object_manager.h"
#include "models/definitions/model_definition.h"
#include "models/definitions/model_definition_file.h"
#include "models/mesh/material_state.h"
#include "models/mesh/sub_mesh.h"
#include "models/placed/animated_model.h"
#include "models/placed/placed_model.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "support/temp_folder.h"

namespace {
namespace demo_scenery_models {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::RunApart;

// Records, for every mesh draw (world vertices with a normal, a colour and one texture), the texture
// bound and the first vertex's texture coordinates.
struct UvSeen {
    uint32_t texture;
    float u, v;
};

class UvRecordingBackend : public NullBackend {
public:
    void Draw(const DrawCall& call, const DrawState& state) override {
        if ((call.fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW && (call.fvf & D3DFVF_NORMAL) && call.vertexCount > 0 &&
            call.stride >= 36) {
            float uv[2];
            std::memcpy(uv, call.vertices + 28, sizeof uv);
            draws.push_back({state.stageTextures[0], uv[0], uv[1]});
        }
        NullBackend::Draw(call, state);
    }
    std::vector<UvSeen> draws;
};

// The first-vertex coordinates of the draws with one of the textures in the next frame.
std::set<std::pair<float, float>> NextFramesUv(DemoRun& run, const std::set<uint32_t>& textures) {
    auto* recorder = static_cast<UvRecordingBackend*>(demo_run::backend);
    recorder->draws.clear();
    run.FrameTrace();
    std::set<std::pair<float, float>> seen;
    for (const UvSeen& draw : recorder->draws)
        if (textures.count(draw.texture)) seen.insert({draw.u, draw.v});
    return seen;
}

// The demo location's trees of one alternative of tree.model.
std::vector<PlacedModel*> Trees(int alternative) {
    std::vector<PlacedModel*> trees;
    const LevelObjectList& objects = Here()->levelObjects->objects;
    for (int32_t i = 0; i < objects.count; ++i) {
        auto* placed = dynamic_cast<PlacedModel*>(objects[i]);
        if (!placed || !placed->definition || !placed->definition->file) continue;
        if (placed->definition->index == alternative &&
            placed->definition->file->name.find("tree.model") != std::string::npos)
            trees.push_back(placed);
    }
    return trees;
}

class DemoSceneryModelsTest : public demo_run::DemoTest {
protected:
    DemoSceneryModelsTest() : DemoTest("veltor_demo_scenery_models") {}
};

// In one game: the small trees' crowns are drawn with their leaf picture sliding over them from frame
// to frame (the drawn coordinates grow a little every frame), while the tall trees' shimmering
// crowns keep their pictures in place.
TEST_F(DemoSceneryModelsTest, SmallTreesLeavesDriftOverTheirCrowns) {
    demo_run::nullBackendMaker = [] { return std::unique_ptr<NullBackend>(std::make_unique<UvRecordingBackend>()); };
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());

        ASSERT_FALSE(Trees(1).empty()) << "the demo location has no small tree";
        const uint32_t drift = demo_run::DrawnAs("data\\models\\demo\\tree\\tree_leaves");
        ASSERT_NE(drift, 0u) << "the small trees' leaf picture does not load";

        // A small tree in view: its crown is drawn with the drifting leaves; over half a second the
        // picture slides on, both across and down (the coordinates grow), a little every frame.
        std::set<std::pair<float, float>> first;
        run.FramesUntil([&] { return !(first = NextFramesUv(run, {drift})).empty(); }, 300);
        ASSERT_FALSE(first.empty()) << "no small tree's crown is drawn with its drifting leaves";
        std::set<std::pair<float, float>> last = first;
        int moves = 0;
        for (int frame = 0; frame < 15; ++frame) {
            const auto seen = NextFramesUv(run, {drift});
            if (seen.empty()) continue;
            moves += seen != last;
            last = seen;
        }
        EXPECT_GE(moves, 12) << "the small trees' leaves stand still on their crowns";
        ASSERT_EQ(last.size(), first.size()) << "the small trees in view changed while the camera stood";
        // Every crown's picture moves alike, so the first crown in order stays first.
        EXPECT_GT(last.begin()->first, first.begin()->first + 0.01f) << "the leaves do not drift across";
        EXPECT_GT(last.begin()->second, first.begin()->second + 0.004f) << "the leaves do not drift down";
        EXPECT_LT(last.begin()->first, first.begin()->first + 0.1f) << "the leaves race rather than drift";

        // The tall trees' shimmering crowns keep their pictures in place.
        for (PlacedModel* tree : Trees(0)) {
            SubMesh* crown = tree->instance ? tree->instance->GetAt(1) : nullptr;
            ASSERT_TRUE(crown && crown->materialState);
            EXPECT_EQ(crown->materialState->uvOffsets, nullptr) << "a tall tree's leaves drift";
        }
    });
    demo_run::nullBackendMaker = nullptr;
}

}  // namespace demo_scenery_models
}  // namespace
