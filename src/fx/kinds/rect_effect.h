#pragma once
// The rectangle ("*.rect"): one textured, coloured rectangle at the effect's position, lying flat
// and turned about the vertical, facing the camera, standing upright toward the camera, or laid on
// the terrain as a decal. Over its life it can grow or shrink, fade between two colours (in, hold,
// out), pulse its alpha, step through texture frames and spin. An immortal one holds its end colour
// until it is stopped, then fades out.

#include "fx/core/effect.h"
#include "fx/core/effect_colour.h"
#include "fx/core/texture_frames.h"

class RectEffect : public Effect {
public:
    static constexpr uint16_t kRenderGroups = 8;
    enum : int { kNoGrowth = 0, kGrowing = 1, kShrinking = 2 };

    RectEffect() { renderGroups = kRenderGroups; }

    bool ReadKey(ParconCursor& key) override;
    std::unique_ptr<Effect> Clone() const override;
    void CopyFrom(const Effect& other) override;
    // False once the effect has ended (and before it was first started).
    bool Update() override;
    // Always in its own colour: an override is not taken.
    void Render(int groupMask, uint32_t colour) override;
    void Start() override;
    // From the hold, the fade-out starts and an immortal one becomes mortal.
    void Stop() override;
    // Bit 1 a size, bit 2 a scale; values of 0 or less are ignored and not stored.
    void SetModifier(int bit, float value) override;

    // Hands starting frames to clones of every rectangle with two or more frames and no frame
    // interval, so that a crowd of them does not show one picture.
    static int cloneCounter;

    uint8_t immortalHold = 0;  // "immortal": the phases do not advance (the base's flag stays 0)
    ColourPhases phases;
    float size = 0.0f;
    float startSize = 0.0f;
    float endSize = 0.0f;
    float width = 0.0f;   // 0 stands for the size
    float height = 0.0f;  // 0 stands for the size
    int growthMode = kNoGrowth;
    float growthTimer = 0.0f;
    float life = 0.0f;
    float startTime = 0.0f;  // fade-in
    float endTime = 0.0f;    // fade-out
    TextureFrames frames;
    int frameIndex = 0;
    float frameTimer = 0.0f;
    float frameInterval = -1.0f;  // -1: the frames do not advance
    float lastScale = 0.0f;
    uint8_t twosided = 0;
    uint8_t additive = 0;
    uint8_t verticalBillboard = 0;
    uint8_t billboard = 0;
    uint8_t fitToTerrain = 0;  // "fitToTrn" (the base's flag stays 0)
    uint8_t placeOnGround = 0;
    float terrainOffset = 0.0f;
    float floorLift = 0.0f;           // cleared for good once the effect is higher above the ground
    float heightSpreadLimit = -1.0f;  // below 0: none
    float spin = 0.0f;                // quarter turns a second
    float angle = 0.0f;               // degrees for the flat quad; the billboard takes it as radians
    uint8_t pulse = 0;
    float pulseMin = 0.0f;
    float pulseMax = 0.0f;
    float pulseSpeed = 0.0f;  // radians a second of the game clock
    uint32_t colour = 0;      // current ARGB
    EffectColour startColour;
    EffectColour endColour;

private:
    // The next colour phase; from the end back to the fade-in.
    void AdvancePhase();
    // The growth mode from the sizes as they stand.
    void DeriveGrowthMode();
    // The placements after the billboards: a decal on the owner location's terrain; false without
    // a location.
    bool DrawOnTerrain();
    void DrawFlat();
};
