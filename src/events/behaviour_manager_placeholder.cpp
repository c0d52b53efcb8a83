#include "events/behaviour_manager_placeholder.h"

bool BehaviourManager::HasActiveCutscene(bool* breakable) const {
    if (!cutsceneActive) return false;
    if (breakable && cutsceneBreakable) *breakable = true;
    return true;
}

void BehaviourManager::Load(ParconCursor& /*root*/) { keptText.clear(); }

void BehaviourManager::Write(FILE* /*file*/) const {}
// Saved state: there are no events yet, so the list stays empty and reading takes nothing.
void BehaviourManager::WriteSave(ChunkWriter& /*writer*/) {}

void BehaviourManager::ReadSave(Chunk* /*list*/) {}

void BehaviourManager::ResetQueues() {}
