/*
 * Looks a kind word up in one writable table of maker functions, has the maker build the widget
 * and lets the widget load itself from the same cursor. Creation and registration share FindRow,
 * so a maker put in by SetGuiObjectMaker serves the next CreateGuiObject call. Failure takes two
 * forms: null when nothing is made, an exception when loading breaks off.
 */
#include "gui/widgets/gui_widget_factory.h"

#include <cstring>

#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_button.h"
#include "gui/widgets/gui_label.h"
#include "gui/widgets/gui_memo.h"
#include "gui/places/gui_object.h"
#include "gui/places/gui_place.h"
#include "gui/places/gui_place_mirror.h"
#include "gui/windows/gui_window.h"
#include "screens/widgets/gui_dynamic.h"

namespace {

struct GuiKindRow {
    const char* word;
    bool hasSubKind;  // a *_GAME word: the maker gets the word that follows
    GuiObjectMaker make;
};

// The plain makers ignore the sub-kind; they take it only to fit the GuiObjectMaker signature.
std::unique_ptr<GUIObject> MakeObject(const char*) { return std::make_unique<GUIObject>(); }
std::unique_ptr<GUIObject> MakeButton(const char*) { return std::make_unique<GUIButton>(); }
std::unique_ptr<GUIObject> MakeLabel(const char*) { return std::make_unique<GUILabel>(); }
std::unique_ptr<GUIObject> MakeMemo(const char*) { return std::make_unique<GUIMemo>(); }
std::unique_ptr<GUIObject> MakePlace(const char*) { return std::make_unique<GUIPlace>(); }
std::unique_ptr<GUIObject> MakePlaceMirror(const char*) { return std::make_unique<GUIPlaceMirror>(); }
std::unique_ptr<GUIObject> MakeDynamic(const char*) { return std::make_unique<GUIDynamic>(); }

// The kind words in the order they are tried.
GuiKindRow kindRows[] = {
    {"OBJECT", false, MakeObject},
    {"BUTTON", false, MakeButton},
    {"BUTTON_EX", false, nullptr},
    {"BUTTON_GAME", true, nullptr},
    {"LABEL_GAME", true, nullptr},
    {"SLIDE_BAR_GAME", true, nullptr},
    {"BUTTON_DROP_DOWN_GAME", true, nullptr},
    {"LABEL", false, MakeLabel},
    {"MEMO", false, MakeMemo},
    {"MEMO_GAME", true, nullptr},
    {"EDIT", false, nullptr},
    {"PLACE", false, MakePlace},
    {"PLACE_MIRROR", false, MakePlaceMirror},
    {"DYNAMIC", false, MakeDynamic},
    {"SCROLL_BAR", false, nullptr},
    {"SCROLL_BAR_ELEMENT", false, nullptr},
    {"TAB_BUTTON", false, nullptr},
    {"TAB_CONTROL", false, nullptr},
    {"LIST", false, nullptr},
    {"BUTTON_DROP_DOWN", false, nullptr},
    {"SLIDE_BAR", false, nullptr},
    {"LIST_TAG", false, nullptr},
    {"LIST_GAME", true, nullptr},
    {"BUTTON_SOUND", false, nullptr},
    {"MAP", false, nullptr},
    {"COMPAS", false, nullptr},
    {"LIST_KEYS", false, nullptr},
};

// The kind words, as the demo's word check reads them: from the rows the reader tries.
const KeyTableRegistration kGuiKindWordsRegistered("GUI widget kind", "gui/*", [] {
    // The views point at the rows' words, which must therefore outlive the registration; string
    // literals do.
    std::vector<std::string_view> words;
    for (const GuiKindRow& row : kindRows) words.push_back(row.word);
    return words;
}());

GuiKindRow* FindRow(const char* word) {
    if (!word) return nullptr;
    // Whole words are compared, so BUTTON never catches BUTTON_EX and the row order would matter
    // only for a repeated word.
    for (GuiKindRow& row : kindRows)
        if (std::strcmp(row.word, word) == 0) return &row;
    return nullptr;
}

}  // namespace

std::unique_ptr<GUIObject> CreateGuiObject(ParconCursor& cursor, GUIWindow* window, const char* kindWord) {
    if (!kindWord) kindWord = cursor.NextString(true, nullptr);
    const GuiKindRow* row = FindRow(kindWord);
    if (!row || !row->make) return nullptr;
    const char* subKind = nullptr;
    // The sub-kind is optional: when a list directly follows LABEL_GAME, it stays for Load and the
    // maker gets null.
    if (row->hasSubKind && cursor.IsNextString()) subKind = cursor.NextString(true, nullptr);
    std::unique_ptr<GUIObject> widget = row->make(subKind);
    if (!widget) return nullptr;
    // Set before Load, so that loading can already reach the window.
    widget->ownerWindow = window;
    try {
        widget->Load(cursor);
    } catch (...) {
        // The half-read widget goes; the window must not keep it as its default.
        if (window && window->defaultWidget == widget.get()) window->defaultWidget = nullptr;
        // Unwinding destroys the widget through its unique_ptr, so the window's pointer has to be
        // cleared before this.
        throw;
    }
    return widget;
}

// The table is constant-initialised, so static initialisers of other files may call this in any
// order. The returned maker lets a caller restore the row later.
GuiObjectMaker SetGuiObjectMaker(const char* kindWord, GuiObjectMaker maker) {
    GuiKindRow* row = FindRow(kindWord);
    if (!row) return nullptr;
    const GuiObjectMaker previous = row->make;
    row->make = maker;
    return previous;
}
