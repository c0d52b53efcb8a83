#pragma once
// The tube ("*.tube"): an open, textured cylinder or truncated cone round the effect's local
// vertical axis, from a bottom ring at height 0 to a top ring at its height. It fades between two
// colours in timed phases, scrolls and steps its texture, can grow its radius, and each ring may
// give the colour an alpha of its own. An immortal tube holds its first colour and never grows
// until it is stopped.

#include "fx/core/effect.h"
#include "fx/core/effect_colour.h"
#include "fx/kinds/effect_ring.h"
#include "fx/core/texture_frames.h"

class TubeEffect : public Effect {
public:
    static constexpr uint16_t kRenderGroups = 8;

    TubeEffect() { renderGroups = kRenderGroups; }

    bool ReadKey(ParconCursor& key) override;
    void AfterLoad() override { BuildGeometry(); }
    std::unique_ptr<Effect> Clone() const override;
    void CopyFrom(const Effect& other) override;
    // False once the life has run out, unless immortal.
    bool Update() override;
    // Always in its own colour: an override is not taken.
    void Render(int groupMask, uint32_t colour) override;
    void SetViewPoint(const Vec3& eye) override;
    void SetOrientation(const Mat3& rotation) override { orientation = rotation; }
    void Start() override;
    // A started tube stops being immortal, so its spent life ends it.
    void Stop() override;
    // Bit 1 the radius (the growth's end while growing), bit 2 a scale of every size.
    void SetModifier(int bit, float value) override;

    // The whole mesh; none for a division count it cannot take.
    void BuildGeometry();
    // The ring positions at the current sizes, and the sort triangles from the index list.
    void RebuildVertices();

    uint8_t immortalTube = 0;  // "immortal" (the base's flag stays as it is)
    ColourPhases phases;
    float height = 0.0f;
    float radius = 0.0f;  // of both rings unless they have their own
    float startRadius = 0.0f;  // only switches the growth on
    float endRadius = 0.0f;
    float topRadius = 0.0f;     // 0: the radius
    float bottomRadius = 0.0f;  // 0: the radius
    uint8_t growing = 0;
    float growthTime = 0.0f;
    int divisions = 0;  // -1: a count the ring cannot take was refused
    float life = 0.0f;
    float lifeLeft = 0.0f;
    float startTime = 0.0f;  // fade-in
    float endTime = 0.0f;    // fade-out
    float moveU = 0.0f;      // per second, round the tube
    float moveV = 0.0f;      // per second, along it
    float bottomV = 1.0f;
    float topV = 0.0f;
    TextureFrames frames;
    int frame = 0;
    float frameTimer = 0.0f;
    float frameDelay = 0.0f;  // 0: a frame per update
    int txrmtpl = 1;          // texture repeats round the tube
    uint8_t twosided = 1;
    uint8_t additive = 0;
    uint32_t colour = 0;  // current ARGB
    int bottomAlpha = -1;  // below 0: the colour's own
    int topAlpha = -1;
    EffectColour colour1;
    EffectColour colour2;
    float lastScale = 0.0f;
    Mat3 orientation = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    EffectRing ring;  // even vertices the bottom ring, odd ones the top

private:
    void AdvancePhase();
};
