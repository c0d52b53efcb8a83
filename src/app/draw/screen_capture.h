#pragma once
// The held screen image: the world drawn once more and shrunk to a given size, kept until it is
// written as the thumbnail TGA of a save (256 x 256 at 16 bits) or of a location.

struct ImageDesc;

extern ImageDesc* heldScreenImage;  // with its own pixels, or null
constexpr int kSaveThumbnailWidth = 256;
constexpr int kSaveThumbnailHeight = 256;

// Replaces the held image by a new 16-bit capture of width x height and returns it (null when none
// could be made). Nothing is presented.
ImageDesc* CaptureScreenImage(int width, int height, bool captureFlag);
// CaptureScreenImage at the thumbnail size.
void CaptureSaveThumbnail(bool captureFlag);
// Writes the held image as a TGA that replaces the old file. Without a held image the file is not
// touched; when the new file cannot be written the old one is removed. The image stays held.
void WriteSaveThumbnail(const char* fileName);
// Frees the held image with its pixels.
void FreeHeldScreenImage();
