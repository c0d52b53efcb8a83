// The screen base, the per-window screen list and the screen factory.
#include "screens/windows/gui_screen.h"

#include <cstring>
#include <string_view>

#include "foundation/logging/missing_lookup.h"
#include "foundation/containers/binary_search.h"
#include "foundation/system/keyboard.h"
#include "foundation/formats/parcon.h"
#include "gui/windows/gui_window.h"
#include "platform/path_resolver.h"
#include "foundation/formats/key_table.h"

namespace {

// The key and word of a screen's shortcut.
constexpr auto kScreenKeys = MakeKeyTable("GUI screen", "gui/*",
    "shortcutKey",
    "LOCAL");
// Registers the two words under the same name and path the table was made with. A new keyword
// belongs in the table above, because LoadKeyword looks its words up there.
const KeyTableRegistration kScreenKeysRegistered(kScreenKeys);

}  // namespace

// --- Screen ---

void GUIScreen::Load(ParconCursor& cursor) {
    while (cursor.Next()) {
        ParconList* list = cursor.CurrentList();
        if (!list) continue;
        // Each list is read through its own cursor, so however many items a keyword takes, the
        // outer loop keeps its place. The result of LoadKeyword is dropped: an unknown keyword is
        // passed over and loading goes on.
        ParconCursor item(list);
        LoadKeyword(item);
    }
}

bool GUIScreen::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key || std::strcmp(key, kScreenKeys("shortcutKey")) != 0) return false;
    const char* word = c.NextString(true, "");
    // LOCAL matches in any letter case, while the key before it must match exactly.
    if (CompareNoCase(word, kScreenKeys("LOCAL")) == 0) {
        // The player's own key for the action; an action the configuration lacks gives none.
        const char* action = c.NextString(true, "");
        shortcut.alternative = keyBindings.Find(action);
        if (!shortcut.alternative && *action) ReportMissing("key binding", action, name.empty() ? nullptr : name.c_str());
    } else {
        // The first word goes to SetSingleKey and the words after it to AddKey, so (shortcutKey A
        // B) sets A and then adds B.
        shortcut.SetSingleKey(KeyCode(word));
        while (c.IsNextString()) shortcut.AddKey(KeyCode(c.NextString(true, "")));
    }
    return true;
}

void GUIScreen::HandleInput(bool /*mouseAllowed*/, bool keyboardAllowed) {
    if (!keyboardAllowed) return;
    // A focused text entry or a modal window above owns the keys.
    if (owner && owner->window && owner->window->keyboardCaptured) return;
    if (shortcut.WasStruck() == 0) return;
    // The stroke is consumed before the action runs, so whatever Execute opens or closes does so
    // with the key already dealt with.
    shortcut.Consume();
    Execute();
}

// Drops the old value first, so a null newValue leaves no value whatever the kind. For a string,
// newValue must not point into this screen's own stringValue, which is emptied before the copy is
// made.
void GUIScreen::SetValue(uint8_t kind, const void* newValue) {
    stringValue.clear();
    valueKind = kValueNone;
    value = nullptr;
    if (kind == kValueNone || !newValue) return;
    valueKind = kind;
    if (kind == kValueString) {
        stringValue = static_cast<const char*>(newValue);
        // Points into the member's buffer and holds only until the next SetValue.
        value = stringValue.c_str();
    } else {
        // Only the pointer is kept, so the caller must keep its target alive while the screen may
        // use it.
        value = newValue;
    }
}

// --- Screen list ---

namespace {

// Insert and Find share this order, which keeps the list searchable. Changing a screen's name
// after it was inserted would break the search.
int CompareName(std::string_view key, const GUIScreen* screen) {
    const int c = key.compare(screen->name);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

GUIScreenList::~GUIScreenList() {
    for (GUIScreen* screen : screens) delete screen;
}

GUIScreen* GUIScreenList::AddScreen(const char* kindWord, const char* screenName, bool makeDefault) {
    // The name is checked before anything is made, so Insert below cannot refuse the new screen
    // and leave it without an owner. Type 0 makes any screen of that name count as taken.
    if (!screenName || Find(screenName, 0)) return nullptr;
    GUIScreen* screen = CreateGuiScreen(kindWord, screenName);
    if (!screen) return nullptr;
    Insert(screen, makeDefault);
    return screen;
}

bool GUIScreenList::Insert(GUIScreen* screen, bool makeDefault) {
    int32_t index = 0;
    // When the name is absent, index is the place that keeps the list sorted: "b" goes to index 1
    // between "a" and "c".
    if (BinarySearch(screens.data, screens.count, std::string_view(screen->name), CompareName, &index)) return false;
    screens.Insert(index, &screen);
    screen->owner = this;
    // The first screen becomes the default even when not marked; each later marked one takes over,
    // so the last marked wins.
    if (makeDefault || !defaultScreen) defaultScreen = screen;
    return true;
}

GUIScreen* GUIScreenList::Find(const char* screenName, int32_t type) const {
    int32_t index = 0;
    if (!screenName ||
        !BinarySearch(screens.data, screens.count, std::string_view(screenName), CompareName, &index))
        return nullptr;
    GUIScreen* screen = screens[index];
    // Names are unique, so a screen of the wrong type ends the search: Find("x", 1) gives null
    // when "x" is a CUT_SCENE, whose type is 0.
    return type == 0 || screen->screenType == type ? screen : nullptr;
}

void GUIScreenList::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    // The order comes from the names, not the declaration: of "a" and "b", "b" sees the keys
    // first.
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

void GUIScreenList::SetDefaultValue(uint8_t kind, const void* newValue) {
    if (defaultScreen) defaultScreen->SetValue(kind, newValue);
}

// --- Factory ---

namespace {

struct ScreenKindRow {
    const char* word;
    int32_t screenType;  // what GUIScreenList::Find's type filter sees
    GuiScreenMaker make;
};

// Each kind's class fills its row when it registers (RegisterGameScreenClasses).
ScreenKindRow screenRows[] = {
    {"DISPLAY_MODE", 1, nullptr}, {"NEW_GAME", 1, nullptr},  {"SELECT_USER", 0, nullptr},
    {"USERS", 0, nullptr},        {"SELECT_GAME", 0, nullptr}, {"SAVE_GAME", 0, nullptr},
    {"CUT_SCENE", 0, nullptr},    {"SWITCH_WEAPON", 0, nullptr},
};

// The screen kinds a widget's action names, as the demo's word check reads them: from the rows the reader tries.
const KeyTableRegistration kScreenKindWordsRegistered("GUI screen kind", "gui/*", [] {
    // Runs during static initialization. The rows hold only constants, so they are ready by then,
    // and the views point at literals that live as long as the program.
    std::vector<std::string_view> words;
    for (const ScreenKindRow& row : screenRows) words.push_back(row.word);
    return words;
}());

// The result points into the table itself, which is how SetGuiScreenMaker changes a row.
ScreenKindRow* FindScreenRow(const char* word) {
    if (!word) return nullptr;
    for (ScreenKindRow& row : screenRows)
        if (std::strcmp(row.word, word) == 0) return &row;
    return nullptr;
}

}  // namespace

GUIScreen* CreateGuiScreen(const char* kindWord, const char* screenName) {
    const ScreenKindRow* row = FindScreenRow(kindWord);
    if (!row || !row->make) return nullptr;
    std::unique_ptr<GUIScreen> screen = row->make();
    if (!screen) return nullptr;
    // Type and name are set here for every kind, so a maker need not know either.
    screen->screenType = row->screenType;
    screen->name = screenName ? screenName : "";
    // Ownership passes to the caller; AddScreen hands it on to the list, whose destructor deletes
    // it.
    return screen.release();
}

GuiScreenMaker SetGuiScreenMaker(const char* kindWord, GuiScreenMaker maker) {
    ScreenKindRow* row = FindScreenRow(kindWord);
    if (!row) return nullptr;
    // Returned so that a caller can put it back later. Null is ambiguous: the word is unknown, or
    // its row was still empty.
    const GuiScreenMaker previous = row->make;
    row->make = maker;
    return previous;
}
