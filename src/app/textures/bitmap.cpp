/*
 * Creates, loads, converts, copies and fills images held in memory. NewBitmap and LoadBitmapFile
 * make images that own their pixels, and both conversions build on NewBitmap. The copy and fill
 * routines take bare descriptors and touch level 0 alone, so they work equally on a view from
 * MakeSubImage, which shares another image's pixels. Rectangles go through Clip first, which lets
 * callers pass positions partly or wholly outside an image.
 */
#include "app/textures/bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/logging/exception.h"
#include "foundation/images/image_files.h"
#include "foundation/files/pak_stream.h"
#include "foundation/images/pixel_convert.h"
#include "platform/render/render_device.h"

namespace {

// Points the descriptor's palette and levels into the block, in ImageCreate's layout.
void PointInto(ImageDesc& desc, uint8_t* block) {
    uint8_t* data = block;
    // The palette takes the front of the block, so level 0 of a paletted image starts
    // kImagePaletteBytes further in.
    if (desc.format.kind == PixelFormat::Paletted) {
        desc.palette = reinterpret_cast<uint32_t*>(block);
        data += kImagePaletteBytes;
    }
    int64_t h = desc.height;
    for (int i = 0; i < desc.levelCount; ++i) {
        desc.levels[i].data = data;
        // For a block-compressed level the pitch already counts the bytes of the whole level;
        // otherwise it counts one row and is multiplied by the height. Heights halve down to 1, so
        // 5 rows are followed by 2, 1 and 1.
        data += desc.format.IsBlockCompressed() ? desc.levels[i].pitch : desc.levels[i].pitch * h;
        h = std::max<int64_t>(h / 2, 1);
    }
}

// The part of a span [at, at + length) that lies inside [0, limit): first, count (count <= 0: none).
void Clip(int64_t at, int64_t length, int64_t limit, int64_t* first, int64_t* count) {
    // The sums are made in 64 bits so that a large position plus length cannot overflow an int. A
    // span at -3 of length 10 against a limit of 5 gives first 0 and count 5; one at 8 of length 4
    // gives count -3, which callers treat as empty.
    int64_t begin = std::max<int64_t>(at, 0);
    int64_t end = std::min<int64_t>(at + length, limit);
    *first = begin;
    *count = end - begin;
}

}  // namespace

std::unique_ptr<Bitmap> NewBitmap(const PixelFormat& format, int width, int height) {
    if (format.IsBlockCompressed() || format.BytesPerPixel() < 1) return nullptr;
    auto bitmap = std::make_unique<Bitmap>();
    ImageCreate(bitmap->desc, format, width, height, 1, false);
    // A refused size shows as a descriptor without levels.
    if (bitmap->desc.levelCount < 1) return nullptr;
    bitmap->block.assign(static_cast<size_t>(ImageByteCount(bitmap->desc)), 0);
    // The level pointers lead into the vector's storage, so the block must not be resized once
    // they are set.
    PointInto(bitmap->desc, bitmap->block.data());
    return bitmap;
}

std::unique_ptr<Bitmap> LoadBitmapFile(const char* path) {
    PakStream stream;
    if (stream.Open(path, 'r') != 0 || stream.status != Stream::kUsable) FatalError("Could not open \"%s\".", path);
    using Reader = int64_t (*)(Stream&, ImageDesc&, void*);
    // TGA has no leading signature to tell it by, so its reader comes after the others.
    static const Reader kReaders[] = {
        [](Stream& s, ImageDesc& d, void* b) { return ReadRds(s, d, b, 0); },
        [](Stream& s, ImageDesc& d, void* b) { return ReadBmp(s, d, b); },
        [](Stream& s, ImageDesc& d, void* b) { return ReadTga(s, d, b); },
    };
    for (Reader read : kReaders) {
        // Each reader gets a fresh descriptor, so nothing from a refused attempt reaches the next
        // one.
        auto bitmap = std::make_unique<Bitmap>();
        // Without a block the reader only reports how many bytes it needs; zero or less means that
        // the file is not its kind.
        int64_t size = read(stream, bitmap->desc, nullptr);
        if (size <= 0) continue;
        try {
            bitmap->block.assign(static_cast<size_t>(size), 0);
        } catch (const std::bad_alloc&) {
            break;  // a header claiming more than memory holds: the file is unusable
        }
        // The second pass fills the block and must report the same size. Once a reader has
        // recognised the file, a failure here ends in the fatal error and the remaining readers
        // are not tried.
        if (read(stream, bitmap->desc, bitmap->block.data()) == size) return bitmap;
        break;
    }
    FatalError("Could not load bitmap file \"%s\".", path);
}

bool StretchConvertPixels(ImageDesc& destination, const ImageDesc& source, const PixelConverter* converter) {
    // The blit refuses pixel sizes that differ without a converter: a raw copy between them would
    // run past the destination's rows.
    return StretchBlit(destination, source, converter);
}

std::unique_ptr<Bitmap> ConvertBitmap(const ImageDesc& image, const PixelFormat& format, int width, int height) {
    // Each dimension falls back on its own: a 640 x 480 image asked for with width 320 and height
    // 0 becomes 320 x 480.
    if (width <= 0) width = image.width;
    if (height <= 0) height = image.height;
    // The storage is handed to MakePixelConverter, so it has to live until the stretch below is
    // done.
    PixelConverter storage;
    const PixelConverter* converter = MakePixelConverter(format, image.format, image.palette, storage);
    if (!converter) return nullptr;
    auto bitmap = NewBitmap(format, width, height);
    if (!bitmap || !StretchConvertPixels(bitmap->desc, image, converter)) return nullptr;
    return bitmap;
}

std::unique_ptr<Bitmap> ExpandPalettedBitmap(const ImageDesc& image, const PixelFormat& format,
                                             const uint32_t table[256]) {
    auto bitmap = NewBitmap(format, image.width, image.height);
    if (!bitmap) return nullptr;
    const int bits = format.bitsPerPixel;
    // An unsuitable format or source yields the zeroed image, not null; null means only that the
    // image could not be made.
    if ((bits != 32 && bits != 16) || image.format.BytesPerPixel() != 1 || !image.levels[0].data) return bitmap;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* src = image.levels[0].data + static_cast<int64_t>(y) * image.levels[0].pitch;
        uint8_t* dst = bitmap->desc.levels[0].data + static_cast<int64_t>(y) * bitmap->desc.levels[0].pitch;
        if (bits == 32) {
            for (int x = 0; x < image.width; ++x) std::memcpy(dst + x * 4, &table[src[x]], 4);
        } else {
            // Table entries must already be in the target format, since nothing is converted:
            // 0x1234F800 is stored as 0xF800.
            for (int x = 0; x < image.width; ++x) {
                uint16_t v = static_cast<uint16_t>(table[src[x]]);
                std::memcpy(dst + x * 2, &v, 2);
            }
        }
    }
    return bitmap;
}

void BlitBitmap(ImageDesc& destination, const ImageDesc& source, int x, int y) {
    const int bytes = destination.format.BytesPerPixel();
    const int bits = destination.format.bitsPerPixel;
    if (bits != 16 && bits != 24 && bits != 32) return;
    // A source of another pixel size would be read past its rows.
    if (source.format.BytesPerPixel() != bytes) return;
    if (!destination.levels[0].data || !source.levels[0].data) return;
    int64_t dx, w, dy, h;
    Clip(x, source.width, destination.width, &dx, &w);
    Clip(y, source.height, destination.height, &dy, &h);
    if (w <= 0 || h <= 0) return;
    // What was cut off at the left or top is skipped in the source too: with x = -3 the copy
    // starts at source column 3 and destination column 0.
    const int64_t sx = dx - x, sy = dy - y;
    for (int64_t row = 0; row < h; ++row) {
        const uint8_t* src = source.levels[0].data + (sy + row) * source.levels[0].pitch + sx * bytes;
        uint8_t* dst = destination.levels[0].data + (dy + row) * destination.levels[0].pitch + dx * bytes;
        // memmove allows the two byte ranges of a row to overlap, as they can when both
        // descriptors share pixels.
        std::memmove(dst, src, static_cast<size_t>(w * bytes));
    }
}

void FillBitmapRect(ImageDesc& image, int x, int y, int width, int height, uint32_t value) {
    const int bits = image.format.bitsPerPixel;
    if ((bits != 16 && bits != 24 && bits != 32) || !image.levels[0].data) return;
    int64_t dx, w, dy, h;
    Clip(x, width, image.width, &dx, &w);
    Clip(y, height, image.height, &dy, &h);
    if (w <= 0 || h <= 0) return;
    const int bytes = image.format.BytesPerPixel();
    for (int64_t row = 0; row < h; ++row) {
        uint8_t* dst = image.levels[0].data + (dy + row) * image.levels[0].pitch + dx * bytes;
        if (bits == 16)
            FillRow16(dst, value, static_cast<int>(w));
        else if (bits == 24)
            FillRow24(dst, value, static_cast<int>(w));
        else
            FillRow32(dst, value, static_cast<int>(w));
    }
}

void MakeSubImage(ImageDesc& out, const ImageDesc& image, int x, int y, int width, int height) {
    out.Clear();
    out.format = image.format;
    // The view borrows both palette and pixels, so the image must outlive it.
    out.palette = image.palette;
    out.levelCount = 1;
    int64_t dx, w, dy, h;
    Clip(x, width, image.width, &dx, &w);
    Clip(y, height, image.height, &dy, &h);
    if (w <= 0 || h <= 0 || !image.levels[0].data) return;
    out.width = static_cast<int32_t>(w);
    out.height = static_cast<int32_t>(h);
    // Keeping the parent's pitch makes each row step span the full image. With 32-bit pixels and a
    // pitch of 2560, a rectangle at (10, 2) starts 2 * 2560 + 10 * 4 = 5160 bytes in.
    out.levels[0].pitch = image.levels[0].pitch;
    out.levels[0].data = image.levels[0].data + dy * image.levels[0].pitch + dx * image.format.BytesPerPixel();
}

void CopyAlphaFromTile(ImageDesc& frame, const ImageDesc& tile, int x, int y) {
    int byte;
    // The tile's alpha mask gives the byte's place inside a little-endian pixel, and the frame is
    // written at that same place. A mask other than these four leaves the frame unchanged.
    switch (tile.format.alphaMask) {
        case 0xFF000000u: byte = 3; break;
        case 0xFF0000u: byte = 2; break;
        case 0xFF00u: byte = 1; break;
        case 0xFFu: byte = 0; break;
        default: return;
    }
    if (frame.format.BytesPerPixel() != 4 || tile.format.BytesPerPixel() != 4) return;
    if (!frame.levels[0].data || !tile.levels[0].data) return;
    // The overlap in tile coordinates.
    int64_t tx, w, ty, h;
    Clip(x, frame.width, tile.width, &tx, &w);
    Clip(y, frame.height, tile.height, &ty, &h);
    // Tile coordinates minus (x, y) give frame coordinates. With x = -2, a frame 10 wide and a
    // tile 6 wide, tile columns 0 to 5 land in frame columns 2 to 7. Without an overlap the loops
    // make no pass.
    for (int64_t row = 0; row < h; ++row) {
        const uint8_t* src = tile.levels[0].data + (ty + row) * tile.levels[0].pitch + tx * 4;
        uint8_t* dst = frame.levels[0].data + (ty + row - y) * frame.levels[0].pitch + (tx - x) * 4;
        for (int64_t i = 0; i < w; ++i) dst[i * 4 + byte] = src[i * 4 + byte];
    }
}

PixelFormat BackBufferFormat(const RenderDevice& device) {
    return device.bitsPerPixel == 16 ? pixelFormatR5G6B5 : pixelFormatX8R8G8B8;
}
