// The location's own fog range and the distances derived from the fog in effect.
#include <algorithm>
#include <cmath>

#include "app/view/background.h"
#include "game/session/game_session.h"
#include "world/location/location.h"

namespace {

constexpr float kMaxDistance = 12000.0f;

// |magnitude| with the sign of sign.
float WithSign(float magnitude, float sign) { return sign < 0.0f ? -magnitude : magnitude; }

}  // namespace

void Location::SetFogRange(float nearDistance, float farDistance) {
    const float far = std::min(std::fabs(farDistance), kMaxDistance);
    baseFogEnd = WithSign(far, farDistance);
    baseFogStart = WithSign(std::min(std::fabs(nearDistance), far), nearDistance);
    if (gameSession.currentLocation == this && !loading) background.view.farClip = ViewDistance();
}

float Location::ViewDistance() const { return std::min(std::fabs(fogEnd), kMaxDistance); }

float Location::FogAt(float fraction) const {
    return fogStart >= 0.0f ? fogStart + (fogEnd - fogStart) * fraction : fogEnd;
}
