#pragma once
// The window factory: a class name becomes a window of that class. The names are compared without
// regard to letter case, in the table's order; a name outside the table, or a row whose class has
// not been made yet, gives a plain GUIWindow. The special windows that gui.cfg names by key (the
// menu, the cut-scene dialogue, the info line) have rows too; while theirs is empty the manager
// makes none.
//
// Classes of the game's screens fill their rows at start-up (SetGuiWindowMaker), so this subsystem
// never names them.

#include <memory>
#include <string>

class GUIWindow;

// A new, hidden, empty window of the row's class.
using GuiWindowMaker = std::unique_ptr<GUIWindow> (*)();

// Never null.
std::unique_ptr<GUIWindow> CreateGuiWindow(const char* className);
// Null while the row is empty or outside the table.
std::unique_ptr<GUIWindow> CreateSpecialGuiWindow(const char* className);
// Fills (or, with null, empties) a row and returns its previous maker; a name outside the table
// changes nothing and returns null.
GuiWindowMaker SetGuiWindowMaker(const char* className, GuiWindowMaker maker);
// The table name of the class a window was made as; "GUIWindow" for a plain window.
const char* GuiWindowClassName(const GUIWindow& window);
// The class a definition file names: the text after the first '.' of its file name (a dot in a
// folder name does not count); empty without one.
std::string WindowClassOfPath(const char* path);
