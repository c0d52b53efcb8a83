#pragma once
// The bolt ("*.shot2"): a jagged, lightning-like chain of beams from the effect's position to an end
// point. Starting lays the points one sector apart along the line (the last up to a sector beyond the
// end); at every update interval the inner points are placed again with random offsets, and the
// last one drifts by half as much each time, so the bolt flickers. It lives for a fixed time and
// runs once. The owner sets the position and the end point before starting it.

#include <vector>

#include "fx/core/effect.h"
#include "fx/core/effect_texture.h"

class Shot2Effect : public Effect {
public:
    static constexpr uint16_t kRenderGroups = 8;
    // A long bolt with a tiny sector would ask for points without bound.
    static constexpr int kMaxPoints = 4096;

    Shot2Effect() { renderGroups = kRenderGroups; }

    bool ReadKey(ParconCursor& key) override;
    std::unique_ptr<Effect> Clone() const override;
    // The texture, colour, additive, width, sector size, life, update time and deviation; the copy
    // builds its own points when it starts.
    void CopyFrom(const Effect& other) override;
    // False once the life is over.
    bool Update() override;
    // One beam per link, in the bolt's own colour (an override is not taken).
    void Render(int groupMask, uint32_t colour) override;
    // With the end on the position there is no direction: the previous one is kept.
    void SetEndPosition(const Vec3& point) override;
    // Lays the points; a sector size of 0 or less gives none, and the bolt draws nothing.
    void Start() override;
    bool IsRunning() override { return (stateFlags & kEffectRunning) != 0 || time > life; }
    bool IsFading() override { return (stateFlags & kEffectFading) != 0 && time > life; }

    Vec3 direction = {1.0f, 0.0f, 0.0f};  // unit vector from the position toward the end point
    EffectTexture texture;
    std::vector<Vec3> points;  // pointCount of them once started
    int32_t pointCount = 0;
    uint32_t colour = 0xFFFFFFFFu;  // ARGB
    uint8_t additive = 0;
    float width = 0.5f;       // half width of every link's beam
    float sectorSize = 1.5f;  // distance between neighbouring points
    float life = 0.2f;        // seconds
    float time = 0.0f;        // seconds since construction
    float updateTime = 0.0f;  // seconds between placements of the points
    float updateTimer = -1.0f;
    Vec3 endPoint = {0.0f, 0.0f, 0.0f};
    float deviation = 0.5f;  // bound of the random offsets

private:
    // direction = the unit vector from the position to point, unless they coincide.
    void AimAt(const Vec3& point);
};
