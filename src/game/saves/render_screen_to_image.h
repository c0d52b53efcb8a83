#pragma once
// Renders the world once more into the back buffer and returns it converted to a new image: the
// picture of save thumbnails and location maps. Nothing is presented.

struct ImageDesc;
struct PixelFormat;

// A new image of width x height in format (null: the back buffer's), its pixels one block that
// FreeImageWithPixels releases; null without a device or when the back buffer cannot be read.
// The GUI manager's capture flag is captureFlag while the world is drawn.
ImageDesc* RenderScreenToImage(int width, int height, const PixelFormat* format, bool captureFlag);
// Frees an image made by RenderScreenToImage (null allowed).
void FreeImageWithPixels(ImageDesc* image);
