// The escarpment tool: escarpment strokes and levels, tile model groups and variants, and atlas
// strips along an escarpment.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "world/location/location.h"
#include "world/editor/location_editor_tool_keys.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/terrain/terrain_tile_id.h"
#include "world/terrain/tile_instance.h"

using namespace editor_keys;

namespace {

// The location's own library takes precedence; the global one serves locations that have none.
TerrainModelLibrary& ModelLibrary(Location& location) {
    return location.terrainModelLibrary ? *location.terrainModelLibrary : ::terrainModelLibrary;
}

}  // namespace

// Looks the model up by sample and group number; tens 1 and units 3 make sample 13. The rotation
// goes back to 0 so that a turn given to the previous model does not carry over. A null result
// leaves UpdateEscarpmentTool in its stroke mode.
void Location::ChooseTileModelGroup(int number) {
    const int32_t sample = escarpmentSampleUnits + 10 * escarpmentSampleTens;
    tileModelRotation = 0;
    tileModel = ModelLibrary(*this).FindGroup(sample, number);
}

void Location::StepTileVariant(bool next) {
    TerrainRect* cell = cursorPatch;
    if (!cell || !cell->tile || !cell->tile->model) return;
    TileModel* current = cell->tile->model;
    const int32_t id = current->id;
    TerrainModelLibrary& library = ModelLibrary(*this);
    // A model may be filed under any quarter turn of its corners; the first turn with variants
    // decides, and the new model turns back by the same amount.
    for (int32_t r = 0; r < 4; ++r) {
        int32_t c[4];
        TerrainTileId::CornersShiftedOn(id, c, r);
        const int32_t turned = PackTerrainTileId(TerrainTileId::Type(id), TerrainTileId::Group(id), c[0], c[1], c[2],
                                                 c[3], TerrainTileId::Variant(id));
        TileModel* variant = next ? library.NextVariant(turned) : library.PreviousVariant(turned);
        if (!variant) continue;
        // Getting the current model back changes nothing, yet still ends the search.
        if (variant != current) {
            // The tile's own turn and the lookup's add up: rotation 3 with a variant found at r =
            // 2 gives (3 + 2) % 4 = 1.
            cell->SetTile(variant, (cell->tile->rotation + r) % 4, true);
            lightingShadows = 0;
            cell->ColourTile();
        }
        return;
    }
}

// Lays the atlas along the escarpment from the cursor's cell, one chain of n tiles at a time.
// Without moreChains it ends after the first chain; with it, the walk goes on until a chain comes
// back short, the start is met again or the round limit is reached.
void Location::TextureEscarpmentStrip(bool moreChains) {
    TerrainRect* start = cursorPatch;
    if (!start || !start->tile || !escarpmentAtlas || escarpmentAtlas->slots == 0) return;
    const int n = escarpmentAtlas->slots;
    std::vector<TerrainRect*> chain(static_cast<size_t>(n), nullptr);
    // The walk leads away from the first escarpment neighbour; each chain gives slots 0 .. n - 1.
    TerrainRect* from = start;
    const TerrainRect* previous = start->FirstEscarpmentNeighbour();
    bool includeSelf = true;
    // The limit ends a walk that circles without meeting the start: 64 x 64 cells and 8 slots
    // allow 256 / 8 = 32 further chains.
    const int further = moreChains ? std::max((cellsX + cellsZ) * 2 / n, 1) : 0;
    for (int round = 0; round <= further; ++round) {
        const int count = from->CollectEscarpmentChain(chain.data(), previous, n, includeSelf);
        for (int i = 0; i < count; ++i) {
            // A ring brings the walk back to where it began.
            if (chain[static_cast<size_t>(i)] == start && (round > 0 || i > 0)) return;
            if (TileInstance* tile = chain[static_cast<size_t>(i)]->tile)
                tile->SetAtlasSlot(escarpmentAtlas, i);
        }
        // A short chain means the walk found no more tiles. Past this test count is at least n, so
        // the index count - 1 is valid.
        if (count < n) return;
        // The next chain starts after this one's last tile.
        previous = count >= 2 ? chain[static_cast<size_t>(count - 2)] : (round == 0 ? previous : from);
        // Must follow the update of previous, which may still read the old value of from.
        from = chain[static_cast<size_t>(count - 1)];
        includeSelf = false;
        if (from == start) return;
    }
}

void Location::UpdateEscarpmentTool(const EditorInput& input) {
    if (!cursorVertex || !cursorCornerVertex) return;
    const bool shift = keyboard.IsDown(KeyShift);
    const bool ctrl = keyboard.IsDown(KeyCtrl);
    const bool alt = keyboard.IsDown(KeyAlt);
    const int32_t sample = escarpmentSampleUnits + 10 * escarpmentSampleTens;
    const bool propagate = !input.capsLock;

    // Pressing X takes the corner's level for later strokes. While it is held, a left click aims
    // one height step above the corner and a right click one below: level 4 with a step of 2 gives
    // 6 or 2. This runs before the stroke, so the same click already uses the new level.
    if (keyboard.IsDown('x')) {
        const int level = cursorCornerVertex->level;
        if (keyboard.WasPressed('x')) escarpmentLevel = static_cast<float>(level);
        else if (input.leftClick) escarpmentLevel = static_cast<float>(level + ModelLibrary(*this).HeightStep(sample));
        else if (input.rightClick) escarpmentLevel = static_cast<float>(level - ModelLibrary(*this).HeightStep(sample));
    }

    // Holding a button paints again only once the mouse has moved a little.
    bool stroke = input.leftClick || input.rightClick;
    // The distance is the sum of both axes since the last stroke, not since the click: 4 across
    // and 3 down paints, 3 and 3 does not.
    if (!stroke && (input.leftHeld || input.rightHeld))
        stroke = std::abs(input.mouseX - escarpmentDragOrigin[0]) + std::abs(input.mouseY - escarpmentDragOrigin[1]) > 6;
    if (stroke) {
        escarpmentDragOrigin[0] = input.mouseX;
        escarpmentDragOrigin[1] = input.mouseY;
    }

    if (shift) {
        // Cleared before the digit is read, so a digit pressed in the same frame can still choose
        // a model.
        if (keyboard.WasPressed(KeyShift)) tileModel = nullptr;
        const int digit = PressedDigit();
        if (digit >= 0) ChooseTileModelGroup(digit == 0 ? 10 : digit);
    }

    // S without Alt switches to atlas work; otherwise a chosen model is placed, and with none
    // chosen the mouse paints strokes.
    if (!keyboard.IsDown('s') || alt) {
        if (tileModel) {
            if (ctrl) {
                camera.editorTookMouse = 1;
                if (input.wheelUp) tileModelRotation = static_cast<uint8_t>((tileModelRotation + 1) % 4);
                // Adding 3 steps back one quarter without going negative: 0 becomes 3.
                if (input.wheelDown) tileModelRotation = static_cast<uint8_t>((tileModelRotation + 3) % 4);
            }
            GridRect cells;
            if (input.leftClick && TileModelRect(cells)) PlaceTileModel(cells, tileModel, propagate);
        } else {
            const int digit = PressedDigit();
            if (digit >= 0) {
                if (ctrl) escarpmentSampleTens = static_cast<uint8_t>(digit);
                else escarpmentSampleUnits = static_cast<uint8_t>(digit);
            }
            if (ctrl) {
                camera.editorTookMouse = 1;
                if (input.wheelUp) StepTileVariant(true);
                else if (input.wheelDown) StepTileVariant(false);
            } else if (stroke) {
                // The sample is worked out again because a digit pressed this frame may have
                // changed it since the top of the method.
                EscarpmentStroke(static_cast<int>(escarpmentLevel), escarpmentSampleUnits + 10 * escarpmentSampleTens,
                                 propagate);
            }
        }
    } else {
        if (input.leftClick) TextureEscarpmentStrip(shift);
        // Only tiles carrying an atlas are touched; they get the texture set of the cell's base
        // layer type, or type 0 when that layer is empty.
        if (input.rightHeld && cursorPatch && cursorPatch->tile && cursorPatch->tile->atlas) {
            TileTexture* base = cursorPatch->layers[0];
            cursorPatch->tile->ApplyTextureSet(base ? base->Type() : 0, true);
        }
    }
}
