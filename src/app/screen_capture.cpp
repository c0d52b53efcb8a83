/*
 * Holds one captured picture between the capture and the writing of the file. CaptureScreenImage
 * replaces the picture, while WriteSaveThumbnail only reads it, so one capture can be written to
 * several files.
 */
#include "app/screen_capture.h"

#include <cstdio>

#include "foundation/file_stream.h"
#include "foundation/image_desc.h"
#include "foundation/image_files.h"
#include "game/render_screen_to_image.h"

ImageDesc* heldScreenImage = nullptr;

void FreeHeldScreenImage() {
    FreeImageWithPixels(heldScreenImage);
    heldScreenImage = nullptr;
}

ImageDesc* CaptureScreenImage(int width, int height, bool captureFlag) {
    // Freed before the render, so a pointer returned by an earlier call is no longer valid from
    // here on.
    FreeHeldScreenImage();
    heldScreenImage = RenderScreenToImage(width, height, &pixelFormatR5G6B5, captureFlag);
    return heldScreenImage;
}

void CaptureSaveThumbnail(bool captureFlag) {
    CaptureScreenImage(kSaveThumbnailWidth, kSaveThumbnailHeight, captureFlag);
}

void WriteSaveThumbnail(const char* fileName) {
    if (!heldScreenImage || !fileName) return;
    FileStream stream;
    // Created or truncated in place of deleting first: the old thumbnail is replaced all the same.
    if (stream.Open(fileName, 'c') != 0) return;
    WriteTga(stream, *heldScreenImage, 0, heldScreenImage->format.bitsPerPixel);
    stream.Close();
}
