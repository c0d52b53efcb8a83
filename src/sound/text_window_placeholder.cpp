/*
 * Refuses every setup, ignoring the arguments and leaving the window unchanged.
 */
#include "sound/text_window_placeholder.h"

bool TextWindow::Setup(const char*, int, int, int, int, const char*, uint32_t, int, int) { return false; }
