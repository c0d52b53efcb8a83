#pragma once
// The key of the stored location states inside the save tree: each "trn" list of "trns" begins
// with its location's name ("file"), and "trns" is kept sorted by it.

#include <string_view>

struct Chunk;

// The "file" string that leads a stored list; empty when the list has none.
std::string_view StoredName(const Chunk* list);
// Compare functions for Chunk's search and sort: a name against a list, two lists.
int CompareNameToList(const void* key, const void* element);
int CompareLists(const void* a, const void* b);
// The tree's "trns" list, or null.
Chunk* StoredStates(Chunk* tree);
