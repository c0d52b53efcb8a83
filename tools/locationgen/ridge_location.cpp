#include "ridge_location.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/camera/camera.h"
#include "demo_location.h"
#include "foundation/formats/parcon.h"
#include "level/level_object_manager.h"
#include "world/location/location.h"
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
                  " (abType GATEWAY) (parStr0 \"data\\levels\\demo\\demo.trn\") (scale 60 90 60))",
                  static_cast<double>(location.TerrainHeightAt(0.0f, -250.0f)),
                  static_cast<double>(location.TerrainHeightAt(0.0f, -200.0f)),
                  static_cast<double>(location.TerrainHeightAt(0.0f, -240.0f)));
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

void AddRidgeDay(Location& location) {
    location.SetDayTime(2);
    location.SetSunAngle(40.0f);
    location.SetLightColour(1.0f, 0.9f, 0.78f, 0.0f);
    location.SetAmbientColour(0.48f, 0.5f, 0.6f);
    location.SetBackgroundColour(0xFFA8C0D8u);
    location.SetFogRange(700.0f, 2200.0f);
    location.UpdateSunLight();
    location.ComputeLighting(true);
    auto environment = std::make_unique<TimeEnvironment>();
    environment->CaptureFrom(location);
    environment->name = "DAY";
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
    if (!ReadRidgeMarkers(location, error)) return false;
    location.dayTimes[0] = 10;
    location.dayTimes[1] = 45;
    location.dayTimes[2] = 10;
    location.dayTimes[3] = 35;
    AddRidgeDay(location);
    location.timeEnvironments->SetCurrent(0, true, false, true);
    PlaceRidgeView(location);
    location.RebuildPaths();
    return AddRidgeEvents(location, 0.0f, location.TerrainHeightAt(0.0f, -200.0f), -200.0f, error);
}
