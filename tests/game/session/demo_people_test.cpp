// The demo's people as a player meets them, played by the mouse through the program's window
// procedure (demo_run.h): the hero, hurt, talks to the smith and is healed.

#include "game/demo_run.h"

#include "characters/actor/actor.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_people {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::RunApart;

Actor* Named(const char* name) {
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->ownName == name)
            if (Actor* actor = AsActor(object); actor && !actor->IsDead()) return actor;
    return nullptr;
}

class DemoPeopleTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    }
    TempFolder home_{"veltor_demo_people"};
};

TEST_F(DemoPeopleTest, TheSmithHealsTheHeroWhoTalksToHim) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        Actor* hero = Hero();
        Actor* smith = Named("smith");
        ASSERT_TRUE(hero && smith);

        // Hurt, the hero talks to him: the talk heals him before it opens.
        hero->SetHitPoints(hero->maxHitPoints * 0.3f);
        const float hurt = hero->hitPoints;
        ASSERT_LT(hurt, hero->maxHitPoints);
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (guiManager.FindVisibleWindow("dialog_view") || guiManager.FindVisibleWindow("actor_list")) return true;
                if (hero->actionState & Actor::kActionIdle)
                    run.ClickWorld({smith->position.x, smith->position.y + 10.0f, smith->position.z});
                return false;
            },
            900))
            << "the smith's talk did not open";
        EXPECT_EQ(hero->hitPoints, hero->maxHitPoints) << "the smith's talk did not heal the hero (he had " << hurt << ")";
    });
}

}  // namespace demo_people
}  // namespace
