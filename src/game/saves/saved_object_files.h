#pragma once
// The definition files a saved game names for its objects, checked before the save is applied:
// every object of a location, every item an actor or a place holds and every helper kept off the
// map must name a file that exists and makes an object of the kind its place takes, and the location
// the load goes on in (the one the save enters, or for a save that enters none the first location in
// memory that it keeps) must have a hero that is an object of that location made by a hero file.
// Otherwise the load would go on without the object, or with an object of another kind in its place,
// or as a game without a hero.

#include <string>
#include <vector>

struct Chunk;

// Empty when the tree's object files are sound; else what is wrong, naming the file. kept: the
// locations in memory that applying the tree would keep, in the order of the visited list.
std::string SavedObjectFileProblem(Chunk& tree, const std::vector<std::string>& kept);
