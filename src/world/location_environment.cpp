// Environment zones painted on the terrain: the zone under the hero, the fog, sky and rain blend
// toward it, and the building level the hero stands on.
#include "world/location.h"

const EnviroSetting* Location::EnvironmentAt(float, float) const { return nullptr; }
int32_t Location::EnviroPassageFlagsAt(float, float) const { return -1; }
bool Location::UpdateEnvironmentZone() { return false; }
void Location::BlendEnvironment(float) {}
void Location::UpdateHeroBuilding() {}
