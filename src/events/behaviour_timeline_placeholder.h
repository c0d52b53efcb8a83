#pragma once
// Stand-in for the editor drawing of the behaviour manager's cutscene timelines and state texts
// until the event editor lands: there is nothing to draw yet.

#include "events/behaviour_manager_placeholder.h"

inline void BehaviourManager::DrawTimelines() {}
inline void BehaviourManager::DrawCutsceneState() {}
