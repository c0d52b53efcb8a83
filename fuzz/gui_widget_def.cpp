// Widget definitions: every top-level "field" list of the input (written as data\gui\a.def next to a
// small texture) is made by the widget factory in a window that may have a screen, then the widgets
// are fitted, scaled, driven with the mouse over them, drawn, moved, cloned into a second window and
// moved into it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/textures/texture_manager.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"
#include "gui_fuzz_scene.h"
#include "gui/places/gui_object.h"
#include "gui/windows/gui_window.h"
#include "platform/path_resolver.h"
#include "screens/windows/gui_screen.h"

namespace fuzz_gui_widget_def {

namespace {

FuzzScene& State() {
    static FuzzScene scene = MakeGuiFuzzScene("gui_widget_def");
    return scene;
}

// A screen that switches its state every time it is asked.
class FlipScreen : public GUIScreen {
public:
    uint8_t GetState() override { return state ^= 1; }
    uint8_t state = 0;
};

void SetUpWindow(GUIWindow& window, size_t size) {
    window.name = "w";
    window.referenceWidth = 800;
    window.referenceHeight = 600;
    window.x = 10;
    window.y = 20;
    window.width = window.scaledWidth = 400;
    window.height = window.scaledHeight = 300;
    window.visible = true;
    window.objScrCoords = size % 2 == 0;
    window.screens = std::make_unique<GUIScreenList>(&window);
    auto* screen = new FlipScreen;
    screen->name = "s";
    window.screens->Insert(screen, true);
}

void Exercise(GUIWindow& window) {
    window.widgets.SetScreenSize(640, 480, 800, 600);
    for (GUIObject* w : window.widgets.widgets) w->FitImages(800, 600);
    window.widgets.SetScreenSize(1280, 1024, 800, 600);
    guiManager.mouseX = 50;
    guiManager.mouseY = 900;
    for (uint8_t edges : {4, 1, 8 | 2}) {
        guiManager.edgeBits = edges;
        window.widgets.HandleInput(true, true);
    }
    window.widgets.Render(true);
    window.widgets.Render(false);
    window.widgets.Reposition();
    // A key list rebuilds its rows when told of the window: walk a copy, skipping the ones it removed.
    const std::vector<GUIObject*> pass(window.widgets.widgets.begin(), window.widgets.widgets.end());
    for (GUIObject* w : pass) {
        if (!window.widgets.widgets.Contains(w)) continue;
        w->DrawBox(0xFF00FF00u, 0);
        w->OnWindowShown(true);
        w->MoveTo(30, 40);
    }

    GUIWindow copy;
    copy.widgets.CloneFrom(window.widgets, &copy);
    copy.widgets.Render(false);
    while (copy.widgets.widgets.count > 0) copy.widgets.widgets[0]->MoveToWindow(&window);
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    FuzzScene& s = State();
    WriteGuiDefinition(s, data, size);

    GUIWindow window;
    SetUpWindow(window, size);
    ReadGuiDefinition([&](const char* key, ParconCursor& entry) {
        if (std::strcmp(key, "field") == 0) window.CreateWidget(entry, nullptr);
    });
    Exercise(window);
    window.widgets.DeleteAll();
    window.dynamicWidgets.DeleteAll();
    textureManager.Clear();
    return 0;
}

}  // namespace fuzz_gui_widget_def
