// Window definitions: the input (written as data\gui\a.def next to a small texture) is loaded into a
// plain window, which is then scaled to two screens, shown (modal or not), driven with the mouse
// inside and outside and with a margin that may block it, drawn, moved, copied into a clone that
// takes it as template, given a result, hidden and cleared.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/view/background.h"
#include "app/textures/texture_manager.h"
#include "foundation/logging/exception.h"
#include "gui_fuzz_scene.h"
#include "gui/windows/gui_window.h"

namespace fuzz_gui_window_def {

namespace {

FuzzScene& State() {
    static FuzzScene scene = MakeGuiFuzzScene("gui_window_def");
    return scene;
}

void Drive(GUIWindow& window, size_t size) {
    window.SetScreenSize(640, 480, true);
    window.SetScreenSize(1280, 1024, false);
    window.SetScreenSize(800, 600, true);
    window.closeOnClick = static_cast<uint8_t>(size % 16);
    window.closeOnEscape = size % 5 == 0;
    guiManager.ShowWindow(&window, true, size % 3 == 0 ? 1 : 0, true);
    background.marginMask = static_cast<uint32_t>(size % 7 == 0 ? GUIWindow::kLeftEdge : 0);
    for (const auto& [mx, my, edges] : {std::tuple{400, 300, 4}, std::tuple{5, 590, 1}, std::tuple{790, 10, 8 | 2}}) {
        guiManager.mouseX = mx;
        guiManager.mouseY = my;
        guiManager.edgeBits = static_cast<uint8_t>(edges);
        window.HandleInput(true, true);
    }
    window.Render();
    window.MoveTo(30, 40);
    window.HitTest();

    std::unique_ptr<GUIWindow> copy = window.Clone();
    copy->SetTemplate(&window);
    copy->SetScreenSize(1024, 768, true);
    copy->OnVisibilityChanged(true);
    copy->Render();
    copy->SyncToggles();

    window.modalResult = 1;
    window.HandleInput(false, false);
    guiManager.ShowWindow(&window, false, 0, true);
    background.marginMask = 0;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    FuzzScene& s = State();
    WriteGuiDefinition(s, data, size);
    {
        GUIWindow window;
        try {
            window.LoadFile("data\\gui\\a.def");
        } catch (const Exception&) {
            // A missing value is the reader's fatal error; what was read before stays.
        }
        Drive(window, size);
        window.Clear();
    }
    textureManager.Clear();
    return 0;
}

}  // namespace fuzz_gui_window_def
