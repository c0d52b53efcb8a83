// The demo's world keys as a player meets them in one play (demo_run.h: the whole program on the
// repository's data/, headless, fed keys and clicks): running tires the hero in the valley, but the
// ridge's camp is a hamlet where he rests as he goes, the stamina bar not falling as he runs there.

#include <cmath>
#include <string>

#include "game/demo_run.h"

#include "characters/actor/actor.h"
#include "events/active_box.h"
#include "events/slide_show.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "level/level_object_manager.h"
#include "screens/hud/gui_hud_bars.h"
#include "world/location/location.h"

namespace {
namespace demo_world_keys {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::RunApart;

class DemoWorldKeysTest : public demo_run::DemoTest {
protected:
    DemoWorldKeysTest() : DemoTest("veltor_demo_world_keys") {}
};

bool InLocation(const char* name) { return Here() && Here()->baseName && std::string(Here()->baseName) == name; }

bool SlidesShown() {
    for (GUIWindow* window : guiManager.visibleStack)
        if (dynamic_cast<SlideShowWindow*>(window)) return true;
    return false;
}

// The share of the stamina bar the HUD shows (as last drawn).
float StaminaShown() {
    auto* bar = dynamic_cast<GUIStaminaBar*>(DemoRun::VisibleWidget("main", "stamina"));
    return bar ? bar->fraction : -1.0f;
}

bool Running() {
    return (Hero()->actionState & Actor::kActionRunning) && Here()->cutsceneBlend == 0.0f;
}

// Walks the hero by clicks on open ground toward the point, a short way at a time, until it is within
// reach; false when the frames run out. Places where the pointer points at something (an item, a
// creature, the portal) or at a window are passed over, since a click there would use them.
// everyFrame runs after each frame.
bool WalkWatching(DemoRun& run, float x, float z, float reach, int frames, const std::function<void()>& everyFrame = {}) {
    return run.FramesUntil(
        [&] {
            if (everyFrame) everyFrame();
            Actor* hero = Hero();
            const float dx = x - hero->position.x, dz = z - hero->position.z;
            const float distance = std::hypot(dx, dz);
            if (distance < reach) return true;
            // A hero standing looking about is as free to go as one standing still.
            if (!(hero->actionState & (Actor::kActionIdle | Actor::kActionBoring))) return false;
            for (const float ahead : {100.0f, 60.0f, 30.0f})
                for (const float aside : {0.0f, 0.5f, -0.5f}) {
                    const float step = std::min(distance, ahead) / distance;
                    const float px = hero->position.x + (dx - aside * dz) * step;
                    const float pz = hero->position.z + (dz + aside * dx) * step;
                    const auto shown = run.ScreenPointOf({px, Here()->TerrainHeightAt(px, pz), pz});
                    if (!shown) continue;
                    run.MoveTo(shown->first, shown->second);
                    if (!guiManager.mouseFree || Here()->cursorObject.Get() || Here()->areaObject) continue;
                    run.Click(shown->first, shown->second, 1, 1, 1);
                    return false;
                }
            return false;
        },
        frames);
}

// Runs along the way and tells how far the stamina bar moved over the frames the hero ran.
struct RunSeen {
    int runningFrames = 0;
    float least = 2.0f, first = -1.0f, last = -1.0f;
    void Note() {
        if (!Running()) return;
        const float shown = StaminaShown();
        if (first < 0.0f) first = shown;
        last = shown;
        least = std::min(least, shown);
        ++runningFrames;
    }
};

TEST_F(DemoWorldKeysTest, RunningTiresTheHeroInTheValleyButNotInTheRidgeCamp) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_GT(StaminaShown(), 0.9f) << "the HUD shows no full stamina bar";

        // R switches running on; the hero runs up the valley to the portal and tires.
        run.Strike("r");
        ASSERT_TRUE(Hero()->runWish) << "R did not switch running on";
        auto* portal = dynamic_cast<ActiveBox*>(Here()->levelObjects->FindByName("portal", ActiveBox::kKindBit));
        ASSERT_NE(portal, nullptr);
        Vec3 stand;
        portal->EntryPosition(stand, nullptr);
        RunSeen valley;
        const Vec3 start = Hero()->position;
        // Away from the fighters up the road and back first, then to the portal.
        ASSERT_TRUE(WalkWatching(run, start.x + 200.0f, start.z, 30.0f, 600, [&] { valley.Note(); }))
            << "the hero did not run east";
        ASSERT_TRUE(WalkWatching(run, start.x, start.z, 20.0f, 600, [&] { valley.Note(); }))
            << "the hero did not run back";
        ASSERT_TRUE(WalkWatching(run, stand.x, stand.z, 40.0f, 900, [&] { valley.Note(); }))
            << "the hero never came to the portal";
        ASSERT_GT(valley.runningFrames, 60) << "the hero hardly ran in the valley";
        EXPECT_LT(valley.least, valley.first - 0.05f) << "running in the valley does not tire the hero";

        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (InLocation("ridge")) return true;
                if (!(Hero()->actionState & Actor::kActionIdle) || Here()->heroFadeTimer != 0.0f) return false;
                run.ClickWorld({portal->position.x, portal->position.y + 60.0f, portal->position.z}, 1);
                return false;
            },
            600))
            << "a click on the portal did not lead to the ridge";
        ASSERT_TRUE(run.FramesUntil(SlidesShown, 30)) << "the ridge's greeting did not show";
        run.Strike("esc");
        ASSERT_TRUE(run.FramesUntil([] { return !SlidesShown(); }, 60)) << "Esc did not end the ridge's greeting";
        run.Frames(60);  // the hero fades in

        // On the ridge the hero runs to the camp and back, twice, and does not tire.
        ASSERT_TRUE(Hero()->runWish) << "the hero no longer runs";
        const Vec3 arrival = Hero()->position;
        RunSeen ridge;
        for (int leg = 0; leg < 4; ++leg)
            ASSERT_TRUE(WalkWatching(run, arrival.x + (leg % 2 == 0 ? 90.0f : 30.0f), arrival.z, 20.0f, 300, [&] { ridge.Note(); }))
                << "the hero did not run to the camp and back";
        ASSERT_GT(ridge.runningFrames, 20) << "the hero hardly ran on the ridge";
        EXPECT_GE(ridge.least, ridge.first) << "running on the ridge tires the hero";

    });
}

}  // namespace demo_world_keys
}  // namespace
