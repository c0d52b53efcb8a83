#pragma once
// Pixel conversion between formats, nearest-neighbour stretch blits and the row copy and fill
// routines. A converter is prepared once for a pair of formats with every decision fixed then, so
// converting a pixel tests nothing.

#include <cstddef>
#include <cstdint>

#include "foundation/images/image_desc.h"

class PixelConverter {
public:
    PixelConverter() = default;
    // The converter may point into itself (its own lookup table), so it stays where it was prepared.
    PixelConverter(const PixelConverter&) = delete;
    PixelConverter& operator=(const PixelConverter&) = delete;

    // Writes one destination pixel from the source pixel at src.
    void operator()(void* dst, const void* src) const { one_(*this, static_cast<uint8_t*>(dst),
                                                             static_cast<const uint8_t*>(src)); }
    // Converts n pixels that lie next to each other in both rows.
    void ConvertRow(void* dst, const void* src, int n) const {
        row_(*this, static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), n, 0);
    }
    // Converts n destination pixels, sampling source pixel (x * step) >> 16 for pixel x.
    void ConvertSampledRow(void* dst, const void* src, int n, uint32_t step) const {
        row_(*this, static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), n, step);
    }

    int SourceBytes() const { return srcBytes_; }
    int DestinationBytes() const { return dstBytes_; }

private:
    friend const PixelConverter* MakePixelConverter(const PixelFormat&, const PixelFormat&,
                                                    const uint32_t*, PixelConverter&);
    friend struct PixelConverterKernels;

    using OneFn = void (*)(const PixelConverter&, uint8_t*, const uint8_t*);
    // step 0: contiguous; otherwise 16.16 source step per destination pixel.
    using RowFn = void (*)(const PixelConverter&, uint8_t*, const uint8_t*, int, uint32_t);

    OneFn one_ = nullptr;
    RowFn row_ = nullptr;
    int srcBytes_ = 0;
    int dstBytes_ = 0;
    const uint32_t* lookup_ = nullptr;  // source palette, or table_
    // Per colour channel (red, green, blue) and alpha: v shifted left then right, then masked.
    uint32_t shiftLeft_[4] = {};
    uint32_t shiftRight_[4] = {};
    uint32_t mask_[4] = {};
    uint32_t alphaOr_ = 0;
    uint32_t alphaSourceMask_ = 0;
    uint32_t alphaSourceShift_ = 0;
    uint32_t table_[256] = {};
};

// Prepares storage to convert pixels of format src into format dst and returns it, or null when dst
// is not a direct-colour format or src is neither direct colour nor paletted (also when either
// format's fields are out of range, or a paletted source comes without its palette). The palette
// (256 entries 0xAARRGGBB) must outlive the converter.
const PixelConverter* MakePixelConverter(const PixelFormat& dst, const PixelFormat& src,
                                         const uint32_t* palette, PixelConverter& storage);

// Copies (or scales, nearest neighbour in 16.16 fixed point) level 0 of src onto the whole of level 0
// of dst, through the converter when one is given; without one the formats must be the same. False
// when either image is empty or the images do not fit the converter (or each other).
bool StretchBlit(ImageDesc& dst, const ImageDesc& src, const PixelConverter* converter);

// Row routines: any alignment, byte-exact, a count of 0 writes nothing.
void CopyRow8(void* dst, const void* src, int n);
void CopyRow16(void* dst, const void* src, int n);
void CopyRow24(void* dst, const void* src, int n);
void CopyRow32(void* dst, const void* src, int n);
void FillRow16(void* dst, uint32_t value, int n);
void FillRow24(void* dst, uint32_t value, int n);  // bytes value, value >> 8, value >> 16
void FillRow32(void* dst, uint32_t value, int n);
