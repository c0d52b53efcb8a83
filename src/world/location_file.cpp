#include "world/location.h"

#include "foundation/chunk_reader.h"

bool Location::Load(const char* /*path*/, ChunkReader* /*saveState*/, int32_t /*cellsXOverride*/,
                    int32_t /*cellsZOverride*/) {
    return false;
}

bool Location::Write(const char* /*path*/, bool /*rename*/) { return false; }

void Location::WriteEvents(const char* /*path*/) {}

bool Location::LoadEvents(const char* /*path*/) { return false; }
