#include "demo_location.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/camera/camera.h"
#include "characters/actor/actor.h"
#include "characters/objects/dynamic_object.h"
#include "characters/companions/hero_tag.h"
#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/camera/camera_path.h"
#include "events/dialogue/notes_manager.h"
#include "items/item.h"
#include "characters/objects/dynamic_object.h"
#include "foundation/formats/parcon.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "world/location/location.h"
#include "world/sky/sky_dome.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/sky/time_environment.h"
#include "world/sky/time_environment_table.h"

namespace {

// Ground texture types of data/Terrain_Txr/default.txrs and the escarpment tile type of
// data/Terrain_Mdl/default.mdls.
constexpr int16_t kGrass = kDemoGrass, kRock = kDemoRock, kSand = kDemoSand, kMeadow = kDemoMeadow;
constexpr int16_t kEscarpmentType = 1;

constexpr float kValleyFloor = 12.0f;
// The lake: its shore is the circle of kLakeRadius, where the bowl meets the water level; the bank
// beyond rises to the hills over kLakeBankWidth.
constexpr float kWaterLevel = 0.0f;
constexpr float kLakeX = -420.0f, kLakeZ = -380.0f, kLakeRadius = 200.0f, kLakeBottom = -45.0f;
constexpr float kLakeBankWidth = 150.0f;
// The lake's bed and a beach this wide along its shore are sand: wider than the corners lie apart,
// so that the sand reaches past the water's edge all round.
constexpr float kBeachWidth = 60.0f;
constexpr float kShelfHeight = 60.0f;
// Corners this near the road's middle are sand: at least one in every row of corners (50 apart), so
// that the sand tiles join into one band.
constexpr float kRoadHalfWidth = 40.0f;
// The hero's entry point and the first view's camera around it (radians; the camera looks along
// yaw and down by pitch).
constexpr float kEntryX = -150.0f, kEntryZ = -275.0f;
constexpr float kFirstViewDistance = 750.0f, kFirstViewPitch = -0.35f, kFirstViewYaw = -2.1f;
// The gateway to the ridge where the road leaves the valley in the south, and its stand point.
constexpr float kGatewayZ = -740.0f, kGatewayStandZ = -700.0f;
// The plateau: corner columns and rows raised one escarpment level.
constexpr int kPlateauColumns[2] = {24, 29}, kPlateauRows[2] = {11, 21};

float SmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float LakeDistance(float x, float z) { return std::hypot(x - kLakeX, z - kLakeZ); }

// Ground height before escarpment levels: hills on both sides of the road, a shelf in the east that
// carries the plateau, and the lake's bowl. Inside the shore circle the bowl lies below the water
// level; outside it the bank climbs from the water's edge to the hills, so the water line is the
// circle wherever it runs.
float DemoHeight(float x, float z) {
    const float off = std::fabs(x - DemoRoadX(z));
    float h = kValleyFloor + 150.0f * SmoothStep(180.0f, 620.0f, off);
    h += 6.0f * std::sin(x / 70.0f) * std::cos(z / 90.0f) * SmoothStep(60.0f, 200.0f, off);
    const float shelf = SmoothStep(220.0f, 300.0f, x) * (1.0f - SmoothStep(380.0f, 460.0f, std::fabs(z)));
    h = h * (1.0f - shelf) + kShelfHeight * shelf;
    const float r = LakeDistance(x, z);
    if (r < kLakeRadius) {
        const float t = r / kLakeRadius;
        return kWaterLevel + (kLakeBottom - kWaterLevel) * (1.0f - t * t);
    }
    const float bank = SmoothStep(kLakeRadius, kLakeRadius + kLakeBankWidth, r);
    const float rise = kWaterLevel + 0.1f * (r - kLakeRadius);  // a gentle beach above the water
    return rise + (std::max(h, rise) - rise) * bank;
}

bool OnPlateau(int cornerColumn, int cornerRow) {
    return cornerColumn >= kPlateauColumns[0] && cornerColumn <= kPlateauColumns[1] && cornerRow >= kPlateauRows[0] &&
           cornerRow <= kPlateauRows[1];
}

int16_t GroundType(float x, float z, float slope) {
    const float off = std::fabs(x - DemoRoadX(z));
    if (off < kRoadHalfWidth) return kSand;
    if (LakeDistance(x, z) < kLakeRadius + kBeachWidth) return kSand;
    if (slope > 0.45f) return kRock;
    if (z > 420.0f && off > 120.0f) return kMeadow;
    return kGrass;
}

void BuildTerrain(Location& location) {
    for (TerrainVertex* vertex : location.vertexBlocks) {
        vertex->baseHeight = DemoHeight(vertex->position.x, vertex->position.z);
        vertex->position.y = vertex->baseHeight;
    }
    for (TerrainCornerVertex* corner : location.cornerVertices) {
        corner->escarpmentKind = kEscarpmentType;
        if (OnPlateau(corner->column / 2, corner->row / 2)) corner->level = 1;
        const float x = corner->position.x, z = corner->position.z;
        const float dx = DemoHeight(x + 25.0f, z) - DemoHeight(x - 25.0f, z);
        const float dz = DemoHeight(x, z + 25.0f) - DemoHeight(x, z - 25.0f);
        corner->paintedType = GroundType(x, z, std::hypot(dx, dz) / 50.0f);
    }
    for (TerrainVertex* vertex : location.vertexBlocks) vertex->RefreshHeight(false);
    location.RefreshDirtyVertices();
    // The escarpment tiles follow the corner levels; the texture layers follow the corners' types
    // and the rock the tiles force on theirs.
    for (TerrainRect* rect : location.rects) location.MarkPatchTileDirty(rect, 4 | 8);
    location.RefreshDirtyPatchTiles();
    location.RefreshDirtyVertices();
    location.SetAllTextures(-1, true);
    for (TerrainVertex* vertex : location.vertexBlocks) vertex->UpdateNormal(false);
    location.terrainRoot.RefreshHeights(true);
    location.terrainRoot.UpdateFootprint();
}

// The mist round the lake: preset 0 (zone 1) thickens the fog at any time of day.
void PaintMistZone(Location& location) {
    EnviroPreset& mist = location.enviroPresets.presets[0];
    mist.enabled = 1;
    mist.SetName("lake mist");
    mist.displayColour = 0x7090B0;
    EnviroSetting& any = mist.settings[0];
    any.flags = EnviroSetting::kDefined | EnviroSetting::kFogRange | EnviroSetting::kFogColour;
    any.fogStart = 150.0f;
    any.fogEnd = 900.0f;
    any.fogColour = 0xA0B0C0;
    PaintDemoZone(location, 1, [](float x, float z) { return LakeDistance(x, z) < 1.6f * kLakeRadius; });
}

std::string Fixed(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    return text;
}

std::string Position(const Location& location, float x, float z, float lift = 0.0f) {
    return "(pos " + Fixed(x) + " " + Fixed(location.TerrainHeightAt(x, z) + lift) + " " + Fixed(z) + " 0)";
}

const char kCrate[] = "(file \"data\\models\\demo\\crate.model\" 0)";
const char kBoulder[] = "(file \"data\\models\\demo\\rock.x\")";

// The tall trees (alternative 0) are given their crown's shimmering leaves, which the editor can turn
// to autumn; the small ones (alternative 1) their leaves drifting in the wind.
std::string Tree(int alternative) {
    std::string tree = "(file \"data\\models\\demo\\tree.model\" " + std::to_string(alternative) + ")";
    tree += alternative == 0 ? " (mats (mat 1 \"shimmer\"))" : " (mats (mat 1 \"drift\"))";
    return tree;
}

// The level objects as the location file's object list, read through the level object factory.
std::string ObjectList(const Location& location) {
    // ParconParseString opens the list itself: its name first, then the items.
    std::string list = "objects";
    // The start of the navigation rebuild: the road in the middle of the valley.
    list += " (obj DEV_POINT " + Position(location, DemoRoadX(0.0f), 0.0f) + " (name \"_paths\"))";
    // The lake's water marker stands in the deepest part of the bowl.
    list += " (obj DEV_WATER (pos " + Fixed(kLakeX) + " -30.0 " + Fixed(kLakeZ) + " 0) (name \"lake\"))";
    // A camp west of the road: crates, one stacked, and a small tree, placed as one group.
    list += " (obj GROUP " + Position(location, -200.0f, 150.0f) + " (angs 0 0.3 0) (name \"camp\") (scale 1 1 1)";
    list += " (objects (obj MODEL 1 (pos 0 0 0 0) " + std::string(kCrate) + ")";
    list += " (obj MODEL 2 (pos 60 0 10 0) (angs 0 0.4 0) " + std::string(kCrate) + ")";
    list += " (obj MODEL 3 (pos 30 50 5 0) (angs 0 0.8 0) " + std::string(kCrate) + ")";
    list += " (obj MODEL 4 (pos -70 0 60 0) " + Tree(1) + ")))";
    // A tower of two storeys of crates beside the road's bend. The lower storey is a ring of crates two
    // high (room for a hero to stand under the deck) on a floor, open to the south (+z), with the stair
    // up its north side; its member tag 3 marks a stair
    // (2) that carries the upper storey's floor (1): a hero on it stands in the upper storey. The upper
    // storey is the deck on the crates, a crate at each corner and a rail; it is open to the sky, so
    // whoever stands on it shows while the hero is inside below, and is seen by those outside. Each
    // storey lays its own floor picture.
    list += " (obj BUILD " + Position(location, 240.0f, -140.0f) + " (name \"tower\") (scale 1 1 1) (levels";
    list += " (level (shiftY 0) (bb -75 -15 -75 75 100 75) (objects";
    list += " (obj MODEL 0 (pos 0 0 0 0) (file \"data\\models\\demo\\tower.model\" 0))";
    list += " (obj MODEL 3 (pos 0 0 0 0) (file \"data\\models\\demo\\tower.model\" 2))";
    const int ground[][2] = {{-50, -50}, {0, -50}, {50, -50}, {-50, 0}, {50, 0}, {-50, 50}, {50, 50}};
    for (const int y : {0, 50})
        for (const auto& p : ground)
            list += " (obj MODEL 0 (pos " + std::to_string(p[0]) + " " + std::to_string(y) + " " +
                    std::to_string(p[1]) + " 0) " + kCrate + ")";
    list += ") (floorTxr \"data\\models\\demo\\tower_flags\" 100 100))";
    // The upper storey stands on the crates of the lower one, two crates' height (100) up.
    list += " (level (shiftY 100) (bb -75 0 -75 75 55 75) (objects";
    list += " (obj MODEL 0 (pos 0 0 0 0) (file \"data\\models\\demo\\tower.model\" 1))";
    list += " (obj MODEL 0 (pos 0 0 0 0) (file \"data\\models\\demo\\tower.model\" 3))";
    const int upper[][2] = {{-50, -50}, {50, -50}, {-50, 50}, {50, 50}};
    for (const auto& p : upper)
        list += " (obj MODEL 0 (pos " + std::to_string(p[0]) + " 5 " + std::to_string(p[1]) + " 0) " + kCrate + ")";
    list += ") (floorTxr \"data\\models\\demo\\tower_boards\" 100 100) (openLevel 1))))";
    // Trees on the valley's sides and boulders at the foot of the escarpment.
    const float trees[][3] = {{-260, -620, 0}, {-330, 40, 1}, {-150, 520, 0}, {200, 560, 0}, {-520, 300, 0},
                              {230, 260, 1},   {-80, -150, 1}, {150, -560, 0}, {-600, -40, 0}};
    for (const auto& t : trees)
        list += " (obj MODEL " + Position(location, t[0], t[1]) + " (angs 0 " + Fixed(t[0] * 0.01f) + " 0) " +
                Tree(static_cast<int>(t[2])) + ")";
    const float rocks[][2] = {{330, -200}, {335, 120}, {480, -330}, {-560, -520}};
    for (const auto& r : rocks)
        list += " (obj MODEL " + Position(location, r[0], r[1]) + " (angs 0 " + Fixed(r[1] * 0.01f) + " 0) " + kBoulder + ")";
    return list;
}

// The hero's way in: a named point on the grass between the lake and the road, which a link with the
// entry name "entry" arrives at; the first view is centred on it.
std::string EntryList(const Location& location) {
    return "objects (obj DEV_POINT " + Position(location, kEntryX, kEntryZ) + " (name \"entry\"))";
}

// The event objects: a portal to the ridge west of the entry with the point its users stand at, a
// light point beside the portal, a path-control box across the road that the demo's events can close,
// the lever (an EVENT box) that closes it, and the gateway to the ridge where the road leaves the
// valley in the south, with the point its users stand at: those who come back from the ridge's
// gateway arrive there, and the first visit shows the map around it.
std::string EventObjectList(const Location& location) {
    constexpr float kPortalX = kEntryX - 120.0f, kPortalZ = kEntryZ + 20.0f;
    std::string list = "objects";
    list += " (obj DEV_POINT " + Position(location, kPortalX + 40.0f, kPortalZ) + " (name \"portal_stand\"))";
    list += " (obj DEV_ACTIVE_BOX " + Position(location, kPortalX, kPortalZ) +
            " (name \"portal\") (abType PORTAL) (startObj \"portal_stand\")"
            " (parStr0 \"data\\levels\\demo\\ridge.trn\") (parStr1 \"ridge_entry\") (scale 60 90 60))";
    list += " (obj DEV_LIGHT " + Position(location, kPortalX, kPortalZ - 60.0f, 60.0f) +
            " (name \"portal_light\") (color ffaa55) (range 300.0))";
    list += " (obj DEV_PATH_CONTROL " + Position(location, DemoRoadX(300.0f), 300.0f) +
            " (name \"road_block\") (scale 120 60 60))";
    // The lever beside the portal runs the demo's callable event 1 ("Lever", demo_events.cpp).
    list += " (obj DEV_ACTIVE_BOX " + Position(location, kPortalX + 40.0f, kPortalZ + 70.0f) +
            " (name \"lever\") (abType EVENT) (parInt0 1) (parStr0 \"activeBox.lever\") (scale 30 50 30))";
    list += " (obj DEV_POINT " + Position(location, DemoRoadX(kGatewayStandZ), kGatewayStandZ) +
            " (name \"road_south_stand\"))";
    list += " (obj DEV_ACTIVE_BOX " + Position(location, DemoRoadX(kGatewayZ), kGatewayZ) +
            " (name \"road_south\") (abType GATEWAY) (startObj \"road_south_stand\")"
            " (parStr0 \"data\\levels\\demo\\ridge.trn\") (scale 80 90 60))";
    return list;
}

// The breakable barrel beside the road near the entry.
bool PlaceBarrel(Location& location, std::string& error) {
    static const char kBarrel[] = "data\\objects\\barrel.todestroy";
    RegisterCharacterKinds();
    DynamicObject* barrel = DynamicObjectManager::CreateByName(kBarrel, 0, nullptr);
    if (!barrel) {
        error = std::string(kBarrel) + " cannot be read";
        return false;
    }
    const float x = kEntryX + 60.0f, z = kEntryZ + 40.0f;
    barrel->SetPosition(Vec3{x, location.TerrainHeightAt(x, z), z});
    location.dynamicObjects->Add(barrel, true);
    return true;
}

bool ReadObjects(Location& location, const std::string& text, std::string& error) {
    return ReadDemoObjects(location, text, "the demo object list", error);
}

}  // namespace

void PaintDemoZone(Location& location, int zone, const std::function<bool(float, float)>& inside) {
    for (TerrainRect* rect : location.rects)
        for (int quarter = 0; quarter < 4; ++quarter) {
            TerrainVertex* v[4];
            rect->QuarterVertices(v, quarter);
            const float x = (v[0]->position.x + v[2]->position.x) / 2.0f;
            const float z = (v[0]->position.z + v[2]->position.z) / 2.0f;
            if (inside(x, z)) rect->SetQuarterZone(quarter, zone);
        }
}

bool ReadDemoObjects(Location& location, const std::string& text, const char* what, std::string& error) {
    size_t position = 0;
    std::string buffer;
    ParconList* list = ParconParseString(true, text.c_str(), &position, buffer);
    if (!list) {
        error = std::string(what) + " does not parse";
        return false;
    }
    ParconCursor cursor(list);
    location.levelObjects->ReadObjects(cursor, nullptr, nullptr, 0.0f);
    ParconFreeNodeList(list);
    return true;
}

namespace {

// The camera flight "valley": from above the entry northwards along the road, resting at its end.
constexpr float kFlightLift = 220.0f, kFlightPitch = -0.3f, kFlightYaw = 3.14159265f;  // looking towards +z
constexpr float kFlightZ[] = {-275.0f, -50.0f, 175.0f, 400.0f};
constexpr float kFlightRest = 1.5f;
// The hero starts the flight once by walking up the road to this point.
constexpr float kFlightTriggerZ = -120.0f;
constexpr int kFlightTriggerRadius = 120;

void AddCameraFlight(Location& location) {
    auto* path = new CameraPath;
    path->SetName("valley");
    for (float z : kFlightZ) {
        const float x = DemoRoadX(z);
        path->AddKey(Vec3{x, location.TerrainHeightAt(x, z) + kFlightLift, z}, kFlightPitch, kFlightYaw, false);
    }
    path->keys[path->KeyCount() - 1]->wait = kFlightRest;
    path->Compile();
    location.camera.paths.Append(path);
}

// One event: the hero near the trigger point plays the flight once. The text is the events file's
// lists on one line, after a name for the list that holds them.
bool AddFlightEvent(Location& location, std::string& error) {
    const float x = DemoRoadX(kFlightTriggerZ), z = kFlightTriggerZ;
    char point[96];
    std::snprintf(point, sizeof point, "[1 %.1f %.1f %.1f 0.0]", static_cast<double>(x),
                  static_cast<double>(location.TerrainHeightAt(x, z)), static_cast<double>(z));
    const std::string text =
        "events (actBehId 0) (lastBehId 0) (events [\"Valley flight\" (id 100001)"
        " (func HeroNearPoint (in [POINT 1] [INT " + std::to_string(kFlightTriggerRadius) +
        "] [STRING \"\"] [BOOL 0] [BOOL 0] [BOOL 0]) (points 0 2 " + point + "))"
        " (actions [\"Fly\" (id 1) (func PlayCamAnim (in [STRING \"valley\"] [INT 1]))])])";
    // The events name their condition and action through the registry, as in the game.
    if (actionRegistry.groups.empty()) ActionRegistry::Build();
    size_t position = 0;
    std::string buffer;
    ParconList* list = ParconParseString(true, text.c_str(), &position, buffer);
    if (!list) {
        error = "the demo events do not parse";
        return false;
    }
    ParconCursor cursor(list);
    location.behaviours->Load(cursor);
    ParconFreeNodeList(list);
    return true;
}

// The layer's texture as its text form's "txr" key would name it.
void SetLayerTexture(SkyLayer& layer, const char* name) {
    layer.textureName = std::make_unique<char[]>(std::strlen(name) + 1);
    std::strcpy(layer.textureName.get(), name);
}

// Two layers: the sky picture on a cylinder from the zenith to below the horizon, and clouds turning
// slowly over it.
void MakeSky(SkyDome& dome, uint32_t tint) {
    dome.Clear();
    auto* sky = new SkyLayer(&dome);
    SetLayerTexture(*sky, "data\\sky\\demo_sky");
    sky->mapping = SkyLayer::kCylinder;
    sky->angMin = 0.0f;
    sky->angMax = 1.75f;
    sky->rows = 8;
    sky->columns = 24;
    sky->colour = tint;
    dome.layers.Append(sky);
    auto* clouds = new SkyLayer(&dome);
    SetLayerTexture(*clouds, "data\\sky\\demo_clouds");
    clouds->mapping = SkyLayer::kHemisphere;
    clouds->angMin = 0.0f;
    clouds->angMax = 1.45f;
    clouds->rows = 6;
    clouds->columns = 24;
    clouds->uTile = 3.0f;
    clouds->colour = tint;
    clouds->transparency = 255;  // blended with the texture's own alpha, at full strength
    clouds->rotationSpeed = 0.01f;
    dome.layers.Append(clouds);
}

// The first view, which the location is saved with: from the hills west of the lake across the water
// and the road to the tower and the plateau, centred on the hero's entry point. The standard pitch and
// distance, to which play returns the camera, stay the camera's own.
void PlaceFirstView(Location& location) {
    Camera& camera = location.camera;
    camera.distance = kFirstViewDistance;
    camera.pitch = camera.targetPitch = kFirstViewPitch;
    camera.yaw = camera.targetYaw = kFirstViewYaw;
    Vec3 entry = {kEntryX, location.TerrainHeightAt(kEntryX, kEntryZ), kEntryZ};
    camera.SetTarget(&entry);
}

struct Daylight {
    const char* name;
    uint8_t dayTime;
    float sunAngle;
    float light[3], ambient[3];
    uint32_t background;
    float fogStart, fogEnd;
    bool rain;
    uint32_t skyTint;
    const char* skyPlane;  // the sky the lake mirrors
    const char* sheen;     // the sky polished surfaces (the heroes' armour, the torch) gleam with
};

constexpr Daylight kDay = {"DAY", 2, 55.0f, {1.0f, 0.95f, 0.85f}, {0.5f, 0.54f, 0.62f}, 0xFF9CBCDCu, 900.0f,
                           2800.0f, false, 0xFFFFFFFFu, "data\\sky\\demo_sky_plane", "data\\sky\\demo_sheen"};
constexpr Daylight kNight = {"NIGHT", 8, 35.0f, {0.34f, 0.4f, 0.62f}, {0.16f, 0.18f, 0.28f}, 0xFF141C2Cu, 500.0f,
                             1900.0f, true, 0xFF40486Cu, "data\\sky\\demo_sky_plane_night",
                             "data\\sky\\demo_sheen_night"};
// Sunrise and sunset: a low sun in warm light, dry, under the day's sky picture tinted to the hour.
constexpr Daylight kDawn = {"DAWN", 1, 10.0f, {1.0f, 0.74f, 0.6f}, {0.42f, 0.4f, 0.5f}, 0xFFD8B0A0u, 800.0f,
                            2500.0f, false, 0xFFFFD0C0u, "data\\sky\\demo_sky_plane", "data\\sky\\demo_sheen"};
constexpr Daylight kDusk = {"DUSK", 4, 8.0f, {1.0f, 0.58f, 0.38f}, {0.4f, 0.32f, 0.4f}, 0xFFC08068u, 700.0f,
                            2300.0f, false, 0xFFFFA880u, "data\\sky\\demo_sky_plane", "data\\sky\\demo_sheen"};

// Sets the location to the time of day, bakes its light and keeps both as a time environment.
void AddEnvironment(Location& location, const Daylight& d) {
    location.SetDayTime(d.dayTime);
    location.SetSunAngle(d.sunAngle);
    location.SetLightColour(d.light[0], d.light[1], d.light[2], 0.0f);
    location.SetAmbientColour(d.ambient[0], d.ambient[1], d.ambient[2]);
    location.SetBackgroundColour(d.background);
    location.SetFogRange(d.fogStart, d.fogEnd);
    // Night rain with thunder; the day is dry.
    location.weather.SetRain(450.0f, 300.0f, 30.0f, 0x60A8B8C8u);
    location.weather.storm = d.rain ? 1 : 0;
    location.weather.ResetSounds(0);
    if (d.rain) {
        location.weather.sounds[0].StoreName(kDemoRainSound);
        location.weather.sounds[0].SetVolume(0.8f);
        location.weather.Start(true);
    } else {
        location.weather.Stop();
    }
    MakeSky(*location.skyDome, d.skyTint);
    location.SetSkyTexture(d.skyPlane);
    // Each time of day keeps its own sheen: by night the armour gleams with the moonlit sky.
    location.SetReflectionTexture(d.sheen);
    location.UpdateSunLight();
    location.ComputeLighting(true);
    auto environment = std::make_unique<TimeEnvironment>();
    environment->CaptureFrom(location);
    environment->name = d.name;
    location.timeEnvironments->Add(std::move(environment));
}

// A torch beside the road a little north of the entry, where the first view looks along it.
constexpr float kTorchX = -110.0f, kTorchZ = -240.0f;

bool PlaceTorch(Location& location, std::string& error) {
    DynamicObject* torch = location.dynamicObjects->CreateAndAdd("data\\dynamic\\torch.dynamic", true);
    if (!torch) {
        error = "data\\dynamic\\torch.dynamic cannot be read";
        return false;
    }
    torch->PlaceAt(nullptr, nullptr, Vec3{kTorchX, location.TerrainHeightAt(kTorchX, kTorchZ), kTorchZ});
    return true;
}

// Things to pick up on the grass beside the road ahead of the entry: gold, a sword, a copper ring and,
// across the road, the magic items.
bool PlaceGroundItems(Location& location, std::string& error) {
    static const struct {
        const char* path;
        float dx, dz;
    } kItems[] = {{"data\\items\\gold.item", -25.0f, 40.0f},
                  {"data\\items\\weapons\\sword.weapon", 30.0f, 45.0f},
                  {"data\\items\\ring.item", -40.0f, 75.0f},
                  // Across the road, clear of the smith, the barrel and the torch: a book to read, two
                  // scrolls that stack and the imp's demon item.
                  {"data\\items\\magic\\book_fireball.magicitem", 105.0f, 50.0f},
                  {"data\\items\\magic\\scroll_heal.magicitem", 112.0f, 20.0f},
                  {"data\\items\\magic\\scroll_heal.magicitem", 124.0f, 32.0f},
                  {"data\\items\\magic\\demon_imp.magicitem", 130.0f, 5.0f}};
    RegisterItemKinds();
    for (const auto& place : kItems) {
        DynamicObject* item = location.dynamicObjects->CreateAndAdd(place.path, true);
        if (!item) {
            error = std::string(place.path) + " cannot be read";
            return false;
        }
        const float x = kEntryX + place.dx, z = kEntryZ + place.dz;
        item->PlaceAt(nullptr, nullptr, Vec3{x, location.TerrainHeightAt(x, z), z});
    }
    return true;
}

// A med kit in the grass between the goblin and the road, and the guardian beside the entry, who joins
// the hero as its helper (demo_events.cpp) and, once called, follows it and goes for the enemies it
// hears.
bool PlaceKitAndGuardian(Location& location, std::string& error) {
    static const char kKit[] = "data\\items\\medkit.item";
    DynamicObject* kit = location.dynamicObjects->CreateAndAdd(kKit, true);
    if (!kit) {
        error = std::string(kKit) + " cannot be read";
        return false;
    }
    const float kitX = kEntryX - 5.0f, kitZ = kEntryZ + 105.0f;
    kit->PlaceAt(nullptr, nullptr, Vec3{kitX, location.TerrainHeightAt(kitX, kitZ), kitZ});
    static const char kGuardian[] = "data\\actors\\guardian.helper";
    DynamicObject* guardian = DynamicObjectManager::CreateByName(kGuardian, 0, nullptr);
    if (!guardian) {
        error = std::string(kGuardian) + " cannot be read";
        return false;
    }
    const float x = kEntryX + 20.0f, z = kEntryZ + 15.0f;
    guardian->SetPosition(Vec3{x, location.TerrainHeightAt(x, z), z});
    location.dynamicObjects->Add(guardian, true);
    return true;
}

}  // namespace

float DemoRoadX(float z) { return 90.0f * std::sin(z / 260.0f); }

bool BuildDemoLocation(Location& location, std::string& error) {
    if (!location.terrainTextureLibrary || !location.terrainModelLibrary) {
        error = "the terrain libraries are not loaded";
        return false;
    }
    for (int16_t type : {kGrass, kRock, kSand, kMeadow})
        if (!location.terrainTextureLibrary->FindType(type)) {
            error = "data\\Terrain_Txr\\default.txrs has no texture type " + std::to_string(type);
            return false;
        }
    if (!location.terrainModelLibrary->FindByCorners(kEscarpmentType, 0, 0, 1, 1, nullptr)) {
        error = "data\\Terrain_Mdl\\default.mdls has no escarpment edge tile";
        return false;
    }
    if (!location.CreateTerrainGrid(kDemoCells, kDemoCells, kDemoLocationPath)) {
        error = "the grid cannot be made";
        return false;
    }
    BuildTerrain(location);
    if (!TextureEscarpmentWithAtlas(location, error)) return false;
    PaintMistZone(location);
    PaintRainHollow(location);
    if (!ReadObjects(location, ObjectList(location), error) || !ReadObjects(location, EntryList(location), error) ||
        !ReadObjects(location, EventObjectList(location), error))
        return false;
    if (!PlaceBarrel(location, error)) return false;
    // The demo goblin on the grass across the road from the barrel.
    if (DynamicObject* goblin = DynamicObjectManager::CreateByName("data\\actors\\goblin.actor", 0, nullptr)) {
        const float x = kEntryX - 70.0f, z = kEntryZ + 90.0f;
        goblin->SetPosition(Vec3{x, location.TerrainHeightAt(x, z), z});
        location.dynamicObjects->Add(goblin, true);
    } else {
        error = "data\\actors\\goblin.actor cannot be read";
        return false;
    }
    // The three demo fighters beyond the goblin, each just out of hearing of the entry: none comes for
    // the hero while the player looks about, and the brawler and the archer hear it once it goes up
    // the road for the things lying there. The caster stands out of hearing of the fight at the
    // goblin: a first-level hero meets its thunder on its own, not on top of that fight.
    static const struct {
        const char* path;
        float dx, dz;
    } kFighters[] = {{"data\\actors\\brawler.actor", -200.0f, 260.0f},
                     {"data\\actors\\archer.actor", -30.0f, 200.0f},
                     {"data\\actors\\shaman.actor", -20.0f, 420.0f}};
    for (const auto& place : kFighters) {
        DynamicObject* fighter = DynamicObjectManager::CreateByName(place.path, 0, nullptr);
        if (!fighter) {
            error = std::string(place.path) + " cannot be read";
            return false;
        }
        const float x = kEntryX + place.dx, z = kEntryZ + place.dz;
        fighter->SetPosition(Vec3{x, location.TerrainHeightAt(x, z), z});
        location.dynamicObjects->Add(fighter, true);
    }
    // The brute at the head of the valley, up the road far beyond the caster and out of hearing of
    // every other fight: a hero that walks up there meets a foe it cannot beat.
    {
        static const char kBrute[] = "data\\actors\\brute.actor";
        DynamicObject* brute = DynamicObjectManager::CreateByName(kBrute, 0, nullptr);
        if (!brute) {
            error = std::string(kBrute) + " cannot be read";
            return false;
        }
        const float z = kEntryZ + 750.0f, x = DemoRoadX(z);
        brute->SetPosition(Vec3{x, location.TerrainHeightAt(x, z), z});
        location.dynamicObjects->Add(brute, true);
    }
    // The player's hero stands at the entry point, made the location's hero so the list file names it.
    // The list names the chooser, which reads as the chosen hero; here it is read as Velt.
    const uint32_t previousHeroTag = currentHeroTag;
    SetHeroTagFromString("VELT", 4);
    DynamicObject* hero = DynamicObjectManager::CreateByName("data\\heroes\\player.hero", 0, nullptr);
    SetHeroTag(previousHeroTag);
    if (!hero) {
        error = "data\\heroes\\player.hero cannot be read";
        return false;
    }
    hero->SetPosition(Vec3{kEntryX, location.TerrainHeightAt(kEntryX, kEntryZ), kEntryZ});
    location.dynamicObjects->Add(hero, true);
    location.SetHero(hero);
    // The smith by the road, who trades from the trader's shop: his own dialogue comes with his name,
    // the gate greeting is listed with him in the location.
    if (!notesManager.FindAnyDialogue("welcome") &&
        !(notesManager.LoadNotes("data\\config\\dialogs\\demo.txt") &&
          notesManager.LoadDialogues("data\\config\\dialogs\\dialogs.def"))) {
        error = "data\\config\\dialogs\\dialogs.def cannot be read";
        return false;
    }
    notesManager.BuildIndexes();
    auto* smith = dynamic_cast<Actor*>(DynamicObjectManager::CreateByName("data\\actors\\trader.actor", 0, nullptr));
    if (!smith) {
        error = "data\\actors\\trader.actor cannot be read";
        return false;
    }
    smith->SetOwnName("smith");
    smith->AddDialogue(notesManager.FindAnyDialogue("welcome"));
    const float smithX = kEntryX + 45.0f, smithZ = kEntryZ + 70.0f;
    smith->SetPosition(Vec3{smithX, location.TerrainHeightAt(smithX, smithZ), smithZ});
    location.dynamicObjects->Add(smith, true);
    // The water darkens from its surface down to the lake's deepest point.
    location.waterLevel = kWaterLevel;
    location.waterTintOffset = 0.0f;
    location.waterTintDepth = kWaterLevel - kLakeBottom;
    location.AssignWaterBodies();
    location.terrainRoot.UpdateFootprint();

    // Held at 1 only while the valley is played: the guard's errand (quests.txt) is done when the hero
    // is back here after the ridge, not on the ridge itself.
    location.SetOnActiveFlag(kInTheValleyFlag);

    PlaceFirstView(location);
    if (!AddFlightEvent(location, error)) return false;
    AddCameraFlight(location);
    if (!PlaceTorch(location, error)) return false;
    // The hollow's bank stands before the walk network is made, which goes round it.
    if (!PlaceValleyKinds(location, error)) return false;
    // Things laid on the ground come after the walk network, which places them where they are meant to lie.
    location.RebuildPaths();
    if (!PlaceGroundItems(location, error)) return false;
    if (!PlaceKitAndGuardian(location, error)) return false;
    if (!PlaceSceneryExtra(location, error)) return false;
    if (!PlaceBurningTorch(location, error)) return false;
    // The shore on the lake's east side, where the road's travellers come down to the water.
    if (!AddDemoEvents(location, kLakeX + kLakeRadius + 40.0f, kWaterLevel, kLakeZ, error)) return false;
    if (!PlaceGateGuard(location, error)) return false;
    if (!PlaceBarrelYard(location, error)) return false;
    if (!PlaceGoatPath(location, error)) return false;

    // The hours come last, once everything lit stands: each keeps the colours of all of it, so that
    // the hours' snapshots are of one size and blend into each other.
    // The theme plays from entering at any time of day: each environment keeps it.
    location.SetMusic(kDemoMusic);
    SetDemoDayShares(location);
    AddEnvironment(location, kDay);
    AddEnvironment(location, kNight);
    AddEnvironment(location, kDawn);
    AddEnvironment(location, kDusk);
    location.timeEnvironments->SetCurrent(0, true, false, true);
    return true;
}
