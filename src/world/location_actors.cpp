// Deaths, living counts and the hero's start experience.

#include "world/location.h"

void Location::OnActorDied(GameObject*, bool) {}

int32_t Location::CountLivingActors(uint32_t) const { return 0; }

void Location::SetStartExperience(int32_t) {}
