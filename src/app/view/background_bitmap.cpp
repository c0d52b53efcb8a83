/*
 * Storage for the background override, starting unset and at the origin.
 */
#include "app/view/background_bitmap.h"

const Bitmap* backgroundBitmap = nullptr;
int32_t backgroundBitmapX = 0, backgroundBitmapY = 0;
