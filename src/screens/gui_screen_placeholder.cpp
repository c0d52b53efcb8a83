/*
 * Keeps a window's screens in a name-sorted array and forwards input, drawing, visibility and
 * activation to them from the last to the first. Insert and Find share one binary search and
 * CompareName, so a screen's name must not change while it is in the list. AddScreen checks the
 * name, asks the factory for a screen and hands it to Insert.
 */
#include "screens/gui_screen_placeholder.h"

#include <string_view>

#include "foundation/binary_search.h"

namespace {

// The order is by byte, so "Map" (M is 77) comes before "area" (a is 97).
int CompareName(std::string_view key, const GUIScreen* screen) {
    const int c = key.compare(screen->name);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

GUIScreenList::~GUIScreenList() {
    for (GUIScreen* screen : screens) delete screen;
}

GUIScreen* GUIScreenList::AddScreen(const char* kindWord, const char* screenName, bool makeDefault) {
    if (!screenName || Find(screenName, 0)) return nullptr;
    GUIScreen* screen = CreateGuiScreen(kindWord, screenName);
    if (!screen) return nullptr;
    Insert(screen, makeDefault);
    return screen;
}

bool GUIScreenList::Insert(GUIScreen* screen, bool makeDefault) {
    int32_t index = 0;
    // When the name is absent, the search leaves in index the slot where the new screen keeps the
    // array sorted.
    if (BinarySearch(screens.data, screens.count, std::string_view(screen->name), CompareName, &index)) return false;
    screens.Insert(index, &screen);
    screen->owner = this;
    // The first screen inserted becomes the default even without makeDefault; a later one replaces
    // it only with the flag.
    if (makeDefault || !defaultScreen) defaultScreen = screen;
    return true;
}

GUIScreen* GUIScreenList::Find(const char* screenName, int32_t type) const {
    int32_t index = 0;
    if (!screenName ||
        !BinarySearch(screens.data, screens.count, std::string_view(screenName), CompareName, &index))
        return nullptr;
    GUIScreen* screen = screens[index];
    return type == 0 || screen->screenType == type ? screen : nullptr;
}

void GUIScreenList::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    for (int32_t i = screens.count - 1; i >= 0; --i) screens[i]->HandleInput(mouseAllowed, keyboardAllowed);
}

void GUIScreenList::Render() {
    for (int32_t i = screens.count - 1; i >= 0; --i) screens[i]->Render();
}

void GUIScreenList::OnShow(bool visible) {
    for (int32_t i = screens.count - 1; i >= 0; --i) screens[i]->OnShow(visible);
}

void GUIScreenList::SetActive(bool active) {
    for (int32_t i = screens.count - 1; i >= 0; --i) screens[i]->OnPageActive(active);
}

GUIScreen* CreateGuiScreen(const char* /*kindWord*/, const char* /*screenName*/) { return nullptr; }
