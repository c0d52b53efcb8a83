#pragma once
// The ridge (data/levels/demo/ridge.trn): the demo's second location, where portals and gateways
// lead. A small square of 16 x 16 cells with a rocky ridge running east-west across a grassy saddle,
// a sandy track crossing the ridge's low point, one DAY environment and the "_paths" marker from
// which the navigation network is rebuilt.

#include <string>

class Location;

inline constexpr const char* kRidgeLocationPath = "data\\levels\\demo\\ridge.trn";

// Fills a location whose tile libraries are set. False with a message when a library lacks a
// ground type the ridge paints.
bool BuildRidgeLocation(Location& location, std::string& error);
