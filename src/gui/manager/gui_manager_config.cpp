// Reading gui.cfg and making windows by class.
#include <cstring>
#include <memory>
#include <string>

#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_big_text.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window_factory.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the GUI configuration.
constexpr auto kGuiConfigKeys = MakeKeyTable("GUI configuration", "gui/gui.cfg",
    "list",
    "tmp",
    "cursors",
    "menu",
    "csDialog",
    "info",
    "textMsg",
    "csMarginsSize",
    "csMarginsSpeed",
    "colorsUnderDyn");
// A namespace-scope object, so the key table is registered during static initialisation and needs
// no call.
const KeyTableRegistration kGuiConfigKeysRegistered(kGuiConfigKeys);

}  // namespace

namespace {

// Loads the definition into the window; a file that cannot be opened leaves it empty, and the log
// names the file.
void LoadDefinition(GUIWindow& window, const char* path) {
    // A failed load is not passed on to the caller, which goes on with the window as it is. A null
    // path is logged as an empty name.
    if (window.LoadFile(path)) return;
    debugLog->Warning(path ? path : "", 0, "the GUI window definition cannot be opened");
}

}  // namespace

// With no class name given, the class is worked out from the path. The manager pointer is set
// before the definition is read, so it is already there while loading.
GUIWindow* GUIManager::CreateWindow(const char* path, const char* className, bool toTemplates) {
    const std::string fromPath = className ? std::string() : WindowClassOfPath(path);
    std::unique_ptr<GUIWindow> window = CreateGuiWindow(className ? className : fromPath.c_str());
    window->manager = this;
    LoadDefinition(*window, path);
    // Ownership leaves the unique_ptr here, because AddWindow takes a plain pointer. The same
    // pointer is returned, so the caller must not delete it as its own.
    GUIWindow* added = window.release();
    AddWindow(added, toTemplates);
    return added;
}

// Walks the top-level lists of the file, where the first word of each selects the branch and
// unknown words are passed over. False means the file gave no root; a window that fails later is
// skipped and the result is still true.
bool GUIManager::LoadConfig(const char* path) {
    Parcon parcon;
    if (!path || !parcon.Load(path, false) || !parcon.root) return false;
    std::string buffer;
    ParconCursor root(parcon.root);
    while (SkipToNextList(root)) {
        ParconCursor c(root.CurrentList());
        const char* word = c.CurrentText();
        if (!word) continue;
        if (std::strcmp(word, kGuiConfigKeys("list")) == 0 || std::strcmp(word, kGuiConfigKeys("tmp")) == 0) {
            // Only "list" and "tmp" reach this line, so the first letter tells them apart: 't'
            // sends the windows to the templates, 'l' to the ordinary ones. Renaming either key
            // must keep the first letters different.
            const bool toTemplates = word[0] == 't';
            while (c.Next()) {
                if (const char* windowPath = c.AsPath(&buffer, nullptr)) CreateWindow(windowPath, nullptr, toTemplates);
            }
        } else if (std::strcmp(word, kGuiConfigKeys("cursors")) == 0) {
            const char* cursorPath = c.NextPath(&buffer, true, nullptr);
            // The cursor window is a member of the manager, so it is loaded in place and not
            // created or handed to AddWindow.
            cursorWindow.manager = this;
            LoadDefinition(cursorWindow, cursorPath);
            cursorWindow.SetScreenSize(screenWidth, screenHeight, true);
        } else if (std::strcmp(word, kGuiConfigKeys("menu")) == 0 ||
                   std::strcmp(word, kGuiConfigKeys("csDialog")) == 0) {
            // The same trick as above: 'm' can only be "menu" here, and 'c' only "csDialog".
            const bool menu = word[0] == 'm';
            const char* windowPath = c.NextPath(&buffer, true, nullptr);
            // The earlier one goes even when its class cannot be made any more.
            GUIWindow*& slot = menu ? menuWindow : cutSceneDialog;
            delete slot;
            // Cleared at once because the continue below may leave the slot without a new window,
            // and it must not keep the deleted pointer.
            slot = nullptr;
            std::unique_ptr<GUIWindow> window = CreateSpecialGuiWindow(menu ? "GUIMenu" : "GUICutSceneDialog");
            if (!window) continue;
            window->manager = this;
            LoadDefinition(*window, windowPath);
            // This window lives in its own slot and does not go through AddWindow, so its size is
            // set here; UpdateScreenSize likewise names the slot separately.
            window->SetScreenSize(screenWidth, screenHeight, true);
            slot = window.release();
        } else if (std::strcmp(word, kGuiConfigKeys("info")) == 0) {
            const char* windowPath = c.NextPath(&buffer, true, nullptr);
            std::unique_ptr<GUIWindow> window = CreateSpecialGuiWindow("GUIInfo");
            if (!window) continue;
            window->manager = this;
            LoadDefinition(*window, windowPath);
            // infoWindow is a second pointer to a window that is also handed to AddWindow, unlike
            // the menu and dialog slots, which are deleted and replaced here. It must be read
            // before release() empties the unique_ptr.
            infoWindow = window.get();
            AddWindow(window.release(), false);
        } else if (std::strcmp(word, kGuiConfigKeys("textMsg")) == 0) {
            const char* windowPath = c.NextPath(&buffer, true, nullptr);
            delete bigTextWindow;
            bigTextWindow = nullptr;
            auto window = std::make_unique<GUIBigText>();
            window->manager = this;
            LoadDefinition(*window, windowPath);
            window->SetScreenSize(screenWidth, screenHeight, true);
            bigTextWindow = window.release();
        } else if (std::strcmp(word, kGuiConfigKeys("csMarginsSize")) == 0) {
            csMarginsSize = c.NextFloat(true, csMarginsSize);
        } else if (std::strcmp(word, kGuiConfigKeys("csMarginsSpeed")) == 0) {
            csMarginsSpeed = c.NextFloat(true, csMarginsSpeed);
        } else if (std::strcmp(word, kGuiConfigKeys("colorsUnderDyn")) == 0) {
            // Colours go by position: the first one in the list belongs to the first element, so
            // their order in the file matters.
            for (uint32_t& colour : colorsUnderDyn) colour = c.NextColor(true, colour);
        }
    }
    return true;
}
