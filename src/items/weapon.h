#pragma once
// The weapon: the ".weapon" values that an item held as a weapon carries.

#include <cstdint>
#include <memory>

#include "fx/fx_attachment.h"

// Stand-in until the weapon class lands: the glow record of a weapon, shared by its copies.
struct WeaponGlow {
    static constexpr uint8_t kNone = 0, kAtOnce = 1, kByEvents = 2;  // mode: shown at once, or by events
    uint8_t mode = kNone;
    // Shown on the weapon's own model (its bones), and on the wielder's model at its missile bone.
    std::unique_ptr<FxAttachment> effects[2];
};
