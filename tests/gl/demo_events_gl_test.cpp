// The demo location's events as they run there: the smith's quest (after the talk that starts it, the
// hero coming back to the smith with a sword mends the blade, and the next look at the quests finds
// it complete; neither the sword without the talk nor the talk without coming back finishes it), and
// the lake shore's cutscene, which flies the camera along its path.

#include <gtest/gtest.h>

#include "characters/actor/actor.h"
#include "characters/objects/dynamic_object.h"
#include "demo_location_gl.h"
#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/quest_log.h"
#include "game/session/game_session.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"

namespace demo_events_tests {

class DemoEventsGl : public DemoLocationGlTest {
protected:
    DemoEventsGl() : DemoLocationGlTest(64, 64) {}
    // The events name their functions and the objects their kinds as the game registers them.
    void SetUp() override {
        DemoLocationGlTest::SetUp();
        if (IsSkipped()) return;
        RegisterCharacterKinds();
        RegisterItemKinds();
        actionRegistry.Destroy();
        ActionRegistry::Build();
    }
    void TearDown() override {
        actionRegistry.Destroy();
        gameSession.currentLocation = nullptr;
        questLog.Destroy();
        globalFlags.Destroy();
        DemoLocationGlTest::TearDown();
    }
};

TEST_F(DemoEventsGl, ASwordBroughtBackAfterTheTalkFinishesTheQuest) {
    ASSERT_TRUE(questLog.LoadFile("data\\config\\quests.txt"));
    Quest* quest = questLog.Find("mend_blade");
    ASSERT_NE(quest, nullptr);
    Location location;
    LoadDemo(location);
    gameSession.currentLocation = &location;
    DynamicObject* smith = nullptr;
    for (DynamicObject* object : location.dynamicObjects->objects)
        if (object->CopyRawName() == "smith") smith = object;
    ASSERT_NE(smith, nullptr);

    auto* hero = new Actor;  // the location owns it
    hero->hitPoints = hero->maxHitPoints = 50.0f;
    location.dynamicObjects->Add(hero, true);
    location.hero = hero;
    auto* sword = dynamic_cast<Item*>(DynamicObjectManager::CreateByName("data\\items\\weapons\\sword.weapon", 0, nullptr));
    ASSERT_NE(sword, nullptr);
    hero->carriedItems.Append(sword);

    BehaviourManager& events = *location.behaviours;
    events.Start();
    const Vec3 atSmith{smith->position.x + 30.0f, smith->position.y, smith->position.z};
    const Vec3 away{smith->position.x + 400.0f, smith->position.y, smith->position.z};
    const struct {
        const char* what;
        bool met;
        Vec3 at;
        bool mended;
    } steps[] = {
        {"a sword at the smith before the talk", false, atSmith, false},
        {"the talk, the sword elsewhere", true, away, false},
        {"back at the smith with it", true, atSmith, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.met) globalFlags.GetOrAdd("smith_met", 1, nullptr);
        hero->SetPosition(step.at);
        for (int frame = 0; frame < 3; ++frame) {
            events.ProcessQueues();
            questLog.Update();
        }
        EXPECT_EQ(globalFlags.Lookup("blade_mended", nullptr), step.mended ? 1 : 0);
        EXPECT_EQ(quest->completed, step.mended ? 1 : 0);
    }
    EXPECT_EQ(globalFlags.Lookup("smith_paid", nullptr), 1) << "the quest's own flag";
}

TEST_F(DemoEventsGl, TheShoreSceneFliesTheCamera) {
    Location location;
    LoadDemo(location);
    gameSession.currentLocation = &location;
    BehaviourManager& events = *location.behaviours;
    const BehaviourEvent* shore = nullptr;
    for (const BehaviourEvent* event : events.events)
        if (event->name && *event->name == "Lake shore") shore = event;
    ASSERT_NE(shore, nullptr);
    ASSERT_FALSE(shore->points.points.empty());
    ASSERT_NE(location.camera.FindPath("shore"), nullptr) << "the flight is kept with the events";

    auto* hero = new Actor;  // the location owns it
    hero->hitPoints = hero->maxHitPoints = 50.0f;
    location.dynamicObjects->Add(hero, true);
    location.hero = hero;
    hero->SetPosition(Vec3{shore->points.points[0].base.x + 600.0f, shore->points.points[0].base.y,
                           shore->points.points[0].base.z});
    events.Start();
    events.ProcessQueues();
    EXPECT_FALSE(location.camera.IsPathPlaying("shore")) << "nobody at the shore";
    hero->SetPosition(shore->points.points[0].base);
    events.ProcessQueues();
    EXPECT_TRUE(events.HasActiveCutscene(nullptr));
    EXPECT_TRUE(location.camera.IsPathPlaying("shore"));
}

}  // namespace demo_events_tests
