/*
 * Lets scripts query and change the terrain brush, the paint texture and the edit mode of the
 * current location. The functions with optional results apply an argument when one is given and
 * then report the state now in force, so a call without arguments is a pure query. Without a
 * current location they change nothing and return no value.
 */
#include "world/editor/editor_script_functions.h"

#include <algorithm>
#include <cstdint>
#include <strings.h>

#include "game/session/game_session.h"
#include "world/location/location.h"
#include "world/terrain/terrain_texture_library.h"

namespace {

constexpr struct {
    const char* name;
    int32_t bit;
} kShapes[] = {{"circle", Location::kBrushCircle},
               {"rect", Location::kBrushRect},
               {"line_x", Location::kBrushLineX},
               {"line_z", Location::kBrushLineZ}};

Location* Current() { return gameSession.currentLocation; }

// Script numbers can be anything; out of range they saturate instead of overflowing.
int32_t ToInt(double value) {
    // Only NaN differs from itself; clamp would let it through, and its conversion to an integer
    // is undefined.
    if (!(value == value)) return 0;
    return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

}  // namespace

std::optional<int> BrushSize(std::optional<double> n) {
    Location* location = Current();
    if (!location) return std::nullopt;
    // Sizes are stored as half-widths 0 to 5, giving widths 1 to 11. A width of 3 gives 1.00005,
    // stored as 1 and reported as 3; a width of 4 also ends up as 3.
    if (n) location->brushSize = std::clamp(ToInt((*n - 0.9999) / 2.0), 0, 5);
    return location->brushSize * 2 + 1;
}

std::optional<std::string> BrushShape(std::optional<std::string_view> name) {
    Location* location = Current();
    if (!location) return std::nullopt;
    if (name) {
        // strcasecmp needs a terminated string, which a string_view does not promise.
        const std::string text(*name);
        for (const auto& shape : kShapes)
            if (strcasecmp(text.c_str(), shape.name) == 0) location->SetBrushShape(shape.bit);
    }
    // The first match in table order is reported; an unknown name has left the shape as it was.
    for (const auto& shape : kShapes)
        if (location->brushShape & shape.bit) return std::string(shape.name);
    return std::string("unknow");
}

std::optional<int> BrushSmooth(std::optional<double> x) {
    Location* location = Current();
    if (!location) return std::nullopt;
    if (x) location->SetBrushSmooth(*x != 0.0);
    // Off is reported as no value, not as 0.
    if (location->brushShape & Location::kBrushSmooth) return 1;
    return std::nullopt;
}

// Returns text only when the number is missing; a missing location or texture gives the same empty
// string as success.
std::string SetTrnTxrSample(std::optional<double> n, std::optional<double> selectTool) {
    if (!n) return "SetTrnTxrSample: the texture number is missing";
    Location* location = Current();
    if (!location) return {};
    TerrainTextureLibrary& library =
        location->terrainTextureLibrary ? *location->terrainTextureLibrary : terrainTextureLibrary;
    TileTexture* entry = library.FindTexture(ToInt(*n), nullptr, nullptr, 0, 0);
    if (!entry) return {};
    // A grid entry and a single texture exclude each other, so choosing one clears the other.
    if (entry->IsGrid()) {
        location->textureSet = entry;
        location->textureSetRotation = 0;
        location->pickedTexture = nullptr;
    } else {
        location->pickedTexture = entry;
        location->textureSet = nullptr;
    }
    location->SetPaintSample(entry->Type());
    // The tool changes unless the second argument is given as 0.
    if (!selectTool || *selectTool != 0.0) {
        location->editorTool = 4;
        location->leftLatch = location->rightLatch = 0;
    }
    return {};
}

std::optional<int> TerrainEnableEditor(std::optional<double> x) {
    Location* location = Current();
    if (!location) return std::nullopt;
    if (x) location->SetEditMode(*x != 0.0);
    if (location->editMode) return 1;
    return std::nullopt;
}
