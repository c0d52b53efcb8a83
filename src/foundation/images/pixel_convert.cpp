/*
 * Converts pixels between direct-colour layouts and from 8-bit palettes, and builds stretch blits
 * and row fills beside that. MakePixelConverter checks the formats, chooses the simplest
 * conversion that fits, and leaves shifts, masks and tables in the converter together with two
 * function pointers to templates built for that case and pair of pixel sizes. Conversion then
 * reads just this prepared state, so preparation has to succeed first. StretchBlit steps through
 * the source in 16.16 fixed point and hands rows to the converter, or to plain copies when none is
 * given.
 */
#include "foundation/images/pixel_convert.h"

#include <bit>
#include <cstring>

// The 2- and 4-byte paths copy memory straight into an integer, while the 3-byte path assembles
// bytes low first; the two agree only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "pixels are stored little-endian");

namespace {

template <int B>
inline uint32_t Load(const uint8_t* p) {
    if constexpr (B == 1) {
        return p[0];
    } else if constexpr (B == 2) {
        uint16_t v;
        // memcpy rather than a pointer cast, because a pixel may start at an odd address.
        std::memcpy(&v, p, 2);
        return v;
    } else if constexpr (B == 3) {
        // Three separate reads keep the load inside the pixel; a 4-byte load would reach one byte
        // past the last pixel of a row.
        return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
    } else {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

template <int B>
inline void Store(uint8_t* p, uint32_t v) {
    if constexpr (B == 1) {
        p[0] = static_cast<uint8_t>(v);
    } else if constexpr (B == 2) {
        const uint16_t w = static_cast<uint16_t>(v);
        std::memcpy(p, &w, 2);
    } else if constexpr (B == 3) {
        // Writes exactly three bytes, so the first byte of the next pixel is left alone.
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
    } else {
        std::memcpy(p, &v, 4);
    }
}

// Rounds up to whole bytes: 15 bits give 22 / 8 = 2.
int PixelBytes(int bitsPerPixel) { return (bitsPerPixel + 7) / 8; }

bool ChannelValid(uint32_t /*mask*/, int32_t bits, int32_t shift) {
    // The single limits are tested before the sum, so the addition cannot overflow. Together they
    // keep a field inside 32 bits, which bounds the shift counts derived later.
    return bits >= 0 && bits <= 32 && shift >= 0 && shift <= 31 && bits + shift <= 32;
}

bool DirectFormatValid(const PixelFormat& f) {
    // Depths of 1 to 32 bits give PixelBytes of 1 to 4, the sizes the template switches below
    // cover.
    return f.kind == PixelFormat::Direct && f.bitsPerPixel >= 1 && f.bitsPerPixel <= 32 &&
           ChannelValid(f.redMask, f.redBits, f.redShift) &&
           ChannelValid(f.greenMask, f.greenBits, f.greenShift) &&
           ChannelValid(f.blueMask, f.blueBits, f.blueShift) &&
           ChannelValid(f.alphaMask, f.alphaBits, f.alphaShift);
}

}  // namespace

// The conversion cases. Each supplies Pixel<SB>(converter, source) -> destination value; the row
// loops around them are instantiated per source and destination pixel size.
struct PixelConverterKernels {
    // Passes the raw value through, so bits that belong to no channel survive as well.
    struct Copy {
        template <int SB>
        static uint32_t Pixel(const PixelConverter&, const uint8_t* s) { return Load<SB>(s); }
    };
    // The index is a single byte, so it stays within the 256 entries whether lookup_ points at the
    // caller's palette or at table_.
    struct Lookup {
        template <int SB>
        static uint32_t Pixel(const PixelConverter& c, const uint8_t* s) { return c.lookup_[s[0]]; }
    };
    // For colours already in place. alphaOr_ makes the result opaque, or is 0 and changes nothing
    // when the destination has no alpha.
    struct SameMasks {
        template <int SB>
        static uint32_t Pixel(const PixelConverter& c, const uint8_t* s) {
            return Load<SB>(s) | c.alphaOr_;
        }
    };
    enum AlphaMode { AlphaOpaque, AlphaMove, AlphaTable };
    template <AlphaMode A>
    struct Channels {
        // Takes v as 64 bits because a left shift can be as large as 32, which is undefined on a
        // 32-bit value and would also drop high bits before the right shift and mask.
        // PrepareChannel leaves at least one of the two shifts at 0.
        static uint32_t Move(const PixelConverter& c, uint64_t v, int i) {
            return static_cast<uint32_t>(((v << c.shiftLeft_[i]) >> c.shiftRight_[i]) & c.mask_[i]);
        }
        template <int SB>
        static uint32_t Pixel(const PixelConverter& c, const uint8_t* s) {
            const uint32_t v = Load<SB>(s);
            uint32_t out = Move(c, v, 0) | Move(c, v, 1) | Move(c, v, 2);
            if constexpr (A == AlphaOpaque) {
                out |= c.alphaOr_;
            } else if constexpr (A == AlphaMove) {
                out |= Move(c, v, 3);
            } else {
                // The final mask keeps the index within table_'s 256 entries.
                out |= c.table_[((v & c.alphaSourceMask_) >> c.alphaSourceShift_) & 0xFF];
            }
            return out;
        }
    };

    template <class K, int SB, int DB>
    static void One(const PixelConverter& c, uint8_t* d, const uint8_t* s) {
        Store<DB>(d, K::template Pixel<SB>(c, s));
    }

    template <class K, int SB, int DB>
    static void Row(const PixelConverter& c, uint8_t* d, const uint8_t* s, int n, uint32_t step) {
        // Step 0 is ConvertRow's signal for adjacent pixels, not a request to repeat one source
        // pixel.
        if (step == 0) {
            for (int i = 0; i < n; ++i, d += DB, s += SB) Store<DB>(d, K::template Pixel<SB>(c, s));
        } else {
            // 64 bits wide, since a 32-bit 16.16 position would wrap after 65536 source pixels.
            // With a step of 0x8000 the positions 0, 0x8000, 0x10000, 0x18000 pick source pixels
            // 0, 0, 1, 1.
            uint64_t acc = 0;
            for (int i = 0; i < n; ++i, d += DB, acc += step)
                Store<DB>(d, K::template Pixel<SB>(c, s + (acc >> 16) * SB));
        }
    }

    // Both pointers come from the same kernel and sizes, so single-pixel and row conversion give
    // the same result.
    template <class K, int SB, int DB>
    static void Set(PixelConverter& c) {
        c.one_ = &One<K, SB, DB>;
        c.row_ = &Row<K, SB, DB>;
    }

    template <class K, int SB>
    static void SetDst(PixelConverter& c, int db) {
        // This switch and the one in Choose turn run-time sizes into template arguments once, at
        // preparation; default stands for 4 bytes.
        switch (db) {
            case 1: Set<K, SB, 1>(c); break;
            case 2: Set<K, SB, 2>(c); break;
            case 3: Set<K, SB, 3>(c); break;
            default: Set<K, SB, 4>(c); break;
        }
    }

    template <class K>
    static void Choose(PixelConverter& c, int sb, int db) {
        switch (sb) {
            case 1: SetDst<K, 1>(c, db); break;
            case 2: SetDst<K, 2>(c, db); break;
            case 3: SetDst<K, 3>(c, db); break;
            default: SetDst<K, 4>(c, db); break;
        }
    }
};

namespace {

// Shift that lands the top of the source field on the top of the destination field.
void PrepareChannel(uint32_t* shiftLeft, uint32_t* shiftRight, uint32_t* mask,
                    uint32_t srcMask, int srcBits, int srcShift, uint32_t dstMask, int dstBits,
                    int dstShift) {
    // Aligning the tops keeps the most significant bits when widths differ. A 5-bit red at shift
    // 11 going to 8 bits at shift 16 gives s = 24 - 16 = 8, so 0xF800 becomes 0xF80000: full red
    // arrives as 0xF8, its low three bits zero. The way back gives s = -8 and turns 0xFF0000 into
    // 0xFF00, which the mask cuts to 0xF800.
    const int s = (dstBits + dstShift) - (srcBits + srcShift);
    uint64_t shifted;
    if (s >= 0) {
        *shiftLeft = static_cast<uint32_t>(s);
        *shiftRight = 0;
        // Widened first, as s can reach 32. The moved source mask is then cut to the destination
        // field, so neither neighbouring source channels nor surplus low bits leak into the
        // result.
        shifted = uint64_t{srcMask} << s;
    } else {
        *shiftLeft = 0;
        *shiftRight = static_cast<uint32_t>(-s);
        shifted = uint64_t{srcMask} >> -s;
    }
    *mask = static_cast<uint32_t>(shifted) & dstMask;
}

}  // namespace

// Tries the cases from simplest to most general: palette lookup, equal formats, equal colour
// masks, then separate channel shifts. The order matters, because the later tests rely on the
// earlier ones having returned.
const PixelConverter* MakePixelConverter(const PixelFormat& dst, const PixelFormat& src,
                                         const uint32_t* palette, PixelConverter& c) {
    using K = PixelConverterKernels;
    // Cleared before any check, so storage reused from an earlier pair does not keep its old
    // functions when this call returns null. Such storage must not be used to convert.
    c.one_ = nullptr;
    c.row_ = nullptr;
    c.lookup_ = nullptr;
    if (!DirectFormatValid(dst)) return nullptr;
    const int db = PixelBytes(dst.bitsPerPixel);

    if (src.kind == PixelFormat::Paletted) {
        if (!palette) return nullptr;
        // Here the converter keeps the caller's pointer, so later changes to the palette show in
        // the output. The other branch copies the colours into table_.
        if (dst.redMask == 0xFF0000 && dst.greenMask == 0xFF00 && dst.blueMask == 0xFF) {
            c.lookup_ = palette;  // already in the destination's layout, alpha byte included
        } else {
            // Each 8-bit channel keeps its top bits; a paletted source is always opaque.
            auto part = [](uint32_t value, int fromTop, int bits, int shift) -> uint32_t {
                if (bits <= 0) return 0;
                // Moves the channel's top bits down to bit 0, then up to the destination field.
                // Red 0xFF0000 with fromTop 24 and 5 bits is shifted right by 19 to 0x1F, and
                // shift 11 makes it 0xF800. A channel wider than its position is shifted left in
                // 64 bits instead.
                const uint64_t v = bits <= fromTop ? value >> (fromTop - bits)
                                                   : uint64_t{value} << (bits - fromTop);
                return static_cast<uint32_t>(v << shift);
            };
            for (int i = 0; i < 256; ++i) {
                const uint32_t e = palette[i];
                c.table_[i] = part(e & 0xFF0000, 24, dst.redBits, dst.redShift) |
                              part(e & 0xFF00, 16, dst.greenBits, dst.greenShift) |
                              part(e & 0xFF, 8, dst.blueBits, dst.blueShift) | dst.alphaMask;
            }
            c.lookup_ = c.table_;
        }
        c.srcBytes_ = 1;
        c.dstBytes_ = db;
        K::Choose<K::Lookup>(c, 1, db);
        return &c;
    }

    if (!DirectFormatValid(src)) return nullptr;
    const int sb = PixelBytes(src.bitsPerPixel);
    // StretchBlit compares these sizes with its images before it converts a row.
    c.srcBytes_ = sb;
    c.dstBytes_ = db;

    if (src == dst) {
        K::Choose<K::Copy>(c, sb, db);
        return &c;
    }
    const bool bothAlpha = src.alphaMask != 0 && dst.alphaMask != 0;
    c.alphaOr_ = dst.alphaMask;
    // Two alpha channels are excluded because ORing in the full alpha mask would replace the
    // source's alpha with opaque.
    if (src.redMask == dst.redMask && src.greenMask == dst.greenMask && src.blueMask == dst.blueMask &&
        !bothAlpha) {
        K::Choose<K::SameMasks>(c, sb, db);
        return &c;
    }

    // Slots 0 to 2 hold red, green and blue, the order Channels::Pixel combines them in; slot 3 is
    // filled only for a shifted alpha.
    PrepareChannel(&c.shiftLeft_[0], &c.shiftRight_[0], &c.mask_[0], src.redMask, src.redBits,
                   src.redShift, dst.redMask, dst.redBits, dst.redShift);
    PrepareChannel(&c.shiftLeft_[1], &c.shiftRight_[1], &c.mask_[1], src.greenMask, src.greenBits,
                   src.greenShift, dst.greenMask, dst.greenBits, dst.greenShift);
    PrepareChannel(&c.shiftLeft_[2], &c.shiftRight_[2], &c.mask_[2], src.blueMask, src.blueBits,
                   src.blueShift, dst.blueMask, dst.blueBits, dst.blueShift);
    // Shifting alone would turn a full 4-bit alpha into 0xF0 in 8 bits, not quite opaque. The
    // limit of 8 source bits keeps the index within table_.
    if (bothAlpha && src.alphaBits < dst.alphaBits && src.alphaBits < 8) {
        // A narrow alpha is stretched evenly: 1 bit becomes 0 or full.
        std::memset(c.table_, 0, sizeof c.table_);
        // Computed in 64 bits so that a 32-bit alpha field does not overflow. From 4 to 8 bits,
        // top is 255 and srcTop 15, so alpha 8 becomes 255 * 8 / 15 = 136 and alpha 15 becomes
        // 255.
        const uint64_t top = (uint64_t{1} << dst.alphaBits) - 1;
        const uint64_t srcTop = (uint64_t{1} << src.alphaBits) - 1;
        for (uint64_t i = 1; i <= srcTop; ++i)
            c.table_[i] = static_cast<uint32_t>((top * i / srcTop) << dst.alphaShift);
        c.alphaSourceMask_ = src.alphaMask;
        c.alphaSourceShift_ = static_cast<uint32_t>(src.alphaShift);
        K::Choose<K::Channels<K::AlphaTable>>(c, sb, db);
    } else if (bothAlpha) {
        PrepareChannel(&c.shiftLeft_[3], &c.shiftRight_[3], &c.mask_[3], src.alphaMask,
                       src.alphaBits, src.alphaShift, dst.alphaMask, dst.alphaBits, dst.alphaShift);
        K::Choose<K::Channels<K::AlphaMove>>(c, sb, db);
    } else {
        K::Choose<K::Channels<K::AlphaOpaque>>(c, sb, db);
    }
    return &c;
}

namespace {

// Samples the way Row does, but moves raw pixels without a converter.
template <int B>
void SampledCopy(uint8_t* d, const uint8_t* s, int n, uint32_t step) {
    uint64_t acc = 0;
    for (int i = 0; i < n; ++i, d += B, acc += step) Store<B>(d, Load<B>(s + (acc >> 16) * B));
}

}  // namespace

bool StretchBlit(ImageDesc& dst, const ImageDesc& src, const PixelConverter* converter) {
    // Also guards the divisions by the destination size further down.
    if (dst.width <= 0 || dst.height <= 0 || src.width <= 0 || src.height <= 0) return false;
    if (dst.format.IsBlockCompressed() || src.format.IsBlockCompressed()) return false;
    uint8_t* dstRow = dst.levels[0].data;
    const uint8_t* srcBase = src.levels[0].data;
    if (!dstRow || !srcBase) return false;
    const int sb = PixelBytes(src.format.bitsPerPixel);
    const int db = PixelBytes(dst.format.bitsPerPixel);
    // A converter made for other pixel sizes, or a copy between sizes, would run past the rows.
    if (converter) {
        // Without a converter only the pixel sizes are compared; that both layouts agree is up to
        // the caller.
        if (converter->SourceBytes() != sb || converter->DestinationBytes() != db) return false;
    } else if (sb != db || sb < 1 || sb > 4) {
        return false;
    }

    // Rounding down keeps the last sampled row inside the source. Stretching 2 rows to 3 gives a
    // step of 43690, and positions 0, 43690 and 87380 select rows 0, 0 and 1.
    const uint32_t stepY = static_cast<uint32_t>((uint64_t(src.height) << 16) / uint64_t(dst.height));
    const uint32_t stepX = static_cast<uint32_t>((uint64_t(src.width) << 16) / uint64_t(dst.width));
    const int64_t srcPitch = src.levels[0].pitch;
    const int64_t dstPitch = dst.levels[0].pitch;
    const int w = dst.width;
    uint64_t accY = 0;
    for (int y = 0; y < dst.height; ++y, accY += stepY, dstRow += dstPitch) {
        // Computed from the base for each row, since a source row may be repeated or skipped.
        const uint8_t* srcRow = srcBase + static_cast<int64_t>(accY >> 16) * srcPitch;
        if (converter) {
            // 0x10000 is a step of exactly 1.0, so source pixels are taken one after another and
            // the per-pixel position arithmetic can be left out.
            if (stepX == 0x10000)
                converter->ConvertRow(dstRow, srcRow, w);
            else
                converter->ConvertSampledRow(dstRow, srcRow, w, stepX);
        } else if (stepX == 0x10000) {
            switch (sb) {
                case 1: CopyRow8(dstRow, srcRow, w); break;
                case 2: CopyRow16(dstRow, srcRow, w); break;
                case 3: CopyRow24(dstRow, srcRow, w); break;
                default: CopyRow32(dstRow, srcRow, w); break;
            }
        } else {
            switch (sb) {
                case 1: SampledCopy<1>(dstRow, srcRow, w, stepX); break;
                case 2: SampledCopy<2>(dstRow, srcRow, w, stepX); break;
                case 3: SampledCopy<3>(dstRow, srcRow, w, stepX); break;
                default: SampledCopy<4>(dstRow, srcRow, w, stepX); break;
            }
        }
    }
    return true;
}

// In these four copies memmove allows the rows to overlap. The test on n stops a negative count
// from becoming a huge size_t, and the cast before multiplying keeps the byte count from
// overflowing int.
void CopyRow8(void* dst, const void* src, int n) {
    if (n > 0) std::memmove(dst, src, static_cast<size_t>(n));
}
void CopyRow16(void* dst, const void* src, int n) {
    if (n > 0) std::memmove(dst, src, static_cast<size_t>(n) * 2);
}
void CopyRow24(void* dst, const void* src, int n) {
    if (n > 0) std::memmove(dst, src, static_cast<size_t>(n) * 3);
}
void CopyRow32(void* dst, const void* src, int n) {
    if (n > 0) std::memmove(dst, src, static_cast<size_t>(n) * 4);
}

namespace {

// Repeats a pattern of whole pixels (its length a multiple of 8 bytes) over bytes of the row, in
// 8-byte words; the tail takes the pattern's first bytes.
void FillPattern(uint8_t* d, const uint8_t* pattern, size_t patternBytes, size_t bytes) {
    size_t done = 0;
    while (bytes - done >= patternBytes) {
        for (size_t k = 0; k < patternBytes; k += 8) std::memcpy(d + done + k, pattern + k, 8);
        done += patternBytes;
    }
    // done is a multiple of the pattern length, so the tail starts on a pixel boundary at the
    // pattern's first byte. Ten 3-byte pixels take one 24-byte pattern and then 6 bytes.
    std::memcpy(d + done, pattern, bytes - done);
}

}  // namespace

void FillRow16(void* dst, uint32_t value, int n) {
    if (n <= 0) return;
    // The multiplication repeats the pixel four times, 0x1234 becoming 0x1234123412341234. Without
    // the mask, higher bits of value would spill into the neighbouring copies.
    const uint64_t word = uint64_t{value & 0xFFFF} * 0x0001000100010001ull;
    uint8_t pattern[8];
    std::memcpy(pattern, &word, 8);
    FillPattern(static_cast<uint8_t*>(dst), pattern, 8, static_cast<size_t>(n) * 2);
}

void FillRow24(void* dst, uint32_t value, int n) {
    if (n <= 0) return;
    // 24 bytes is the shortest length that holds both whole 3-byte pixels and whole 8-byte words.
    uint8_t pattern[24];
    for (int i = 0; i < 8; ++i) {
        pattern[i * 3] = static_cast<uint8_t>(value);
        pattern[i * 3 + 1] = static_cast<uint8_t>(value >> 8);
        pattern[i * 3 + 2] = static_cast<uint8_t>(value >> 16);
    }
    FillPattern(static_cast<uint8_t*>(dst), pattern, 24, static_cast<size_t>(n) * 3);
}

void FillRow32(void* dst, uint32_t value, int n) {
    if (n <= 0) return;
    // Puts the same pixel in both halves of the word.
    const uint64_t word = uint64_t{value} * 0x0000000100000001ull;
    uint8_t pattern[8];
    std::memcpy(pattern, &word, 8);
    FillPattern(static_cast<uint8_t*>(dst), pattern, 8, static_cast<size_t>(n) * 4);
}
