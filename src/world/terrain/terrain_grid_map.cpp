/*
 * Copies terrain painting from live vertices and rects into two flat arrays, and turns those
 * arrays into text and back. Resize fixes the sides and zeroes the records; the Store methods fill
 * records and mark them set, and the Restore methods hand back set ones alone, leaving the target
 * untouched otherwise. Vertices have to be stored before the cells between them, because StoreCell
 * looks at the corner records. The text form has no coordinates: Write and Read agree on row
 * order, so an unset record still takes up a place.
 */
#include "world/terrain/terrain_grid_map.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/logging/exception.h"
#include "foundation/files/file_stream.h"
#include "foundation/formats/parcon.h"
#include "foundation/files/stream.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/terrain/terrain_vertex.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a location's grid map.
constexpr auto kGridMapKeys = MakeKeyTable("terrain grid map", "*.trn",
    "size",
    "type",
    "v",
    "r");
const KeyTableRegistration kGridMapKeysRegistered(kGridMapKeys);

}  // namespace

namespace {

// Lower-case digits, a negative value as its unsigned 32 bits, as the C library's itoa gives them
// outside base 10; the reader wraps the same way.
std::string Base32(int32_t value) {
    const char* digits = "0123456789abcdefghijklmnopqrstuv";
    uint32_t rest = static_cast<uint32_t>(value);
    std::string text;
    // Digits come out lowest first, so each goes in at the front: 35 gives "3", then "13", and -1
    // gives "3vvvvvv". Testing after the body makes 0 print as "0".
    do {
        text.insert(text.begin(), digits[rest % 32]);
        rest /= 32;
    } while (rest != 0);
    return text;
}

}  // namespace

TerrainGridMap::TerrainGridMap(int32_t halfSize_, int32_t type_) : type(type_) { Resize(halfSize_); }

void TerrainGridMap::Resize(int32_t r) {
    VELTOR_ASSERT(r >= 0 && r <= kMaxHalfSize);
    halfSize = r;
    // Half size 2 gives 5 x 5 vertices at offsets -2..2 and 4 x 4 cells at offsets -2..1; half
    // size 0 gives one vertex and no cells.
    vertexSide = 2 * r + 1;
    cellSide = 2 * r;
    vertexEntries.resize(static_cast<size_t>(vertexSide) * static_cast<size_t>(vertexSide));
    cellEntries.resize(static_cast<size_t>(cellSide) * static_cast<size_t>(cellSide));
    // The vector's resize keeps old records at their index, which under a new side belongs to
    // another offset, so they are all zeroed.
    Reset();
}

void TerrainGridMap::Reset() {
    for (VertexRecord& entry : vertexEntries) entry = VertexRecord{};
    for (CellRecord& entry : cellEntries) entry = CellRecord{};
}

// The sides keep their values, so it is the test of the index against the array size that makes
// the lookups return null until the next Resize.
void TerrainGridMap::Clear() {
    vertexEntries.clear();
    cellEntries.clear();
}

TerrainGridMap::VertexRecord* TerrainGridMap::VertexEntry(int32_t dx, int32_t dz) {
    // Adding halfSize turns an offset from the centre into an index from 0: with half size 2, (-1,
    // 1) is column 1, row 3, and entry 3 * 5 + 1 = 16.
    const int32_t column = dx + halfSize, row = dz + halfSize;
    if (column < 0 || row < 0 || column >= vertexSide || row >= vertexSide) return nullptr;
    const size_t index = static_cast<size_t>(row) * static_cast<size_t>(vertexSide) + static_cast<size_t>(column);
    return index < vertexEntries.size() ? &vertexEntries[index] : nullptr;
}

TerrainGridMap::CellRecord* TerrainGridMap::CellEntry(int32_t dx, int32_t dz) {
    // A cell goes by the offset of its lowest corner, so the last one is at halfSize - 1. With
    // half size 2, dx = 2 gives column 4, which equals cellSide and yields null, although
    // VertexEntry accepts the same offset.
    const int32_t column = dx + halfSize, row = dz + halfSize;
    if (column < 0 || row < 0 || column >= cellSide || row >= cellSide) return nullptr;
    const size_t index = static_cast<size_t>(row) * static_cast<size_t>(cellSide) + static_cast<size_t>(column);
    return index < cellEntries.size() ? &cellEntries[index] : nullptr;
}

void TerrainGridMap::StoreVertex(int32_t dx, int32_t dz, const TerrainCornerVertex& vertex) {
    VertexRecord* entry = VertexEntry(dx, dz);
    if (!entry) return;
    entry->set = 1;
    entry->paintedType = vertex.paintedType;
    entry->imposedType = vertex.imposedType;
}

bool TerrainGridMap::RestoreVertex(int32_t dx, int32_t dz, TerrainCornerVertex& vertex) {
    const VertexRecord* entry = VertexEntry(dx, dz);
    if (!entry || !entry->set) return false;
    vertex.paintedType = entry->paintedType;
    vertex.imposedType = entry->imposedType;
    return true;
}

void TerrainGridMap::StoreCell(int32_t dx, int32_t dz, const TerrainRect& rect) {
    CellRecord* entry = CellEntry(dx, dz);
    if (!entry) return;
    // A cell without all its corners in the stamp could not be pasted consistently.
    const int32_t corners[4][2] = {{dx, dz}, {dx + 1, dz}, {dx, dz + 1}, {dx + 1, dz + 1}};
    // This runs before anything is written, so a refused cell leaves its record as it was.
    for (const auto& corner : corners) {
        const VertexRecord* vertex = VertexEntry(corner[0], corner[1]);
        if (!vertex || !vertex->set) return;
    }
    entry->set = 1;
    entry->gridCell = rect.gridCell;
    for (int i = 0; i < 4; ++i) {
        entry->rotations[i] = rect.layerRotation[i];
        if (rect.layers[i]) entry->textureIds[i] = rect.layers[i]->id;
    }
}

bool TerrainGridMap::RestoreCell(int32_t dx, int32_t dz, TerrainRect& rect) {
    const CellRecord* entry = CellEntry(dx, dz);
    if (!entry || !entry->set) return false;
    // Without a location or a library the layers become null, but the grid cell and rotations are
    // still copied and the result is true.
    TerrainTextureLibrary* library = location ? location->terrainTextureLibrary : nullptr;
    for (int i = 0; i < 4; ++i) {
        // FindTexture gets the rotation by address, so it works on a copy: the record keeps its
        // own value for the next paste, and the rect takes what the copy holds after the call.
        uint8_t rotation = entry->rotations[i];
        TileTexture* texture = library ? library->FindTexture(entry->textureIds[i], &rotation, nullptr, 0, 0) : nullptr;
        if (i == 0) {
            rect.gridCell = entry->gridCell;
            // Layer 0 alone decides the base UVs. A grid texture takes its two cell indices from
            // the halves of gridCell, so 35 is passed as 2 and 3; other textures take theirs from
            // the offset in the stamp. Without a texture the rect's UVs stay as they are.
            if (texture) {
                TileUVQuad quad;
                if (texture->IsGrid())
                    texture->GridUVQuad(entry->gridCell >> 4, entry->gridCell & 15, rotation, quad);
                else
                    texture->UVQuad(rotation, dx, dz, quad);
                rect.SetBaseUVs(quad.data());
            }
        }
        rect.layers[i] = texture;
        rect.layerRotation[i] = rotation;
    }
    return true;
}

bool TerrainGridMap::Write(const char* path) const {
    std::string host;
    if (!path || !ResolvePath(path, host)) return false;
    return ReplaceFile(host, [&](Stream& out) {
        // The size has to come first: Read resizes on it, which zeroes the records and sets how
        // many of them the later lists can fill.
        StreamPrintf(out, "(size %d)\n(type %d)\n(v\n", halfSize, type);
        for (const VertexRecord& entry : vertexEntries) {
            if (entry.set)
                StreamPrintf(out, " [%d %d]\n", entry.paintedType, entry.imposedType);
            else
                StreamPrintf(out, " []\n");
        }
        StreamPrintf(out, ")\n(r\n");
        for (const CellRecord& entry : cellEntries) {
            if (!entry.set) {
                StreamPrintf(out, " []\n");
                continue;
            }
            // The grid cell, then a base 32 id and a decimal rotation per layer: cell 5 with id 35
            // in layer 0 and nothing else gives [5 13 0 0 0 0 0 0 0].
            StreamPrintf(out, " [%d", entry.gridCell);
            for (int i = 0; i < 4; ++i)
                StreamPrintf(out, " %s %d", Base32(entry.textureIds[i]).c_str(), entry.rotations[i]);
            StreamPrintf(out, "]\n");
        }
        StreamPrintf(out, ")\n");
        return true;
    });
}

bool TerrainGridMap::Load(const char* path) {
    Parcon parcon;
    if (!path || !parcon.LoadHostFile(path, false) || !parcon.root) return false;
    Read(parcon.root);
    return true;
}

void TerrainGridMap::Read(ParconList* root) {
    // A list's values start at index 1, hence the loops from 1 here and the count - 1 tests below.
    for (int32_t i = 1; i < root->count; ++i) {
        ParconList* list = root->items[i].AsList();
        const char* name = list ? list->Name() : nullptr;
        if (!name) continue;
        ParconCursor cursor(list);
        if (std::strcmp(name, kGridMapKeys("size")) == 0) {
            const int32_t r = cursor.NextInt(false, 0);
            // The size decides the allocation: refuse what no brush can be.
            if (r < 0 || r > kMaxHalfSize)
                FatalErrorAt(list->sourceFile ? list->sourceFile : "", list->line,
                             "\"%s\", line %d: brush half size %d is outside 0..%d",
                             list->sourceFile ? list->sourceFile : "", list->line, r, kMaxHalfSize);
            Resize(r);
        } else if (std::strcmp(name, kGridMapKeys("type")) == 0) {
            type = cursor.NextInt(false, 0);
        } else if (std::strcmp(name, kGridMapKeys("v")) == 0) {
            // n counts the lists met, not the items, so stray values do not shift the records.
            // Lists beyond the array's size are ignored, and records that get no list stay as they
            // were.
            size_t n = 0;
            for (int32_t k = 1; k < list->count && n < vertexEntries.size(); ++k) {
                ParconList* item = list->items[k].AsList();
                if (!item) continue;
                VertexRecord& entry = vertexEntries[n++];
                // The n++ above has already used up the place, so an empty list skips one record.
                if (item->count - 1 < 2) continue;
                ParconCursor values(item);
                entry.set = 1;
                entry.paintedType = static_cast<int16_t>(values.NextInt(false, 0));
                entry.imposedType = static_cast<int16_t>(values.NextInt(false, 0));
            }
        } else if (std::strcmp(name, kGridMapKeys("r")) == 0) {
            size_t n = 0;
            for (int32_t k = 1; k < list->count && n < cellEntries.size(); ++k) {
                ParconList* item = list->items[k].AsList();
                if (!item) continue;
                CellRecord& entry = cellEntries[n++];
                // Five values, the grid cell and four more, are the least that make a record set.
                if (item->count - 1 <= 4) continue;
                ParconCursor values(item);
                entry.set = 1;
                entry.gridCell = static_cast<uint8_t>(values.NextInt(false, 0));
                for (int layer = 0; layer < 4; ++layer) {
                    // Ids have to be read in the base that Write uses: "13" means 35 here.
                    entry.textureIds[layer] = values.NextIntBase(32, false, 0);
                    entry.rotations[layer] = static_cast<uint8_t>(values.NextInt(false, 0));
                }
            }
        }
    }
}
