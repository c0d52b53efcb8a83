#pragma once
// The particle effect ("*.part"): a particle system shared through particleManager, emitted at the
// effect's position in a cone around its local up axis, optionally dragged along when the effect
// moves, with a floor (fixed or over the terrain under the effect) to bounce or slide on, drawn
// with one texture in the blended draw group without culling. It runs until its particles have
// appeared and died out again; stopped, it lets the living ones finish.

#include "fx/core/effect.h"

class ParticleSystem;
struct Texture;

class ParticleEffect : public Effect {
public:
    static constexpr uint16_t kRenderGroups = 8;
    static constexpr float kNoFloorBelow = -1000000.0f;  // floor levels at or below this set no floor

    ParticleEffect();
    ~ParticleEffect() override;

    bool ReadKey(ParconCursor& key) override;
    void WriteKeys(FILE* file) override;
    std::unique_ptr<Effect> Clone() const override;
    void CopyFrom(const Effect& other) override;
    // False without a system; true while waiting for the first particles and while any are left.
    bool Update() override;
    void Render(int groupMask, uint32_t colour) override;
    void SetPosition(const Vec3& point) override;
    void SetOrientation(const Mat3& rotation) override;
    void Start() override;
    void Stop() override;
    void Resume() override { Start(); }
    // 1: every particle dropped and the flow restarted; 0: stopped to run out elsewhere.
    void Detach(int removed) override;
    bool IsRunning() override;
    bool IsFading() override;
    void CountGeometry(int& vertices, int& triangles) override;
    // The scale (bit 2) sets the size and the emitting orientation's scale.
    void SetModifier(int bit, float value) override;

    std::unique_ptr<ParticleSystem> system;  // holds one use of its manager entry; null: nothing to show
    Texture* texture = nullptr;              // one use held
    float size = 1.0f;                       // scales the radii and the start speeds
    uint32_t colour = 0;                     // ARGB; its red, green or blue make it every particle's colour
    Mat3 orientation = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    Mat3 scaledOrientation = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};  // orientation x size: what is emitted with
    float move = 0.0f;          // 0..1: share of the effect's movement the living particles follow
    float minLevel = -10000000.0f;
    float minLevelImpartY = 0.0f;
    float minLevelImpartXZ = 1.0f;
    float bounce = 0.0f;
    float gravity = 0.0f;

private:
    void ReleaseSystem();
    void SetTexture(Texture* newTexture);
    void ScaleOrientation(float scale);
    // The floor under the effect (over the owner location's terrain when there is one).
    void UpdateFloor();
    int LiveParticles() const;
};
