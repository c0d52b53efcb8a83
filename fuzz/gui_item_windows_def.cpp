// Definitions of the framed window, the trade dialog and the item combination window: the input
// (written as data\gui\a.def next to a small texture) is loaded into one of the three classes,
// which is then sized in code, scaled, shown, drawn, copied and hidden. A trade dialog gets a
// label and a button line and lays them out; the combination window recomputes its empty preview.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/textures/texture_manager.h"
#include "foundation/logging/exception.h"
#include "gui/manager/gui_manager.h"
#include "gui_fuzz_scene.h"
#include "screens/windows/gui_sizeable.h"
#include "screens/windows/item_combination.h"
#include "screens/windows/trade_dialogs.h"

namespace fuzz_gui_item_windows_def {

namespace {

FuzzScene& State() {
    static FuzzScene scene = MakeGuiFuzzScene("gui_item_windows_def");
    return scene;
}

void Drive(GUIWindow& window, size_t size) {
    window.SetScreenSize(800, 600, true);
    if (window.kindBits & kItemTradeDialogKind) {
        auto& dialog = static_cast<ItemTradeDialog&>(window);
        dialog.AddLine(false, "line", 0, 0, 3);
        dialog.AddLine(true, "button", 0xFFFFFFFFu, 0.55f, 0);
        dialog.SetScreenRect(10, 20, dialog.ContentWidth(), dialog.ContentHeight());
    } else if (window.kindBits & kGuiSizeableKind) {
        auto& framed = static_cast<GUISizeable&>(window);
        framed.SetRect(5, 5, static_cast<float>(size % 300), static_cast<float>(size % 7));
        framed.SetScreenRect(100, 100, 50, 400);
    }
    guiManager.ShowWindow(&window, true, size % 2 == 0 ? 1 : 0, true);
    if (window.kindBits & kGuiItemCombKind) static_cast<GUIItemComb&>(window).Recompute(true);
    window.Render();
    std::unique_ptr<GUIWindow> copy = window.Clone();
    copy->CopyFrom(window);
    copy->SetScreenSize(1024, 768, true);
    copy->Render();
    guiManager.ShowWindow(&window, false, 0, true);
}

// The class by the input's length, so each seed keeps its class.
std::unique_ptr<GUIWindow> MakeWindow(size_t size) {
    switch (size % 3) {
        case 0: return std::make_unique<GUISizeable>();
        case 1: return std::make_unique<ItemTradeDialog>();
        default: return std::make_unique<GUIItemComb>();
    }
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    FuzzScene& s = State();
    WriteGuiDefinition(s, data, size);
    {
        std::unique_ptr<GUIWindow> window = MakeWindow(size);
        try {
            window->LoadFile("data\\gui\\a.def");
        } catch (const Exception&) {
            // A missing value is the reader's fatal error; what was read before stays.
        }
        guiManager.AddWindow(window.get(), false);
        Drive(*window, size);
        guiManager.RemoveWindow(window.get());
        window->Clear();
    }
    textureManager.Clear();
    return 0;
}

}  // namespace fuzz_gui_item_windows_def
