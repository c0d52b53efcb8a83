#pragma once
// Numbers read back from a save, checked against what their field can mean: a value that is no
// finite number is refused (the field keeps the value it would have without the chunk), one outside
// the field's range is held to the nearer end, and either gives a warning naming the save and the
// chunk. The rest of the save loads. The session names the save whose tree the readers read.

#include <cstdint>
#include <string>

#include "foundation/formats/chunk_reader.h"
#include "foundation/math/vector.h"

// No session runs a year: a saved time or duration (in seconds) beyond it cannot be real.
constexpr float kLongestSavedTime = 366.0f * 24.0f * 3600.0f;
// A hundred times the normal speed is past any speed the game sets (game speed, animation speed).
constexpr float kFastestSavedSpeed = 100.0f;
// No location is wider than its largest grid, 2047 cells of 50 units: a saved coordinate (or a
// distance, or a speed in units a second) past it in any direction cannot be real.
constexpr float kFarthestSavedCoordinate = 2047.0f * 50.0f;
// An angle (radians, or radians a second) past a million, some 160,000 turns, is no angle a game
// turns to.
constexpr float kWidestSavedAngle = 1.0e6f;
// Life, mana, stamina and belief, their maxima and damage: no level, item or spell gives ten million.
constexpr float kLargestSavedStat = 1.0e7f;
// Experience, attribute points and the counts of frames and visits: a billion is past what a game
// reaches, and what play adds to it stays far from the top of an int.
constexpr int32_t kLargestSavedCount = 1000000000;
// An actor's level: the experience curve reaches no level near a million within an int.
constexpr int32_t kHighestSavedLevel = 1000000;

// Names the save file the session's tree came from (empty for a tree no file gave); the name before
// comes back.
std::string SetSaveSource(const std::string& path);

// A value the reader's current chunk gave, named by what (e.g. "value 3"), checked as above.
float CheckedSavedFloat(const ChunkReader& reader, const char* what, float value, float fallback, float low,
                        float high);
// Value pos of the reader's current chunk (fallback when it has none), checked as above.
float SavedFloatAt(const ChunkReader& reader, uint32_t pos, float fallback, float low, float high);
int32_t SavedIntAt(const ChunkReader& reader, uint32_t pos, int32_t fallback, int32_t low, int32_t high);
// Values pos .. pos + 2 as a point or a direction, each checked as above against low .. high.
Vec3 SavedVec3At(const ChunkReader& reader, uint32_t pos, const Vec3& fallback, float low, float high);

// "warning: SAVE: chunk "LIST/TAG": text" about the reader's current chunk.
void WarnSavedChunk(const ChunkReader& reader, const char* format, ...) __attribute__((format(printf, 2, 3)));
