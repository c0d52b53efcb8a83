#pragma once
// Whole images held in memory with their pixels: pictures loaded from image files, converted and
// expanded copies, and the copy and fill routines over them. The background's pictures and depth
// images, its animation frames, script bitmaps and save thumbnails are such images.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/images/image_desc.h"

class PixelConverter;
class RenderDevice;

// An image that owns its pixels: the descriptor points into the block it holds (the palette first
// for paletted images, then the levels). An animation frame of a whole-bitmap background carries
// the depth image of its own size as its companion.
struct Bitmap {
    Bitmap() = default;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    ImageDesc desc;
    std::vector<uint8_t> block;
    std::unique_ptr<Bitmap> companion;
};

// A new one-level image of that format and size with every byte 0 (null for a size of 0 or below
// or a block-compressed format).
std::unique_ptr<Bitmap> NewBitmap(const PixelFormat& format, int width, int height);

// Reads an RDS, BMP or TGA file through the virtual file system. Fatal "Could not open" when the
// file cannot be opened and "Could not load bitmap file" when no reader takes it.
std::unique_ptr<Bitmap> LoadBitmapFile(const char* path);

// A new one-level image of the format and size (0: the image's own), no palette, scaled nearest-
// neighbour from the image. Null when the image's format cannot be converted into that one.
std::unique_ptr<Bitmap> ConvertBitmap(const ImageDesc& image, const PixelFormat& format, int width = 0,
                                      int height = 0);

// Nearest-neighbour copy of the source over the whole destination (16.16 steps), through the
// converter when one is given. False when a size is 0, or when without a converter the pixel sizes
// differ.
bool StretchConvertPixels(ImageDesc& destination, const ImageDesc& source, const PixelConverter* converter);

// A new image of the 8-bit image's size in the format, each pixel the table entry of its index (the
// low 16 bits in a 16-bit format; other formats stay 0).
std::unique_ptr<Bitmap> ExpandPalettedBitmap(const ImageDesc& image, const PixelFormat& format,
                                             const uint32_t table[256]);

// The source copied onto the destination at (x, y), clipped, no conversion. Only 16, 24 and 32-bit
// destinations of the source's own pixel size take a copy.
void BlitBitmap(ImageDesc& destination, const ImageDesc& source, int x, int y);
// The clipped rectangle filled with the raw pixel value (16, 24 and 32-bit images).
void FillBitmapRect(ImageDesc& image, int x, int y, int width, int height, uint32_t value);
// A descriptor of the clipped rectangle sharing the image's pixels (width and height 0 and no
// pixels when it lies outside).
void MakeSubImage(ImageDesc& out, const ImageDesc& image, int x, int y, int width, int height);
// The alpha bytes of the tile copied into the frame pixels that overlap it, (x, y) being the
// frame's position inside the tile. Both images are 32-bit.
void CopyAlphaFromTile(ImageDesc& frame, const ImageDesc& tile, int x, int y);

// The back buffer's pixel format: 5-6-5 for a 16-bit mode, else X8R8G8B8.
PixelFormat BackBufferFormat(const RenderDevice& device);
