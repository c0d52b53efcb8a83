#pragma once
// A current location for the registered conditions and actions: a dynamic-object grid over
// -500 .. 500, test actors placed in it, and elements made from the registry's declarations with
// their values given in order.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_element.h"
#include "events/dialogue/flag_set.h"
#include "foundation/math/fast_math.h"
#include "game/session/game_session.h"
#include "level/dynamic_object_manager.h"
#include "world/location/location.h"

namespace event_fixture {

// An actor with a size, a death switch and item names in its inventory and on its body.
class TestActor : public Actor {
public:
    float GetRadius() override { return radius; }
    bool IsDead() override { return dead; }
    Item* FindCarriedItemByName(const char* name) override { return Holds(carried, name); }
    Item* FindEquippedItemByName(const char* name) override { return Holds(worn, name); }

    float radius = 0.0f;
    bool dead = false;
    std::vector<std::string> carried, worn;

private:
    // Any non-null item stands for "found"; the callers only test for one.
    Item* Holds(const std::vector<std::string>& names, const char* name) {
        for (const std::string& held : names)
            if (held == name) return reinterpret_cast<Item*>(this);
        return nullptr;
    }
};

// A parameter value: a number for the numeric types, a text for STRING, FLAG and FILENAME; none
// leaves the parameter without a value.
struct Value {
    Value() : none(true) {}
    Value(int v) : number(v) {}
    Value(double v) : number(v) {}
    Value(const char* t) : text(t) {}
    double number = 0.0;
    const char* text = nullptr;
    bool none = false;
};

inline void SetValue(ActionParam& param, const Value& value) {
    if (value.none) return;
    const int type = param.DeclaredType();
    switch (type) {
        case kParamInt:
        case kParamBool: param.SetInt(static_cast<int32_t>(value.number), type); break;
        case kParamPoint: param.SetPoint(static_cast<int32_t>(value.number), type); break;
        case kParamObject: param.SetObject(static_cast<int32_t>(value.number)); break;
        case kParamCharacter: param.SetCharacter(static_cast<uint32_t>(value.number)); break;
        case kParamFloat: param.SetFloat(static_cast<float>(value.number)); break;
        case kParamFileName: param.SetFileName(value.text); break;
        case kParamString:
        case kParamFlag: param.SetString(value.text, type); break;
        default: break;
    }
}

class EventFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitMathTables();  // the distance tests' square roots
        actionRegistry.Destroy();
        ActionRegistry::Build();
        location.dynamicObjects->SetGrid(4, 4);
        gameSession.currentLocation = &location;
        globalFlags.Destroy();
    }
    void TearDown() override {
        gameSession.currentLocation = nullptr;
        globalFlags.Destroy();
        actionRegistry.Destroy();
    }

    TestActor* Place(const Vec3& position, float radius = 0.0f) {
        auto* actor = new TestActor;
        actor->position = position;
        actor->radius = radius;
        location.dynamicObjects->Add(actor, true);
        return actor;
    }
    TestActor* PlaceHero(const Vec3& position) {
        TestActor* hero = Place(position);
        location.hero = hero;
        return hero;
    }

    // The element's points, each id at its position.
    static void AddPoint(BehaviourElement& element, int32_t id, const Vec3& position) {
        EventPoint point;
        point.id = id;
        point.SetBase(position);
        element.points.points.push_back(point);
    }
    static void Fill(BehaviourElement& element, const ActionGroup* group, const char* name,
                     std::initializer_list<Value> values) {
        element.descriptor = ActionRegistry::FindDescriptor(group, name);
        ASSERT_NE(element.descriptor, nullptr) << name;
        element.in = element.descriptor->in;
        size_t index = 0;
        for (const Value& value : values) SetValue(element.in.at(index++), value);
    }
    // A top-level event of the condition, or a child event under parent.
    BehaviourEvent* Condition(const char* name, std::initializer_list<Value> values, BehaviourEvent* parent = nullptr) {
        auto event = std::make_unique<BehaviourEvent>();
        Fill(*event, actionRegistry.conditions, name, values);
        event->parent = parent;
        if (parent) parent->events.push_back(event.get());
        else owned.push_back(event.get());
        return event.release();
    }
    // An action of the event (a new top-level one without an event).
    BehaviourAction* Action(const char* name, std::initializer_list<Value> values, BehaviourEvent* event = nullptr) {
        if (!event) event = Condition("OnLoad", {});
        auto* action = new BehaviourAction;
        event->actions.push_back(action);
        action->parent = event;
        Fill(*action, actionRegistry.actions, name, values);
        return action;
    }
    static int Run(BehaviourElement* element, int* state = nullptr) { return ActionRegistry::Invoke(element, state); }

    Location location;

private:
    struct Owned {
        ~Owned() {
            for (BehaviourEvent* event : events) delete event;
        }
        void push_back(BehaviourEvent* event) { events.push_back(event); }
        std::vector<BehaviourEvent*> events;
    } owned;
};

}  // namespace event_fixture
