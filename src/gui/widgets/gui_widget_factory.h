#pragma once
// The widget factory: a kind word of a window definition becomes a widget of its class, which gets
// its window and loads the rest of the definition. The words are compared case-sensitively, in the
// table's order. A row whose class has not been made yet is empty and, like a word outside the
// table, creates nothing.
//
// Classes of the game's screens register their rows at start-up (SetGuiObjectMaker), so this
// subsystem never names them. A *_GAME word's maker chooses the class from the sub-kind that follows
// the word.

#include <memory>

class GUIObject;
class GUIWindow;
class ParconCursor;

// A new widget of the row's class; subKind is the word after a *_GAME kind word, or null. Null
// when the maker makes nothing of that sub-kind.
using GuiObjectMaker = std::unique_ptr<GUIObject> (*)(const char* subKind);

// Reads the kind word from the cursor when kindWord is null (required), makes the widget, sets its
// owner window and loads it from the rest of the cursor's list. Null for a word that makes nothing;
// the rest of the definition is then not read.
std::unique_ptr<GUIObject> CreateGuiObject(ParconCursor& cursor, GUIWindow* window, const char* kindWord);

// Fills (or, with null, empties) the row of a kind word and returns its previous maker. A word
// outside the table changes nothing and returns null.
GuiObjectMaker SetGuiObjectMaker(const char* kindWord, GuiObjectMaker maker);
