#pragma once
// The fading ribbon that a swung weapon blade leaves behind. No effect file describes it: the actor
// makes one in code for a wielded weapon with blade bones, moves it along the blade every frame and
// sets its two colours before it is drawn.
//
// Each frame while it runs adds a sample, the pair (blade base, blade tip); a sample lives
// sampleLife seconds and fades as it ages. The ring keeps the last kMaxSamples; the 301st overwrites
// the oldest. Stopped, the ribbon fades out and the effect finishes once no sample is left.

#include <cstdint>
#include <memory>

#include "fx/core/effect.h"

class StreakEffect : public Effect {
public:
    static constexpr int kMaxSamples = 300;

    struct Sample {
        Vec3 base;
        Vec3 tip;
        float life;  // seconds left
    };

    StreakEffect() { renderGroups = 8; }

    // Colours, opacities and life; the copy has no samples.
    std::unique_ptr<Effect> Clone() const override;
    void CopyFrom(const Effect& other) override;
    // Ages the samples by the frame time; false once the effect has finished (see Update's comment in
    // the source).
    bool Update() override;
    // One triangle strip through the samples, oldest first, base and tip edge by edge.
    void Render(int groupMask, uint32_t colour) override;
    // While running: a sample from the current position (the base) to point (the tip).
    void SetEndPosition(const Vec3& point) override;
    // Runs with an empty ring.
    void Start() override;
    // The ribbon starts fading.
    void Stop() override;
    // Running, or samples left to fade.
    bool IsRunning() override;
    // The query asked before drawing: stopped or updated at least once, with a ribbon to draw.
    bool IsFading() override;

    // The sample i places after the oldest (0 .. count - 1).
    const Sample& SampleAt(int i) const { return samples[(first + i) % kMaxSamples]; }

    Sample samples[kMaxSamples] = {};
    int first = 0;  // the ring index of the oldest sample
    int count = 0;  // live samples
    float sampleLife = 0.22f;
    uint32_t baseColour = 0xFFFFFFu;  // the base edge of the ribbon (RGB)
    float baseOpacity = 0.1f;          // of a new sample's base edge
    uint32_t tipColour = 0xFFFFFFu;   // the tip edge
    float tipOpacity = 0.3f;
};
