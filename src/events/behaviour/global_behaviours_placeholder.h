#pragma once
// Stand-in until the location's global behaviours land in the behaviour manager: the command lists
// stored without an actor, by slot id (below -2), per manager. Nothing runs them yet.

#include <cstdint>

class BehaviourCommandList;
class BehaviourManager;

// Takes the list; an earlier list of the slot is destroyed.
void SetGlobalBehaviour(BehaviourManager* manager, int32_t id, BehaviourCommandList* list);
// Destroys the slot's list; an empty slot changes nothing.
void RemoveGlobalBehaviour(BehaviourManager* manager, int32_t id);
// The slot's list, or null.
BehaviourCommandList* FindGlobalBehaviour(BehaviourManager* manager, int32_t id);
// Destroys every list of the manager.
void ClearGlobalBehaviours(BehaviourManager* manager);
