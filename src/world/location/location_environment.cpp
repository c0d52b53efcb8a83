// Environment zones painted on the terrain: the zone under the hero, the fog, sky and rain blend
// toward it, and the building level the hero stands on.
#include <algorithm>
#include <cmath>

#include "app/view/background.h"
#include "app/shell/shell_state.h"
#include "characters/ai/ai_controller.h"
#include "level/building.h"
#include "level/group_member_link.h"
#include "models/objects/game_object.h"
#include "world/location/location.h"
#include "world/sky/sky_dome.h"

namespace {

constexpr float kZoneBlendSeconds = 0.8f;
constexpr float kSmallestFogEnd = 650.0f;

// Keeps the alpha byte of from and blends the three lower bytes, dropping fractions: 0 to 255 at k
// = 0.5 gives 127. The clamp on k keeps each byte from spilling into its neighbour.
uint32_t BlendColour(uint32_t from, uint32_t to, float k) {
    k = std::clamp(k, 0.0f, 1.0f);
    uint32_t out = from & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float a = static_cast<float>((from >> shift) & 0xFF);
        const float b = static_cast<float>((to >> shift) & 0xFF);
        out |= static_cast<uint32_t>(a + (b - a) * k) << shift;
    }
    return out;
}

}  // namespace

const EnviroSetting* Location::EnvironmentAt(float x, float z) const {
    const TerrainRect* rect = TerrainRectAt(x, z);
    if (!rect) return nullptr;
    const uint8_t zone = rect->ZoneAt(x, z);
    // Painted zones count from 1 and presets from 0, hence zone - 1 below; 0 yields no setting.
    if (zone == 0) return nullptr;
    return enviroPresets.SettingFor(zone - 1, dayTime);
}

int32_t Location::EnviroPassageFlagsAt(float x, float z) const {
    const TerrainRect* rect = TerrainRectAt(x, z);
    if (!rect) return -1;
    const uint8_t zone = rect->ZoneAt(x, z);
    if (zone == 0) return -1;
    const int32_t flags = enviroPresets.PassageValue(zone - 1);
    return flags == 0 ? -1 : flags;
}

bool Location::UpdateEnvironmentZone() {
    const EnviroSetting* zone = nullptr;
    if (hero) {
        Vec3 position;
        hero->GetPosition(position);
        zone = EnvironmentAt(position.x, position.z);
    }
    // Settings are compared, not zone numbers, so a new time of day that brings another setting
    // starts a blend too.
    if (zone == currentZone && !zoneRefreshPending) return false;
    zoneRefreshPending = 0;
    currentZone = zone;
    // The blend starts from the fog in effect before the view-distance option scaled it. An option
    // of -1 or less (a slider the data lets go that low) scaled it by nothing to undo: no division.
    const float scale = fogLevel + 1.0f > 0.0f ? fogLevel + 1.0f : 1.0f;
    // With fogLevel 0.5, a fogEnd of 1500 goes back to 1000. The sign is dropped because
    // BlendEnvironment can leave a negative fogStart.
    zoneStartFogStart = std::fabs(fogStart) / scale;
    zoneStartFogEnd = std::fabs(fogEnd) / scale;
    zoneStartFogColour = fogColour;
    zoneBlendTime = 0.0f;
    return true;
}

void Location::ResetEnvironment() { zoneRefreshPending = 1; }

// A zoneBlendTime of 0 or more means a fade is running, a negative one that the zone has settled.
// Both branches set the fog afresh from stored values, so the fogLevel scaling below does not
// build up from call to call.
void Location::BlendEnvironment(float frameTime) {
    const EnviroSetting* zone = currentZone;
    const bool fogZone = zone && zone->OverridesFogRange();
    const float targetStart = fogZone ? zone->fogStart : baseFogStart;
    const float targetEnd = fogZone ? zone->fogEnd : baseFogEnd;
    const uint32_t targetColour = zone && zone->OverridesFogColour() ? zone->fogColour : backgroundColour.packed;
    const bool hidesSky = zone && zone->HidesSky();

    if (zoneBlendTime >= 0.0f) {
        zoneBlendTime += frameTime;
        float k = 1.0f;
        if (zoneBlendTime > kZoneBlendSeconds) zoneBlendTime = -1.0f;
        else k = zoneBlendTime / kZoneBlendSeconds;
        // Raises a near target to the 650 minimum so the fade ends where the clamp below would put
        // it: 100 to 325 becomes 200 to 650.
        const float m = targetEnd > 0.0f && targetEnd < kSmallestFogEnd ? kSmallestFogEnd / targetEnd : 1.0f;
        fogStart = baseFogStart > 0.0f ? zoneStartFogStart + (targetStart * m - zoneStartFogStart) * k
                                       : -std::fabs(targetStart);
        fogEnd = zoneStartFogEnd + (targetEnd * m - zoneStartFogEnd) * k;
        fogColour = BlendColour(zoneStartFogColour, targetColour, k);
        // min and max let the sky carry on from its present alpha, so a fade that is turned round
        // does not jump.
        if (skyDome) skyDome->alpha = hidesSky ? std::min(skyDome->alpha, 1.0f - k) : std::max(skyDome->alpha, k);
    } else {
        if (fogZone) {
            fogStart = baseFogStart >= 0.0f ? targetStart : -targetStart;
            fogEnd = targetEnd;
        } else {
            fogStart = baseFogStart;
            fogEnd = baseFogEnd;
        }
        fogColour = targetColour;
        if (skyDome) skyDome->alpha = hidesSky ? 0.0f : 1.0f;
    }

    if (!editMode && fogLevel != 0.0f) {
        fogStart += fogLevel * fogStart;
        fogEnd += fogLevel * fogEnd;
    }
    if (fogEnd > 0.0f && fogEnd < kSmallestFogEnd) {
        // fogStart is scaled by the same ratio and must come first, while fogEnd still holds the
        // old value.
        fogStart = fogStart * kSmallestFogEnd / fogEnd;
        fogEnd = kSmallestFogEnd;
    }
    background.clearColour = fogColour;
    weather.SetSuppressed(zone && zone->SuppressesRain());
    weather.SetForced(zone && zone->ForcesRain());
}

void Location::UpdateHeroBuilding() {
    if (heroBuilding) {
        // The old building goes back to level 0 even if the hero is still in it; the query below
        // then opens the right level again.
        heroBuilding->OpenLevel(0);
        heroBuilding = nullptr;
    }
    if (!hero) return;
    int32_t level = 0;
    int32_t flags = 0;
    Building* building = HeroBuildingQuery(hero, &level, &flags);
    if (!building) return;
    heroBuilding = building;
    heroBuildingFlags = flags;
    // With this flag set, a hero reported on level 1 opens level 2.
    if (flags & GroupMemberLink::kFloorsLevelAbove) ++level;
    building->OpenLevel(level);
}
