/*
 * Keeps a table of registered lights, each tied to one device slot, and picks from it the lights
 * that matter near a point. AddLight and RemoveLight maintain the table; EnableLightsNear then
 * switches slots on for drawing, and GetLightDirectionAt reads what it enabled. The CPU path is
 * separate: SelectStaticLights or SelectDynamicLights fills one shared selection, which
 * LightVertices and LightTerrainVertices read until another selection replaces it. Entries hold
 * copies of position, colour and squared range, so a light changed by its owner needs UpdateLight
 * before those copies and the device slot follow.
 */
#include "app/draw/light_manager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "foundation/math/fast_math.h"
#include "foundation/math/float_to_byte.h"
#include "models/nodes/lerp_by_angle.h"
#include "platform/render/render_device.h"

LightManager lightManager;

namespace {

// InitPointLight multiplies by this over the range and AddLight multiplies by the inverse, so both
// must share the constant for an entry's a1 and a2 to come back as b and c.
constexpr float kRangeScale = 2.3f;

// Rounded, so a colour given as bytes packs back to the same bytes.
uint32_t PackChannel(float value) {
    const float v = value * 255.0f;
    return FloatToByte(v + 0.5f);
}

uint32_t PackColour(const ColorValue& c) {
    return PackChannel(c.a) << 24 | PackChannel(c.r) << 16 | PackChannel(c.g) << 8 | PackChannel(c.b);
}

// Copies what the per-vertex loops read. The factors a0 to a2 are not among these; AddLight alone
// computes them.
void Refresh(LightEntry& e) {
    const Light& l = *e.light;
    e.position = l.position;
    e.colour = PackColour(l.diffuse);
    e.rangeSquared = l.range * l.range;
}

// Moves each channel of colour that lies below the light's toward it by t (0 .. 1).
uint32_t MoveToward(uint32_t colour, uint32_t light, float t) {
    uint32_t out = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        int c = static_cast<int>((colour >> shift) & 0xFF);
        const int l = static_cast<int>((light >> shift) & 0xFF);
        // A channel already at or above the light's stays, so lights never darken a vertex: 100
        // toward 200 with t = 0.5 gives 150, while 220 toward 200 stays 220. Alpha is treated like
        // the colours.
        if (c < l) c = static_cast<int>(static_cast<float>(c) + t * static_cast<float>(l - c));
        out |= static_cast<uint32_t>(c) << shift;
    }
    return out;
}

float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

float DistanceTo(const Vec3& p, const Vec3& q) {
    const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return FastSqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

Light* InitPointLight(Light* out, const Vec3& position, uint32_t colour, float range, float attenuation0,
                      float b, float c, float intensity) {
    *out = Light{};
    out->type = D3DLIGHT_POINT;
    out->diffuse = {static_cast<float>((colour >> 16) & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                    static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>(colour >> 24) / 255.0f};
    out->ambient = {out->diffuse.r * intensity, out->diffuse.g * intensity, out->diffuse.b * intensity,
                    out->diffuse.a * intensity};
    out->position = position;
    out->range = range;
    out->attenuation0 = attenuation0;
    // With range 230 the factor is 0.01, so b = 1 is stored as 0.01 and c = 1 as 0.0001. The range
    // must not be 0, since it is the divisor here.
    const float f = kRangeScale / range;
    out->attenuation1 = b * f;
    out->attenuation2 = c * f * f;
    return out;
}

Light* InitDirectionalLight(Light* out, const Vec3& direction, uint32_t colour, float attenuation0,
                            float intensity) {
    *out = Light{};
    out->type = D3DLIGHT_DIRECTIONAL;
    out->diffuse = {static_cast<float>((colour >> 16) & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                    static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>(colour >> 24) / 255.0f};
    out->ambient = {out->diffuse.r * intensity, out->diffuse.g * intensity, out->diffuse.b * intensity,
                    out->diffuse.a * intensity};
    out->direction = direction;
    // About 1.8e19, the largest range whose square still fits in a float; Refresh squares it for
    // rangeSquared.
    out->range = std::sqrt(FLT_MAX);
    out->attenuation0 = attenuation0;
    return out;
}

float LightAttenuation(float a0, float a1, float a2, float range, float distance) {
    if (distance > range) return 0.0f;
    // t runs from 1 at the light down to 0 at the range, so a0 is what remains at the edge. With
    // a0 = 0, a1 = 1, a2 = 0 and range 100, a distance of 25 gives 0.75.
    const float t = 1.0f - distance / range;
    const float f = a0 + a1 * t + a2 * t * t;
    // Written so that a NaN (a light of range 0 at distance 0) gives 0.
    if (!(f > 0.0f)) return 0.0f;
    return f > 1.0f ? 1.0f : f;
}

float LightEntry::Attenuation(float d) const { return LightAttenuation(a0, a1, a2, light->range, d); }

// Frees the entries only. The Light records belong to their owners, and the device is not touched.
LightManager::~LightManager() {
    for (int32_t i = 0; i < lights.count; ++i) delete lights.data[i];
}

void LightManager::Reset() {
    Clear();
    // Without a device the limits become 0, so EnableLightsNear enables nothing.
    uint32_t n = renderDevice ? renderDevice->maxActiveLights : 0;
    if (n > static_cast<uint32_t>(kMaxEnabled)) n = kMaxEnabled;
    hardwareLimit = softwareLimit = currentLimit = static_cast<int>(n);
    ApplyDefaults();
}

void LightManager::ApplyDefaults() {
    RenderDevice* d = renderDevice;
    if (!d) return;
    d->SetRenderState(D3DRENDERSTATE_COLORVERTEX, 1);
    // Lit vertices take diffuse and specular from their own colours, while ambient and emissive
    // come from the material set below: white ambient passes the ambient light through unchanged,
    // black emissive adds nothing.
    d->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    d->SetRenderState(D3DRENDERSTATE_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
    d->SetRenderState(D3DRENDERSTATE_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    d->SetRenderState(D3DRENDERSTATE_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
    Material m{};
    m.diffuse = {1, 1, 1, 1};
    m.ambient = {1, 1, 1, 1};
    m.specular = {0, 0, 0, 1};
    m.emissive = {0, 0, 0, 1};
    m.power = 0.0f;
    d->SetMaterial(m);
    d->SetRenderState(D3DRENDERSTATE_AMBIENT, 0);
}

void LightManager::Clear() {
    // Must come before the deletes, because ClearEnabled reads the device index of each enabled
    // entry. The dynamic and selection lists share the same pointers and own none, so emptying
    // them is enough.
    ClearEnabled();
    for (int32_t i = 0; i < lights.count; ++i) delete lights.data[i];
    lights.count = 0;
    dynamicLights.count = 0;
    selection.count = 0;
}

void LightManager::SetLimit(int n) {
    if (n >= kMaxEnabled) n = kMaxEnabled;
    const uint32_t deviceMax = renderDevice ? renderDevice->maxActiveLights : 0;
    // Compared as unsigned, a negative n looks huge and falls back to the device maximum: with a
    // maximum of 8, -1 becomes 8.
    if (static_cast<uint32_t>(n) > deviceMax) n = static_cast<int>(std::min<uint32_t>(deviceMax, kMaxEnabled));
    currentLimit = n;
}

// The two limits are stored as given; only the one in force for the current lighting mode is
// clamped, by SetLimit.
void LightManager::SetMaxLights(int hardware, int software) {
    hardwareLimit = hardware;
    softwareLimit = software;
    SetLimit(LimitFor());
}

void LightManager::SetSoftwareLighting(bool dynamicLightsOn) {
    // The argument is the opposite of the field: true turns software lighting off. The field is
    // set first because LimitFor reads it, and the selection is dropped since it may hold dynamic
    // lights chosen under the previous mode.
    softwareLighting = dynamicLightsOn ? 0 : 1;
    ClearSelection();
    SetLimit(LimitFor());
}

LightEntry* LightManager::Find(const Light* light) const {
    for (int32_t i = 0; i < lights.count; ++i)
        if (lights.data[i]->light == light) return lights.data[i];
    return nullptr;
}

// Registers the light in a device slot without enabling it; EnableLightsNear does that later. A
// null light also gives null.
LightEntry* LightManager::AddLight(Light* light, int flags) {
    if (!light || Find(light)) return nullptr;
    // The lowest free slot: the entries are kept in increasing index order.
    int index = 0;
    int32_t at = 0;
    // The first place where index and position part is a gap: with slots 0, 1 and 3 taken the loop
    // stops at 2, and inserting there keeps the order that this search depends on.
    while (at < lights.count && lights.data[at]->deviceIndex == index) {
        ++index;
        ++at;
    }
    auto* e = new LightEntry;
    e->light = light;
    e->deviceIndex = index;
    e->flags = flags;
    e->distance = 1e30f;
    // Undoes the scaling of InitPointLight, because LightAttenuation works on the distance as a
    // fraction of the range. With range 230 the scale is 100, and a stored 0.01 becomes 1 again.
    const float scale = light->range / kRangeScale;
    e->a0 = light->attenuation0;
    e->a1 = light->attenuation1 * scale;
    e->a2 = light->attenuation2 * scale * scale;
    Refresh(*e);
    lights.Insert(at, &e);
    if (flags & kLightDynamic) dynamicLights.Append(e);
    if (renderDevice) renderDevice->SetLight(index, *light);
    return e;
}

void LightManager::RemoveLight(const Light* light) {
    LightEntry* e = Find(light);
    if (!e) return;
    if (renderDevice) renderDevice->LightEnable(e->deviceIndex, false);
    auto drop = [e](DynArray<LightEntry*>& list) {
        for (int32_t i = list.count - 1; i >= 0; --i)
            if (list.data[i] == e) list.RemoveAt(i);
    };
    drop(dynamicLights);
    drop(selection);
    // Every enabled light goes off, not just this one, so that the enabled array keeps no pointer
    // to the entry about to be deleted. The others stay off until the next EnableLightsNear.
    ClearEnabled();
    drop(lights);
    delete e;
}

void LightManager::UpdateLight(const Light* light) {
    LightEntry* e = Find(light);
    if (!e) return;
    Refresh(*e);
    if (renderDevice) renderDevice->SetLight(e->deviceIndex, *e->light);
}

void LightManager::SetAmbient(uint32_t colour) {
    ambient = colour;
    if (renderDevice) renderDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, colour);
}

// Saves a render-state call when the colour equals the one last passed to SetAmbient.
void LightManager::SetAmbientIfChanged(uint32_t colour) {
    if (colour != ambient) SetAmbient(colour);
}

void LightManager::ClearEnabled() {
    for (int i = 0; i < enabledCount; ++i)
        if (renderDevice) renderDevice->LightEnable(enabled[i]->deviceIndex, false);
    enabledCount = 0;
}

int LightManager::EnableLightsNear(const Vec3& point, float margin, int excludedFlags, int maximum) {
    const int n = std::max(0, std::min(maximum, currentLimit));
    ClearEnabled();
    // Static-only and ignored lights are left out whatever the caller asks, and dynamic ones too
    // under software lighting.
    const int mask = excludedFlags | kLightStaticOnly | kLightIgnored | (softwareLighting ? kLightDynamic : 0);
    // The n nearest of the first 64 candidates, kept sorted as they come. Distances compare exactly;
    // among equal ones the earlier entry stays first.
    LightEntry* best[kMaxEnabled];
    int kept = 0, candidates = 0;
    for (int32_t i = 0; i < lights.count && candidates < kMaxCandidates; ++i) {
        LightEntry* e = lights.data[i];
        if (e->flags & mask) continue;
        const Light& l = *e->light;
        // A light with practically no diffuse colour would waste one of the few slots.
        if (l.diffuse.r + l.diffuse.g + l.diffuse.b < 0.0001f) continue;
        e->distance = (e->flags & kLightNearest) ? 0.0f : DistanceTo(point, l.position);
        // The light's sphere must reach the sphere around the point; touching counts. With range
        // 100 and margin 20, distance 120 is kept and 121 is dropped.
        if (e->distance - l.range - margin > 0.0f) continue;
        ++candidates;
        // With the list full, only a strictly nearer light gets in. The test for n == 0 keeps
        // best[n - 1] from being read before the array.
        if (kept == n && (n == 0 || !(e->distance < best[n - 1]->distance))) continue;
        // When full, the farthest entry is overwritten. For n = 3 and distances 10, 20, 30, a new
        // 15 starts at the last place, shifts 20 over 30 and leaves 10, 15, 20.
        int j = kept < n ? kept++ : n - 1;
        while (j > 0 && e->distance < best[j - 1]->distance) {
            best[j] = best[j - 1];
            --j;
        }
        best[j] = e;
    }
    for (int i = 0; i < kept; ++i) {
        if (renderDevice) renderDevice->LightEnable(best[i]->deviceIndex, true);
        enabled[i] = best[i];
    }
    enabledCount = kept;
    return kept;
}

// Fills the shared selection with up to 64 matching lights in list order, then cuts it to the
// nearest maximum. Unlike EnableLightsNear, it puts directional lights at distance 0 and does not
// test for black ones.
int LightManager::SelectLights(const DynArray<LightEntry*>& list, int mask, const Vec3& point, float margin,
                               int maximum) {
    selection.count = 0;
    for (int32_t i = 0; i < list.count && selection.count < kMaxCandidates; ++i) {
        LightEntry* e = list.data[i];
        if (e->flags & mask) continue;
        const Light& l = *e->light;
        const bool atZero = (e->flags & kLightNearest) || l.type == D3DLIGHT_DIRECTIONAL;
        e->distance = atZero ? 0.0f : DistanceTo(point, l.position);
        if (e->distance - l.range - margin > 0.0f) continue;
        selection.Append(e);
    }
    const int limit = std::max(0, maximum);
    // Sorting happens only when something must be dropped; otherwise the selection stays in list
    // order.
    if (selection.count > limit) {
        std::partial_sort(selection.data, selection.data + limit, selection.data + selection.count,
                          [](const LightEntry* a, const LightEntry* b) { return a->distance < b->distance; });
        selection.count = limit;
    }
    return selection.count;
}

// Takes static-only lights, which EnableLightsNear leaves out.
int LightManager::SelectStaticLights(const Vec3& point, float margin, int maximum) {
    return SelectLights(lights, kLightNearest | kLightDynamic | kLightIgnored, point, margin, maximum);
}

int LightManager::SelectDynamicLights(const Vec3& point, float margin, int maximum) {
    if (softwareLighting) return 0;
    return SelectLights(dynamicLights, kLightNearest | kLightStaticOnly | kLightIgnored, point, margin, maximum);
}

// Each light starts from the colour the previous one left, so the result can depend on the
// selection's order.
uint32_t LightManager::LightVertices(const Vec3& point, uint32_t colour) const {
    for (int32_t i = 0; i < selection.count; ++i) {
        const LightEntry& e = *selection.data[i];
        const float dx = point.x - e.position.x, dy = point.y - e.position.y, dz = point.z - e.position.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        // Comparing squares spares the square root for vertices out of reach.
        if (d2 > e.rangeSquared) continue;
        const float t = e.Attenuation(FastSqrt(d2));
        if (t != 0.0f) colour = MoveToward(colour, e.colour, Clamp01(t));
    }
    return colour;
}

uint32_t LightManager::LightTerrainVertices(const Vec3& point, const Vec3& normal, uint32_t colour) const {
    for (int32_t i = 0; i < selection.count; ++i) {
        const LightEntry& e = *selection.data[i];
        float t = 1.0f;
        Vec3 v;
        if (e.light->type == D3DLIGHT_DIRECTIONAL) {
            // Like the vector in the other branch, this runs from the light toward the surface. It
            // is used as stored, without normalizing.
            v = e.light->direction;
        } else {
            Vec3Sub(&v, point, e.position);
            const float d2 = v.x * v.x + v.y * v.y + v.z * v.z;
            if (d2 > e.rangeSquared) continue;
            t = e.Attenuation(FastSqrt(d2));
            if (t == 0.0f) continue;
            Vec3Normalize(&v);
        }
        const float strength = t * LerpByAngle(normal, v, 0.0f, 1.0f, 0.2f, 0.7f);
        if (strength == 0.0f) continue;
        colour = MoveToward(colour, e.colour, Clamp01(strength));
    }
    return colour;
}

// Needs EnableLightsNear first, as it reads the enabled lights. It also writes each entry's weight
// and direction, and leaves the output alone when it returns false.
bool LightManager::GetLightDirectionAt(const Vec3& point, Vec3* out, float radius) {
    if (enabledCount == 0) return false;
    for (int i = 0; i < enabledCount; ++i) {
        LightEntry& e = *enabled[i];
        const Light& l = *e.light;
        e.weight = l.diffuse.r + l.diffuse.g + l.diffuse.b;
        Vec3 v;
        if (l.type == D3DLIGHT_DIRECTIONAL) {
            v = l.direction;
            Vec3Normalize(&v);
        } else {
            // The light counts as at least 50 above the point.
            v = {point.x - l.position.x, std::min(point.y - l.position.y, -50.0f), point.z - l.position.z};
            float length = 0.0f;
            Vec3NormalizeWithLength(&v, &length);
            // Distance is measured from the surface of a sphere of the given radius: length 130
            // and radius 30 count as 100, and inside the sphere it is 0.
            e.weight *= LightAttenuation(e.a0, e.a1, e.a2, l.range, std::max(length - radius, 0.0f));
        }
        e.direction = v;
    }
    Vec3 result = enabled[0]->direction;
    // A running weighted mean: each light turns the result by its share of the total so far.
    // Weights 1, 1 and 2 give steps of 1/2 and 2/4, so the last light has half the say.
    float total = enabled[0]->weight;
    for (int i = 1; i < enabledCount; ++i) {
        const LightEntry& e = *enabled[i];
        total += e.weight;
        // Lights of no weight so far leave the direction as it is rather than dividing by zero.
        const float t = total > 0.0f ? e.weight / total : 0.0f;
        LerpDirection(&result, result, e.direction, t);
    }
    Vec3Normalize(&result);
    *out = result;
    return true;
}
