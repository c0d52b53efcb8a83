#pragma once
// What the GUI fuzz targets share: the drawing scene with the texture manager and the GUI's own
// reference screen, and a small texture data\gui\t.tga beside the definitions they write.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/shell/display_mode.h"
#include "app/textures/texture_manager.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"
#include "fuzz_scene.h"
#include "gui/manager/gui_manager.h"
#include "platform/path_resolver.h"
#include "screens/screen_classes.h"

// An uncompressed 2 x 2 true-colour TGA.
inline std::string SmallTga() {
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = 2;
    bytes[14] = 2;
    bytes[16] = 24;
    bytes[17] = 0x20;
    bytes.append(12, '\x40');
    return bytes;
}

inline FuzzScene MakeGuiFuzzScene(const char* name) {
    FuzzScene s = MakeDrawingFuzzScene(name);
    textureManager.device = s.device.get();
    // The game's own widget kinds are read like the GUI's.
    RegisterGameScreenClasses();
    guiManager.Init(nullptr);
    std::filesystem::create_directories(s.folder / "data" / "gui");
    std::ofstream(s.folder / "data" / "gui" / "t.tga", std::ios::binary) << SmallTga();
    return s;
}

// Writes the input as data\gui\a.def.
inline void WriteGuiDefinition(const FuzzScene& s, const uint8_t* data, size_t size) {
    std::ofstream(s.folder / "data" / "gui" / "a.def", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ClearPathCache();
}

// Reads data\gui\a.def and hands every top-level list that starts with a word to take(key, entry).
// A missing value is the reader's fatal error: it ends the walk, and what was taken before stays.
template <class Take>
void ReadGuiDefinition(Take take) {
    try {
        Parcon parcon;
        if (!parcon.Load("data\\gui\\a.def", false)) return;
        ParconCursor root(parcon.root);
        while (root.NextList()) {
            ParconCursor entry(root.CurrentList());
            if (const char* key = entry.CurrentText()) take(key, entry);
        }
    } catch (const Exception&) {
    }
}
