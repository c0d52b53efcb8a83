#pragma once
// The cross ("*.cross"): two textured quads crossed at right angles, standing on the effect's
// position along its local up axis and turned by the orientation the owner gives, so that it looks
// the same from any side. Drawn additively in opaque white: the texture alone gives its look, and
// the frame shown follows the time left, one pass through all frames a second, backwards. It lasts
// for its life and is always drawn at least once before it ends.

#include "fx/core/effect.h"
#include "fx/core/texture_frames.h"

class CrossEffect : public Effect {
public:
    static constexpr uint16_t kRenderGroups = 8;

    CrossEffect() { renderGroups = kRenderGroups; }

    bool ReadKey(ParconCursor& key) override;
    std::unique_ptr<Effect> Clone() const override;
    // The frames, size, length, life and time left; not drawn yet, and the orientation stays the
    // copy's own.
    void CopyFrom(const Effect& other) override;
    // False once the time is up and the cross has been drawn.
    bool Update() override;
    // In opaque white: a colour override is not taken.
    void Render(int groupMask, uint32_t colour) override;
    void SetOrientation(const Mat3& rotation) override { orientation = rotation; }
    // The time left becomes the life; the drawn-once mark stays.
    void Start() override;
    // Ends at the next update, or at the first one after its first draw.
    void Stop() override;

    // The frame for the time left: trunc(count x remaining) reduced into 0 .. count - 1, so that a
    // negative time left counts back from the last frame.
    int FrameIndex() const;

    Mat3 orientation = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    float size = 0.0f;       // half width of each quad
    float length = 0.0f;     // "dist": how far the quads reach along the local up axis
    float life = 0.0f;       // seconds from Start to the end
    float remaining = 0.0f;  // seconds left
    uint8_t drawnOnce = 0;
    TextureFrames frames;
};
