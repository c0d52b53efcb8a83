#pragma once
// The positional sounds of one location: its sources sorted by id and a cache of decoded WAV files
// sorted by name (any letter case), so each file is read once per location. The location owns it;
// positional sound works on the list that is attached or being loaded.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/containers/dyn_array.h"

class Sound3DSource;

// A decoded WAV file, ready for an OpenAL buffer.
struct WaveCacheEntry {
    // Reads the game path through the virtual file system (never leaving the data roots) and
    // decodes it; false, with a console line naming the file, when it is missing or not a sound the
    // toolkit can decode. A failed load leaves the entry as it was.
    bool Load(const char* path);

    int32_t format = 0;  // the OpenAL sample format
    std::vector<uint8_t> data;
    int32_t frequency = 0;
    uint8_t loop = 0;  // the toolkit reports no loop flag; kept for the record's shape
    std::string name;
};

class LocationSounds {
public:
    LocationSounds() = default;
    // Deletes the sources and the cache entries.
    ~LocationSounds();
    LocationSounds(const LocationSounds&) = delete;
    LocationSounds& operator=(const LocationSounds&) = delete;

    // The source of the id, or null; *index receives its place, or where it would go.
    Sound3DSource* FindSource(int32_t id, int32_t* index = nullptr) const;
    // The cached WAV of the name (any letter case), or null; *index as above.
    WaveCacheEntry* FindWave(const char* name, int32_t* index = nullptr) const;
    // Deletes every source and empties the source and scratch arrays; the cache stays.
    void DeleteSources();
    void DeleteCache();

    int32_t idCounter = 0;  // the last id given; ids start at 1
    DynArray<Sound3DSource*> sources;  // owned, sorted by id
    DynArray<Sound3DSource*> scratch;  // the frame step's sort by score
    DynArray<WaveCacheEntry*> cache;   // owned, sorted by name
};
