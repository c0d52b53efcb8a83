// The editor's markers as a designer meets them: the program started with "-editor" on the demo and the
// demo location loaded from the console. A frame of the editor draws the marker model of every marker
// object in view (the portal's and the lever's boxes, the light, the path-control box, the lake's
// water marker), each with its own texture.

#include "game/demo_run.h"

#include <memory>
#include <set>
#include <string>

#include "game/session/game_session.h"
#include "level/level_object_manager.h"
#include "models/mesh/mesh_model.h"
#include "models/objects/model_object.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"
#include "support/temp_folder.h"
#include "world/editor/demo_editor.h"
#include "world/location/location.h"

namespace {
namespace editor_markers {

using demo_run::DemoRun;
using demo_run::RunApart;

// A Null backend that keeps the first stage's texture of every draw.
class TextureRecorder : public NullBackend {
public:
    void Draw(const DrawCall& call, const DrawState& state) override {
        textures.insert(state.stageTextures[0]);
        NullBackend::Draw(call, state);
    }
    std::set<uint32_t> textures;
};

TextureRecorder* recorder = nullptr;

std::unique_ptr<NullBackend> MakeRecorder() {
    auto made = std::make_unique<TextureRecorder>();
    recorder = made.get();
    return made;
}

// The backend's texture of the marker's model; 0 when it has none.
uint32_t MarkerTexture(const ModelObject& marker) {
    const Mesh* mesh = marker.model ? marker.model->meshes : nullptr;
    const Texture* texture = mesh ? mesh->material.texture : nullptr;
    return texture && renderDevice ? renderDevice->BackendTexture(texture->handle) : 0;
}

TEST(EditorMarkersTest, EveryMarkerInViewShowsItsModel) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    demo_run::extraSwitches = demo_editor::Switches();
    demo_run::nullBackendMaker = MakeRecorder;
    TempFolder home{"veltor_editor_markers"};
    RunApart(home.path / "run", [](DemoRun& run) {
        demo_editor::LoadTheDemoInTheEditor(run);
        if (testing::Test::HasFatalFailure()) return;
        run.Frames(3);
        recorder->textures.clear();
        run.Frame();
        Location* here = gameSession.currentLocation;
        ASSERT_NE(here->levelObjects, nullptr);
        std::set<std::string> shown;
        const LevelObjectList& markers = here->levelObjects->markers;
        for (int32_t i = 0; i < markers.count; ++i) {
            auto* marker = dynamic_cast<ModelObject*>(markers[i]);
            if (!marker || !marker->model || !marker->visibleInPass[0]) continue;
            char kind[32] = {};
            marker->GetTypeName(kind);
            const uint32_t texture = MarkerTexture(*marker);
            ASSERT_NE(texture, 0u) << kind << " " << marker->model->fileName << " has no texture";
            EXPECT_EQ(recorder->textures.count(texture), 1u) << kind << " \"" << marker->name
                                                              << "\" is in view but its marker does not show";
            shown.insert(kind);
        }
        EXPECT_EQ(shown.count("DEV_ACTIVE_BOX"), 1u) << "the portal is not in the editor's first view";
    });
    demo_run::nullBackendMaker = nullptr;
    demo_run::extraSwitches.clear();
}

}  // namespace editor_markers
}  // namespace
