#pragma once
// The catalogue of textures that cover terrain cells, read once from a .txrs file. A cell's texture
// is found by which corners its terrain type covers (under some quarter turn, a variant chosen at
// random by weight) or by exact id. Entries are plain tiles (one cell shows the whole texture, inset
// by a margin), sheets (a picture of columns x rows cell pieces that repeats across the terrain) and
// grids (a sheet whose piece the editor chooses per cell). The textures of a type are registered and
// loaded together when a lookup first uses the type.
//
// Process-wide values read from the file: the margin and tile size of plain tiles and the shared UV
// tables that the terrain renderer draws over layers with.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct Texture;
struct ParconList;
class ReadingPlace;
class TerrainTextureLibrary;
class TileTextureType;

struct TileUV {
    float u = 0;
    float v = 0;
};
// The (u, v) of the cell corners 0..3.
using TileUVQuad = std::array<TileUV, 4>;
// Nine points row by row: corner 0, edge, corner 1; edge, centre, edge; corner 3, edge, corner 2.
using TileUVGrid = std::array<TileUV, 9>;

extern float tileUVMargin;     // 0 until a top-level "uvMargin" list sets it
extern float tileTextureSize;  // 1.0 until then; also divides atlas widths into slots
extern TileUVQuad tileUVQuads[4];  // the inset quad of each rotation
extern TileUVGrid tileUVGrids[4];
extern TileUVQuad tileUVQuadPlain;  // (0,0) (1,0) (1,1) (0,1)
extern TileUVGrid tileUVGridPlain;

// The quad of the rectangle u0..u1 x v0..v1 for rotation r: corner i gets C((i + r) mod 4) of
// C0 (u0,v0), C1 (u1,v0), C2 (u1,v1), C3 (u0,v1).
TileUVQuad RectUVQuad(float u0, float u1, float v0, float v1, int32_t rotation);
// RectUVQuad of q..1-q in both directions, q = margin / size (0 when either is 0).
TileUVQuad MarginUVQuad(int32_t rotation, float size, float margin);
TileUVGrid MakeUVGrid(const TileUVQuad& quad);

struct TileTexture {
    int32_t id = 0;  // TerrainTextureId
    int32_t weight = 100;
    Texture* texture = nullptr;  // null until the type is first used
    std::string name;            // as written, relative to the library's folder
    // Columns in bits 24-31, rows 16-23, column shift 8-15, row shift 0-7; 0 for a plain tile.
    uint32_t sheet = 0;
    TileTextureType* type = nullptr;

    int32_t Columns() const { return static_cast<int32_t>(sheet >> 24); }
    int32_t Rows() const { return static_cast<int32_t>((sheet >> 16) & 0xff); }
    int32_t ColumnShift() const { return static_cast<int32_t>((sheet >> 8) & 0xff); }
    int32_t RowShift() const { return static_cast<int32_t>(sheet & 0xff); }
    bool IsGrid() const;
    int32_t Type() const;

    // The quad of terrain cell (cellX, cellZ): a plain tile's inset quad turned by rotation; a
    // layout's piece at the cell's place in the repeating picture, unturned.
    void UVQuad(int32_t rotation, int32_t cellX, int32_t cellZ, TileUVQuad& quad) const;
    // A layout's piece (a, b) turned by rotation; an entry without a layout leaves quad alone. a and b
    // are a cell's place in a block laid on a location (0 .. Location::kMaxCells - 1).
    void GridUVQuad(int32_t a, int32_t b, int32_t rotation, TileUVQuad& quad) const;
    // The rectangle that textures projected onto tile models use.
    void UVRect(int32_t rotation, int32_t a, int32_t b, float* u0, float* u1, float* v0, float* v1) const;
    // UVRect with a = cell >> 4, b = cell & 15 (a grid cell as the terrain stores it).
    void UVRectOfCellByte(int32_t rotation, uint8_t cell, float* u0, float* u1, float* v0, float* v1) const;

private:
    // The layout piece (column, row) of grid cell (a, b) under rotation r.
    void GridPiece(int32_t a, int32_t b, int32_t r, int32_t* column, int32_t* row) const;
    // The layout piece of terrain cell (x, z), with the sheet's shifts.
    void SheetPiece(int32_t x, int32_t z, int32_t* column, int32_t* row) const;
    void PieceRect(int32_t column, int32_t row, float* u0, float* u1, float* v0, float* v1) const;
};

class TileTextureType {
public:
    // An entry with exactly this id (its textures loaded, its quad for the given rotation and cell
    // when asked), else FindByCorners with the id's corner flags.
    TileTexture* FindTexture(int32_t id, uint8_t* rotation, TileUVQuad* quad, int32_t cellX, int32_t cellZ);
    // Tries the quarter turns 0..3 of the flag set; the first that has entries gives a variant and
    // its rotation.
    TileTexture* FindByCorners(int32_t f0, int32_t f1, int32_t f2, int32_t f3, uint8_t* rotation, TileUVQuad* quad,
                               int32_t cellX, int32_t cellZ);
    // A variant of the plain shape, chosen at random by weight; grid entries never match.
    TileTexture* PickVariant(int32_t f0, int32_t f1, int32_t f2, int32_t f3);
    // Registers and loads the textures of every entry, once.
    void EnsureLoaded();

    uint8_t loaded = 0;
    int32_t number = 0;
    int32_t groundMaterial = 0;  // 0 when the type names none
    std::vector<std::unique_ptr<TileTexture>> entries;  // sorted by id
    float uvMargin = 0;
    float tileSize = 1.0f;
    TerrainTextureLibrary* library = nullptr;

private:
    friend class TerrainTextureLibrary;
    // [first, last) of the entries whose id matches key in all bits but the variant's.
    void VariantRange(int32_t key, size_t* first, size_t* last) const;
};

class TerrainTextureLibrary {
public:
    TerrainTextureLibrary() = default;
    // At exit the texture records may already be gone: references are dropped, not given back.
    ~TerrainTextureLibrary();
    TerrainTextureLibrary(const TerrainTextureLibrary&) = delete;
    TerrainTextureLibrary& operator=(const TerrainTextureLibrary&) = delete;

    // Replaces the library with the file's (a file that cannot be opened leaves it empty; false
    // then). Without registerTextures no texture is registered or loaded, now or by later lookups,
    // so the entries can be inspected without a device.
    bool Load(const char* path, bool registerTextures = true);
    void Clear();

    TileTextureType* FindType(int32_t number) const;
    TileTexture* FindTexture(int32_t id, uint8_t* rotation, TileUVQuad* quad, int32_t cellX, int32_t cellZ);
    TileTexture* FindByCorners(int32_t type, int32_t f0, int32_t f1, int32_t f2, int32_t f3, uint8_t* rotation,
                               TileUVQuad* quad, int32_t cellX, int32_t cellZ);
    // The next (previous) variant of the entry's shape, wrapping; a grid entry stays itself; null for
    // an entry the library does not hold.
    TileTexture* NextVariant(TileTexture* entry);
    TileTexture* PreviousVariant(TileTexture* entry);
    // The first type, in number order, with an entry that is not a grid; -1 when there is none.
    int32_t FirstPlainType() const;
    // The library's folder followed by name.
    std::string PathOf(const std::string& name) const;

    // From the top-level "forcePath" list: the paths as read, and their textures when registered.
    std::optional<std::string> forcedPaths[2];
    Texture* forcedTextures[2] = {};
    std::vector<std::unique_ptr<TileTextureType>> types;  // sorted by number
    std::string folder;  // of the loaded file, with a trailing backslash unless empty
    bool registerTextures = true;

private:
    TileTexture* StepVariant(TileTexture* entry, int32_t step);
    void ReadUVMargin(ParconList* list, float* margin, float* size) const;
    void ReadForcePath(ParconList* list);
    void ReadType(ParconList* list, ReadingPlace& place);
    void ReadEntry(ParconList* list, TileTextureType& type, bool grid);
    void BuildUVTables() const;
    void ReleaseTexture(Texture*& texture) const;
};

extern TerrainTextureLibrary terrainTextureLibrary;
// The library the game loads at start and a location's files refer to.
inline constexpr const char* kDefaultTextureLibrary = "data\\Terrain_Txr\\default.txrs";
