// The GUI configuration: the input (written as data\gui\gui.cfg beside two small window
// definitions, one docked and one with a script callback, and a cursor definition) is read by the
// manager's start-up, then every registered window is shown (the first as modal), given input from
// a few mouse snapshots, under cut-scene bars and not, drawn, hidden, cloned from templates and
// cleared.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <tuple>
#include <vector>

#include "app/textures/texture_manager.h"
#include "foundation/logging/exception.h"
#include "foundation/system/mouse.h"
#include "gui_fuzz_scene.h"
#include "gui/widgets/gui_big_text.h"
#include "gui/manager/gui_manager.h"
#include "gui/text/timed_text_queue.h"

namespace fuzz_gui_cfg {

namespace {

FuzzScene& State() {
    static FuzzScene scene = [] {
        FuzzScene s = MakeGuiFuzzScene("gui_cfg");
        const auto write = [&s](const char* name, const char* text) {
            std::ofstream(s.folder / "data" / "gui" / name, std::ios::binary) << text;
        };
        write("w.win", "(screenSize 400 300) (screenPos 10 10) (size 100 80) (margin L 40) (renderLevel 1)");
        write("v.win", "(screenSize 800 600) (size 800 600) (onChangeVis Seen) (renderOnCutScene 1) (neighbours w)");
        write("c.def", "(screenSize 1024 768) (img (name select) (alpha 255) (pos 0 -8) (size 8 8)"
                       " (def (fileName data\\gui\\t)))");
        write("t.win", "(screenSize 800 600) (size 800 600) (renderLevel 1) (bigText (name b) (size 400 100))"
                       " (smallText (size 300 50) (roll 20 1))");
        return s;
    }();
    return scene;
}

void Drive(size_t size) {
    const std::vector<GUIWindow*> registered(guiManager.windows.begin(), guiManager.windows.end());
    bool first = true;
    for (GUIWindow* window : registered) {
        guiManager.ShowWindow(window, true, first ? 1 : 0, true);
        first = false;
    }
    for (const auto& [x, y, buttons] : {std::tuple{100, 500, MouseLeft}, std::tuple{700, 10, 0u},
                                        std::tuple{5, 5, MouseRight}}) {
        mouse.x = x;
        mouse.y = y;
        mouse.buttons = buttons;
        guiManager.HandleInput();
        guiManager.Render();
        guiManager.SetCutSceneBars(size % 2 ? 0.5f : 0.0f);
    }
    for (GUIWindow* window : guiManager.templates) guiManager.CloneWindow(window->name.c_str(), "copy", nullptr);
    guiManager.ReorderWindow(guiManager.FindWindow("w", false));
    if (auto* bigText = dynamic_cast<GUIBigText*>(guiManager.bigTextWindow)) {
        TimedTextQueue queue;
        queue.Add("a message", false, size % 2 != 0, 0);
        queue.Update(*bigText);
        queue.Update(*bigText);
    }
    guiManager.SetCutSceneBars(0);
    guiManager.HideAll();
    guiManager.HandleInput();
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    FuzzScene& s = State();
    std::ofstream(s.folder / "data" / "gui" / "gui.cfg", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ClearPathCache();
    try {
        guiManager.Init("data\\gui\\gui.cfg");
    } catch (const Exception&) {
        // A missing value is the reader's fatal error; what was read before stays.
    }
    Drive(size);
    guiManager.Clear();
    textureManager.Clear();
    return 0;
}

}  // namespace fuzz_gui_cfg
