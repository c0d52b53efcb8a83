#pragma once
// The fading ribbon that a swung weapon blade leaves behind. No effect file describes it: the actor
// makes one in code for a wielded weapon with blade bones, moves it along the blade every frame and
// sets its two colours before it is drawn.

#include <cstdint>
#include <memory>

#include "fx/effect.h"

// Stand-in until the streak effect lands: it runs and keeps its colours, but keeps no samples and draws nothing.
class StreakEffect : public Effect {
public:
    StreakEffect() { renderGroups = 8; }

    std::unique_ptr<Effect> Clone() const override;
    void CopyFrom(const Effect& other) override;
    // Never finishes by itself while it has nothing to show.
    bool Update() override { return true; }
    // The query asked before drawing: whether there is a ribbon to draw.
    bool IsFading() override { return false; }

    uint32_t baseColour = 0xFFFFFFu;  // the base edge of the ribbon
    uint32_t tipColour = 0xFFFFFFu;   // the tip edge
};
