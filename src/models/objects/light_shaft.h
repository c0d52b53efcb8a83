#pragma once
// SHAFT: a shaft of light falling into a location. Two crossed triangles rise from a point on the
// ground along the location's shadow direction, textured with a scrolling texture, bright at the top
// and faint at the ground, with an alpha that pulses slowly between two limits. It is drawn among the
// blended objects.

#include <cstdint>

#include "models/objects/level_object.h"

struct Texture;

class LightShaft : public LevelObject {
public:
    static constexpr uint8_t kGroundAlpha = 0x14;

    LightShaft();
    // Releases the texture.
    ~LightShaft() override;

    // What the editor places: an 800-unit white shaft pulsing between alpha 20 and 40.
    void SetDefaults();
    // Releases the held texture; with a name, takes the texture manager's texture of it, loaded now.
    void SetTexture(const char* name);
    // The six corners and the box from the position, size and the location's shadow direction.
    void BuildGeometry();
    // bcolor under the location's light colour, its alpha scaled by the current alpha.
    uint32_t ComputeColour() const;

    void SetPosition(const Vec3& newPosition) override;
    void SetScale(const Vec3&) override {}
    Vec3& GetScale(Vec3& out) override;
    // The crossed triangles in world space, the apexes at the current alpha, the ground corners at
    // kGroundAlpha; colour (when not 0) replaces the shaft's colour.
    void Render(int passBits, int colour, int, int) override;
    // Animates only while seen in the current pass.
    void Update() override;
    // Follows the location's shadow angle and light, then pulses and scrolls by the scaled game time.
    void Animate() override;
    GameObject* Clone() override;
    bool CheckVisible() override;
    bool GetBoundingBox(Vec3& min, Vec3& max, Mat34& matrix) override;
    // Either triangle against the segment; with a distance, only a nearer hit counts and updates it.
    int RayPick(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance, bool visibleOnly,
                int spare) override;
    const char* GetTypeName(char* buffer) override;
    // The common part, then every shaft field (one more use of the texture).
    void CopyFrom(const LevelObject& other) override;
    void WriteText(FILE* file, int) override;
    bool ReadKey(ParconCursor& key, Stream* colours) override;
    void EndRead() override { BuildGeometry(); }

    Texture* texture = nullptr;  // one use held
    Vec3 vertices[6] = {};       // two triangles: ground, apex, ground
    float height = 1.0f;
    float radius = 50.0f;    // half the width of each triangle at the ground
    uint32_t colour = 0;     // ARGB as drawn
    uint32_t bcolor = 0;     // ARGB before the location's light
    uint8_t alpha = 0;       // of the apexes
    uint8_t minAlpha = 0, maxAlpha = 0;
    Vec3 boxPointA = {0, 0, 0}, boxPointB = {0, 0, 0};  // opposite corners, not sorted
    float rate = 0.0f;       // scales the game time so that neighbouring shafts pulse apart
    float alphaSpeed = 0.0f;
    float scrollSpeed = 0.0f;
    float scroll = 0.0f;     // the texture's current offset
    float lastShadowAngle = 0.0f;
    int32_t lastLightStamp = 0;
};
