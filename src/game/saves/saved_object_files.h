#pragma once
// The definition files a saved game names for its objects, checked before the save is applied:
// every object of a location, every item an actor or a place holds and every helper kept off the
// map must name a file that exists and makes an object of the kind its place takes, and the save must
// enter a location whose hero is an object of that location made by a hero file. Otherwise the load
// would go on without the object, or with an object of another kind in its place, or as a game without
// a hero.

#include <string>

struct Chunk;

// Empty when the tree's object files are sound; else what is wrong, naming the file.
std::string SavedObjectFileProblem(Chunk& tree);
