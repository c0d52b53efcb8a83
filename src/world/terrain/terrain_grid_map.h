#pragma once
// A square stamp of terrain painting: the painted and imposed types of a block of corner vertices
// and the layers of the cells between them. The terrain editor's clipboard and its .brush files.

#include <cstdint>
#include <vector>

class Location;
struct ParconList;
class TerrainCornerVertex;
class TerrainRect;

class TerrainGridMap {
public:
    // Half sizes a .brush file may give; the editor's brushes stay far below the top.
    static constexpr int32_t kMaxHalfSize = 256;

    struct VertexRecord {
        uint8_t set = 0;
        int16_t paintedType = 0;
        int16_t imposedType = 0;
    };
    struct CellRecord {
        uint8_t set = 0;
        int32_t textureIds[4] = {0, 0, 0, 0};  // TerrainTextureId of layers 0..3, 0 for none
        uint8_t rotations[4] = {0, 0, 0, 0};
        uint8_t gridCell = 0;
    };

    TerrainGridMap(int32_t halfSize, int32_t type);

    // Sizes both arrays for half size r and zeroes every entry.
    void Resize(int32_t r);
    // Zeroes every entry, keeping the size.
    void Reset();
    // Empties both arrays without freeing their storage.
    void Clear();

    // The entry at offset (dx, dz) from the centre; null outside the stamp.
    VertexRecord* VertexEntry(int32_t dx, int32_t dz);
    CellRecord* CellEntry(int32_t dx, int32_t dz);

    void StoreVertex(int32_t dx, int32_t dz, const TerrainCornerVertex& vertex);
    bool RestoreVertex(int32_t dx, int32_t dz, TerrainCornerVertex& vertex);
    // Only when the cell's four corner entries are set.
    void StoreCell(int32_t dx, int32_t dz, const TerrainRect& rect);
    // Needs location for its texture library.
    bool RestoreCell(int32_t dx, int32_t dz, TerrainRect& rect);

    // The .brush text form; path is a game path, or an absolute host path that the editor's file
    // dialog chose (inside the data roots or the user's folder). Write goes through a temporary file.
    bool Write(const char* path) const;
    // False when the file cannot be read; a half size outside 0..kMaxHalfSize raises the error
    // naming the file and line.
    bool Load(const char* path);
    void Read(ParconList* root);

    int32_t halfSize = 0;
    int32_t type = 0;
    int32_t vertexSide = 1;
    int32_t cellSide = 0;
    Location* location = nullptr;
    std::vector<VertexRecord> vertexEntries;
    std::vector<CellRecord> cellEntries;
};
