#pragma once
// The ridge (data/levels/demo/ridge.trn): the demo's second location, where portals and gateways
// lead. A small square of 16 x 16 cells with a rocky ridge running east-west across a grassy saddle,
// a sandy track crossing the ridge's low point, DAY, DUSK, NIGHT, DAWN and the scene's STORM
// environments under its own sky, following the valley's clock, a vapour vent and the "_paths" marker from which the navigation network is rebuilt.

#include <string>

class BehaviourManager;
class Location;

inline constexpr const char* kRidgeLocationPath = "data\\levels\\demo\\ridge.trn";
// The global flag a visit to the ridge sets, and the ridge's north, in degrees from the grid's.
inline constexpr const char* kRidgeVisitedFlag = "ridge_visited";
inline constexpr float kRidgeNorth = 20.0f;

// Fills a location whose tile libraries are set. False with a message when a library lacks a
// ground type the ridge paints.
bool BuildRidgeLocation(Location& location, std::string& error);
// The pass's showcase (ridge_showcase_events.cpp): its creatures, objects and camera flight, and
// the events and behaviours of the scene the hero meets on walking up the pass. False with a message
// when a file it places cannot be read or a function it uses is not registered.
bool AddRidgeShowcase(Location& location, BehaviourManager& manager, std::string& error);
// The raiders camped west of the arrival point (ridge_raiders.cpp). False with a message when their
// file cannot be read.
bool PlaceRidgeRaiders(Location& location, std::string& error);
// The shed's lamp, the water butt, the weathered sign and the track's waymarks (ridge_camp_extras.cpp),
// placed after everything else. False with a message when the barrel's file cannot be read.
bool PlaceRidgeCampExtras(Location& location, std::string& error);
