// The HUD lies over the world: in a frame of the game, every draw in perspective (the location, its
// actors and effects) is made before the HUD's first draw, so nothing of the world covers it.

#include "game/demo_run.h"

#include <memory>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "foundation/draw/texture_ref.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_image_list.h"
#include "platform/render/render_device.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {

using demo_run::DemoRun;
using demo_run::RunApart;

// A Null backend that keeps, for each draw, whether it was drawn in perspective and its first
// stage's texture.
class DrawOrderBackend : public NullBackend {
public:
    struct Drawn {
        bool perspective;
        uint32_t texture0;
    };
    void Draw(const DrawCall& call, const DrawState& state) override {
        const bool pretransformed = (call.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
        // w depends on the vertex only under a perspective projection; the 2D passes keep w = 1.
        const bool perspective =
            !pretransformed && (state.clip[12] != 0.0f || state.clip[13] != 0.0f || state.clip[14] != 0.0f);
        draws.push_back({perspective, state.stageTextures[0]});
        NullBackend::Draw(call, state);
    }
    std::vector<Drawn> draws;
};

DrawOrderBackend* recorder = nullptr;

std::unique_ptr<NullBackend> MakeRecorder() {
    auto made = std::make_unique<DrawOrderBackend>();
    recorder = made.get();
    return made;
}

using demo_run::InGame;

// The backend's texture of a picture of a widget of the HUD; 0 when it has none.
uint32_t HudPictureTexture(const char* widget, const char* picture) {
    GUIWindow* hud = guiManager.FindVisibleWindow("main");
    GUIObject* found = hud ? hud->FindWidget(widget, 0) : nullptr;
    if (!found) return 0;
    for (int32_t i = 0; i < found->images.images.count; ++i) {
        const GUIImage* image = found->images.images[i];
        if (!image || image->name != picture) continue;
        float uv[8];
        const Texture* texture = image->GetTexture(uv);
        return texture && renderDevice ? renderDevice->BackendTexture(texture->handle) : 0;
    }
    return 0;
}

class HudDrawOrderTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
        demo_run::nullBackendMaker = MakeRecorder;
    }
    void TearDown() override { demo_run::nullBackendMaker = nullptr; }
    TempFolder home_{"veltor_hud_draw_order"};
};

TEST_F(HudDrawOrderTest, TheWorldIsDrawnBeforeTheHudInEveryFrameOfPlay) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        ASSERT_NE(recorder, nullptr);
        // The title gives way on Enter; the hero choice (H) takes Velt on F1, and Enter begins.
        run.BeginQuickGame();
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
        // The shore's scene, walked down to, plays without the HUD; it shows once the scene ends.
        demo_run::WalkToTheShoreScene(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars != 0.0f; }, 300)) << "no scene at the shore";
        uint32_t hudSheet = 0;
        const auto hudDrawn = [&] {
            hudSheet = HudPictureTexture("life", "frame");
            if (!hudSheet) return false;
            for (const auto& drawn : recorder->draws)
                if (drawn.texture0 == hudSheet) return true;
            return false;
        };
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (guiManager.cutSceneBars == 0.0f && hudDrawn()) return true;
                recorder->draws.clear();
                return false;
            },
            1200))
            << "the HUD did not show after the scene";
        // Frames of play, the enemies about: in each, the world first, then the HUD over it.
        for (int frame = 0; frame < 90; ++frame) {
            recorder->draws.clear();
            run.Frame();
            const auto& draws = recorder->draws;
            size_t hud = draws.size();
            for (size_t i = 0; i < draws.size(); ++i)
                if (draws[i].texture0 == hudSheet) {
                    hud = i;
                    break;
                }
            ASSERT_LT(hud, draws.size()) << "frame " << run.frames << " draws no HUD";
            size_t world = 0;
            for (size_t i = 0; i < hud; ++i) world += draws[i].perspective ? 1 : 0;
            ASSERT_GT(world, 0u) << "frame " << run.frames << " draws no world before its HUD";
            for (size_t i = hud; i < draws.size(); ++i)
                ASSERT_FALSE(draws[i].perspective) << "frame " << run.frames << ": draw " << i << " of " << draws.size()
                                                   << " is in perspective, after the HUD's first draw (" << hud << ")";
        }
    });
}

}  // namespace
