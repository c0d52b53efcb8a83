// A rect's texture layers: the base texture with its per-cell coordinates, and how a tile follows it.

#include "world/location/location.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/terrain/tile_instance.h"

namespace {

// A location's own library takes precedence; the global one serves rects without an owner or whose
// location has none.
TerrainTextureLibrary& TextureLibraryOf(const Location* location) {
    return location && location->terrainTextureLibrary ? *location->terrainTextureLibrary : terrainTextureLibrary;
}

}  // namespace

// The layer is stored before the tile is told, since the tile is handed this rect to project from.
// A null texture clears the layer, and the tile then keeps its current texture set.
void TerrainRect::SetBaseTexture(TileTexture* texture) {
    layers[0] = texture;
    if (!tile) return;
    tile->ProjectPartTextures(this, true);
    if (texture) tile->ApplyTextureSet(texture->Type(), false);
}

void TerrainRect::NextBaseTextureVariant() {
    if (!layers[0]) return;
    // The library may return null, in which case the rect loses its base layer and the tile's
    // parts are passed null too.
    layers[0] = TextureLibraryOf(owner).NextVariant(layers[0]);
    if (tile) tile->NextPartTextures(layers[0] ? layers[0]->texture : nullptr);
}

void TerrainRect::PreviousBaseTextureVariant() {
    if (!layers[0]) return;
    layers[0] = TextureLibraryOf(owner).PreviousVariant(layers[0]);
    if (tile) tile->PreviousPartTextures(layers[0] ? layers[0]->texture : nullptr);
}

// Expands four corner pairs into the nine row-ordered ones that BaseUVGrid hands to drawing.
void TerrainRect::SetBaseUVs(const TileUV quad[4]) {
    const TileUVGrid grid = MakeUVGrid({quad[0], quad[1], quad[2], quad[3]});
    for (int k = 0; k < 9; ++k) {
        baseUVs[k][0] = grid[static_cast<size_t>(k)].u;
        baseUVs[k][1] = grid[static_cast<size_t>(k)].v;
    }
}

uint8_t TerrainRect::BaseGroundType() const {
    if (!layers[0] || !layers[0]->type) return 0;
    return static_cast<uint8_t>(layers[0]->type->groundMaterial);
}
