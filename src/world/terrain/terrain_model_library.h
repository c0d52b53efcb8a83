#pragma once
// The catalogue of tile models, read once from a .mdls file: small meshes made to sit on one terrain
// cell (or a block of cells) and follow its corner heights -- slopes, ledges, banks, cliff pieces. It
// answers which model has an exact id, which fits a corner set under some quarter turn (a variant
// chosen at random) and which sits in a cell of a multi-cell group. It also keeps the atlas textures
// that placed tiles share, counted by reference, and the atlas names the current location lists.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Texture;
struct ParconList;
class ParconCursor;
class ReadingPlace;
class TerrainModelLibrary;
class TileModelGroup;
class TileModelType;

// Modes of a model's mesh parts (any other value 1 .. 0x7ffe is a terrain texture type whose random
// whole texture the part shows).
constexpr int16_t kTilePartModelTexture = 0;    // own coordinates; alternate or atlas texture
constexpr int16_t kTilePartTerrainTexture = 0x7fff;  // the cell's terrain texture, projected
constexpr int16_t kTilePartFixed = -1;           // the model file's texture and coordinates
constexpr int32_t kTileModelParts = 8;

// An alternate texture of a model, chosen by the terrain texture type of the cell.
struct TileModelTexture {
    uint8_t key = 0;   // the number after the last "_" of the name
    std::string name;  // relative to the library's folder
};

class TileModel {
public:
    // The alternate whose key equals key, with one reference taken for the caller; null when the
    // model has none.
    Texture* FindAlternateTexture(uint8_t key) const;
    // The mode of mesh part i; parts past the eight a library entry describes keep the model texture.
    int16_t PartMode(int32_t part) const {
        return part >= 0 && part < kTileModelParts ? partModes[part] : kTilePartModelTexture;
    }

    int32_t id = 0;  // TerrainTileId
    uint8_t baseLevel = 0;  // the least corner height of the name
    uint8_t weight = 100;
    std::string name;  // as written
    std::string path;  // the library's folder followed by the name
    int16_t partModes[kTileModelParts] = {};
    uint8_t hasOptions = 0;  // part textures are projected only for models with options
    std::vector<TileModelTexture> alternates;  // sorted by key
    TileModelGroup* group = nullptr;
    TileModelType* type = nullptr;
    float uMin = 0, uMax = 0;  // u range of the model-texture parts; equal until computed
};

// A block of cells whose models belong together.
class TileModelGroup {
public:
    // The model of cell (x, z) of the block turned by r quarter turns; null outside the block or for
    // an empty cell.
    TileModel* CellAt(int32_t x, int32_t z, int32_t r) const;

    int32_t number = 0;
    int32_t width = 0, height = 0;
    std::vector<std::unique_ptr<TileModel>> models;  // sorted by id
    TileModelType* type = nullptr;
    // Row by row; cells past the end of the vector are empty, so a block's size costs nothing until
    // the file fills its cells.
    std::vector<TileModel*> cells;
};

class TileModelType {
public:
    // A group model by its group field, else a single model, with exactly this id.
    TileModel* Find(int32_t id) const;
    // Tries the quarter turns 0..3 of the corner set; the first that has single models gives a
    // variant and its rotation.
    TileModel* FindByCorners(int32_t c0, int32_t c1, int32_t c2, int32_t c3, uint8_t* rotation) const;
    // A single model of the shape, chosen at random by weight.
    TileModel* PickVariant(int32_t c0, int32_t c1, int32_t c2, int32_t c3) const;
    TileModelGroup* FindGroup(int32_t number) const;

    int32_t number = 0;
    int32_t forceTxr = 0;  // the texture type a carrying cell's corners take over; 0 for none
    std::vector<std::unique_ptr<TileModel>> models;         // single models, sorted by id
    std::vector<std::unique_ptr<TileModelGroup>> groups;    // sorted by number
    TerrainModelLibrary* library = nullptr;
    int32_t heightStep = 0;  // gcd of every non-zero corner height of the type's models

private:
    friend class TerrainModelLibrary;
    // [first, last) of the single models whose id matches key in all bits but the variant's.
    void VariantRange(int32_t key, size_t* first, size_t* last) const;
};

// An atlas texture shared by placed tiles: slots equal columns, each a tile's u range.
struct TileAtlas {
    uint8_t slots = 0;
    Texture* texture = nullptr;  // one reference held
    int32_t refs = 0;
    int32_t exportIndex = 0;  // scratch for the location writer
    std::string key;  // the texture's file name, lower-cased
};

class TerrainModelLibrary {
public:
    TerrainModelLibrary() = default;
    // At exit the texture records may already be gone: references are dropped, not given back.
    ~TerrainModelLibrary();
    TerrainModelLibrary(const TerrainModelLibrary&) = delete;
    TerrainModelLibrary& operator=(const TerrainModelLibrary&) = delete;

    // Replaces the library with the file's; a missing file or value is the Parcon reader's error.
    void Load(const char* path);
    void Clear();

    TileModelType* FindType(int32_t number) const;
    TileModel* Find(int32_t id) const;
    TileModel* FindByCorners(int32_t type, int32_t c0, int32_t c1, int32_t c2, int32_t c3, uint8_t* rotation) const;
    // The next (previous) single model of the id's shape, wrapping; the first of the shape counts as
    // current when no model has exactly this id; null when the shape has none.
    TileModel* NextVariant(int32_t id) const;
    TileModel* PreviousVariant(int32_t id) const;
    TileModelGroup* FindGroup(int32_t type, int32_t group) const;
    // The step by which the editor raises tile corners of the type: at least 1.
    int32_t HeightStep(int32_t type) const;
    std::string PathOf(const std::string& name) const;

    // The atlas of a texture path, shared by file name without regard to case; null when the texture
    // cannot be loaded.
    TileAtlas* AcquireAtlas(const char* path);
    void ReleaseAtlas(TileAtlas* atlas);

    std::vector<std::unique_ptr<TileModelType>> types;  // sorted by number
    std::string folder;  // of the loaded file, with a trailing backslash unless empty
    std::vector<std::unique_ptr<TileAtlas>> atlases;  // sorted by key
    // The atlas names the current location file lists; the location loader refills it.
    std::vector<std::string> atlasNames;

private:
    TileModel* StepVariant(int32_t id, int32_t step) const;
    void ReadType(ParconList* list, ReadingPlace& place);
    void ReadGroup(ParconList* list, TileModelType& type, ReadingPlace& place);
    // Reads an "mdl" list into the type (group null) or the group; null when the entry is refused.
    TileModel* ReadModel(ParconList* list, TileModelType& type, TileModelGroup* group, ReadingPlace& place);
    void ReadParts(ParconList* owner, ParconCursor& c, TileModel& model) const;
    void ReadFixed(ParconList* owner, ParconCursor& c, TileModel& model) const;
    void ReadAlternates(ParconList* owner, ParconCursor& c, TileModel& model) const;
    bool SafeName(ParconList* list, const char* name) const;
};

extern TerrainModelLibrary terrainModelLibrary;
// The library the game loads at start and a location's files refer to.
inline constexpr const char* kDefaultModelLibrary = "data\\Terrain_Mdl\\default.mdls";
