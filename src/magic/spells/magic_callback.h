#pragma once
// The saved record a magic kind attaches to a world object it creates (a missile, a ground
// missile): what to do when that object hits or ends. The holder knows only this base, so every
// record writes its four-character class tag first ("cbtp"), and loading makes the right class
// again from the tag. The navigation zones' priority items derive from it as well.

#include <cstdint>

#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"

class MagicCallback {
public:
    MagicCallback() = default;
    MagicCallback(const MagicCallback&) = default;
    MagicCallback& operator=(const MagicCallback&) = default;
    virtual ~MagicCallback() = default;

    // --- Virtual operations ---
    // "cbtp" (the type); derived classes call it first and then write their own chunks.
    virtual void WriteState(ChunkWriter& writer) { writer.AddInt("cbtp", static_cast<int32_t>(type)); }
    // One child chunk; the base ignores it. Derived classes take their tags and pass others down.
    virtual void ReadChunk(ChunkReader& /*reader*/) {}

    // ReadChunk for each child from the reader's current one to the end.
    void ReadState(ChunkReader& reader);

    // Up to four characters as bytes 0 to 3, the rest 0 ("ump" is the three letters and a zero).
    static uint32_t TagFromString(const char* text);
    // A new record of the class the tag names, or none for a tag no class has.
    static MagicCallback* CreateByType(uint32_t tag);
    // A record restored from a list chunk written by WriteState: of the given class tag, or with 0 of
    // the class the first child's value names (whatever that child's own tag); none for an unknown
    // class, a missing list or a list without children.
    static MagicCallback* RestoreFromSave(Chunk* list, uint32_t tag);

    uint32_t type = 0;  // the class's tag
};
