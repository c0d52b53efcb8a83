#include "ridge_location.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/camera/camera.h"
#include "demo_location.h"
#include "foundation/formats/parcon.h"
#include "level/level_object_manager.h"
#include "world/location/location.h"
#include "world/sky/sky_dome.h"
#include "world/sky/time_environment.h"
#include "world/sky/time_environment_table.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_texture_library.h"

namespace {

constexpr int32_t kRidgeCells = 16;
constexpr float kRidgeHeight = 110.0f;     // the crest above the saddle's floor
constexpr float kRidgeHalfWidth = 120.0f;  // from the crest down to the floor
constexpr float kPassDepth = 70.0f;        // the low point the track crosses, at x = 0
constexpr float kTrackHalfWidth = 60.0f;
constexpr float kVentX = -90.0f, kVentZ = -230.0f;  // the vapour's vent, beside the arrival point

float RidgeGroundHeight(float x, float z) {
    const float across = std::clamp(1.0f - std::fabs(z) / kRidgeHalfWidth, 0.0f, 1.0f);
    const float crest = kRidgeHeight - kPassDepth * std::exp(-(x * x) / (2.0f * 90.0f * 90.0f));
    // A gentle swell over the whole square, so that the saddle is not flat.
    const float swell = 10.0f * std::sin(x / 120.0f) * std::cos(z / 150.0f);
    return crest * across * across * (3.0f - 2.0f * across) + swell;
}

int16_t RidgeGround(float x, float z) {
    if (std::fabs(x) < kTrackHalfWidth) return kDemoSand;
    if (std::fabs(z) < 0.45f * kRidgeHalfWidth) return kDemoRock;
    return std::fabs(z) < kRidgeHalfWidth ? kDemoMeadow : kDemoGrass;
}

void BuildRidgeTerrain(Location& location) {
    for (TerrainVertex* vertex : location.vertexBlocks) {
        vertex->baseHeight = RidgeGroundHeight(vertex->position.x, vertex->position.z);
        vertex->position.y = vertex->baseHeight;
    }
    for (TerrainCornerVertex* corner : location.cornerVertices)
        corner->paintedType = RidgeGround(corner->position.x, corner->position.z);
    for (TerrainVertex* vertex : location.vertexBlocks) vertex->RefreshHeight(false);
    location.RefreshDirtyVertices();
    location.SetAllTextures(-1, true);
    for (TerrainVertex* vertex : location.vertexBlocks) vertex->UpdateNormal(false);
    location.terrainRoot.RefreshHeights(true);
    location.terrainRoot.UpdateFootprint();
}

bool ReadRidgeMarkers(Location& location, std::string& error) {
    char text[1024];
    // The portal from the demo arrives at the entry box at the track's southern end; arriving through
    // the portal turns it into the way back. Until then it is the gateway to the valley, where the
    // valley's own gateway arrives.
    std::snprintf(text, sizeof text,
                  "objects (obj DEV_POINT (pos 0.0 %.1f -250.0 0) (name \"_paths\"))"
                  " (obj DEV_POINT (pos 0.0 %.1f -200.0 0) (name \"ridge_stand\"))"
                  " (obj DEV_ACTIVE_BOX (pos 0.0 %.1f -240.0 0) (name \"ridge_entry\") (startObj \"ridge_stand\")"
                  " (abType GATEWAY) (parStr0 \"data\\levels\\demo\\demo.trn\") (scale 60 90 60))"
                  // A warm vent west of the arrival point breathes vapour, an effect placed in the
                  // location as a designer places one.
                  " (obj DEV_FX (pos %.1f %.1f %.1f 0) (name \"ridge_vent\") (fxs (fx \"data\\fx\\demo\\vapour.rgen\")))",
                  static_cast<double>(location.TerrainHeightAt(0.0f, -250.0f)),
                  static_cast<double>(location.TerrainHeightAt(0.0f, -200.0f)),
                  static_cast<double>(location.TerrainHeightAt(0.0f, -240.0f)), static_cast<double>(kVentX),
                  static_cast<double>(location.TerrainHeightAt(kVentX, kVentZ)), static_cast<double>(kVentZ));
    size_t position = 0;
    std::string buffer;
    ParconList* list = ParconParseString(true, text, &position, buffer);
    if (!list) {
        error = "the ridge's object list does not parse";
        return false;
    }
    ParconCursor cursor(list);
    location.levelObjects->ReadObjects(cursor, nullptr, nullptr, 0.0f);
    ParconFreeNodeList(list);
    return true;
}

SkyLayer* AddSkyLayer(SkyDome& dome, const char* texture, SkyLayer::Mapping mapping, float angMax, int rows,
                      uint32_t tint) {
    auto* layer = new SkyLayer(&dome);
    layer->textureName = std::make_unique<char[]>(std::strlen(texture) + 1);
    std::strcpy(layer->textureName.get(), texture);
    layer->mapping = mapping;
    layer->angMin = 0.0f;
    layer->angMax = angMax;
    layer->rows = rows;
    layer->columns = 24;
    layer->colour = tint;
    dome.layers.Append(layer);
    return layer;
}

// The ridge's sky: the valley's pictures, the sky thinning into the clear background near the zenith,
// clouds drifting over it, and the storm's dark bank, which shows only while a cut scene plays (the
// pass's scene brings the storm). The dome sits lower than the valley's, since the ridge stands high
// and its horizon lies below the crest.
void MakeRidgeSky(SkyDome& dome, uint32_t tint) {
    dome.Clear();
    dome.posY = -8.0f;
    SkyLayer* sky = AddSkyLayer(dome, "data\\sky\\demo_sky", SkyLayer::kCylinder, 1.75f, 8, tint);
    sky->topFadeRows = 2;
    SkyLayer* clouds = AddSkyLayer(dome, "data\\sky\\demo_clouds", SkyLayer::kHemisphere, 1.45f, 6, tint);
    clouds->uTile = 3.0f;
    clouds->transparency = 255;
    clouds->rotationSpeed = 0.01f;
    SkyLayer* storm = AddSkyLayer(dome, "data\\sky\\demo_sky_plane_night", SkyLayer::kHemisphere, 1.3f, 6, 0xFF8088A0u);
    storm->uTile = 2.0f;
    storm->transparency = 160;
    storm->rotationSpeed = 0.05f;
    storm->cutSceneOnly = 1;
}

struct RidgeLight {
    const char* name;
    uint8_t dayTime;
    float sunAngle;
    float light[3], ambient[3];
    uint32_t background, skyTint;
};

// The ridge's hours, which follow the valley's clock, and the storm light the pass's scene brings
// by day (a DAY environment of its own name, which the clock leaves alone while the day lasts).
constexpr RidgeLight kRidgeDay = {"DAY", 2, 40.0f, {1.0f, 0.9f, 0.78f}, {0.48f, 0.5f, 0.6f}, 0xFFA8C0D8u, 0xFFFFFFFFu};
constexpr RidgeLight kRidgeDusk = {"DUSK", 4, 12.0f, {1.0f, 0.62f, 0.4f}, {0.42f, 0.36f, 0.44f}, 0xFFC88A6Cu,
                                   0xFFFFB890u};
constexpr RidgeLight kRidgeNight = {"NIGHT", 8, 30.0f, {0.3f, 0.36f, 0.58f}, {0.14f, 0.16f, 0.26f}, 0xFF101828u,
                                    0xFF404870u};
constexpr RidgeLight kRidgeDawn = {"DAWN", 1, 10.0f, {1.0f, 0.76f, 0.62f}, {0.42f, 0.4f, 0.5f}, 0xFFD0A898u,
                                   0xFFFFD0C0u};
constexpr RidgeLight kRidgeStorm = {"STORM", 2, 35.0f, {0.55f, 0.58f, 0.66f}, {0.36f, 0.38f, 0.44f}, 0xFF6C7480u,
                                    0xFF9098A8u};

void AddRidgeTime(Location& location, const RidgeLight& time) {
    location.SetDayTime(time.dayTime);
    location.SetSunAngle(time.sunAngle);
    location.SetLightColour(time.light[0], time.light[1], time.light[2], 0.0f);
    location.SetAmbientColour(time.ambient[0], time.ambient[1], time.ambient[2]);
    location.SetBackgroundColour(time.background);
    location.SetFogRange(700.0f, 2200.0f);
    MakeRidgeSky(*location.skyDome, time.skyTint);
    location.UpdateSunLight();
    location.ComputeLighting(true);
    auto environment = std::make_unique<TimeEnvironment>();
    environment->CaptureFrom(location);
    environment->name = time.name;
    location.timeEnvironments->Add(std::move(environment));
}

// The first view looks north over the pass from the track's southern end.
void PlaceRidgeView(Location& location) {
    Camera& camera = location.camera;
    camera.distance = 620.0f;
    camera.pitch = camera.targetPitch = -0.4f;
    camera.yaw = camera.targetYaw = 3.14159265f;
    Vec3 target = {0.0f, location.TerrainHeightAt(0.0f, -150.0f), -150.0f};
    camera.SetTarget(&target);
}

}  // namespace

bool BuildRidgeLocation(Location& location, std::string& error) {
    if (!location.terrainTextureLibrary) {
        error = "the terrain texture library is not loaded";
        return false;
    }
    for (int16_t type : {kDemoGrass, kDemoRock, kDemoSand, kDemoMeadow})
        if (!location.terrainTextureLibrary->FindType(type)) {
            error = "data\\Terrain_Txr\\default.txrs has no texture type " + std::to_string(type);
            return false;
        }
    if (!location.CreateTerrainGrid(kRidgeCells, kRidgeCells, kRidgeLocationPath)) {
        error = "the grid cannot be made";
        return false;
    }
    BuildRidgeTerrain(location);
    if (!ReadRidgeMarkers(location, error) || !PlaceRidgeCamp(location, error) || !PlaceRidgeKinds(location, error))
        return false;
    // The pass keeps the valley's clock: a hero who crosses at night finds it night there too.
    SetDemoDayShares(location);
    location.updateDayTime = 1;
    // The pass runs from south-south-west to north-north-east: the compass shows north a little to the
    // right of the track.
    location.northAngle = kRidgeNorth;
    // A visit is remembered for the whole game: the valley has a word for the hero who comes back.
    location.SetOnVisitFlag(kRidgeVisitedFlag);
    // The camp on the pass is a hamlet: no one fights over it, the hero rests as he goes (running
    // does not tire him) and the figures walk in their village mood.
    location.SetVillage(true);
    // The pass is left behind when the hero goes down: it is freed, and what happened there is kept in
    // the game's state, so that a return finds it as it was left.
    location.removeFlag = 1;
    PlaceRidgeView(location);
    location.RebuildPaths();
    if (!AddRidgeEvents(location, 0.0f, location.TerrainHeightAt(0.0f, -200.0f), -200.0f, error)) return false;
    if (!PlaceRidgeRaiders(location, error)) return false;
    if (!PlaceRidgeCampExtras(location, error)) return false;
    // The hours come last, once everything lit stands: their snapshots are then of one size and
    // blend into each other.
    AddRidgeTime(location, kRidgeDay);
    AddRidgeTime(location, kRidgeDusk);
    AddRidgeTime(location, kRidgeNight);
    AddRidgeTime(location, kRidgeDawn);
    AddRidgeTime(location, kRidgeStorm);
    location.timeEnvironments->SetCurrent(0, true, false, true);
    return true;
}
