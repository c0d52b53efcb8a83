// Flags that change the world: however a flag is set, the current location checks its quests again
// in the next frame.

#include "app/shell/location_flags.h"

#include <gtest/gtest.h>

#include "characters/objects/destructible_object.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/quest_log.h"
#include "game/session/game_session.h"
#include "level/dynamic_object_manager.h"
#include "world/hero_control_fixture.h"

namespace {

// A barrel without a model: it plays no animation.
class Barrel : public DestructibleObject {
public:
    bool PlayAnimationSimple(const char*, float, float, float) override { return true; }
};

TEST(LocationFlags, AFlagSetBetweenFramesFinishesItsQuestInTheNextFrame) {
    struct Case {
        const char* name;
        void (*setFlag)(Location&);
    };
    const Case cases[] = {
        {"a barrel whose death opens the gate is broken",
         [](Location& location) {
             auto* barrel = new Barrel;
             barrel->position = {50.0f, 0.0f, 50.0f};
             barrel->flagsOnDie.Append(globalFlags.Find("gateOpen", true));
             location.dynamicObjects->Add(barrel, true);
             barrel->TakeDamage(1000.0f, Vec3{0.0f, 0.0f, 0.0f}, nullptr, 0, 0, 0);
             ASSERT_TRUE(barrel->IsDead());
         }},
        {"the cheat box sets the flag", [](Location&) { gameSession.RunCheat("flag gateOpen"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hero_test::HeroScene scene;
        gameSession.currentLocation = &scene.location;
        Quest* quest = questLog.GetOrAdd("gate");
        quest->required.Append(globalFlags.Find("gateOpen", true));
        scene.location.Update();  // the check a new location asks for runs here
        ASSERT_EQ(quest->completed, 0);

        c.setFlag(scene.location);
        EXPECT_EQ(globalFlags.Lookup("gateOpen", nullptr), 1);
        EXPECT_EQ(quest->completed, 0) << "the check waits for the frame";
        scene.location.Update();
        EXPECT_EQ(quest->completed, 1);

        gameSession.currentLocation = nullptr;
        questLog.Destroy();
        globalFlags.Destroy();
    }
}

}  // namespace
