// The registered conditions over a small grid of actors: the proximity cylinders, the hero's items,
// the kind and state masks, the negation of the parent's condition and the flag waits.

#include <gtest/gtest.h>

#include "events/event_fixture.h"

namespace {
namespace conditions {

using event_fixture::EventFixture;
using event_fixture::TestActor;

// Point 1 at the origin; around it: a hero, one actor 25 above and one 26 above, a large actor whose
// edge reaches 60, a dead one; point 2 far off with two actors of one kind and a nearer dead one.
class EventConditions : public EventFixture {
protected:
    void SetUp() override {
        EventFixture::SetUp();
        hero = PlaceHero({0, 0, 5});
        above25 = Place({10, 25, 0});
        above26 = Place({10, 26, 0});
        large = Place({100, 0, 0}, 40.0f);
        dead = Place({5, 0, 5});
        dead->dead = true;
        far1 = Place({-300, 0, -290});  // 10 from point 2
        far2 = Place({-300, 0, -280});  // 20 from point 2
        far2->kindMask |= kOddKind;
        stateless = Place({-300, 0, -295});  // nearest, but in no state the mask lets through
        stateless->actionState = 0x80;
    }

    // Runs the condition with the two points; the event object it named, or null.
    bool Test(BehaviourEvent* event, GameObject** object = nullptr) {
        AddPoint(*event, 1, {0, 0, 0});
        AddPoint(*event, 2, {-300, 0, -300});
        const bool fired = Run(event) != 0;
        if (object) *object = event->eventObject;
        return fired;
    }

    static constexpr uint32_t kOddKind = 0x00100000;
    TestActor *hero, *above25, *above26, *large, *dead, *far1, *far2, *stateless;
};

TEST_F(EventConditions, ProximityTestsFireOnTheirCylinderAndNameTheObject) {
    struct Case {
        const char* name;
        BehaviourEvent* event;
        GameObject* expected;  // null: does not fire
    };
    hero->carried = {"key"};
    hero->worn = {"ring"};
    const Case cases[] = {
        // Height 0 is 50: 25 above is inside, 26 outside.
        {"25 above", Condition("ActorNearPoint", {above25->id, 1, 20, 0}), above25},
        {"26 above", Condition("ActorNearPoint", {above26->id, 1, 20, 0}), nullptr},
        {"26 above, height 60", Condition("ActorNearPoint", {above26->id, 1, 20, 60}), above26},
        // A large actor counts from its edge: 100 - 40 = 60.
        {"edge reaches", Condition("ActorNearPoint", {large->id, 1, 60, 0}), large},
        {"edge short", Condition("ActorNearPoint", {large->id, 1, 59, 0}), nullptr},
        {"hero id -2 is no object", Condition("ActorNearPoint", {-2, 1, 100, 0}), nullptr},
        {"dead", Condition("ActorNearPoint", {dead->id, 1, 100, 0}), nullptr},
        {"unknown point", Condition("ActorNearPoint", {above25->id, 9, 100, 0}), nullptr},
        // The hero: position alone, then with items (inventory, worn) and "...without item".
        {"hero", Condition("HeroNearPoint", {1, 10, event_fixture::Value(), 0, 0, 0, 0}), hero},
        {"hero far", Condition("HeroNearPoint", {1, 4, event_fixture::Value(), 0, 0, 0, 0}), nullptr},
        {"item, no search", Condition("HeroNearPoint", {1, 10, "key", 0, 0, 0, 0}), nullptr},
        {"item, no search, without", Condition("HeroNearPoint", {1, 10, "key", 0, 0, 1, 0}), hero},
        {"carried", Condition("HeroNearPoint", {1, 10, "key", 1, 0, 0, 0}), hero},
        {"carried, searched on body", Condition("HeroNearPoint", {1, 10, "key", 0, 1, 0, 0}), nullptr},
        {"worn", Condition("HeroNearPoint", {1, 10, "ring", 1, 1, 0, 0}), hero},
        {"carried, without", Condition("HeroNearPoint", {1, 10, "key", 1, 0, 1, 0}), nullptr},
        {"missing, without", Condition("HeroNearPoint", {1, 10, "axe", 1, 1, 1, 0}), hero},
        // Any kind names the nearest that the state mask lets through; a kind mask narrows.
        {"any kind", Condition("ActorTypeNearPoint", {2, 30, 0, 0}), far1},
        {"one kind", Condition("ActorTypeNearPoint", {2, 30, static_cast<int>(kOddKind), 0}), far2},
        {"none in range", Condition("ActorTypeNearPoint", {2, 5, 0, 0}), nullptr},
    };
    for (const Case& c : cases) {
        GameObject* object = nullptr;
        EXPECT_EQ(Test(c.event, &object), c.expected != nullptr) << c.name;
        EXPECT_EQ(object, c.expected) << c.name;
    }
}

TEST_F(EventConditions, OnFalseNegatesTheParentAndAsksForItsRecheck) {
    BehaviourEvent* holds = Condition("OnLoad", {});
    EXPECT_EQ(Run(Condition("_OnFalse", {1}, holds)), 0);

    BehaviourEvent* waits = Condition("WaitForGlobalFlag", {"door"});
    BehaviourEvent* looping = Condition("_OnFalse", {1}, waits);
    BehaviourEvent* once = Condition("_OnFalse", {0}, waits);
    int state = 0;
    EXPECT_EQ(Run(looping, &state), 1);
    EXPECT_EQ(state, 1);
    state = 0;
    EXPECT_EQ(Run(once, &state), 1);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(Run(Condition("_OnFalse", {1})), 0) << "no parent";
}

TEST_F(EventConditions, FlagWaitsAndTheFixedAnswers) {
    BehaviourEvent* global = Condition("WaitForGlobalFlag", {"door"});
    EXPECT_EQ(Run(global), 0) << "a flag never set waits";
    globalFlags.GetOrAdd("door", 1, nullptr);
    EXPECT_EQ(Run(global), 1);
    EXPECT_EQ(Run(Condition("WaitForGlobalFlag", {event_fixture::Value()})), 1) << "no name holds at once";

    BehaviourEvent* parent = Condition("OnLoad", {});
    parent->AddFlag("lever");  // named by the parent's elements: present, still clear
    BehaviourEvent* child = Condition("WaitForParentFlag", {"lever"}, parent);
    EXPECT_EQ(Run(child), 0);
    parent->flags->GetOrAdd("lever", 1, nullptr);
    EXPECT_EQ(Run(child), 1);
    EXPECT_EQ(Run(Condition("WaitForParentFlag", {"lever"})), 0) << "no parent";

    EXPECT_EQ(Run(Condition("OnLoad", {})), 1);
    EXPECT_EQ(Run(Condition("OnAttackOnActor", {1, 0})), 0);
}

}  // namespace conditions
}  // namespace
