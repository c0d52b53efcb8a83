#pragma once
// The glow ("*.glow"): one camera-facing textured square at the effect's position, the halo of a
// lamp, a torch or a spark. Static level objects between the camera and the glow hide it: it fades
// out fast while hidden and back in more slowly, separately in the normal view and the water
// reflection. Drawn in the location's last draw group, without a depth test.

#include "fx/core/effect.h"

struct Texture;

class GlowEffect : public Effect {
public:
    static constexpr uint16_t kRenderGroups = 16;

    GlowEffect() { renderGroups = kRenderGroups; }
    ~GlowEffect() override;

    bool ReadKey(ParconCursor& key) override;
    void WriteKeys(FILE* file) override;
    std::unique_ptr<Effect> Clone() const override;
    void CopyFrom(const Effect& other) override;
    // A running glow never finishes by itself. Once stopped it fades out as a hidden one does and
    // then answers false, so that its host lets it go: stopped, it shows nothing until started again.
    bool Update() override;
    void Start() override;
    // Marks a glow that ran as fading.
    void Stop() override;
    void Render(int groupMask, uint32_t colour) override;
    bool IsVisibleThisFrame() override;
    void SetVisibleThisFrame(int8_t visible) override;
    void CountGeometry(int& vertices, int& triangles) override;

    float size = 0.0f;               // width and height in world units
    Texture* texture = nullptr;      // one use held; none draws untextured
    uint32_t colour = 0xFFFFEEAAu;   // ARGB
    float tolerance = 12.0f;         // the occlusion segment stops this far short of the glow
    int8_t visibleInPass[2] = {0, 0};  // normal view, water reflection
    float fadeInPass[2] = {0.0f, 0.0f};

private:
    void SetTexture(Texture* newTexture);
    // Static level objects stand between the owner location's camera and the glow.
    bool IsOccluded();
};
