/*
 * Keeps at most one rendered picture in a global pointer. A capture frees the previous picture
 * before rendering the next, and the thumbnail writer later saves whatever is held at that moment.
 */
#include "app/draw/screen_capture.h"

#include <cstdio>

#include "app/textures/tga_file_writer.h"
#include "foundation/images/image_desc.h"
#include "game/saves/render_screen_to_image.h"

ImageDesc* heldScreenImage = nullptr;

void FreeHeldScreenImage() {
    FreeImageWithPixels(heldScreenImage);
    heldScreenImage = nullptr;
}

ImageDesc* CaptureScreenImage(int width, int height, bool captureFlag) {
    FreeHeldScreenImage();
    // A null result is stored too, so after a failed capture WriteSaveThumbnail returns early.
    heldScreenImage = RenderScreenToImage(width, height, &pixelFormatR5G6B5, captureFlag);
    return heldScreenImage;
}

void CaptureSaveThumbnail(bool captureFlag) {
    CaptureScreenImage(kSaveThumbnailWidth, kSaveThumbnailHeight, captureFlag);
}

void WriteSaveThumbnail(const char* fileName) {
    if (!heldScreenImage || !fileName) return;
    ReplaceOrRemovePicture(fileName, heldScreenImage);
}
