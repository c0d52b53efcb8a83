// The actions on actors: the low-life floor an event sets and clears, a demon let go, and the teller
// of a dialogue, each with its actor by id or from the triggering event.

#include <gtest/gtest.h>

#include "characters/companions/demon.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/notes_manager.h"
#include "events/event_fixture.h"

namespace {
namespace actor_actions {

using event_fixture::EventFixture;

class ActorActions : public EventFixture {
protected:
    void TearDown() override {
        notesManager.Destroy();
        EventFixture::TearDown();
    }
    // A callable event of the id that sets the global flag "floor".
    void CallableEvent(int32_t id) {
        BehaviourManager& manager = *location.behaviours;
        auto* callable = new BehaviourEvent;
        callable->id = id;
        callable->descriptor = ActionRegistry::FindDescriptor(actionRegistry.conditions, "OnCall");
        manager.events.push_back(callable);
        auto* action = new BehaviourAction;
        action->parent = callable;
        Fill(*action, actionRegistry.actions, "SetGlobalFlag", {"floor", 1});
        callable->actions.push_back(action);
        manager.BuildIdIndex();
    }
};

TEST_F(ActorActions, TheLowLifeFloorHoldsOnceAndRunsItsEventOnce) {
    CallableEvent(9);
    auto* actor = Place({0, 0, 0});
    actor->SetLocation(&location);
    actor->SetHitPoints(80.0f);
    EXPECT_EQ(Run(Action("SetHpLimit", {actor->id, 0.5, 9})), 1);
    EXPECT_FLOAT_EQ(actor->lowLifeFraction, 0.5f);

    actor->SetHitPoints(30.0f);  // a blow from 80% down to 30%
    EXPECT_FLOAT_EQ(actor->hitPoints, 50.0f);
    EXPECT_EQ(globalFlags.Lookup("floor", nullptr), 1);
    EXPECT_EQ(actor->lowLifeFraction, 0.0f);
    EXPECT_EQ(actor->lowLifeEvent, 0);
    globalFlags.Destroy();
    actor->SetHitPoints(20.0f);  // the floor went with the first blow
    EXPECT_FLOAT_EQ(actor->hitPoints, 20.0f);
    EXPECT_EQ(globalFlags.Lookup("floor", nullptr), 0);

    // From the triggering event's object; cleared, the floor no longer holds.
    BehaviourAction* set = Action("SetHpLimit", {-1, 0.9, 9});
    set->parent->eventObject = actor;
    EXPECT_EQ(Run(set), 1);
    BehaviourAction* clear = Action("ClearHpLimit", {-1});
    clear->parent->eventObject = actor;
    EXPECT_EQ(Run(clear), 1);
    actor->SetHitPoints(10.0f);
    EXPECT_FLOAT_EQ(actor->hitPoints, 10.0f);
    EXPECT_EQ(globalFlags.Lookup("floor", nullptr), 0);

    // No actor of that id, no event object, or no location: the action waits.
    EXPECT_EQ(Run(Action("SetHpLimit", {actor->id + 1, 0.5, 9})), 0);
    EXPECT_EQ(Run(Action("ClearHpLimit", {-1})), 0);
    gameSession.currentLocation = nullptr;
    EXPECT_EQ(Run(Action("ClearHpLimit", {actor->id})), 0);
}

TEST_F(ActorActions, AFreedDemonLeavesItsMasterAndShowsFully) {
    auto* master = Place({0, 0, 0});
    auto* demon = new Demon;
    location.dynamicObjects->Add(demon, true);
    demon->master = master;
    master->summoned.emplace_back(demon);
    demon->SetAlpha(0.2f);

    // An actor without the demon bit is no demon.
    EXPECT_EQ(Run(Action("DemonFree", {master->id})), 0);
    EXPECT_EQ(Run(Action("DemonFree", {demon->id})), 1);
    EXPECT_EQ(demon->master, nullptr);
    EXPECT_TRUE(master->summoned.empty());
    EXPECT_EQ(demon->targetAlpha, 255);

    BehaviourAction* fromEvent = Action("DemonFree", {-1});
    fromEvent->parent->eventObject = master;
    EXPECT_EQ(Run(fromEvent), 0);
    fromEvent->parent->eventObject = demon;
    EXPECT_EQ(Run(fromEvent), 1);
}

TEST_F(ActorActions, TheTellerOfADialogueIsTheActorsNameAndTheDialogueIsFinished) {
    Dialogue* talk = notesManager.GetOrAddNote("talk", true);
    ASSERT_NE(talk, nullptr);
    auto* actor = Place({0, 0, 0});
    actor->SetOwnName("miller");

    // A cutscene waits for an actor that does not exist yet, and for a known dialogue.
    EXPECT_EQ(Run(Action("SetDialogToldBy", {actor->id + 1, "talk"})), 0);
    EXPECT_EQ(Run(Action("SetDialogToldBy", {actor->id, "nothing"})), 0);
    EXPECT_NE(talk->state, 2);
    EXPECT_EQ(Run(Action("SetDialogToldBy", {actor->id, "talk"})), 1);
    EXPECT_EQ(talk->toldBy, "miller");
    EXPECT_EQ(talk->state, 2);
}

}  // namespace actor_actions
}  // namespace
