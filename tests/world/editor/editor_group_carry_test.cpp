// A designer makes a group of a placed model and carries it in the editor, by the program's own
// input on the demo: the walkable area the model carries goes along with the group.

#include "game/demo_run.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "game/session/game_session.h"
#include "level/level_object_manager.h"
#include "level/object_container.h"
#include "models/placed/placed_model.h"
#include "support/temp_folder.h"
#include "world/editor/demo_editor.h"
#include "world/editor/demo_walk_area.h"
#include "world/location/location.h"

namespace {
namespace editor_group_carry {

using demo_run::DemoRun;
using demo_run::RunApart;

Location* Here() { return gameSession.currentLocation; }

bool EditorLive() { return Here() && Here()->hero && !guiManager.IsMenuModeOn() && Here()->editMode; }

void Key(DemoRun& run, const char* key, bool down) {
    PlatformEvent event;
    event.type = down ? PlatformEventType::KeyDown : PlatformEventType::KeyUp;
    event.scanCode = demo_run::ScanCodeOf(key);
    run.Post(event);
}

Vec3 WorldPosition(LevelObject& object) {
    Vec3 at;
    object.GetWorldPosition(at);
    return at;
}

TEST(EditorGroupCarryTest, AGroupCarriedInTheEditorTakesItsMembersWalkableAreaAlong) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    demo_run::extraSwitches = demo_editor::Switches();
    TempFolder home{"veltor_editor_group_carry"};
    RunApart(home.path / "run", [](DemoRun& run) {
        // The demo location loaded from the console is a designer's: the editor is on from its first
        // update.
        demo_editor::LoadTheDemoInTheEditor(run);
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(run.FramesUntil(EditorLive, 600)) << "no location with the editor on";
        // Alt alone: no tool, the objects are the editor's.
        Key(run, "lalt", true);
        run.Frames(1);
        Key(run, "lalt", false);
        run.Frames(2);
        ASSERT_EQ(Here()->editorTool, 0);

        // With Ctrl held the pointer points out a placed model in view.
        Key(run, "lctrl", true);
        std::vector<PlacedModel*> inView;
        for (LevelObject* object : Here()->levelObjects->CurrentPassList())
            if (auto* model = dynamic_cast<PlacedModel*>(object); model && (object->kindMask & LevelObject::kKindModel))
                inView.push_back(model);
        PlacedModel* model = nullptr;
        std::pair<int, int> pointer;
        for (PlacedModel* candidate : inView) {
            const Vec3 at = WorldPosition(*candidate);
            for (float up : {5.0f, 15.0f, 30.0f}) {
                const std::optional<std::pair<int, int>> point = run.ScreenPointOf({at.x, at.y + up, at.z});
                if (!point) continue;
                run.MoveTo(point->first, point->second, 2);
                if (Here()->hoveredObject != candidate->id) continue;
                model = candidate;
                pointer = *point;
                break;
            }
            if (model) break;
        }
        ASSERT_NE(model, nullptr) << "Ctrl points out no placed model";
        demo_walk_area::GiveWalkableArea(*model, 0x50123456u);

        // S makes a group of it; a click takes the group up.
        run.Strike("s", 2);
        ASSERT_NE(model->groupLink, nullptr) << "S made no group of the model";
        ObjectContainer* group = model->GetContainer();
        run.Click(pointer.first, pointer.second, 1, 1, 1);
        Key(run, "lctrl", false);
        run.Frames(1);
        ASSERT_EQ(Here()->EditorSelection(), group) << "Ctrl and a click did not take the group up";

        const Vec3 from = WorldPosition(*model);
        for (int i = 1; i <= 4; ++i) run.MoveTo(pointer.first - 20 * i, pointer.second + 15 * i, 1);
        const Vec3 to = WorldPosition(*model);
        ASSERT_GT(std::hypot(to.x - from.x, to.z - from.z), 20.0f) << "the group does not follow the pointer";
        const Vec3& corner = model->pathArea->vertices[0];
        EXPECT_NEAR(corner.x, to.x, 0.01f) << "the walkable area stayed behind";
        EXPECT_NEAR(corner.y, to.y + 20.0f, 0.01f);
        EXPECT_NEAR(corner.z, to.z, 0.01f);
    });
    demo_run::extraSwitches.clear();
}

}  // namespace editor_group_carry
}  // namespace
