#pragma once
// Stand-in for the scripts' GUI state until the script GUI functions land: the window they act on.

class GUIWindow;

// Selected by the script function GUISetAct; not owned. A window's destructor clears it when it
// names that window.
extern GUIWindow* activeWindow;
