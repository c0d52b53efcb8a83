// Menu definitions: the input (written as data\gui\a.def) is loaded into a menu, whose pages are then
// opened in turn and each of their buttons' actions run as a click would, before the menu is hidden
// and deleted. Slide shows and background locations it names are looked up in the data folder.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/logging/exception.h"
#include "game/session/game_session.h"
#include "gui/widgets/gui_button.h"
#include "gui/manager/gui_manager.h"
#include "gui_fuzz_scene.h"
#include "screens/windows/gui_menu.h"

namespace fuzz_gui_menu_def {

namespace {

FuzzScene& State() {
    static FuzzScene scene = MakeGuiFuzzScene("gui_menu_def");
    return scene;
}

void Drive(GUIMenu& menu) {
    menu.SetScreenSize(800, 600, true);
    if (menu.pages.count == 0) return;
    menu.ShowPage(menu.pages[0]->name.c_str());
    // The actions open and close pages but never add or remove one.
    for (int32_t i = 0; i < menu.pages.count; ++i) {
        MenuPage* page = menu.pages[i];
        menu.OpenPage(page, i % 2 == 1, 0, nullptr);
        for (GUIObject* widget : page->widgets.widgets)
            if (auto* button = dynamic_cast<GUIButton*>(widget)) menu.OnPageButton(button);
        menu.Render();
        menu.HandleInput(true, true);
    }
    menu.Hide();
    quitState = 0;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    FuzzScene& s = State();
    WriteGuiDefinition(s, data, size);
    {
        auto menu = std::make_unique<GUIMenu>();
        menu->manager = &guiManager;
        try {
            menu->LoadFile("data\\gui\\a.def");
        } catch (const Exception&) {
            // A missing value is the reader's fatal error; what was read before stays.
        }
        Drive(*menu);
        guiManager.CloseAll();
    }
    gameSession.SetCurrent(nullptr);
    return 0;
}

}  // namespace fuzz_gui_menu_def
