/*
 * Holds the script GUI's window pointer, null until something sets it.
 */
#include "game/script_gui_placeholder.h"

GUIWindow* activeWindow = nullptr;
