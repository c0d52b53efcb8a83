/*
 * Puts a hand-built event into the manager's running list by address and takes it out on
 * destruction, so the manager must outlive the object.
 */
#pragma once
// A cutscene that runs in a behaviour manager until the object goes: its one action never finishes.

#include <algorithm>

#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"

class RunningCutscene {
public:
    explicit RunningCutscene(BehaviourManager& manager_, int breakEvent = 0) : manager(manager_) {
        descriptor.name = "Hold";
        descriptor.callback = [](ActionParamList*, ActionParamList*, Location*, EventPointList*, EventPointList*,
                                 FlagSet*, BehaviourElement*, int*) { return 0; };
        auto* action = new BehaviourAction;
        action->descriptor = &descriptor;
        action->parent = &event;
        event.actions.push_back(action);
        event.cutScene = 1;
        event.breakEvent = breakEvent;
        manager.runningCutscenes.push_back(&event);
    }
    ~RunningCutscene() {
        // Matches by address; if the event has already left the list, nothing is erased.
        auto& list = manager.runningCutscenes;
        list.erase(std::remove(list.begin(), list.end(), &event), list.end());
    }
    // The list and the action point at this object's own members, so it must stay in place.
    RunningCutscene(const RunningCutscene&) = delete;
    RunningCutscene& operator=(const RunningCutscene&) = delete;

    BehaviourManager& manager;
    // Declared before event, so destroyed after it: the event's action points here.
    ActionDescriptor descriptor;
    BehaviourEvent event;
};
