// Background description files through the background's loader, with a tile file of their own:
// the input is the description, optionally followed by "\n@@\n" and the bytes of "t.bkg". A loaded
// background is then shown through the screen tiles (or prepared as whole bitmaps when the input
// holds the comment "//!"). The screen grid uses 4 x 4 tiles so that tile files stay small.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/view/background.h"
#include "app/shell/display_mode.h"
#include "app/view/screen.h"
#include "foundation/logging/exception.h"
#include "fuzz_scene.h"
#include "platform/path_resolver.h"

namespace fuzz_background_file {

namespace {
using Setup = FuzzScene;

Setup& State() {
    static Setup setup = [] {
        Setup s = MakeDrawingFuzzScene("background", 256, 16);
        screen.Init(4, 4);
        std::ofstream(s.folder / "sub.txt") << "sx 8\nsy 8\n";
        return s;
    }();
    return setup;
}
}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    Setup& s = State();
    std::string input(reinterpret_cast<const char*>(data), size);
    const bool wholeBitmaps = input.find("//!") != std::string::npos;
    std::string description = input, tiles;
    const size_t split = input.find("\n@@\n");
    if (split != std::string::npos) {
        description = input.substr(0, split + 1);
        tiles = input.substr(split + 4);
    }
    std::ofstream(s.folder / "test.txt", std::ios::binary | std::ios::trunc) << description;
    std::error_code ignored;
    std::filesystem::remove(s.folder / "t.bkg", ignored);
    if (split != std::string::npos) std::ofstream(s.folder / "t.bkg", std::ios::binary | std::ios::trunc) << tiles;
    ClearPathCache();

    old2dMode = wholeBitmaps ? 1 : 0;
    try {
        background.Load("test.txt", *s.device);
        screen.SetVisibleRect(-4, -4, 260, 20);
        screen.InvalidateTiles();
        screen.DrawBaseLayer(UploadBackgroundTile, -background.view.left, -background.view.top);
        screen.TouchRect(0.0f, 0.0f, 256.0f, 16.0f);
        screen.DrawDepthLayers();
        if (background.bitmap) {
            Bitmap frame;
            frame.desc = background.bitmap->desc;
            background.DrawAnimFrame(frame, 3, -2);
        }
    } catch (const Exception&) {
    }
    background.Free();
    return 0;
}

}  // namespace fuzz_background_file
