#include "events/behaviour_manager_placeholder.h"

#include "foundation/stand_in_trace.h"

bool BehaviourManager::HasActiveCutscene(bool* breakable) const {
    if (!cutsceneActive) return false;
    if (breakable && cutsceneBreakable) *breakable = true;
    return true;
}

void BehaviourManager::Start() { TraceStandIn("BehaviourManager::Start"); }

void BehaviourManager::ProcessQueues() { TraceStandIn("BehaviourManager::ProcessQueues"); }
