#include "events/behaviour_manager_placeholder.h"

bool BehaviourManager::HasActiveCutscene(bool* breakable) const {
    if (!cutsceneActive) return false;
    if (breakable && cutsceneBreakable) *breakable = true;
    return true;
}

// Saved state: there are no events yet, so the list stays empty and reading takes nothing.
void BehaviourManager::WriteSave(ChunkWriter& /*writer*/) {}

void BehaviourManager::ReadSave(Chunk* /*list*/) {}

void BehaviourManager::ResetQueues() {}
