// A rect in the location file: its layers, its tile with atlas slot and part textures, its quarter
// marks and zones; the tile's colours go to the colour file and into colour snapshots.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/formats/parcon.h"
#include "foundation/files/stream.h"
#include "foundation/text/text_helpers.h"
#include "models/mesh/mesh_instance.h"
#include "world/location/location.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/terrain/tile_instance.h"

namespace {

// A location's own library wins; without a location, or when it has none, the global library of
// the same name serves.
TerrainTextureLibrary& RectTextureLibraryOf(const Location* location) {
    return location && location->terrainTextureLibrary ? *location->terrainTextureLibrary : terrainTextureLibrary;
}

TerrainModelLibrary& ModelLibraryOf(const Location* location) {
    return location && location->terrainModelLibrary ? *location->terrainModelLibrary : terrainModelLibrary;
}

std::string Base36(int32_t value) { return FormatIntPadded(value, 36, 0); }
std::string Base16(uint32_t value) { return FormatIntPadded(static_cast<int32_t>(value), 16, 0); }

// The string values of a list from its first item on, in order; nested lists become null.
std::vector<const char*> Values(ParconList* list) {
    // A null list gives an empty vector, so callers can pass an absent list without testing it
    // first.
    std::vector<const char*> values;
    for (int32_t i = 1; list && i < list->count; ++i) values.push_back((*list)[i].Text());
    return values;
}

// Null text and text with no digits both give 0; strtol stops at the first character that is not a
// digit of the base.
int32_t IntOf(const char* text, int base) {
    return text ? static_cast<int32_t>(std::strtol(text, nullptr, base)) : 0;
}

}  // namespace

// Builds one line from a layer list, a tile list and two hex numbers. A single layer with id 36,
// rotation 2 and grid cell 0x13, no tile, marks 5 and zones 0 gives " [[10 2 13] [] 5 0]".
// ReadText takes the parts in this same order, so the two must change together.
void TerrainRect::WriteText(Stream& file, Stream* colourFile) const {
    std::string line = " [[";
    bool first = true;
    for (int i = 0; i < 4; ++i) {
        const TileTexture* layer = layers[i];
        if (!layer) continue;  // a later layer moves up when read back
        // The grid cell follows the first layer written, whichever slot that was, because the
        // reader expects it straight after the first pair.
        if (first)
            line += Base36(layer->id) + " " + std::to_string(layerRotation[i]) + " " + Base16(gridCell);
        else
            line += " " + Base36(layer->id) + " " + std::to_string(layerRotation[i]);
        first = false;
    }
    if (tile && tile->model) {
        line += "] [" + Base36(tile->model->id) + " " + std::to_string(tile->rotation);
        if (tile->atlas)
            line += " [" + std::to_string(tile->atlas->exportIndex) + " " + std::to_string(tile->atlasSlot) + "]";
        // Each part texture is written with its index, so the empty parts can be left out and the
        // others still find their place.
        for (size_t part = 0; part < tile->partTextures.size(); ++part)
            if (const TileTexture* texture = tile->partTextures[part])
                line += " " + std::to_string(part) + " " + Base36(texture->id);
        line += "] ";
    } else {
        line += "] [] ";
    }
    line += Base16(quarterMarks) + " " + Base16(quarterZones) + "]\n";
    file.WriteText(line.c_str());
    if (!colourFile) return;
    if (tile && tile->bent) {
        tile->bent->WriteColoursToFile(*colourFile);
    } else {
        // A rect without a bent tile still takes two bytes in the colour file, which keeps the
        // records after it aligned; ReadText skips the same two.
        const uint8_t none[2] = {0, 0};
        colourFile->Write(none, 2);
    }
}

// The corner levels must be set before this runs, since the tile is placed from them. The tile
// must in turn be settled before the colours, because it decides how many bytes are taken from the
// colour file.
void TerrainRect::ReadText(ParconCursor& cursor, Stream* colourFile) {
    TerrainTextureLibrary& textures = RectTextureLibraryOf(owner);
    TerrainModelLibrary& models = ModelLibraryOf(owner);

    ParconList* layerList = cursor.NextList() ? cursor.CurrentList() : nullptr;
    const std::vector<const char*> layerValues = Values(layerList);
    for (TileTexture*& layer : layers) layer = nullptr;
    gridCell = 0;
    // id and rotation per layer, the grid cell after the first pair.
    size_t at = 0;
    // Only whole pairs count: a trailing id without a rotation is dropped, and so is anything
    // after the fourth layer.
    for (int i = 0; i < 4 && at + 1 < layerValues.size(); ++i) {
        const int32_t id = IntOf(layerValues[at], 36);
        // Quarter turns; the drawing indexes its coordinate grids by them.
        uint8_t rotation = static_cast<uint8_t>(IntOf(layerValues[at + 1], 10) & 3);
        at += 2;
        // The first layer takes items 0 to 2 and the second starts at item 3, as only the first
        // pair carries a grid cell.
        if (i == 0 && at < layerValues.size()) gridCell = static_cast<uint8_t>(IntOf(layerValues[at++], 16));
        // The rotation goes in by address and is stored only afterwards, since an id that is not
        // found exactly is searched by its corners, which may settle on another turn.
        layers[i] = textures.FindTexture(id, &rotation, nullptr, column, row);
        layerRotation[i] = rotation;
        if (i == 0 && layers[0]) {
            // Starts as the plain quad because GridUVQuad leaves its argument alone when the
            // texture has no sheet.
            TileUVQuad quad = tileUVQuadPlain;
            // The cell byte holds two coordinates: 0x25 is 2 and 5.
            if (layers[0]->IsGrid()) layers[0]->GridUVQuad(gridCell >> 4, gridCell & 15, rotation, quad);
            else layers[0]->UVQuad(rotation, column, row, quad);
            SetBaseUVs(quad.data());
        }
    }

    ParconList* tileList = cursor.NextList() ? cursor.CurrentList() : nullptr;
    // The id sits at item 1 and the rotation at item 2, so a shorter list, such as the empty one
    // written for no tile, means no tile.
    const bool tiled = tileList && tileList->count > 2;
    if (tiled) {
        int8_t low = 127, high = -128;
        for (int k = 0; k < 4; ++k) {
            low = std::min(low, Corner(k)->level);
            high = std::max(high, Corner(k)->level);
        }
        // SetTile works out the corner points from lowLevel, so the levels have to be stored
        // before the tile is placed.
        lowLevel = low;
        highLevel = high;
        // Dropping the old tile first means that an id the library does not know leaves the rect
        // without a tile instead of with the previous one.
        SetTile(nullptr, 0, false);
        const int32_t id = IntOf((*tileList)[1].Text(), 36);
        const int32_t rotation = IntOf((*tileList)[2].Text(), 10) & 3;
        if (TileModel* model = models.Find(id)) SetTile(model, rotation, false);
        int32_t i = 3;
        if (i < tileList->count && (*tileList)[i].AsList()) {
            const std::vector<const char*> pair = Values((*tileList)[i].AsList());
            const int32_t number = pair.size() > 0 ? IntOf(pair[0], 10) : 0;
            const int32_t slot = pair.size() > 1 ? IntOf(pair[1], 10) : 0;
            // Atlas numbers in the file count from 1, so number 1 is atlasNames[0]; 0 or a number
            // past the end leaves the atlas as placed.
            if (tile && number >= 1 && number <= static_cast<int32_t>(models.atlasNames.size())) {
                if (TileAtlas* atlas = models.AcquireAtlas(models.atlasNames[static_cast<size_t>(number - 1)].c_str())) {
                    tile->SetAtlasSlot(atlas, slot);
                    models.ReleaseAtlas(atlas);  // the tile holds its own reference
                }
            }
            ++i;
        }
        bool partsRead = false;
        for (; i + 1 < tileList->count; i += 2) {
            const int32_t part = IntOf((*tileList)[i].Text(), 10);
            // A pair that does not fit is skipped by itself; the step of two keeps the following
            // pairs aligned.
            if (!tile || part < 0 || part >= tile->PartCount()) continue;
            const int16_t mode = tile->model->PartMode(part);
            if (mode <= 0 || mode == kTilePartTerrainTexture) continue;
            TileTexture* texture = textures.FindTexture(IntOf((*tileList)[i + 1].Text(), 36), nullptr, nullptr, column, row);
            // A part accepts only a texture whose type equals the part's mode, so a texture of
            // another type leaves the placement's choice standing.
            if (!texture || texture->Type() != mode) continue;
            tile->partTextures[static_cast<size_t>(part)] = texture;
            partsRead = true;
        }
        if (tile) {
            // The saved part textures replace the random ones the placement chose.
            if (partsRead) tile->ProjectPartTextures(this, false);
            if (layers[0]) tile->ApplyTextureSet(layers[0]->Type(), false);
        }
        // Vertices 0 to 3 are the corners; the other five are interpolated while a tile covers the
        // rect.
        for (int k = 4; k < 9; ++k) vertices[k]->SetInterpolated(true);
    } else {
        SetTile(nullptr, 0, false);
    }

    quarterMarks = static_cast<uint8_t>(cursor.NextIntBase(16, false, 0));
    quarterZones = static_cast<uint32_t>(cursor.NextIntBase(16, false, 0));

    if (colourFile) {
        if (tile && tile->bent) {
            tile->bent->ReadColoursFromStream(*colourFile);
        } else {
            uint8_t skipped[2];
            colourFile->Read(skipped, 2);
        }
    } else if (tile && owner) {
        // Without stored colours they are computed afresh. Clearing the flag makes
        // TileVertexColour skip its shadow test, and the flag stays cleared on return.
        owner->lightingShadows = 0;
        ColourTile();
    }
}

// Must agree with WriteSnapshot and LocateSnapshot: the bent tile's own size, or two bytes when
// there is none.
int32_t TerrainRect::SnapshotSize() const { return tile && tile->bent ? tile->bent->GetColoursSize() : 2; }

void TerrainRect::WriteSnapshot(uint8_t* buffer, int32_t* position) const {
    if (tile && tile->bent) {
        tile->bent->StoreColours(buffer, position);
        return;
    }
    buffer[*position] = buffer[*position + 1] = 0;
    *position += 2;
}

// Walks the buffer as WriteSnapshot filled it, so each rect must have the same kind of tile as
// when the snapshot was written.
void TerrainRect::LocateSnapshot(const uint8_t* buffer, int32_t* position, int32_t size) {
    if (tile && tile->bent) tile->bent->LocateColours(buffer, position, size);
    else *position += 2;
}

void TerrainRect::ApplyTileColours(const uint8_t* colours, TerrainColourBlockFunction callback, void* user) {
    if (tile && tile->bent) tile->bent->ApplyLocatedColours(colours, callback, user);
}

void TerrainRect::ReadTileColours(Stream& stream) {
    if (tile && tile->bent) {
        tile->bent->ReadColoursFromStream(stream);
        return;
    }
    uint8_t skipped[2];
    stream.Read(skipped, 2);
}
