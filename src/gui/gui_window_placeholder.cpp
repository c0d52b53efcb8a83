#include "gui/gui_window_placeholder.h"

#include "gui/gui_script_callback.h"

GUIWindow::~GUIWindow() {
    if (callbackWindow == this) callbackWindow = nullptr;
}
