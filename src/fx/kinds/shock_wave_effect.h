#pragma once
// The shock wave ("*.swave"): a flat textured band between an inner and an outer circle in the
// effect's horizontal plane. It can grow out from the centre over its life, scroll its texture
// round the ring and across the band, fade between two colours, and give each edge an alpha of
// its own. The life runs from the first update, whether or not the effect was started.

#include "fx/core/effect.h"
#include "fx/core/effect_colour.h"
#include "fx/kinds/effect_ring.h"
#include "fx/core/texture_frames.h"

class ShockWaveEffect : public Effect {
public:
    static constexpr uint16_t kRenderGroups = 8;

    ShockWaveEffect() { renderGroups = kRenderGroups; }

    bool ReadKey(ParconCursor& key) override;
    void AfterLoad() override { BuildRing(); }
    std::unique_ptr<Effect> Clone() const override;
    void CopyFrom(const Effect& other) override;
    // False once the remaining life has run out.
    bool Update() override;
    // Always in its own colour: an override is not taken.
    void Render(int groupMask, uint32_t colour) override;
    void SetViewPoint(const Vec3& eye) override;
    void SetOrientation(const Mat3& rotation) override { orientation = rotation; }
    // Restarts the colour phases only; the life and the radius run on.
    void Start() override;

    // The ring at the inside and outside radii; no ring for a division count it cannot take.
    void BuildRing();
    // The ring at the radius end radius x t (from 0, whatever the start radius), the edges offset
    // from it by the two radii; with stretch the inner edge stays at the inside radius.
    void RebuildRing(float t);

    ColourPhases phases;
    float outsideRadius = 0.0f;
    float insideRadius = 0.0f;
    float startRadius = 0.0f;  // only switches the growth on
    float endRadius = 0.0f;
    uint8_t radiusAnimated = 0;
    float radiusTimer = 0.0f;
    uint8_t stretch = 0;
    int divisions = 0;  // -1: a count the ring cannot take was refused
    float life = 0.0f;
    float remainingLife = 0.0f;
    float startTime = 0.0f;  // fade-in
    float endTime = 0.0f;    // fade-out
    float scrollU = 0.0f;    // per second, round the ring
    float scrollV = 0.0f;    // per second, across the band
    float vOffset = 0.0f;
    TextureFrames frames;
    int frameIndex = 0;
    float frameTimer = 0.0f;
    float frameInterval = 0.0f;  // 0: a frame per update
    int textureRepeats = 1;
    uint8_t twosided = 1;
    uint8_t additive = 0;
    int insideAlpha = -1;  // below 0: the colour's own
    int outsideAlpha = -1;
    uint32_t colour = 0;  // current ARGB
    EffectColour startColour;
    EffectColour endColour;
    Mat3 orientation = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    EffectRing ring;  // even vertices the inner edge, odd ones the outer

private:
    void AdvancePhase();
};
