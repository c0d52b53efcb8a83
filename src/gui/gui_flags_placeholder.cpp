/*
 * Defines the one shared input record, starting with its header's defaults.
 */
#include "gui/gui_flags_placeholder.h"

GUIManager guiManager;
