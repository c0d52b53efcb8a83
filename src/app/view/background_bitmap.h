#pragma once
// What the frame render copies into the buffers before the scene: the picture a script shows in
// place of the background (SetBkgBitmap), with the position of its top-left corner on the screen,
// or, in whole-bitmap mode, the background's pictures and depth images. The script bitmap's owner
// keeps the image alive while it is set and clears it before freeing the image.

#include <cstdint>

class RenderDevice;
struct Bitmap;

extern const Bitmap* backgroundBitmap;  // null: the background shows
extern int32_t backgroundBitmapX, backgroundBitmapY;

// The script bitmap into the back buffer at its origin; else, in whole-bitmap mode, the pictures
// into the back buffer and the depth images into the depth buffer, where the tiles would show them
// (each placement's background at its place, less the viewport's top-left corner). Clipped to the
// screen; the margin bands are painted over later. Nothing in tile mode.
void PresentBackgroundBitmaps(RenderDevice& device);
