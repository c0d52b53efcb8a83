#pragma once
// The demo location (data/levels/demo/demo.trn): a valley of 32 x 32 cells running north-south with
// a road along its floor, a lake with its water marker in the south-west, a plateau behind an
// escarpment of tile models in the east, grass, sand, rock and meadow ground, a DAY and a NIGHT
// environment (the night with rain and thunder), a mist zone round the lake, a sky dome, a camp of
// crates and trees as a group, a two-storey crate tower as a building and the "_paths" marker from
// which the navigation network is rebuilt.

#include <cstdint>
#include <string>
#include <vector>

class Location;

// The game path the demo is written to; its pictures and companions lie beside it.
inline constexpr const char* kDemoLocationPath = "data\\levels\\demo\\demo.trn";
inline constexpr int32_t kDemoCells = 32;

// Fills a location whose tile libraries are set: terrain, objects, environments, lighting and the
// navigation network. False with a message when a library lacks what the demo needs.
bool BuildDemoLocation(Location& location, std::string& error);

// The road's middle at z: it swings gently from side to side along the valley.
float DemoRoadX(float z);

// The map picture the fog of war lies over: 8 texels per cell, rows from low z, ground coloured by
// height and kind, water blue, the road pale. ARGB texels, row by row.
std::vector<uint32_t> DemoMapPicture(const Location& location, int& width, int& height);
// The loading screen: a dusk landscape with the valley's silhouette, 512 x 256.
std::vector<uint32_t> DemoLoadingPicture(int& width, int& height);
