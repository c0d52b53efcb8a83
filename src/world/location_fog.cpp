// The location's own fog range and the distances derived from the fog in effect.
#include "world/location.h"

void Location::SetFogRange(float, float) {}
float Location::ViewDistance() const { return 0.0f; }
float Location::FogAt(float) const { return fogEnd; }
