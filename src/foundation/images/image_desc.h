#pragma once
// The one image record of the program: readers, writers, converters, the texture manager and the
// render device's surface locks all pass images as an ImageDesc. The record never owns its pixels.

#include <cstdint>

// How one pixel is stored. The fourteen fields are also the first block of an RDS file and the entry
// type of the render device's texture format list, so their order is fixed.
struct PixelFormat {
    enum Kind : int32_t {
        Direct = 0,
        Paletted = 1,
        Dxt1 = 11,
        Dxt2 = 12,
        Dxt3 = 13,
        Dxt4 = 14,
        Dxt5 = 15,
    };

    int32_t bitsPerPixel = 0;  // 8, 16, 24 or 32; 0 for the block-compressed kinds
    int32_t kind = Direct;
    uint32_t redMask = 0;
    int32_t redBits = 0;
    int32_t redShift = 0;
    uint32_t greenMask = 0;
    int32_t greenBits = 0;
    int32_t greenShift = 0;
    uint32_t blueMask = 0;
    int32_t blueBits = 0;
    int32_t blueShift = 0;
    uint32_t alphaMask = 0;  // 0 (with bits and shift 0) when the format has no alpha
    int32_t alphaBits = 0;
    int32_t alphaShift = 0;

    bool operator==(const PixelFormat&) const = default;

    bool IsBlockCompressed() const { return kind >= Dxt1 && kind <= Dxt5; }
    // Bytes one pixel takes in memory: 1, 2, 3 or 4 (0 for the block kinds).
    int BytesPerPixel() const { return static_cast<int>((int64_t{bitsPerPixel} + 7) / 8); }
};

constexpr PixelFormat MakeDirectFormat(int32_t bits, uint32_t rMask, int32_t rBits, int32_t rShift,
                                       uint32_t gMask, int32_t gBits, int32_t gShift, uint32_t bMask,
                                       int32_t bBits, int32_t bShift, uint32_t aMask = 0,
                                       int32_t aBits = 0, int32_t aShift = 0) {
    return PixelFormat{bits,  PixelFormat::Direct, rMask, rBits, rShift, gMask, gBits,
                       gShift, bMask, bBits, bShift, aMask, aBits, aShift};
}

constexpr PixelFormat MakeKindFormat(int32_t kind) {
    PixelFormat f{};
    f.kind = kind;
    if (kind == PixelFormat::Paletted) f.bitsPerPixel = 8;
    return f;
}

inline constexpr PixelFormat pixelFormatR3G3B2 = MakeDirectFormat(8, 0xE0, 3, 5, 0x1C, 3, 2, 0x03, 2, 0);
inline constexpr PixelFormat pixelFormatR5G6B5 =
    MakeDirectFormat(16, 0xF800, 5, 11, 0x07E0, 6, 5, 0x001F, 5, 0);
inline constexpr PixelFormat pixelFormatA8R3G3B2 =
    MakeDirectFormat(16, 0xE0, 3, 5, 0x1C, 3, 2, 0x03, 2, 0, 0xFF00, 8, 8);
inline constexpr PixelFormat pixelFormatA1R5G5B5 =
    MakeDirectFormat(16, 0x7C00, 5, 10, 0x03E0, 5, 5, 0x001F, 5, 0, 0x8000, 1, 15);
inline constexpr PixelFormat pixelFormatA4R4G4B4 =
    MakeDirectFormat(16, 0x0F00, 4, 8, 0x00F0, 4, 4, 0x000F, 4, 0, 0xF000, 4, 12);
inline constexpr PixelFormat pixelFormatX8R8G8B8 =
    MakeDirectFormat(32, 0xFF0000, 8, 16, 0xFF00, 8, 8, 0xFF, 8, 0);
inline constexpr PixelFormat pixelFormatA8R8G8B8 =
    MakeDirectFormat(32, 0xFF0000, 8, 16, 0xFF00, 8, 8, 0xFF, 8, 0, 0xFF000000u, 8, 24);
inline constexpr PixelFormat pixelFormatDXT1 = MakeKindFormat(PixelFormat::Dxt1);
inline constexpr PixelFormat pixelFormatDXT2 = MakeKindFormat(PixelFormat::Dxt2);
inline constexpr PixelFormat pixelFormatDXT3 = MakeKindFormat(PixelFormat::Dxt3);
inline constexpr PixelFormat pixelFormatDXT4 = MakeKindFormat(PixelFormat::Dxt4);
inline constexpr PixelFormat pixelFormatDXT5 = MakeKindFormat(PixelFormat::Dxt5);

// The formats the image readers produce besides the predefined ones.
inline constexpr PixelFormat pixelFormatX1R5G5B5 =
    MakeDirectFormat(16, 0x7C00, 5, 10, 0x03E0, 5, 5, 0x001F, 5, 0);
inline constexpr PixelFormat pixelFormatR8G8B8 =  // bytes blue, green, red in memory
    MakeDirectFormat(24, 0xFF0000, 8, 16, 0xFF00, 8, 8, 0xFF, 8, 0);
inline constexpr PixelFormat pixelFormatPaletted = MakeKindFormat(PixelFormat::Paletted);

constexpr int kImageMaxLevels = 12;
constexpr int kImagePaletteBytes = 256 * 4;

struct ImageLevel {
    uint8_t* data = nullptr;
    // Direct and paletted kinds: bytes from one row to the next (step rows by this, never by the
    // row's byte count). Block kinds: the whole level's size in bytes.
    int32_t pitch = 0;
};

struct ImageDesc {
    PixelFormat format;
    uint32_t* palette = nullptr;  // 256 entries 0xAARRGGBB for paletted images, else null
    int32_t width = 0;            // of level 0; level i is width >> i by height >> i
    int32_t height = 0;
    int32_t levelCount = 0;       // 1 to kImageMaxLevels when in use
    ImageLevel levels[kImageMaxLevels];

    void Clear() { *this = ImageDesc{}; }
};

// Pitch of a freshly created or read image: the row's byte count rounded up to a multiple of 8.
constexpr int64_t ImageRowPitch(int64_t rowBytes) { return (rowBytes + 7) & ~int64_t{7}; }

// Lays out a chain of mip levels in one block. The record is always cleared first. Zero width or
// height leaves it cleared and returns null; a wanted count of 0 means one level. With allocate set,
// one block (the palette first for paletted formats, then the levels without gaps) is taken with
// malloc and returned (release it with free); without it, or when the allocation fails, the record
// holds the layout only and the result is null.
void* ImageCreate(ImageDesc& out, const PixelFormat& format, int width, int height, int levelCount,
                  bool allocate);

// Total bytes ImageCreate would allocate for the layout now in desc (palette included).
int64_t ImageByteCount(const ImageDesc& desc);
