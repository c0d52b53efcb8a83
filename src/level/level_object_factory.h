#pragma once
// The level object factory: a table of the twelve kind words of the level file's object lists, in
// their fixed order. The models' and this subsystem's kinds fill their rows here; the event kinds
// (DEV_LIGHT, DEV_ACTIVE_BOX, DEV_PATH_CONTROL) fill theirs at start-up with SetLevelObjectMaker.
// The object lists themselves are read and written by LevelObjectManager (level_object_factory.cpp).

class LevelObject;
class ParconCursor;

using LevelObjectMaker = LevelObject* (*)();

// A new unregistered object of the kind word, compared byte by byte; null for an unknown word or a
// row nobody filled.
LevelObject* CreateLevelObject(const char* kindWord);
// The object of an "obj" entry of an object list, made by the kind word that comes first (the cursor
// is left on it). Null for a kind the program cannot make, with a warning naming the file and the
// line: the object is left out and the list read on.
LevelObject* CreateListedLevelObject(ParconCursor& entry);
// Fills the row of one of the twelve words; false for any other word.
bool SetLevelObjectMaker(const char* kindWord, LevelObjectMaker maker);
// Logs (with the location's file) that the object lies wholly outside the terrain grid and is left
// out of the level file.
void LogUnwrittenObject(LevelObject* object);
