#pragma once
// The picture the frame render shows in place of the background while one is set (the scripts'
// SetBkgBitmap), with the position of its top-left corner on the screen. Its owner keeps the image
// alive while it is set and clears it before freeing the image.

#include <cstdint>

struct Bitmap;

extern const Bitmap* backgroundBitmap;  // null: the background shows
extern int32_t backgroundBitmapX, backgroundBitmapY;
