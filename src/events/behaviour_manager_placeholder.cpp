#include "events/behaviour_manager_placeholder.h"

bool BehaviourManager::HasActiveCutscene(bool* breakable) const {
    if (!cutsceneActive) return false;
    if (breakable && cutsceneBreakable) *breakable = true;
    return true;
}
