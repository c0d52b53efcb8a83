/*
 * Defines the one shared screen object, which holds no data.
 */
#include "app/screen.h"

Screen screen;

void Screen::Resize() {}
