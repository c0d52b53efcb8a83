/*
 * Copies a streak effect: Clone makes a new one, and CopyFrom adds both colours when the source is
 * a streak.
 */
#include "magic/streak_effect.h"

std::unique_ptr<Effect> StreakEffect::Clone() const {
    auto copy = std::make_unique<StreakEffect>();
    copy->CopyFrom(*this);
    return copy;
}

void StreakEffect::CopyFrom(const Effect& other) {
    Effect::CopyFrom(other);
    if (const auto* streak = dynamic_cast<const StreakEffect*>(&other)) {
        baseColour = streak->baseColour;
        tipColour = streak->tipColour;
    }
}
