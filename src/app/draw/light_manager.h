#pragma once
// Dynamic lights: the point and directional lights of the current location get hardware light slots;
// the nearest few are enabled for each object drawn, and vertices are lit in software where hardware
// lighting is off or terrain and models are lit on the CPU. The light records belong to their owners
// (placed lights, effects, characters, editor objects); the manager keeps pointers to them, so an
// owner removes its light before freeing it. Main thread only.

#include <cstdint>

#include "foundation/containers/dyn_array.h"
#include "foundation/math/vector.h"
#include "platform/render/render_types.h"

// Fills a point light: diffuse from the ARGB colour, ambient = intensity x diffuse, attenuation 0 as
// given, attenuation 1 and 2 = b and c scaled by 2.3 / range (and its square).
Light* InitPointLight(Light* out, const Vec3& position, uint32_t colour, float range, float attenuation0,
                      float b, float c, float intensity);
// Fills a directional light of unlimited range.
Light* InitDirectionalLight(Light* out, const Vec3& direction, uint32_t colour, float attenuation0,
                            float intensity);
// 0 beyond the range; else a0 + a1 t + a2 t^2 with t = 1 - distance / range, clamped to [0, 1].
float LightAttenuation(float a0, float a1, float a2, float range, float distance);

// Entry flags: how the selections treat a light.
constexpr int kLightNearest = 1;     // at distance 0 for EnableLightsNear; never selected
constexpr int kLightDynamic = 2;     // listed among the dynamic lights
constexpr int kLightStaticOnly = 4;  // never enabled; only the static selection takes it
constexpr int kLightIgnored = 8;     // taken by none of the three

struct LightEntry {
    Light* light = nullptr;
    int deviceIndex = 0;
    int flags = 0;
    float distance = 1e30f;  // written by the selections
    Vec3 direction = {0, 0, 0};  // written by GetLightDirectionAt
    float weight = 0.0f;
    float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f;  // attenuation factors before scaling by the range
    Vec3 position = {0, 0, 0};               // copies refreshed by UpdateLight
    uint32_t colour = 0;                     // packed ARGB of the diffuse colour
    float rangeSquared = 0.0f;

    float Attenuation(float distance) const;
};

class LightManager {
public:
    static constexpr int kMaxEnabled = 8;
    static constexpr int kMaxCandidates = 64;

    LightManager() = default;
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // After a display-mode change: clear, take the device's light limit (at most 8), apply defaults.
    void Reset();
    void ApplyDefaults();
    // Disables the enabled lights and forgets every entry.
    void Clear();

    void SetLimit(int n);
    void SetMaxLights(int hardwareLimit, int softwareLimit);
    void SetSoftwareLighting(bool dynamicLightsOn);

    // Null when the light is registered already.
    LightEntry* AddLight(Light* light, int flags);
    void RemoveLight(const Light* light);
    void UpdateLight(const Light* light);

    void SetAmbient(uint32_t colour);
    void SetAmbientIfChanged(uint32_t colour);

    // Enables on the device the nearest lights reaching the sphere (point, margin), nearest first,
    // at most min(maximum, current limit); returns how many.
    int EnableLightsNear(const Vec3& point, float margin, int excludedFlags, int maximum);
    void ClearEnabled();

    int SelectStaticLights(const Vec3& point, float margin, int maximum);
    int SelectDynamicLights(const Vec3& point, float margin, int maximum);
    void ClearSelection() { selection.count = 0; }

    // The colour moved toward each selected light that reaches the point.
    uint32_t LightVertices(const Vec3& point, uint32_t colour) const;
    // The same, weighted by how the normal faces each light.
    uint32_t LightTerrainVertices(const Vec3& point, const Vec3& normal, uint32_t colour) const;
    // The weighted direction of the enabled lights at the point; false when none is enabled.
    bool GetLightDirectionAt(const Vec3& point, Vec3* out, float radius);

    LightEntry* Find(const Light* light) const;

    int hardwareLimit = 0;
    int softwareLimit = 0;
    DynArray<LightEntry*> lights;         // increasing device index
    DynArray<LightEntry*> dynamicLights;  // flag 2, in order of registration
    DynArray<LightEntry*> selection;      // selection.count: the number selected
    int currentLimit = 0;                 // 0 .. 8
    int enabledCount = 0;
    LightEntry* enabled[kMaxEnabled] = {};
    uint32_t ambient = 0;
    uint8_t softwareLighting = 0;

private:
    int SelectLights(const DynArray<LightEntry*>& list, int mask, const Vec3& point, float margin, int maximum);
    int LimitFor() const { return softwareLighting ? softwareLimit : hardwareLimit; }
};

// The one light manager of the game session.
extern LightManager lightManager;
