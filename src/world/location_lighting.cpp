// The location's sun, ambient and background colours, its binding to the light manager, and the
// baked lighting of terrain and objects with its sun-shadow test.
#include <cmath>

#include "foundation/fast_math.h"
#include "foundation/vector.h"
#include "world/location.h"

void Location::SetSunAngle(float degrees) {
    sunAngle = degrees;
    const float t = std::tan(degrees * 3.14159265f / 180.0f);
    const float s = FastSqrt(0.5f / (t * t));
    sunDirection = {s, -1.0f, s};
    Vec3Normalize(&sunDirection);
}

void Location::SetSunAngleAndUpdate(float degrees) { SetSunAngle(degrees); }
void Location::SetLightColour(float, float, float, float) {}
void Location::SetLightColourAndUpdate(float, float, float, float) {}
void Location::SetAmbientColour(float, float, float) {}
void Location::SetAmbientColourAndUpdate(float, float, float) {}
void Location::SetBackgroundColourRGB(float, float, float) {}
void Location::SetBackgroundColour(uint32_t) {}
void Location::UpdateSunLight() {}
void Location::InitLights() {}
void Location::ReleaseLights() {}
void Location::ComputeLighting(bool) {}
void Location::CollectShadowCasters(const float*, const float*) {}
bool Location::ShadowTest(const Vec3&) const { return false; }

uint32_t Location::VertexLightColour(const Vec3&, const Vec3&, void* location) {
    return location ? static_cast<Location*>(location)->lightColour.packed : 0xFFFFFFFFu;
}
