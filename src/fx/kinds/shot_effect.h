#pragma once
// The shot ("*.shot"): a short-lived tracer, one textured beam from the effect's position to an end
// point that moves with it. Over its life the beam shrinks from the start toward the end (inverse:
// from the end back toward the start) while its alpha fades to nothing. The owner sets the position
// and then the end point; a shot runs once, since starting again does not reset its time.

#include "fx/core/effect.h"
#include "fx/core/effect_texture.h"

class ShotEffect : public Effect {
public:
    static constexpr uint16_t kRenderGroups = 8;

    ShotEffect() { renderGroups = kRenderGroups; }

    bool ReadKey(ParconCursor& key) override;
    std::unique_ptr<Effect> Clone() const override;
    // The texture, colour, width, life and inverse; the end offset and the time stay the copy's own.
    void CopyFrom(const Effect& other) override;
    // False once the life is over.
    bool Update() override;
    // colour: the beam's colour when not 0 (its alpha fades all the same).
    void Render(int groupMask, uint32_t colour) override;
    // The end is kept relative to the position, so it follows when the effect moves.
    void SetEndPosition(const Vec3& point) override;
    bool IsRunning() override { return (stateFlags & kEffectRunning) != 0 || time > life; }
    bool IsFading() override { return (stateFlags & kEffectFading) != 0 && time > life; }

    Vec3 endOffset = {1.0f, 0.0f, 0.0f};
    EffectTexture texture;
    uint32_t colour = 0x99FFFFFFu;  // ARGB
    float width = 0.5f;             // half width of the beam
    float life = 0.2f;              // seconds
    float time = 0.0f;              // seconds since construction
    uint8_t inverse = 0;
};
