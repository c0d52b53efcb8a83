/*
 * Lays out an image and its smaller levels in a single block of memory and works out the block's
 * size. ImageCreate fills the record first, then allocates and points the palette and levels into
 * the block; ImageByteCount finds the size again from the record alone. Both rely on a level's
 * pitch meaning the bytes of the whole level for block-compressed formats and of one row
 * otherwise.
 */
#include "foundation/images/image_desc.h"

#include "foundation/images/image_files.h"
#include "foundation/images/image_stream_util.h"

#include <cstdlib>

// Null also comes back when allocate is false, with the layout filled in. Refused sizes leave out
// cleared, but a failed malloc leaves the layout without data pointers. The returned block comes
// from malloc and holds palette and pixels together, so it is released as one.
void* ImageCreate(ImageDesc& out, const PixelFormat& format, int width, int height, int levelCount,
                  bool allocate) {
    out.Clear();
    // Negative sizes are as meaningless as zero ones.
    if (width <= 0 || height <= 0) return nullptr;
    int count = levelCount <= 0 ? 1 : levelCount;
    if (count > kImageMaxLevels) count = kImageMaxLevels;

    int64_t total = 0;
    if (format.IsBlockCompressed()) {
        out.format.kind = format.kind;
        // Sides are rounded up to whole 4-pixel blocks: 5 becomes 8.
        out.width = static_cast<int32_t>((static_cast<int64_t>(width) + 3) & ~int64_t{3});
        out.height = static_cast<int32_t>((static_cast<int64_t>(height) + 3) & ~int64_t{3});
        int64_t bw = out.width / 4;
        int64_t bh = out.height / 4;
        const int64_t blockBytes = format.kind == PixelFormat::Dxt1 ? 8 : 16;
        out.levelCount = count;
        for (int i = 0; i < count; ++i) {
            const int64_t size = bw * bh * blockBytes;
            if (size > INT32_MAX) {
                out.Clear();
                return nullptr;
            }
            out.levels[i].pitch = static_cast<int32_t>(size);
            total += size;
            // The chain ends once either side is down to one block, before halving could reach 0:
            // 8 by 4 blocks, then 4 by 2, then 2 by 1 makes three levels, however many were asked
            // for.
            if (bw == 1 || bh == 1) {
                out.levelCount = i + 1;
                break;
            }
            bw /= 2;
            bh /= 2;
        }
    } else {
        int bytesPerPixel;
        if (format.kind == PixelFormat::Paletted) {
            out.format = pixelFormatPaletted;
            bytesPerPixel = 1;
            // The palette lies at the front of the block, so its bytes are counted before the
            // first level's.
            total = kImagePaletteBytes;
        } else {
            out.format = format;
            bytesPerPixel = format.BytesPerPixel();
        }
        out.width = width;
        out.height = height;
        out.levelCount = count;
        int64_t w = width;
        int64_t h = height;
        for (int i = 0; i < count; ++i) {
            const int64_t pitch = ImageRowPitch(w * bytesPerPixel);
            if (pitch > INT32_MAX) {  // a row this long has no place in the record
                out.Clear();
                return nullptr;
            }
            out.levels[i].pitch = static_cast<int32_t>(pitch);
            total += h * pitch;
            if (w == 1 || h == 1) {
                out.levelCount = i + 1;
                break;
            }
            w /= 2;
            h /= 2;
        }
    }

    // Each level was checked by itself, but their sum may still exceed what a 32-bit size_t can
    // hold.
    if (!allocate || total <= 0 || static_cast<uint64_t>(total) > SIZE_MAX) return nullptr;
    auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(total)));
    if (!block) return nullptr;

    uint8_t* data = block;
    if (out.format.kind == PixelFormat::Paletted) {
        out.palette = reinterpret_cast<uint32_t*>(block);
        data += kImagePaletteBytes;
    }
    const bool blocks = out.format.IsBlockCompressed();
    int64_t h = out.height;
    for (int i = 0; i < out.levelCount; ++i) {
        out.levels[i].data = data;
        // Steps must match the sizes summed above, or a later level would overlap its neighbour or
        // run past the block.
        data += blocks ? out.levels[i].pitch : out.levels[i].pitch * h;
        h /= 2;
    }
    return block;
}

int64_t ImageByteCount(const ImageDesc& desc) {
    int64_t total = desc.format.kind == PixelFormat::Paletted ? kImagePaletteBytes : 0;
    const bool blocks = desc.format.IsBlockCompressed();
    int64_t h = desc.height;
    // The second condition keeps the loop inside the levels array whatever count the record
    // carries.
    for (int i = 0; i < desc.levelCount && i < kImageMaxLevels; ++i) {
        total += blocks ? desc.levels[i].pitch : static_cast<int64_t>(desc.levels[i].pitch) * h;
        h /= 2;
    }
    return total;
}

// Each thread has its own flag, so images read in parallel do not disturb one another's answer.
// Asking does not reset it; ClearImageCutShort does.
thread_local bool imageCutShort = false;

bool ImageCutShort() { return imageCutShort; }

void ClearImageCutShort() { imageCutShort = false; }
