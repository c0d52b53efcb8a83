#pragma once
// The demo location (data/levels/demo/demo.trn): a valley of 32 x 32 cells running north-south with
// a sandy road along its floor, a lake inside a sandy shore with its water marker in the south-west,
// a plateau behind an escarpment of tile models in the east, grass, sand, rock and meadow ground,
// DAY, NIGHT (with rain and thunder), DAWN and DUSK environments, all with the theme music, a mist
// zone round the lake, a rain hollow with its own weather (demo_time_weather.cpp), a sky dome with clouds, a camp of crates and trees as a group, a two-storey
// crate tower as a building, the "_paths" marker from which the navigation network is rebuilt, and the
// hero's entry point, on which the first view (the camera the location is saved with) is centred. Its
// events file holds the camera flight "valley" up the road and one event that plays it when the hero
// first walks up the road.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Location;

// The game path the demo is written to; its pictures and companions lie beside it.
inline constexpr const char* kDemoLocationPath = "data\\levels\\demo\\demo.trn";
inline constexpr int32_t kDemoCells = 32;
// The ground texture types of data/Terrain_Txr/default.txrs that the demo paints.
inline constexpr int16_t kDemoGrass = 1, kDemoRock = 2, kDemoSand = 3, kDemoMeadow = 4;
// The location's music, made by tools/mediagen.
inline constexpr const char* kDemoMusic = "data\\music\\demo_theme.ogg";
// The global flag held at 1 while the valley is played (the location's onActive flag).
inline constexpr const char* kInTheValleyFlag = "in_valley";

// Fills a location whose tile libraries are set: terrain, objects, environments, lighting and the
// navigation network. False with a message when a library lacks what the demo needs.
bool BuildDemoLocation(Location& location, std::string& error);

// The menu's background, written beside the valley: takes the hero, every creature and the events
// out of a built valley.
inline constexpr const char* kMenuVistaPath = "data\\levels\\demo\\vista.trn";
void MakeMenuVista(Location& location);

// The events (data/levels/demo/demo.events): a scene on the lake shore around the point. False with
// a message when a function it uses is not registered.
bool AddDemoEvents(Location& location, float shoreX, float shoreY, float shoreZ, std::string& error);

// The ridge's events (data/levels/demo/ridge.events): an autosave when the hero first stands near
// the point where the portal from the valley leaves him.
bool AddRidgeEvents(Location& location, float standX, float standY, float standZ, std::string& error);

// The road's middle at z: it swings gently from side to side along the valley.
float DemoRoadX(float z);

// The ridge's shed, east of its arrival point (demo_scenery_extra.cpp).
constexpr float kRidgeShedX = 180.0f, kRidgeShedZ = -230.0f;
// Places the valley's camp by the road: the sign, the lantern and the beacon.
bool PlaceSceneryExtra(Location& location, std::string& error);
// Places the ridge's camp: the shed with the door, and the lantern.
bool PlaceRidgeCamp(Location& location, std::string& error);

// The burning torch that flares and glows as it burns, west of the road beside the south gateway
// (demo_burning_torch.cpp); placed after the walk network is made, which it leaves as it was.
inline constexpr float kDemoBurningTorchZ = -700.0f, kDemoBurningTorchSide = -60.0f;
bool PlaceBurningTorch(Location& location, std::string& error);

// The gate guard who speaks the shore scene's greeting, on the beach in the scene's view
// (demo_gate_guard.cpp); placed last, after the walk network and every other object.
inline constexpr float kDemoGateGuardX = -210.0f, kDemoGateGuardZ = -390.0f;
bool PlaceGateGuard(Location& location, std::string& error);

// The barrel yard east of the road short of the south gateway (clear of its box): five barrels of the drop classes from a
// chest's to a strong one's, one after the other northwards (demo_barrel_yard.cpp); placed after the
// gate guard, last of all.
inline constexpr float kDemoBarrelYardZ = -560.0f, kDemoBarrelYardStep = 26.0f, kDemoBarrelYardSide = 95.0f;
bool PlaceBarrelYard(Location& location, std::string& error);
// The goat path at the foot of the escarpment, a strict gateway up to the back of the ridge's shed
// (demo_goat_path.cpp); placed after the gate guard.
inline constexpr float kDemoGoatPathX = 240.0f, kDemoGoatPathZ = -640.0f;
bool PlaceGoatPath(Location& location, std::string& error);

// The map picture the fog of war lies over: 8 texels per cell, rows from low z, made from the terrain
// itself: the ground types its layers show (the road and the beaches sand), its heights as shading
// and contours, its water blue. ARGB texels, row by row.
std::vector<uint32_t> DemoMapPicture(const Location& location, int& width, int& height);
// The night rain's looping sound, a 16-bit mono WAV file.
inline constexpr const char* kDemoRainSound = "data\\levels\\demo\\rain.wav";
std::string DemoRainLoopWav();
// A 16-bit mono WAV file of those samples at the demo sounds' rate (22050 Hz).
std::string DemoMonoWav(const std::vector<int16_t>& samples);
// Gives every quarter cell whose centre (x, z) lies inside that environment zone.
void PaintDemoZone(Location& location, int zone, const std::function<bool(float, float)>& inside);
// Reads a location file's object list (Parcon text) through the level object factory; what names
// the list in the error when it does not parse.
bool ReadDemoObjects(Location& location, const std::string& text, const char* what, std::string& error);
// The loading screen: a dusk landscape with the valley's silhouette, 512 x 256.
std::vector<uint32_t> DemoLoadingPicture(int& width, int& height);

// The rain hollow east of the road, south of the entry (demo_time_weather.cpp).
constexpr float kDemoHollowX = 130.0f, kDemoHollowZ = -470.0f;
// The day's length in shares of an hour of play, the same in both locations.
void SetDemoDayShares(Location& location);
// Paints the hollow's environment zone: its own light, rain and hidden sky. Before the lighting.
void PaintRainHollow(Location& location);
// The hollow's spring, night fireflies and invisible bank, and the boulder the lake mirrors. Before
// the walk network is made.
bool PlaceValleyKinds(Location& location, std::string& error);
// Textures the plateau's escarpment from the atlas data/Terrain_Mdl/escatlas, strip after strip
// round it from its western edge (demo_escarpment_atlas.cpp). After the terrain is built.
bool TextureEscarpmentWithAtlas(Location& location, std::string& error);
// The shaft of light onto the ridge's track above the arrival point.
bool PlaceRidgeKinds(Location& location, std::string& error);
// The spring's looping sound, a 16-bit mono WAV file.
inline constexpr const char* kDemoSpringSound = "data\\levels\\demo\\spring.wav";
std::string DemoSpringLoopWav();
