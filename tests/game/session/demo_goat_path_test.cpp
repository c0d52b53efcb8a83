// The goat path as a player meets it (the whole program headless on the repository's data,
// demo_run.h): a bar keeps the hero off its box at the foot of the valley's escarpment until the
// lever by the portal is pulled; then the box asks whether to go up; yes takes the
// hero to the back of the ridge's shed, where he arrives at the way down's own arrival point rather
// than where its users stand, with the valley kept in memory; the way down brings him back beside the
// goat path.

#include "game/demo_run.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "events/active_box.h"
#include "events/path_control_box.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "level/level_object_manager.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_goat_path {

using demo_run::ClickWhereTheWorldShows;
using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::RunApart;

bool InLocation(const char* name) { return Here() && Here()->baseName && std::string(Here()->baseName) == name; }

// The named level object of the location the hero stands in; null when none.
LevelObject* Named(const char* name) { return Here() ? Here()->levelObjects->FindByName(name, 0) : nullptr; }

// Where the named object stands.
Vec3 PlaceOf(const char* name) {
    Vec3 at{0, 0, 0};
    if (LevelObject* object = Named(name)) object->GetWorldPosition(at);
    return at;
}

float Across(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Clicks on the gateway box whenever the hero stands idle, or on the ground on the way to where its
// users stand, and answers its question yes, until the hero stands in the other location; false when
// he never does.
bool GoThrough(DemoRun& run, const char* box, const char* to) {
    return run.FramesUntil(
        [&] {
            if (InLocation(to) && Hero() && Here()->heroFadeTimer == 0.0f) return true;
            if (guiManager.FindVisibleWindow("gateway")) {
                run.Strike("enter", 5);
                return false;
            }
            auto* gateway = dynamic_cast<ActiveBox*>(Named(box));
            if (!gateway || !Hero() || !(Hero()->actionState & Actor::kActionIdle) || Here()->heroFadeTimer != 0.0f)
                return false;
            Vec3 stand;
            gateway->EntryPosition(stand, nullptr);
            std::vector<Vec3> points;
            for (const float height : {60.0f, 40.0f, 20.0f})
                points.push_back({gateway->position.x, gateway->position.y + height, gateway->position.z});
            const Vec3 from = Hero()->position;
            for (const float part : {0.8f, 0.6f, 0.4f, 0.2f})
                points.push_back({from.x + (stand.x - from.x) * part, stand.y, from.z + (stand.z - from.z) * part});
            ClickWhereTheWorldShows(run, points);
            return false;
        },
        2400);
}

bool ValleyInMemory() {
    return std::any_of(gameSession.visited.begin(), gameSession.visited.end(),
                       [](const Location* location) { return location->baseName && std::string(location->baseName) == "demo"; });
}

class DemoGoatPathTest : public demo_run::DemoTest {
protected:
    DemoGoatPathTest() : DemoTest("veltor_demo_goat_path") {}
};

// In one game: held off the barred goat path, the lever pulled, up the goat path (the question answered yes), arriving on the ridge at the way
// down's arrival point, the valley still in memory; then down again, arriving beside the goat path.
TEST_F(DemoGoatPathTest, TheLeverUnbarsTheGoatPathWhichLeadsToTheBackOfTheShedAndBack) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_NE(dynamic_cast<ActiveBox*>(Named("goat_path")), nullptr) << "the valley has no goat path";

        // Barred: the hero walks toward the path's foot but is held off before it.
        const Vec3 foot = PlaceOf("goat_path_stand");
        auto* bar = dynamic_cast<PathControlBox*>(Named("goat_bar"));
        ASSERT_TRUE(bar && bar->IsLocked()) << "the goat path is not barred from the start";
        EXPECT_FALSE(demo_run::WalkToward(run, foot.x, foot.z, 20.0f, 900)) << "the bar did not hold the hero off";
        EXPECT_GT(Across(Hero()->position, foot), 30.0f) << "the hero stands at the barred path's foot";

        // The lever by the portal opens the bar: walked back to, then clicks on it, or on the ground on
        // the way to it.
        const Vec3 leverAt = PlaceOf("lever");
        ASSERT_TRUE(demo_run::WalkToward(run, leverAt.x + 60.0f, leverAt.z, 40.0f, 2400)) << "the hero did not get back to the lever";
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (!bar->IsLocked()) return true;
                auto* lever = dynamic_cast<ActiveBox*>(Named("lever"));
                if (!lever || !(Hero()->actionState & Actor::kActionIdle)) return false;
                Vec3 at;
                lever->GetWorldPosition(at);
                std::vector<Vec3> points;
                for (const float height : {40.0f, 25.0f}) points.push_back({at.x, at.y + height, at.z});
                const Vec3 from = Hero()->position;
                for (const float part : {0.6f, 0.4f, 0.2f})
                    points.push_back({from.x + (at.x - from.x) * part, at.y, from.z + (at.z - from.z) * part});
                ClickWhereTheWorldShows(run, points);
                return false;
            },
            3000))
            << "the lever did not open the goat path's bar";
        ASSERT_TRUE(demo_run::WalkToward(run, foot.x, foot.z, 40.0f, 2400))
            << "the hero did not reach the goat path; he stands at " << Hero()->position.x << " " << Hero()->position.z;
        ASSERT_TRUE(GoThrough(run, "goat_path", "ridge"))
            << "the goat path did not lead to the ridge; the hero stands at " << Hero()->position.x << " " << Hero()->position.z;
        run.Frames(10);
        const Vec3 arrival = PlaceOf("ridge_shed_way_arrival"), stand = PlaceOf("ridge_shed_way_stand");
        EXPECT_LT(Across(Hero()->position, arrival), 30.0f) << "the hero did not arrive at the way down's arrival point";
        EXPECT_GT(Across(Hero()->position, stand), 40.0f) << "the hero arrived where the way down's users stand";
        EXPECT_TRUE(ValleyInMemory()) << "the valley was unloaded though the goat path keeps it";

        const Vec3 back = PlaceOf("ridge_shed_way_stand");
        ASSERT_TRUE(demo_run::WalkToward(run, back.x, back.z, 30.0f, 900)) << "the hero did not reach the way down";
        ASSERT_TRUE(GoThrough(run, "ridge_shed_way", "demo")) << "the way down did not lead to the valley";
        run.Frames(10);
        EXPECT_LT(Across(Hero()->position, PlaceOf("goat_path_arrival")), 30.0f)
            << "the hero did not arrive at the goat path's arrival point";
    });
}

}  // namespace demo_goat_path
}  // namespace
