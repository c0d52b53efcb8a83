#pragma once
// Numbers read back from a save, checked against what their field can mean: a value that is no
// finite number is refused (the field keeps the value it would have without the chunk), one outside
// the field's range is held to the nearer end, and either gives a warning naming the save and the
// chunk. The rest of the save loads. The session names the save whose tree the readers read.

#include <cstdint>
#include <string>

#include "foundation/formats/chunk_reader.h"

// No session runs a year: a saved time or duration (in seconds) beyond it cannot be real.
constexpr float kLongestSavedTime = 366.0f * 24.0f * 3600.0f;
// A hundred times the normal speed is past any speed the game sets (game speed, animation speed).
constexpr float kFastestSavedSpeed = 100.0f;

// Names the save file the session's tree came from (empty for a tree no file gave); the name before
// comes back.
std::string SetSaveSource(const std::string& path);

// Value pos of the reader's current chunk (fallback when it has none), checked as above.
float SavedFloatAt(const ChunkReader& reader, uint32_t pos, float fallback, float low, float high);
int32_t SavedIntAt(const ChunkReader& reader, uint32_t pos, int32_t fallback, int32_t low, int32_t high);

// "warning: SAVE: chunk "LIST/TAG": text" about the reader's current chunk.
void WarnSavedChunk(const ChunkReader& reader, const char* format, ...) __attribute__((format(printf, 2, 3)));
