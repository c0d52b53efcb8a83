// Message box definitions: the input (written as data\gui\a.def next to a small texture) is loaded
// into a message box, which is then copied the way the manager clones its template, given a text
// and buttons, laid out on two screens, shown modal, driven, drawn, hidden and cleared.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/textures/texture_manager.h"
#include "foundation/logging/exception.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_msg.h"
#include "gui_fuzz_scene.h"

namespace fuzz_gui_msg_def {

namespace {

FuzzScene& State() {
    static FuzzScene scene = MakeGuiFuzzScene("gui_msg_def");
    return scene;
}

void Click(GUIButton*, void*) {}

void Drive(GUIMsg& box, size_t size) {
    box.SetText("A question|with two lines, and %s %d %n that must stay text.");
    for (size_t i = 0; i < size % 4; ++i) box.AddButton("Button", Click, UnownedCloseObject());
    box.LayoutButtons();
    box.SetScreenSize(640, 480, true);
    guiManager.ShowWindow(&box, true, 1, true);
    guiManager.mouseX = 320;
    guiManager.mouseY = 240;
    guiManager.edgeBits = 4;
    box.HandleInput(true, true);
    box.Render();
    guiManager.ShowWindow(&box, false, 0, true);
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    FuzzScene& s = State();
    WriteGuiDefinition(s, data, size);
    {
        GUIMsg source;
        try {
            source.LoadFile("data\\gui\\a.def");
        } catch (const Exception&) {
            // A missing value is the reader's fatal error; what was read before stays.
        }
        std::unique_ptr<GUIWindow> copy = source.Clone();
        if (auto* box = dynamic_cast<GUIMsg*>(copy.get())) Drive(*box, size);
        Drive(source, size + 1);
        copy.reset();
        source.Clear();
    }
    textureManager.Clear();
    return 0;
}

}  // namespace fuzz_gui_msg_def
