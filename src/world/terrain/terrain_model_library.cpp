/*
 * Reads a tile model library into types, groups and models, and answers lookups by packed id, by
 * corner values and by place in a group. Load sets the folder, clears the old contents and walks
 * the text through ReadType, ReadGroup and ReadModel, each of which hands its finished object to
 * an owner. Models point back to their type and group, and group cells point at models they do not
 * own, so these pointers last only until the next Clear. Atlases are kept apart from the models,
 * one per file name and counted by AcquireAtlas and ReleaseAtlas.
 */
#include "world/terrain/terrain_model_library.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "foundation/formats/parcon.h"
#include "foundation/text/text_helpers.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/terrain/terrain_tile_id.h"
#include "world/terrain/tile_library_lists.h"
#include "world/terrain/tile_library_reading.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the terrain model library.
constexpr auto kTerrainModelKeys = MakeKeyTable("terrain model library", "*.mdls",
    "mdl",
    "forceTxr",
    "mdls",
    "type");
const KeyTableRegistration kTerrainModelKeysRegistered(kTerrainModelKeys);

}  // namespace

TerrainModelLibrary terrainModelLibrary;

namespace {

// The atlas key of a texture path: its file name with extension, lower-cased.
std::string AtlasKey(const char* path) {
    const std::string text = path;
    // Both kinds of slash end the folder part, so "a\Rock.tga" and "b/rock.tga" give the same key
    // and share one atlas.
    const size_t slash = text.find_last_of("\\/");
    return LowerCaseAscii(slash == std::string::npos ? text : text.substr(slash + 1));
}

bool KeyBefore(const std::unique_ptr<TileAtlas>& atlas, const std::string& key) { return atlas->key < key; }

}  // namespace

// ---- TileModel

Texture* TileModel::FindAlternateTexture(uint8_t key) const {
    // Relies on the key order that ReadAlternates keeps. With equal keys, the one that came first
    // in the file is found.
    auto at = std::lower_bound(alternates.begin(), alternates.end(), key,
                               [](const TileModelTexture& t, uint8_t k) { return t.key < k; });
    if (at == alternates.end() || at->key != key) return nullptr;
    // A model without a type or library has no folder to add, so the name serves as the path.
    const std::string path = type && type->library ? type->library->PathOf(at->name) : at->name;
    Texture* texture = textureManager.GetTexture(0, path.c_str());
    // Just registered: load it now rather than with the next batch.
    if (texture->refCount < 2) LoadPendingTextures();
    return texture;
}

// ---- TileModelGroup

TileModel* TileModelGroup::CellAt(int32_t x, int32_t z, int32_t r) const {
    // Maps a place in the turned group back to the cells as read; r & 3 folds 5 and -3 onto 1. For
    // a group 3 wide and 2 high, (0, 0) reads column 2, row 0 at turn 1 and column 2, row 1 at
    // turn 2. The 64-bit values keep extreme x or z from overflowing.
    int64_t row = 0, column = 0;
    switch (r & 3) {
        case 0: row = z, column = x; break;
        case 1: row = x, column = static_cast<int64_t>(width) - z - 1; break;
        case 2: row = static_cast<int64_t>(height) - z - 1, column = static_cast<int64_t>(width) - x - 1; break;
        default: row = static_cast<int64_t>(height) - x - 1, column = z; break;
    }
    if (column < 0 || column >= width || row < 0 || row >= height) return nullptr;
    const int64_t index = column + row * width;
    // cells can be shorter than width * height, because ReadGroup grows it only as far as the last
    // model; the places beyond count as empty.
    return index < static_cast<int64_t>(cells.size()) ? cells[static_cast<size_t>(index)] : nullptr;
}

// ---- TileModelType

void TileModelType::VariantRange(int32_t key, size_t* first, size_t* last) const {
    ::VariantRange(models, key, TerrainTileId::kVariantMask, first, last);
}

TileModelGroup* TileModelType::FindGroup(int32_t groupNumber) const { return FindByNumber(groups, groupNumber); }

TileModel* TileModelType::Find(int32_t id) const {
    // Grouped models are held in their group's list and not in the type's, so the group number in
    // the id decides which list to search.
    if (TerrainTileId::Group(id) != 0) {
        const TileModelGroup* group = FindGroup(TerrainTileId::Group(id));
        return group ? FindById(group->models, id) : nullptr;
    }
    return FindById(models, id);
}

TileModel* TileModelType::PickVariant(int32_t c0, int32_t c1, int32_t c2, int32_t c3) const {
    size_t first = 0, last = 0;
    // The key is built with group 0 and searched among the type's own models, so a group's model
    // is never picked here.
    VariantRange(PackTerrainTileId(number, 0, c0, c1, c2, c3, 0), &first, &last);
    return PickByWeight(models, first, last);
}

TileModel* TileModelType::FindByCorners(int32_t c0, int32_t c1, int32_t c2, int32_t c3, uint8_t* rotation) const {
    const int32_t wanted[4] = {c0, c1, c2, c3};
    return FindUnderRotation(wanted, rotation, [&](const int32_t w[4]) { return PickVariant(w[0], w[1], w[2], w[3]); });
}

// ---- TerrainModelLibrary

TerrainModelLibrary::~TerrainModelLibrary() {
    // Unlike Clear, this does not go through textureManager: the library is a global, and the
    // language does not fix the order in which globals of different source files are destroyed.
    for (auto& atlas : atlases) atlas->texture = nullptr;
    atlases.clear();
    types.clear();
}

void TerrainModelLibrary::Clear() {
    types.clear();
    // Releases the textures whatever the reference counts say, so no pointer from AcquireAtlas may
    // be used after a Clear or a Load.
    for (auto& atlas : atlases) textureManager.ReleaseTexture(atlas->texture);
    atlases.clear();
    atlasNames.clear();
}

// Joins the two as they are, so a folder that is not empty has to end in its own slash.
std::string TerrainModelLibrary::PathOf(const std::string& name) const { return folder + name; }

TileModelType* TerrainModelLibrary::FindType(int32_t number) const { return FindByNumber(types, number); }

TileModel* TerrainModelLibrary::Find(int32_t id) const {
    const TileModelType* type = FindType(TerrainTileId::Type(id));
    return type ? type->Find(id) : nullptr;
}

TileModel* TerrainModelLibrary::FindByCorners(int32_t type, int32_t c0, int32_t c1, int32_t c2, int32_t c3,
                                              uint8_t* rotation) const {
    const TileModelType* found = FindType(type);
    return found ? found->FindByCorners(c0, c1, c2, c3, rotation) : nullptr;
}

TileModel* TerrainModelLibrary::StepVariant(int32_t id, int32_t step) const {
    const TileModelType* type = FindType(TerrainTileId::Type(id));
    if (!type) return nullptr;
    size_t first = 0, last = 0;
    // Looks only among the type's own models, not in its groups. An empty range has nothing to
    // step through and gives null.
    type->VariantRange(id, &first, &last);
    if (first == last) return nullptr;
    size_t at = first;  // the first of the shape stands in for an id that no model has
    for (size_t i = first; i < last; ++i)
        if (type->models[i]->id == id) {
            at = i;
            break;
        }
    return type->models[StepInRange(first, last, at, step)].get();
}

TileModel* TerrainModelLibrary::NextVariant(int32_t id) const { return StepVariant(id, 1); }

TileModel* TerrainModelLibrary::PreviousVariant(int32_t id) const { return StepVariant(id, -1); }

TileModelGroup* TerrainModelLibrary::FindGroup(int32_t type, int32_t group) const {
    const TileModelType* found = FindType(type);
    return found ? found->FindGroup(group) : nullptr;
}

int32_t TerrainModelLibrary::HeightStep(int32_t type) const {
    const TileModelType* found = FindType(type);
    // An unknown type or a zero step becomes 1, so the result is never 0 and can be divided by.
    return found && found->heightStep != 0 ? found->heightStep : 1;
}

TileAtlas* TerrainModelLibrary::AcquireAtlas(const char* path) {
    if (!path) return nullptr;
    const std::string key = AtlasKey(path);
    // The atlases stay sorted by key. A miss leaves the place where the key belongs, and the
    // insert at the end uses it.
    auto at = std::lower_bound(atlases.begin(), atlases.end(), key, KeyBefore);
    if (at != atlases.end() && (*at)->key == key) {
        TileAtlas* atlas = at->get();
        // Brings a count that had fallen below zero back to 1, so the caller's reference always
        // counts.
        if (++atlas->refs < 1) atlas->refs = 1;
        return atlas;
    }
    Texture* texture = textureManager.GetTexture(0, path);
    LoadPendingTextures();
    // The handle means something only after the load above. On failure the reference goes back and
    // nothing is stored, so a later call tries the file again.
    if (!texture->handle) {
        textureManager.ReleaseTexture(texture);
        return nullptr;
    }
    auto atlas = std::make_unique<TileAtlas>();
    atlas->texture = texture;
    atlas->key = key;
    atlas->refs = 1;
    // Whole tiles across the texture as the file holds it, hence the shift by the levels skipped.
    // A tile size that is not a positive finite number gives no slots rather than an undefined cast.
    const double across = static_cast<double>(texture->width) / static_cast<double>(tileTextureSize);
    const uint32_t whole = across >= 0 && across < 2147483648.0 ? static_cast<uint32_t>(across) : 0;
    // Shifting a 32-bit value by 32 or more, or by a negative count, is undefined, hence the
    // clamp.
    const int skip = std::clamp<int>(textureManager.mipSkip, 0, 31);
    // With one level skipped, a texture now 256 wide and a tile size of 64 give 4 << 1 = 8 slots.
    // Only the low eight bits are kept.
    atlas->slots = static_cast<uint8_t>((whole << skip) & 0xff);
    TileAtlas* raw = atlas.get();
    // The iterator comes from the search above, so atlases must not change between the two.
    atlases.insert(at, std::move(atlas));
    return raw;
}

void TerrainModelLibrary::ReleaseAtlas(TileAtlas* atlas) {
    // Each call takes one reference away, and the atlas goes when none is left; null is ignored.
    if (!atlas || --atlas->refs > 0) return;
    auto at = std::lower_bound(atlases.begin(), atlases.end(), atlas->key, KeyBefore);
    for (; at != atlases.end() && (*at)->key == atlas->key; ++at) {
        // The key only finds the place; the pointer decides, so another atlas under the same key
        // is never erased. The texture is released before the erase, which destroys the atlas that
        // holds it.
        if (at->get() != atlas) continue;
        textureManager.ReleaseTexture(atlas->texture);
        atlases.erase(at);
        return;
    }
}

bool TerrainModelLibrary::SafeName(ParconList* list, const char* name) const {
    // An empty name has no path to check and passes. Others are checked with the folder in front,
    // since that is the path that will be opened.
    if (!name[0] || IsSafeGamePath(PathOf(name))) return true;
    ReportAt(list, "\"%s\" lies outside the data folders; left out", name);
    return false;
}

namespace {

void SetPart(ParconList* list, TileModel& model, int32_t part, int32_t mode) {
    // The part number comes straight from the file and indexes partModes, so one out of range is
    // reported and dropped while the rest of the model is still read.
    if (part < 0 || part >= kTileModelParts) {
        ReportAt(list, "\"%s\": part %d does not exist (a tile model has parts 0 to 7); ignored", model.name.c_str(),
                 part);
        return;
    }
    model.partModes[part] = static_cast<int16_t>(mode);
}

}  // namespace

void TerrainModelLibrary::ReadParts(ParconList* owner, ParconCursor& c, TileModel& model) const {
    // Set as soon as the option has a place, even when that is an empty list.
    model.hasOptions = 1;
    if (c.CurrentText()) {
        SetPart(owner, model, c.AsInt(0), kTilePartTerrainTexture);
        return;
    }
    // A list may mix both forms: a plain number gives that part the terrain texture mode, and a
    // pair gives the part and its mode. With 2 and the pair 3 5, part 2 gets
    // kTilePartTerrainTexture and part 3 gets mode 5.
    ParconList* list = c.CurrentList();
    if (!list) return;
    ParconCursor items(list);
    while (items.Next()) {
        if (items.CurrentText()) {
            SetPart(list, model, items.AsInt(0), kTilePartTerrainTexture);
        } else if (ParconList* pair = items.CurrentList()) {
            ParconCursor p(pair);
            const int32_t part = p.NextInt(true, 0);
            const int32_t textureType = p.NextInt(true, 0);
            SetPart(pair, model, part, textureType);
        }
    }
}

// Takes one part number or a list of them; pairs are skipped. hasOptions needs no setting here,
// because ReadParts has run on the option before this one.
void TerrainModelLibrary::ReadFixed(ParconList* owner, ParconCursor& c, TileModel& model) const {
    if (c.CurrentText()) {
        SetPart(owner, model, c.AsInt(0), kTilePartFixed);
        return;
    }
    ParconList* list = c.CurrentList();
    if (!list) return;
    ParconCursor items(list);
    while (items.Next())
        if (items.CurrentText()) SetPart(list, model, items.AsInt(0), kTilePartFixed);
}

void TerrainModelLibrary::ReadAlternates(ParconList* owner, ParconCursor& c, TileModel& model) const {
    model.hasOptions = 1;
    auto add = [&](ParconList* list, const char* name) {
        if (!SafeName(list, name)) return;
        TileModelTexture alternate;
        alternate.name = name;
        const char* underscore = std::strrchr(name, '_');
        // The key is the number after the last underscore, so "wall_3.tga" gets 3 and a name
        // without an underscore gets 0. It is cut to eight bits, so 257 would become 1.
        alternate.key = static_cast<uint8_t>(underscore ? ParconAtoi(underscore + 1) : 0);
        // upper_bound puts an equal key behind those already there, which keeps file order among
        // duplicates and the vector sorted for FindAlternateTexture.
        auto at = std::upper_bound(model.alternates.begin(), model.alternates.end(), alternate.key,
                                   [](uint8_t k, const TileModelTexture& t) { return k < t.key; });
        model.alternates.insert(at, std::move(alternate));
    };
    if (const char* text = c.CurrentText()) {
        add(owner, text);
        return;
    }
    ParconList* list = c.CurrentList();
    if (!list) return;
    ParconCursor items(list);
    while (items.Next())
        if (const char* text = items.CurrentText()) add(list, text);
}

TileModel* TerrainModelLibrary::ReadModel(ParconList* list, TileModelType& type, TileModelGroup* group,
                                          ReadingPlace& place) {
    ReadingPlace::Scope scope(place, list);
    ParconCursor c(list);
    const char* name = c.NextString(true, "");
    if (!SafeName(list, name)) return nullptr;
    auto model = std::make_unique<TileModel>();
    model->name = name;
    model->path = PathOf(name);
    // The id packs in the type and group numbers, so both have to be set before their models are
    // read.
    model->id = ParseTileModelName(type.number, group ? group->number : 0, name, &model->baseLevel);
    model->group = group;
    model->type = &type;
    // Positional options: parts, fixed parts, alternates; an empty list holds a place.
    if (c.Next()) ReadParts(list, c, *model);
    // Comes after the parts, so a part named in both options ends up fixed.
    if (c.Next()) ReadFixed(list, c, *model);
    if (c.Next()) ReadAlternates(list, c, *model);

    int32_t corners[4];
    TerrainTileId::Corners(model->id, corners);
    // The step is the greatest common divisor of all corners in the type, grouped models included:
    // a step of 4 meeting a corner of 6 drops to 2. Zero corners say nothing about the step and
    // are skipped.
    for (int32_t corner : corners)
        if (corner != 0) type.heightStep = Gcd(type.heightStep, corner);

    // The group or the type takes ownership; the pointer returned is a plain one, which ReadGroup
    // stores in its cells.
    return InsertById(group ? group->models : type.models, std::move(model));
}

void TerrainModelLibrary::ReadGroup(ParconList* list, TileModelType& type, ReadingPlace& place) {
    ParconCursor c(list);
    auto group = std::make_unique<TileModelGroup>();
    group->number = c.NextInt(true, 0);
    group->width = c.NextInt(true, 0);
    group->height = c.NextInt(true, 0);
    group->type = &type;
    // Refused before any model is read, so the models listed in such a group are left out with it.
    if (group->width < 1 || group->height < 1) {
        ReportAt(list, "group %d of type %d is %d x %d cells; a group needs at least one; left out", group->number,
                 type.number, group->width, group->height);
        return;
    }
    // A group is placed on a location's cells, so a side longer than the largest location's can
    // never be placed whole.
    if (group->width > Location::kMaxCells || group->height > Location::kMaxCells) {
        ReportAt(list, "group %d of type %d is %d x %d cells; a side may have at most %d; left out", group->number,
                 type.number, group->width, group->height, Location::kMaxCells);
        return;
    }
    const int64_t cellCount = static_cast<int64_t>(group->width) * group->height;
    int64_t cell = 0;  // the next cell in row order
    while (c.Next()) {
        ParconList* item = c.CurrentList();
        if (!item) continue;
        if (item->Count() < 2) {
            ++cell;  // a name alone: an empty cell
            continue;
        }
        const char* name = item->Name();
        // Lists of another name take no cell, unlike the short ones above.
        if (!name || std::strcmp(name, kTerrainModelKeys("mdl")) != 0) continue;
        TileModel* model = ReadModel(item, type, group.get(), place);
        // A refused model still uses up its cell, so those after it keep their places. In a group
        // 3 wide the fifth entry is cell 4, row 1, column 1. Models past the last cell stay in the
        // group's list, found by id but not by place.
        if (model && cell < cellCount) {
            // Grows to the cell just reached; places skipped on the way are filled with null,
            // which CellAt returns as empty.
            if (group->cells.size() <= static_cast<size_t>(cell)) group->cells.resize(static_cast<size_t>(cell) + 1);
            group->cells[static_cast<size_t>(cell)] = model;
        }
        ++cell;
    }
    // Only the owning pointer moves, so the group pointers already stored in its models stay
    // valid.
    InsertByNumber(type.groups, std::move(group));
}

void TerrainModelLibrary::ReadType(ParconList* list, ReadingPlace& place) {
    ParconCursor c(list);
    auto type = std::make_unique<TileModelType>();
    type->number = c.NextInt(true, 0);
    // Lets a model reach the library's folder through its type, as FindAlternateTexture does.
    type->library = this;
    place.ForEachNamedList(c, [&](const char* name, ParconList* item) {
        if (std::strcmp(name, kTerrainModelKeys("forceTxr")) == 0) {
            ParconCursor f(item);
            type->forceTxr = f.NextInt(true, 0);
        } else if (std::strcmp(name, kTerrainModelKeys("mdl")) == 0) {
            ReadModel(item, *type, nullptr, place);
        } else if (std::strcmp(name, kTerrainModelKeys("mdls")) == 0) {
            ReadGroup(item, *type, place);
        }
    });
    // Inserted once all its lists are read, so lookups through the library do not see a type that
    // is half built.
    InsertByNumber(types, std::move(type));
}

void TerrainModelLibrary::Load(const char* path) {
    const std::string file = path ? path : "";
    // Has to be set before the reading starts, since SafeName and ReadModel build paths from it.
    // Clear leaves it alone.
    folder = LibraryFolder(file);
    // The old contents go before the file is opened, so they are not there to fall back on if it
    // cannot be read.
    Clear();
    Parcon parcon;
    parcon.Load(file.c_str(), true);
    ReadingPlace place;
    place.Run([&] {
        ParconCursor top(parcon.root);
        place.ForEachNamedList(top, [&](const char* name, ParconList* list) {
            if (std::strcmp(name, kTerrainModelKeys("type")) == 0) ReadType(list, place);
        });
    });
    LoadPendingTextures();
}
