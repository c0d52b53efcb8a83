#pragma once
// The light ("*.light"): one dynamic point light at the effect's position in the light manager of
// the owner's location, drawing nothing itself. Its colour cycles back and forth between two
// colours, optionally at a random speed and with random pauses, and its range can swing above its
// base range. The random cycle speed and the swing's speed and direction are shared by every light
// effect of the process, so all torches of a scene flicker in step.

#include "fx/core/effect.h"
#include "fx/kinds/effect_light.h"

class LightEffect : public Effect {
public:
    static inline float cycleSpeed = 1.0f;    // with "randSpeed": drawn anew at each turn of a cycle
    static inline float swingSpeed = 1.0f;    // drawn anew each time a swing is back at its base
    static inline bool swingGrowing = true;

    bool ReadKey(ParconCursor& key) override;
    void WriteKeys(FILE* file) override;
    void AfterLoad() override { CycleStep(0.0f); }
    std::unique_ptr<Effect> Clone() const override;
    // Everything but the cycle time; the copy's light is not placed.
    void CopyFrom(const Effect& other) override;
    // True while running.
    bool Update() override;
    void SetPosition(const Vec3& point) override;
    void Stop() override;
    void Resume() override { PlaceLight(); }
    void Detach(int /*removed*/) override { light.Remove(); }
    void OnDayTimeChanged() override { PlaceLight(); }
    // Bit 1 sets the base range.
    void SetModifier(int bit, float value) override;

    // Advances the colour cycle and the range swing by dt seconds.
    void CycleStep(float dt);
    // Places, refreshes or (stopped, or the owner inactive at this time of day) removes the light.
    void PlaceLight();

    float cycleTime = 0.0f;              // seconds into the current half cycle
    float maxLife = 0.0f;                // seconds of a half cycle; 0: the colour stays
    uint32_t currentColour = 0xFFFFBB33u;
    uint32_t colour = 0xFFFFBB33u;
    uint32_t colour2 = 0xFFEECC88u;
    float range = 128.0f;
    float actualRange = 128.0f;          // the swinging range
    int32_t lightFlags = 0;
    float linearFactor = 1.0f;
    float quadraticFactor = 0.75f;
    uint8_t forward = 1;                 // the cycle runs from colour to colour2
    float rrSpeed = 100.0f;              // swing units per second at swing speed 1
    uint8_t randSpeed = 0;
    int32_t pauseFactor = 0;             // per cent of updates in which the cycle pauses
    float rRfactor = 0.0f;               // how far the range swings above its base; 0 no swing
    EffectLight light;
};
