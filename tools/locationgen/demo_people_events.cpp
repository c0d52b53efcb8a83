// The smith's hail: when the hero first comes within a few steps of him, the smith speaks two lines
// above his head (dialogue entries smith_hail_@01 and _@02, voiced by data\speech\smith_hail_@NN.wav,
// which mediagen makes), the second only when the voice of the first has ended.

#include "demo_people_events.h"

#include <initializer_list>

#include "characters/ai/behaviour_command.h"
#include "characters/objects/dynamic_object.h"
#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "level/dynamic_object_manager.h"
#include "world/location/location.h"

namespace {

constexpr int kHailPoint = 20;      // the smith's place, a point of this event alone
constexpr int kHailReach = 60;      // nearer than the road past him, so a passer-by is not hailed
constexpr int kCylinderHeight = 400;

// The smith's behaviour: each line shown above his head and waited for until its voice ends.
BehaviourCommandList* HeadLines(std::initializer_list<const char*> lines) {
    auto* list = new BehaviourCommandList;
    for (const char* line : lines)
        for (const char* command : {"SHOW_HEAD_DIALOG", "WAIT_FOR_HEAD_DIALOG"}) {
            BehaviourCommand& step = list->commands.emplace_back();
            step.name = command;
            step.flags = static_cast<uint32_t>(BehaviourCommandCode(command));
            step.SetStringArg(0, line);
        }
    return list;
}

}  // namespace

bool AddSmithHail(Location& location, BehaviourManager& manager) {
    const DynamicObject* smith = nullptr;
    for (const DynamicObject* object : location.dynamicObjects->objects)
        if (object->ownName == "smith") smith = object;
    if (!smith) return true;
    auto* hail = new BehaviourEvent;
    manager.events.push_back(hail);
    hail->name = "Smith hails";
    hail->identifiers = &manager.identifiers;
    EventPoint at;
    at.id = kHailPoint;
    at.SetBase(smith->position);
    hail->points.points.push_back(at);

    hail->descriptor = ActionRegistry::FindDescriptor(actionRegistry.conditions, "HeroNearPoint");
    if (!hail->descriptor) return false;
    hail->in = hail->descriptor->in;
    hail->in.at(0).SetPoint(kHailPoint, hail->in.at(0).DeclaredType());
    hail->in.at(1).SetInt(kHailReach, hail->in.at(1).DeclaredType());
    hail->in.at(2).SetString("", hail->in.at(2).DeclaredType());
    for (size_t i = 3; i < 6; ++i) hail->in.at(i).SetInt(0, hail->in.at(i).DeclaredType());
    hail->in.at(6).SetInt(kCylinderHeight, hail->in.at(6).DeclaredType());

    auto* speak = new BehaviourAction;
    hail->actions.push_back(speak);
    speak->parent = hail;
    speak->name = "Hail the hero";
    speak->identifiers = &manager.identifiers;
    speak->descriptor = ActionRegistry::FindDescriptor(actionRegistry.actions, "SetBehaviour");
    if (!speak->descriptor) return false;
    speak->in = speak->descriptor->in;
    speak->in.at(0).SetObject(smith->id);
    speak->in.at(1).SetBehaviour(HeadLines({"smith_hail_@01", "smith_hail_@02"}), false);
    hail->AfterLoad();
    return true;
}
