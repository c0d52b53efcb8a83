// The texture tool: painting samples, grid sheets, base texture variants and picks, and the brush
// clipboard with its .brush files.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/shell/editor_host.h"
#include "foundation/files/file_names.h"
#include "foundation/text/utf8_text.h"
#include "platform/message_box.h"
#include "world/location/location.h"
#include "world/editor/location_editor_tool_keys.h"
#include "world/terrain/terrain_grid_map.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/terrain/terrain_tile_id.h"

using namespace editor_keys;

namespace {

constexpr const char* kBrushFilter = "Pliki pędzla (*.brush)|*.brush";

TerrainTextureLibrary& TextureLibrary(Location& location) {
    return location.terrainTextureLibrary ? *location.terrainTextureLibrary : ::terrainTextureLibrary;
}

// The failure box's text: the box's own line, then the file and why it failed, in the text mode the
// box shows (the line, the host's path and the system's reason are UTF-8).
std::string FailureText(const char* text, const std::string& path, const std::string& reason) {
    return OwnText(text) + "\n\n" + OwnText(path.c_str()) + "\n" + OwnText(reason.c_str());
}

// Why a brush file did not load: the system's reason when it cannot be read, else its content.
std::string LoadFailure(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::strerror(errno);
    std::fclose(file);
    return "it holds no brush (the log names the line)";
}

}  // namespace

void Location::ChooseTextureSheet(int size) {
    const int32_t sample = paintSampleUnits + 10 * paintSampleTens;
    const int32_t id = TerrainTextureId::SetGrid(PackTerrainTextureId(sample, 1, 1, 1, 1, size), true);
    textureSetRotation = 0;
    // Without a grid of that size the lookup's plain fallback is taken too: it has no sheet size, so a
    // click lays nothing until shift puts it away.
    textureSet = TextureLibrary(*this).FindTexture(id, nullptr, nullptr, 0, 0);
}

void Location::OpenBrushFile() {
    EditorFileDialog dialog;
    dialog.title = "Wybierz plik z definicją pędzla...";
    dialog.filter = kBrushFilter;
    dialog.owner = this;
    EditorOpenFileDialog(dialog, [this](bool confirmed, const EditorFileDialog& chosen) {
        if (!confirmed || LoadBrush(chosen.fileName.c_str())) return;
        EditorMessageBox(FailureText("Nie można wczytać pliku z definicją pędla!", chosen.fileName,
                                     LoadFailure(chosen.fileName))
                             .c_str(),
                         "Uwaga!", MB_ICONERROR);
    });
}

void Location::SaveBrushFile() {
    EditorFileDialog dialog;
    dialog.title = "Zapisz definicję pędzla...";
    dialog.filter = kBrushFilter;
    // The dialog gives the name its extension before it judges it, so it asks about this very file.
    dialog.extension = "brush";
    dialog.owner = this;
    EditorSaveFileDialog(dialog, [this](bool confirmed, const EditorFileDialog& chosen) {
        if (!confirmed) return;
        std::string path = chosen.fileName;
        SetExtension(path, "brush");
        errno = 0;
        if (SaveBrush(path.c_str())) return;
        const std::string reason = !terrainClipboard ? "nothing is copied to save (C and a click copy the brush)"
                                   : errno != 0      ? std::string(std::strerror(errno))
                                                     : "the file could not be written";
        EditorMessageBox(FailureText("Nie można zapisać definicji pędzla do pliku!", path, reason).c_str(), "Uwaga!",
                         MB_ICONERROR);
    });
}

void Location::UpdateTextureTool(const EditorInput& input) {
    if (!cursorVertex || !cursorCornerVertex) return;
    const bool shift = keyboard.IsDown(KeyShift);
    const bool ctrl = keyboard.IsDown(KeyCtrl);
    const bool click = input.leftClick || input.rightClick;

    if (keyboard.WasPressed('d')) OpenBrushFile();
    if (keyboard.WasPressed('f')) SaveBrushFile();

    if (keyboard.IsDown('c') && click) {
        CopyBrushRegion();
    } else if (keyboard.IsDown('v') && click) {
        PasteBrushRegion();
    } else if (shift) {
        if (keyboard.WasPressed(KeyShift)) textureSet = nullptr;
        const int digit = PressedDigit();
        if (digit >= 0) ChooseTextureSheet(digit == 0 ? 10 : digit);
        if (!textureSet && click) {
            const TerrainCornerVertex* corner = cursorCornerVertex;
            SetPaintSample(corner->imposedType ? corner->imposedType : corner->paintedType);
        }
    } else if (textureSet) {
        if (ctrl) {
            camera.editorTookMouse = 1;
            if (input.wheelUp) textureSetRotation = static_cast<uint8_t>((textureSetRotation + 1) % 4);
            if (input.wheelDown) textureSetRotation = static_cast<uint8_t>((textureSetRotation + 3) % 4);
        }
        GridRect cells;
        if (input.leftClick && TextureSetRect(cells)) PlaceTextureSet(cells, textureSet);
    } else {
        const int digit = PressedDigit();
        if (digit >= 0) {
            if (ctrl) paintSampleTens = static_cast<uint8_t>(digit);
            else paintSampleUnits = static_cast<uint8_t>(digit);
        }
        if (ctrl) {
            camera.editorTookMouse = 1;
            TerrainRect* cell = cursorPatch;
            TileTexture* base = cell ? cell->layers[0] : nullptr;
            if (base && input.wheelUp) cell->NextBaseTextureVariant();
            else if (base && input.wheelDown) cell->PreviousBaseTextureVariant();
            base = cell ? cell->layers[0] : nullptr;
            const bool patchChanged = cursorPatch != lastCursorPatch;
            if (base && pickedTexture && pickedTexture->Type() == base->Type() &&
                (input.leftClick || (input.leftHeld && patchChanged)))
                cell->SetBaseTexture(pickedTexture);
            // Sheets and grids are laid piece by piece; only a plain texture can stand for a cell.
            if (base && input.rightClick && base->sheet == 0) pickedTexture = base;
        } else {
            const int32_t sample = paintSampleUnits + 10 * paintSampleTens;
            const bool cornerChanged = cursorCornerVertex != lastCursorCornerVertex;
            if (input.leftClick || (input.leftHeld && cornerChanged)) PaintTexture(sample, false);
            else if (input.rightClick || (input.rightHeld && cornerChanged)) PaintTexture(sample, true);
        }
    }
}
