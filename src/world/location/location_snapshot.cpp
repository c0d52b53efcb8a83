// The location's baked colours as one byte image: the time-of-day environments keep one per
// environment and blend between them.

#include <algorithm>
#include <cstring>

#include "foundation/files/stream.h"
#include "level/level_object_manager.h"
#include "world/location/location.h"
#include "world/terrain/terrain_vertex.h"

namespace {

// Shifts put the lowest byte first whatever the machine's byte order or the pointer's alignment:
// bytes 11 22 33 44 in hex load as 0x44332211.
uint32_t LoadColour(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void StoreColour(uint8_t* bytes, uint32_t colour) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(colour >> (8 * i));
}

}  // namespace

// Counts the parts that WriteSnapshot writes: 4 bytes for each vertex, so 100 vertices take 400,
// then the rectangles, then the level objects if there are any. A part added to one must be added
// to the other.
int32_t Location::SnapshotSize() const {
    int32_t size = 4 * static_cast<int32_t>(vertexBlocks.size());
    for (const TerrainRect* rect : rects) size += rect->SnapshotSize();
    if (levelObjects) size += levelObjects->VertexDataSize();
    return size;
}

// The caller's buffer needs SnapshotSize bytes from *position on, and *position ends just behind
// the image. The image holds no tags or counts, so the reading methods rely on this same order of
// parts.
void Location::WriteSnapshot(uint8_t* buffer, int32_t* position) const {
    for (const TerrainVertex* vertex : vertexBlocks) {
        StoreColour(buffer + *position, vertex->colour);
        *position += 4;
    }
    for (const TerrainRect* rect : rects) rect->WriteSnapshot(buffer, position);
    if (levelObjects) {
        int at = *position;
        levelObjects->PackVertexData(buffer, at);
        *position = at;
    }
}

// Takes the same sequence straight from a stream. A failed read ends it early: vertices already
// read keep their new colours, and the rectangles and level objects are not touched.
void Location::ReadSnapshot(Stream& stream) {
    for (TerrainVertex* vertex : vertexBlocks) {
        uint8_t bytes[4];
        stream.Read(bytes, 4);
        // A short stream reads zeros; the colour stays rather than turning black.
        if (stream.status != Stream::kUsable) return;
        vertex->colour = LoadColour(bytes);
    }
    for (TerrainRect* rect : rects) rect->ReadTileColours(stream);
    if (levelObjects) levelObjects->StreamVertexData(&stream);
}

void Location::LocateSnapshot(const uint8_t* buffer, int32_t size) {
    // The vertex colours have a fixed size and lead the image, so the search for the other parts
    // starts right behind them.
    int32_t position = 4 * static_cast<int32_t>(vertexBlocks.size());
    for (TerrainRect* rect : rects) rect->LocateSnapshot(buffer, &position, size);
    if (levelObjects) {
        int at = position;
        levelObjects->UnpackVertexData(buffer, at, size);
    }
}

void Location::ApplySnapshot(const uint8_t* buffer, int32_t size) {
    if (!buffer || size <= 0) return;
    // Only whole colours inside the buffer are used: a size of 10 sets at most two vertices.
    const size_t count = std::min(vertexBlocks.size(), static_cast<size_t>(size) / 4);
    for (size_t i = 0; i < count; ++i) vertexBlocks[i]->colour = LoadColour(buffer + 4 * i);
    // Blocks are located in this very buffer, so no offset can point past it.
    LocateSnapshot(buffer, size);
    for (TerrainRect* rect : rects) rect->ApplyTileColours(buffer, nullptr, nullptr);
    if (levelObjects) levelObjects->SetModelVertexValues(buffer);
}
