// A player clicks where a placed model's walkable area lies under the pointer (the whole program,
// headless, by the pointer and a click, demo_run.h). Most of the demo's models carry no walkable surface, so
// the test gives one a small area, as a model with a paths mesh builds it. While the pointer rests
// there, the area is made anew and the model stays; the click is then read by the hero's control
// before the frame picks again, and what the last pick found reads as nothing rather than as a
// triangle of the area that went. The next pick finds the new area.

#include "game/demo_run.h"

#include <optional>
#include <utility>
#include <vector>

#include "app/shell/shell_state.h"
#include "foundation/containers/weak_ref.h"
#include "gui/manager/gui_manager.h"
#include "level/area.h"
#include "level/level_object_manager.h"
#include "models/placed/placed_model.h"
#include "support/temp_folder.h"
#include "world/editor/demo_walk_area.h"
#include "world/location/location.h"

namespace {
namespace demo_picked_area {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::InGame;
using demo_run::RunApart;

constexpr uint32_t kAreaColour = 0x50123456u;
constexpr int kEdge = 20;

// A press and a release of the left button where the pointer already rests, without moving it: the
// frame of the press reads it before it picks again.
void PressWhereThePointerRests(DemoRun& run, int x, int y) {
    PlatformEvent down;
    down.type = PlatformEventType::MouseDown;
    down.x = x;
    down.y = y;
    down.value = 1;
    down.clicks = 1;
    run.Post(down);
    run.Frames(1);
    PlatformEvent up = down;
    up.type = PlatformEventType::MouseUp;
    run.Post(up);
    run.Frames(3);
}

TEST(PickedAreaTest, AClickAfterTheAreaUnderThePointerWasMadeAnewReadsNothingOfTheOldOne) {
    if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    TempFolder home{"veltor_picked_area"};
    RunApart(home.path / "run", [](DemoRun& run) {
        run.BeginQuickGame();
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ended";
        LevelObjectManager& objects = *Here()->levelObjects;

        // A placed model in view, given a walkable area, with the pointer resting on that area.
        PlacedModel* model = nullptr;
        std::pair<int, int> point;
        std::vector<PlacedModel*> inView;
        for (LevelObject* object : objects.CurrentPassList())
            if (auto* candidate = dynamic_cast<PlacedModel*>(object);
                candidate && (object->kindMask & LevelObject::kKindModel) && !candidate->pathArea)
                inView.push_back(candidate);
        for (PlacedModel* candidate : inView) {
            demo_walk_area::GiveWalkableArea(*candidate, kAreaColour);
            const std::optional<std::pair<int, int>> shown = run.ScreenPointOf(candidate->pathArea->triangles[0].centre);
            // Away from the screen's edges, where a resting pointer would turn the view.
            if (shown && (shown->first < kEdge || shown->second < kEdge || shown->first > displayWidth - kEdge ||
                          shown->second > displayHeight - kEdge)) {
                candidate->pathArea.reset();
                continue;
            }
            if (shown) run.MoveTo(shown->first, shown->second, 2);
            // Under a window the press would be the window's.
            if (shown && objects.pickedAreaObject == candidate && guiManager.mouseFree) {
                model = candidate;
                point = *shown;
                break;
            }
            candidate->pathArea.reset();
        }
        ASSERT_NE(model, nullptr) << "the pointer rests on no model's walkable area";
        ASSERT_EQ(static_cast<AreaTriangle*>(objects.pickedAreaElement), &model->pathArea->triangles[0]);

        // The area made anew while the model stays; the old one is gone.
        const WeakRef<Area> old = model->pathArea.get();
        demo_walk_area::GiveWalkableArea(*model, kAreaColour);
        ASSERT_FALSE(old);
        EXPECT_EQ(static_cast<AreaTriangle*>(objects.pickedAreaElement), nullptr)
            << "the last pick still names a triangle of the area that went";
        PressWhereThePointerRests(run, point.first, point.second);

        // The frames since have picked again: the new area. The press sent the hero walking onto it and
        // the view follows him, so the pointer is brought back onto where the area shows now.
        const std::optional<std::pair<int, int>> now = run.ScreenPointOf(model->pathArea->triangles[0].centre);
        ASSERT_TRUE(now) << "the area went out of view";
        run.MoveTo(now->first, now->second, 1);
        const AreaTriangle* picked = objects.pickedAreaElement;
        ASSERT_NE(picked, nullptr) << "the pointer's pick finds no walkable area";
        EXPECT_EQ(picked->owner, model->pathArea.get());
    });
}

}  // namespace demo_picked_area
}  // namespace
