// The guardian's coming and going as a player sees it, in one game of Velt (the whole program,
// headless, driven by keys and clicks, demo_run.h): when the game begins the guardian joins the hero
// and sinks to the ground where it stands ("collapse"), drawn until the fall ends, and only then
// leaves; a click on the HUD's helper button calls it, and it comes up behind the hero ("arise"),
// drawn as it rises; a second click sends it away the same way it left at the start.

#include "game/demo_run.h"

#include <cmath>
#include <map>
#include <string>

#include "characters/actor/actor.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_helper_rises {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::InGame;
using demo_run::Playing;
using demo_run::RunApart;

// What the frames of one of the guardian's comings or goings showed: how many frames it was drawn in
// playing each motion.
using HelperSeen = std::map<std::string, int>;

// Notes the frame's motion of the guardian when the renderer draws it.
void NoteWhenDrawn(Actor* guardian, HelperSeen& seen) {
    if (guardian && guardian->IsVisibleInPass()) ++seen[Playing(guardian)];
}

int FramesDrawn(const HelperSeen& seen) {
    int frames = 0;
    for (const auto& [motion, count] : seen) frames += count;
    return frames;
}

// The guardian the demo places beside the entry, while it stands in the location.
Actor* GuardianStanding() {
    if (!Here() || !Here()->dynamicObjects) return nullptr;
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->definitionName == "guardian") return AsActor(object);
    return nullptr;
}

// Frames until the hero's first helper place stands in the wanted state (placed or kept), noting each
// frame what the guardian plays while the renderer draws it; false when the limit passes first.
bool WatchTheGuardianUntil(DemoRun& run, int32_t wanted, int limit, HelperSeen& seen) {
    return run.FramesUntil(
        [&] {
            NoteWhenDrawn(GuardianStanding(), seen);
            return Hero() && Hero()->helpers[0] && Hero()->HelperState(0) == wanted;
        },
        limit);
}

class DemoHelperRisesTest : public demo_run::DemoTest {
protected:
    DemoHelperRisesTest() : DemoTest("veltor_demo_helper_rises") {}
};

TEST_F(DemoHelperRisesTest, TheGuardianFallsAsItLeavesAndRisesWhenCalled) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.BeginQuickGame();
        HelperSeen start;
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                NoteWhenDrawn(GuardianStanding(), start);
                return InGame();
            },
            600))
            << "no game after the hero choice";
        // The guardian finds the hero beside the entry, joins it and leaves to wait for a call, but
        // falls to the ground first, where the player sees it.
        ASSERT_TRUE(WatchTheGuardianUntil(run, Actor::kHelperKept, 30 * 30, start))
            << "the guardian never joined the hero and left";
        EXPECT_GT(start["collapse"], 10) << "the joining guardian left without falling in sight; drawn "
                                         << testing::PrintToString(start);
        Actor* guardian = Hero()->helpers[0];
        EXPECT_EQ(GuardianStanding(), nullptr) << "the guardian stands on in the location once it fell";
        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the intro never ended";
        run.Frames(10);
        EXPECT_EQ(Hero()->HelperState(0), Actor::kHelperKept) << "the fallen guardian came back uncalled";

        // The HUD's helper button calls it: it comes up behind the hero, drawn as it rises.
        ASSERT_TRUE(run.ClickWidget("main", "helper0"));
        ASSERT_EQ(Hero()->HelperState(0), Actor::kHelperPlaced) << "the helper button did not call the guardian";
        // It rises behind the hero as the camera sees it: further from the eye than the hero.
        const Vec3 eye = Here()->camera.Eye();
        const auto fromEye = [&](const Vec3& at) { return std::hypot(at.x - eye.x, at.z - eye.z); };
        const float beyondTheHero = fromEye(guardian->position) - fromEye(Hero()->position);
        HelperSeen called;
        ASSERT_FALSE(run.FramesUntil(
            [&] {
                NoteWhenDrawn(guardian, called);
                return Hero()->HelperState(0) != Actor::kHelperPlaced;
            },
            3 * 30))
            << "the called guardian left again";
        EXPECT_GT(called["arise"], 5) << "the called guardian did not rise in sight; drawn "
                                      << testing::PrintToString(called);
        EXPECT_GT(FramesDrawn(called), 60) << "the called guardian was not drawn behind the hero";
        EXPECT_GT(beyondTheHero, 0.0f) << "the guardian rose between the hero and the eye, not behind the hero";
        EXPECT_NE(Playing(guardian), "arise") << "the guardian was still rising after three seconds";

        // A second click sends it away: it falls where it stands, drawn while it falls, and is gone.
        ASSERT_TRUE(run.ClickWidget("main", "helper0", 1, 1));
        HelperSeen sent;
        ASSERT_TRUE(WatchTheGuardianUntil(run, Actor::kHelperKept, 5 * 30, sent))
            << "the helper button did not send the guardian away";
        EXPECT_GT(sent["collapse"], 10) << "the guardian sent away vanished instead of falling in sight; drawn "
                                        << testing::PrintToString(sent);
        EXPECT_EQ(GuardianStanding(), nullptr) << "the guardian sent away stands on in the location";
    });
}

}  // namespace demo_helper_rises
}  // namespace
