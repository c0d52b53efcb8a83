/*
 * Clears activeWidget when that widget is destroyed, so it cannot dangle.
 */
#include "gui/gui_object_placeholder.h"

#include "gui/gui_script_callback.h"

GUIObject::~GUIObject() {
    if (activeWidget == this) activeWidget = nullptr;
}
