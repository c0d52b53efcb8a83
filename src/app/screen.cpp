#include "app/screen.h"

Screen screen;

bool Screen::Init(int width, int height) {
    tileWidth = width;
    tileHeight = height;
    return width > 0 && height > 0;
}

void Screen::Free() { tileWidth = tileHeight = 0; }

void Screen::Resize() {}
