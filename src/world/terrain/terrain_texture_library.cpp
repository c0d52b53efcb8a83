/*
 * Reads a library of ground textures and turns texture ids, corner patterns and cell positions
 * into textures and UV coordinates. Load clears the old contents, reads the types with their
 * entries, then builds the shared UV tables from the margin and tile size it found. A lookup goes
 * from the library to a type by the number inside the id, then to an entry by exact id or, failing
 * that, by corners under rotation. A type requests its pictures only when one of its entries is
 * first looked up. Types own their entries, so pointers handed out last until Clear.
 */
#include "world/terrain/terrain_texture_library.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "foundation/formats/parcon.h"
#include "items/ground_materials.h"
#include "platform/path_resolver.h"
#include "world/terrain/terrain_tile_id.h"
#include "world/terrain/tile_library_lists.h"
#include "world/terrain/tile_library_reading.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the terrain texture library.
constexpr auto kTerrainTextureKeys = MakeKeyTable("terrain texture library", "*.txrs",
    "txr",
    "txrs",
    "uvMargin",
    "forcePath",
    "type");
const KeyTableRegistration kTerrainTextureKeysRegistered(kTerrainTextureKeys);

}  // namespace

TerrainTextureLibrary terrainTextureLibrary;

// Shared defaults, set by the library's uvMargin list. ReadType copies them into each type, and
// entries without a type use them directly.
float tileUVMargin = 0;
float tileTextureSize = 1.0f;
// BuildUVTables fills these four tables, so they hold nothing useful until Load has run once.
TileUVQuad tileUVQuads[4];
TileUVGrid tileUVGrids[4];
TileUVQuad tileUVQuadPlain;
TileUVGrid tileUVGridPlain;

namespace {

TileUV Mid(TileUV a, TileUV b) { return {(a.u + b.u) * 0.5f, (a.v + b.v) * 0.5f}; }

// Turns a rect by exchanging its ends: 1 swaps u, 2 swaps both, 3 swaps v. This puts (u0, v0)
// where RectUVQuad has its first corner; two plain ranges cannot also exchange the u and v axes.
void ExchangeByRotation(int32_t r, float* u0, float* u1, float* v0, float* v1) {
    if (r == 1 || r == 2) std::swap(*u0, *u1);
    if (r == 2 || r == 3) std::swap(*v0, *v1);
}

}  // namespace

// ---- UV quads and grids

TileUVQuad RectUVQuad(float u0, float u1, float v0, float v1, int32_t rotation) {
    const TileUV corners[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    TileUVQuad quad;
    // The double remainder keeps the index in 0..3 for negative rotations as well: rotation -1 at
    // i = 0 gives 3.
    for (int32_t i = 0; i < 4; ++i) quad[static_cast<size_t>(i)] = corners[((i + rotation) % 4 + 4) % 4];
    return quad;
}

// Insets the picture on all sides by margin / size: margin 2 on size 64 gives 0.03125 to 0.96875.
// A zero size gives no inset instead of a division by zero.
TileUVQuad MarginUVQuad(int32_t rotation, float size, float margin) {
    const float q = margin != 0 && size != 0 ? margin / size : 0.0f;
    return RectUVQuad(q, 1 - q, q, 1 - q, rotation);
}

// Nine points, row by row, from the four corners, which run around the quad: p[3] starts the last
// row and p[2] ends it. The centre is the middle of the diagonal from p[1] to p[3].
TileUVGrid MakeUVGrid(const TileUVQuad& p) {
    return {p[0], Mid(p[0], p[1]), p[1], Mid(p[0], p[3]), Mid(p[1], p[3]), Mid(p[1], p[2]),
            p[3], Mid(p[3], p[2]), p[2]};
}

// ---- TileTexture

bool TileTexture::IsGrid() const { return TerrainTextureId::IsGrid(id); }

int32_t TileTexture::Type() const { return TerrainTextureId::Type(id); }

// Finds which piece of the sheet lands on cell (a, b) once the whole sheet is turned. With 4
// columns and 2 rows, cell (1, 0) takes piece (1, 0) unturned and piece (2, 1) at r = 2. For odd
// turns a and b change roles, so a then counts along the rows.
void TileTexture::GridPiece(int32_t a, int32_t b, int32_t r, int32_t* column, int32_t* row) const {
    const int32_t c = Columns(), rows = Rows();
    switch (r & 3) {
        case 0: *column = a, *row = b; break;
        case 1: *column = c - b - 1, *row = a; break;
        case 2: *column = c - a - 1, *row = rows - b - 1; break;
        default: *column = b, *row = rows - a - 1; break;
    }
}

// Each full repeat of the sheet can be shifted against the one before. With 4 columns, 2 rows and
// a column shift of 1, cell (3, 5) lies in vertical repeat 2 and gets column 3 + 2 = 5. The result
// is not wrapped back into the sheet.
void TileTexture::SheetPiece(int32_t x, int32_t z, int32_t* column, int32_t* row) const {
    const int32_t c = Columns(), rows = Rows();
    // Computed in 64 bits because a large cell number times the shift can exceed 32; the clamp
    // then makes the narrowing well defined.
    int64_t col = x, r = z;
    if (ColumnShift() != 0 && rows != 0) col = static_cast<int64_t>(z / rows) * ColumnShift() + x;
    if (RowShift() != 0 && c != 0) r = static_cast<int64_t>(x / c) * RowShift() + z;
    *column = static_cast<int32_t>(std::clamp<int64_t>(col, INT32_MIN + 1, INT32_MAX - 1));
    *row = static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN + 1, INT32_MAX - 1));
}

// Pieces outside the sheet give coordinates outside 0..1: column 5 of 4 runs from 1.25 to 1.5, the
// same place as column 1 one repeat on.
void TileTexture::PieceRect(int32_t column, int32_t row, float* u0, float* u1, float* v0, float* v1) const {
    const int32_t c = Columns(), rows = Rows();
    if (c == 0 || rows == 0) {  // the reader refuses such layouts; a hand-made entry shows the whole texture
        *u0 = *v0 = 0, *u1 = *v1 = 1;
        return;
    }
    *u0 = static_cast<float>(column) / static_cast<float>(c);
    *u1 = static_cast<float>(static_cast<int64_t>(column) + 1) / static_cast<float>(c);
    *v0 = static_cast<float>(row) / static_cast<float>(rows);
    *v1 = static_cast<float>(static_cast<int64_t>(row) + 1) / static_cast<float>(rows);
}

void TileTexture::UVQuad(int32_t rotation, int32_t cellX, int32_t cellZ, TileUVQuad& quad) const {
    // No sheet means the texture is a single picture per cell, so the rotation applies and the
    // margin comes from the type, or from the shared defaults without one.
    if (sheet == 0) {
        quad = type ? MarginUVQuad(rotation, type->tileSize, type->uvMargin)
                    : MarginUVQuad(rotation, tileTextureSize, tileUVMargin);
        return;
    }
    int32_t column = 0, row = 0;
    float u0, u1, v0, v1;
    SheetPiece(cellX, cellZ, &column, &row);
    PieceRect(column, row, &u0, &u1, &v0, &v1);
    quad = RectUVQuad(u0, u1, v0, v1, 0);  // the picture repeats unturned
}

// Turns both the choice of piece and the piece's corners, so the picture spread over several cells
// turns as a whole. Without a sheet the quad is left untouched, so the caller has to fill it
// beforehand.
void TileTexture::GridUVQuad(int32_t a, int32_t b, int32_t rotation, TileUVQuad& quad) const {
    if (sheet == 0) return;
    int32_t column = 0, row = 0;
    float u0, u1, v0, v1;
    GridPiece(a, b, rotation, &column, &row);
    PieceRect(column, row, &u0, &u1, &v0, &v1);
    quad = RectUVQuad(u0, u1, v0, v1, rotation & 3);
}

void TileTexture::UVRect(int32_t rotation, int32_t a, int32_t b, float* u0, float* u1, float* v0, float* v1) const {
    const int32_t r = rotation >= 0 && rotation <= 3 ? rotation : 0;
    if (sheet == 0) {
        const float margin = type ? type->uvMargin : tileUVMargin;
        const float size = type ? type->tileSize : tileTextureSize;
        const float q = margin != 0 && size != 0 ? margin / size : 0.0f;
        *u0 = *v0 = q;
        *u1 = *v1 = 1 - q;
        ExchangeByRotation(r, u0, u1, v0, v1);
        return;
    }
    int32_t column = 0, row = 0;
    if (IsGrid()) {
        GridPiece(a, b, r, &column, &row);
        PieceRect(column, row, u0, u1, v0, v1);
        ExchangeByRotation(r, u0, u1, v0, v1);
    } else {
        SheetPiece(a, b, &column, &row);
        PieceRect(column, row, u0, u1, v0, v1);
    }
}

// Splits the byte as a rect stores it: 0x25 asks for a = 2 and b = 5.
void TileTexture::UVRectOfCellByte(int32_t rotation, uint8_t cell, float* u0, float* u1, float* v0, float* v1) const {
    UVRect(rotation, cell >> 4, cell & 15, u0, u1, v0, v1);
}

// ---- TileTextureType

void TileTextureType::VariantRange(int32_t key, size_t* first, size_t* last) const {
    ::VariantRange(entries, key, TerrainTextureId::kVariantMask, first, last);
}

// The flag is set before anything else, so each type goes through this once, even when the library
// does not register textures.
void TileTextureType::EnsureLoaded() {
    if (loaded) return;
    loaded = 1;
    if (!library || !library->registerTextures) return;
    // Entries that already have a texture keep it. The load call after the loop covers the
    // requests of all entries together.
    for (auto& entry : entries)
        if (!entry->texture) entry->texture = textureManager.GetTexture(0, library->PathOf(entry->name).c_str());
    LoadPendingTextures();
}

// Chooses by weight among the entries that share these corners and differ only in variant. An
// empty range returns before the type's textures are requested, so a failed search costs no
// loading.
TileTexture* TileTextureType::PickVariant(int32_t f0, int32_t f1, int32_t f2, int32_t f3) {
    size_t first = 0, last = 0;
    VariantRange(PackTerrainTextureId(number, f0, f1, f2, f3, 0), &first, &last);
    if (first == last) return nullptr;
    EnsureLoaded();
    return PickByWeight(entries, first, last);
}

TileTexture* TileTextureType::FindByCorners(int32_t f0, int32_t f1, int32_t f2, int32_t f3, uint8_t* rotation,
                                            TileUVQuad* quad, int32_t cellX, int32_t cellZ) {
    const int32_t wanted[4] = {f0, f1, f2, f3};
    int32_t turn = 0;
    // The search hands the lambda the wanted corners in turned order; turn receives the rotation
    // that matched and is used for the UVs.
    TileTexture* entry =
        FindUnderRotation(wanted, rotation, [&](const int32_t w[4]) { return PickVariant(w[0], w[1], w[2], w[3]); }, &turn);
    if (entry && quad) entry->UVQuad(turn, cellX, cellZ, *quad);
    return entry;
}

// An exact id leaves the caller's rotation as it is. Otherwise the corners encoded in the id are
// searched, so an id whose variant is no longer in the library can still yield another one with
// the same corners.
TileTexture* TileTextureType::FindTexture(int32_t id, uint8_t* rotation, TileUVQuad* quad, int32_t cellX,
                                          int32_t cellZ) {
    if (TileTexture* exact = FindById(entries, id)) {
        EnsureLoaded();
        if (quad) exact->UVQuad(rotation ? *rotation : 0, cellX, cellZ, *quad);
        return exact;
    }
    int32_t flags[4];
    TerrainTextureId::CornerFlags(id, flags);
    return FindByCorners(flags[0], flags[1], flags[2], flags[3], rotation, quad, cellX, cellZ);
}

// ---- TerrainTextureLibrary

TerrainTextureLibrary::~TerrainTextureLibrary() {
    forcedTextures[0] = forcedTextures[1] = nullptr;
    types.clear();
}

// Takes the pointer by reference and nulls it, so releasing the same slot twice does nothing the
// second time.
void TerrainTextureLibrary::ReleaseTexture(Texture*& texture) const {
    if (texture) textureManager.ReleaseTexture(texture);
    texture = nullptr;
}

// Textures are given back before the types go, because the entries hold the only pointers to them.
// A TileTexture pointer kept elsewhere, such as a rect's layer, is invalid afterwards.
void TerrainTextureLibrary::Clear() {
    for (int i = 0; i < 2; ++i) {
        ReleaseTexture(forcedTextures[i]);
        forcedPaths[i].reset();
    }
    for (auto& type : types)
        for (auto& entry : type->entries) ReleaseTexture(entry->texture);
    types.clear();
}

// A plain join, so folder has to bring its own separator.
std::string TerrainTextureLibrary::PathOf(const std::string& name) const { return folder + name; }

TileTextureType* TerrainTextureLibrary::FindType(int32_t number) const {
    return FindByNumber(types, number);
}

// The id itself says which type it belongs to; an unknown type gives null, and the rotation and
// quad stay unchanged.
TileTexture* TerrainTextureLibrary::FindTexture(int32_t id, uint8_t* rotation, TileUVQuad* quad, int32_t cellX,
                                                int32_t cellZ) {
    TileTextureType* type = FindType(TerrainTextureId::Type(id));
    return type ? type->FindTexture(id, rotation, quad, cellX, cellZ) : nullptr;
}

TileTexture* TerrainTextureLibrary::FindByCorners(int32_t type, int32_t f0, int32_t f1, int32_t f2, int32_t f3,
                                                  uint8_t* rotation, TileUVQuad* quad, int32_t cellX, int32_t cellZ) {
    TileTextureType* found = FindType(type);
    return found ? found->FindByCorners(f0, f1, f2, f3, rotation, quad, cellX, cellZ) : nullptr;
}

// Moves to a neighbouring variant within the entries that share the type and corners. Grid entries
// are returned unchanged, and an entry of another library gives null. Throughout, at == last means
// not found yet.
TileTexture* TerrainTextureLibrary::StepVariant(TileTexture* entry, int32_t step) {
    if (!entry) return nullptr;
    if (entry->IsGrid()) return entry;
    TileTextureType* type = entry->type;
    if (!type || type->library != this) return nullptr;
    size_t first = 0, last = 0;
    type->VariantRange(entry->id, &first, &last);
    // The entry itself, else one with its id (an equal id may be stored twice).
    size_t at = last;
    for (size_t i = first; i < last && at == last; ++i)
        if (type->entries[i].get() == entry) at = i;
    for (size_t i = first; i < last && at == last; ++i)
        if (type->entries[i]->id == entry->id) at = i;
    if (at == last) return nullptr;
    type->EnsureLoaded();
    return type->entries[StepInRange(first, last, at, step)].get();
}

TileTexture* TerrainTextureLibrary::NextVariant(TileTexture* entry) { return StepVariant(entry, 1); }

TileTexture* TerrainTextureLibrary::PreviousVariant(TileTexture* entry) { return StepVariant(entry, -1); }

// Gives the first type in list order that has at least one entry outside the grid kind, or -1 when
// there is none.
int32_t TerrainTextureLibrary::FirstPlainType() const {
    for (const auto& type : types)
        for (const auto& entry : type->entries)
            if (!entry->IsGrid()) return type->number;
    return -1;
}

void TerrainTextureLibrary::ReadUVMargin(ParconList* list, float* margin, float* size) const {
    ParconCursor c(list);
    *margin = c.NextFloat(true, 0);
    // A margin of 0 ends the reading, so size keeps its value. The margin is already stored by
    // then and also stays when the size is refused.
    if (*margin == 0) return;
    const float newSize = c.NextFloat(true, 0);
    if (newSize == 0) {
        // A size of 0 would divide every margin and atlas width by zero.
        ReportAt(list, "uvMargin with a tile size of 0; the size stays %g", static_cast<double>(*size));
        return;
    }
    *size = newSize;
}

void TerrainTextureLibrary::ReadForcePath(ParconList* list) {
    ParconCursor c(list);
    std::string paths[2];
    const char* read[2] = {};
    // Both paths are read before either old texture is released; a path that could not be read
    // still clears its slot.
    for (int i = 0; i < 2; ++i) read[i] = c.NextPath(&paths[i], true, nullptr);
    for (int i = 0; i < 2; ++i) {
        ReleaseTexture(forcedTextures[i]);
        forcedPaths[i].reset();
        if (!read[i]) continue;  // a path too long to be a data path
        forcedPaths[i] = read[i];
        if (registerTextures) forcedTextures[i] = textureManager.GetTexture(0, read[i]);
    }
}

void TerrainTextureLibrary::ReadType(ParconList* list, ReadingPlace& place) {
    ParconCursor c(list);
    auto type = std::make_unique<TileTextureType>();
    type->number = c.NextInt(true, 0);
    type->library = this;
    // Copies the shared values as they stand now, so a library-wide uvMargin list counts only for
    // the types that follow it in the file.
    type->uvMargin = tileUVMargin;
    type->tileSize = tileTextureSize;
    if (c.IsNextString()) type->groundMaterial = GroundMaterialFromName(c.NextString(false, nullptr));
    place.ForEachNamedList(c, [&](const char* name, ParconList* item) {
        if (std::strcmp(name, kTerrainTextureKeys("txr")) == 0 || std::strcmp(name, kTerrainTextureKeys("txrs")) == 0) {
            // The fourth character tells the two keys apart: an s for txrs, the terminator for
            // txr.
            ReadEntry(item, *type, name[3] == 's');
        } else if (std::strcmp(name, kTerrainTextureKeys("uvMargin")) == 0) {
            ReadUVMargin(item, &type->uvMargin, &type->tileSize);
        }
    });
    // Inserted only once it is complete; moving the pointer leaves the type at its address, so the
    // entries' back pointers stay valid.
    InsertByNumber(types, std::move(type));
}

// After the name comes either a weight or a layout list. An entry refused on the way is simply
// never inserted, and the rest of the type is read on.
void TerrainTextureLibrary::ReadEntry(ParconList* list, TileTextureType& type, bool grid) {
    ParconCursor c(list);
    auto entry = std::make_unique<TileTexture>();
    entry->name = c.NextString(true, "");
    entry->type = &type;
    bool layout = false;
    if (c.IsNextString()) {
        entry->weight = c.NextInt(false, 100);
    } else if (c.IsNextList()) {
        c.Next();
        ParconCursor l(c.CurrentList());
        uint32_t fields[4];
        // Columns and rows are required, the other two fields default to 0. Each is cut to a byte
        // to fit the packed value, so 256 becomes 0 and is refused below.
        for (int i = 0; i < 4; ++i) fields[i] = static_cast<uint32_t>(l.NextInt(i < 2, 0)) & 0xff;
        if (fields[0] == 0 || fields[1] == 0) {
            ReportAt(list, "\"%s\": a layout needs at least one column and one row; the entry is left out",
                     entry->name.c_str());
            return;
        }
        // Columns 4, rows 2, then 1 and 0 pack into 0x04020100. As columns and rows are at least
        // 1, a sheet value of 0 can stand for no layout.
        entry->sheet = fields[0] << 24 | fields[1] << 16 | fields[2] << 8 | fields[3];
        layout = true;
    }
    // The name will be joined to the folder and given to the texture manager, so the joined path
    // is tested here, before the entry can be reached by any lookup.
    if (!entry->name.empty() && !IsSafeGamePath(PathOf(entry->name))) {
        ReportAt(list, "\"%s\" lies outside the data folders; the entry is left out", entry->name.c_str());
        return;
    }
    entry->id = ParseTileTextureName(type.number, entry->name.c_str(), layout);
    // The grid mark has to be in the id before insertion, since entries are stored and found by
    // id.
    if (grid) entry->id = TerrainTextureId::SetGrid(entry->id, true);
    InsertById(type.entries, std::move(entry));
}

// Derives the tables from the current margin and size, so it must run again whenever either
// changes. The plain quad and grid cover the full 0..1 range without a margin.
void TerrainTextureLibrary::BuildUVTables() const {
    const float q = tileUVMargin != 0 && tileTextureSize != 0 ? tileUVMargin / tileTextureSize : 0.0f;
    for (int32_t r = 0; r < 4; ++r) {
        tileUVQuads[r] = RectUVQuad(q, 1 - q, q, 1 - q, r);
        tileUVGrids[r] = MakeUVGrid(tileUVQuads[r]);
    }
    tileUVQuadPlain = RectUVQuad(0, 1, 0, 1, 0);
    tileUVGridPlain = MakeUVGrid(tileUVQuadPlain);
}

// A null path counts as an empty one. When the file does not open, the old contents are gone all
// the same, the UV tables are still rebuilt and the result is false.
bool TerrainTextureLibrary::Load(const char* path, bool registerTextures_) {
    const std::string file = path ? path : "";
    // Set before reading because ReadEntry tests each name together with the folder.
    folder = LibraryFolder(file);
    Clear();
    registerTextures = registerTextures_;
    Parcon parcon;
    const bool opened = parcon.Load(file.c_str(), false) && parcon.root;
    if (opened) {
        ReadingPlace place;
        place.Run([&] {
            ParconCursor top(parcon.root);
            place.ForEachNamedList(top, [&](const char* name, ParconList* list) {
                if (std::strcmp(name, kTerrainTextureKeys("uvMargin")) == 0) {
                    ReadUVMargin(list, &tileUVMargin, &tileTextureSize);
                } else if (std::strcmp(name, kTerrainTextureKeys("forcePath")) == 0) {
                    ReadForcePath(list);
                } else if (std::strcmp(name, kTerrainTextureKeys("type")) == 0) {
                    ReadType(list, place);
                }
            });
        });
    }
    // Has to wait until the file's uvMargin has been read; a file without one keeps the margin and
    // size already in force.
    BuildUVTables();
    // Serves the forced textures requested while reading; the types request theirs later, through
    // EnsureLoaded.
    if (registerTextures) LoadPendingTextures();
    return opened;
}
