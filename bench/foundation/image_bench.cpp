// Image decoding against stb_image (BMP, TGA) and libjpeg-turbo's own decompress loop (JPEG), and the
// stretch blit against a plain per-pixel loop, on the same data and sizes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include "foundation/files/file_stream.h"
#include "foundation/images/image_desc.h"
#include "foundation/images/image_files.h"
#include "foundation/images/pixel_convert.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Side of the generated pictures and of the blit targets. It has to stay a multiple of 32, because
// the compressed TGA rows are written in groups of 32 pixels.
constexpr int kSide = 1024;

// Low byte first, as BMP and TGA store numbers: 0x1234 becomes 34 12. Higher bits are cut off.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A smooth picture with some noise, so runs and JPEG blocks look like real content.
uint8_t Sample(int x, int y, int c) {
    // Hashes the position and channel in unsigned arithmetic, where overflow wraps by definition.
    // The same position always gives the same noise.
    const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                       static_cast<uint32_t>(c) * 83492791u;
    // The top four hash bits add noise of 0 to 15 to a slope. At x = 8, y = 8, c = 0 the slope is
    // (8 + 24) / 8 = 4, so the result is 4 to 19. Larger sums wrap at 256 through the cast.
    return static_cast<uint8_t>((x * (c + 1) + y * (3 - c)) / 8 + (h >> 28));
}

Bytes MakeBmp24() {
    Bytes b = {'B', 'M'};
    // BMP rows are padded to a multiple of four bytes. 1024 pixels take 3072 bytes, which needs no
    // padding, but another side length could.
    const int rowBytes = (kSide * 3 + 3) & ~3;
    // The pixels start after 54 bytes, a 14-byte file header and a 40-byte info header. The whole
    // file is 54 + 3072 * 1024 = 3,145,782 bytes.
    Put32(b, 54 + rowBytes * kSide);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, kSide);
    Put32(b, kSide);
    Put16(b, 1);
    Put16(b, 24);
    // These 24 zero bytes complete the info header. The first four say the pixels are
    // uncompressed.
    for (int i = 0; i < 6; ++i) Put32(b, 0);
    // A positive height means the bottom row is stored first, so y runs downwards.
    for (int y = kSide - 1; y >= 0; --y)
        for (int x = 0; x < rowBytes; ++x) b.push_back(x < kSide * 3 ? Sample(x / 3, y, x % 3) : 0);
    return b;
}

// Type 2 writes raw pixels; the only other type passed in is 10, the run-length form. The header
// comes to 18 bytes with no name and no palette, so the pixels follow it directly.
Bytes MakeTga(int type, int depth) {
    Bytes b = {0, 0, static_cast<uint8_t>(type)};
    Put16(b, 0);
    Put16(b, 0);
    b.push_back(0);
    Put32(b, 0);
    Put16(b, kSide);
    Put16(b, kSide);
    b.push_back(static_cast<uint8_t>(depth));
    // 0x20 puts the first row at the top, matching the loop below. 0x28 also declares eight alpha
    // bits, which the 32-bit pixels need.
    b.push_back(depth == 32 ? 0x28 : 0x20);
    const int bpp = depth / 8;
    for (int y = 0; y < kSide; ++y) {
        if (type == 2) {
            for (int x = 0; x < kSide; ++x)
                for (int c = 0; c < bpp; ++c) b.push_back(c == 3 ? 255 : Sample(x, y, c));
            continue;
        }
        // Runs of 16 equal pixels alternating with literals of 16, as in flat-shaded art.
        for (int x = 0; x < kSide; x += 32) {
            // The high bit marks a run and the low seven bits hold its length less one, so 15
            // means 16 pixels. One pixel value follows for the whole run.
            b.push_back(0x80 | 15);
            for (int c = 0; c < bpp; ++c) b.push_back(Sample(x, y, c) & 0xF0);
            // Without the high bit, 15 announces 16 separate pixels. They are taken from columns x
            // + 16 to x + 31, since the run covered the first 16.
            b.push_back(15);
            for (int i = 16; i < 32; ++i)
                for (int c = 0; c < bpp; ++c) b.push_back(Sample(x + i, y, c));
        }
    }
    return b;
}

Bytes MakeJpeg() {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // A null buffer and zero size make jpeg_mem_dest allocate and enlarge the output itself.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = kSide;
    c.image_height = kSide;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that has to be set first. The quality call then
    // changes the default tables and must come after this one.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    Bytes row(kSide * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < kSide * 3; ++x) row[x] = Sample(x / 3, static_cast<int>(c.next_scanline), x % 3);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // The pointer and size are final only after jpeg_finish_compress. The bytes are copied here
    // because the library's buffer belongs to the caller and is freed next.
    Bytes b(out, out + size);
    free(out);
    return b;
}

// Calls the reader twice per pass: with a null buffer to learn the byte count, then with a buffer
// of that size to decode. Both calls, the allocation and its clearing are timed. Nothing here
// moves the stream between the calls, so a reader must cope with being called again on the same
// stream.
template <class Reader>
void DecodeOurs(benchmark::State& state, const Bytes& file, Reader read) {
    FileStream stream;
    for (auto _ : state) {
        stream.OpenMemory(file.data(), static_cast<int32_t>(file.size()));
        ImageDesc desc;
        const int64_t count = read(stream, desc, nullptr);
        std::vector<uint8_t> buffer(static_cast<size_t>(count));
        if (read(stream, desc, buffer.data()) != count || count == 0) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    // Three bytes per pixel are counted for 32-bit files too. The reference does the same, so
    // rates compare within a pair.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 3);
}

void DecodeStb(benchmark::State& state, const Bytes& file) {
    for (auto _ : state) {
        int w, h, n;
        // The final 0 keeps the file's own channel count, so no channel conversion is timed.
        stbi_uc* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 0);
        if (!pixels) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 3);
}

// Each picture is made on first use and then shared by both sides of its pair. The call is an
// argument to the decode function, so making it falls outside the timed loop.
const Bytes& Bmp24() { static const Bytes b = MakeBmp24(); return b; }
const Bytes& Tga24() { static const Bytes b = MakeTga(2, 24); return b; }
const Bytes& Tga32() { static const Bytes b = MakeTga(2, 32); return b; }
const Bytes& TgaRle32() { static const Bytes b = MakeTga(10, 32); return b; }
const Bytes& Jpeg() { static const Bytes b = MakeJpeg(); return b; }

void BmpDecode24_ours(benchmark::State& s) { DecodeOurs(s, Bmp24(), ReadBmp); }
void BmpDecode24_ref(benchmark::State& s) { DecodeStb(s, Bmp24()); }
void TgaDecode24_ours(benchmark::State& s) { DecodeOurs(s, Tga24(), ReadTga); }
void TgaDecode24_ref(benchmark::State& s) { DecodeStb(s, Tga24()); }
void TgaDecode32_ours(benchmark::State& s) { DecodeOurs(s, Tga32(), ReadTga); }
void TgaDecode32_ref(benchmark::State& s) { DecodeStb(s, Tga32()); }
void TgaDecodeRle32_ours(benchmark::State& s) { DecodeOurs(s, TgaRle32(), ReadTga); }
void TgaDecodeRle32_ref(benchmark::State& s) { DecodeStb(s, TgaRle32()); }

void JpegDecode_ours(benchmark::State& s) { DecodeOurs(s, Jpeg(), ReadJpeg); }
// libjpeg-turbo's own loop: default parameters, one row at a time into an RGB image.
void JpegDecode_ref(benchmark::State& state) {
    const Bytes& file = Jpeg();
    for (auto _ : state) {
        jpeg_decompress_struct c;
        jpeg_error_mgr err;
        c.err = jpeg_std_error(&err);
        jpeg_create_decompress(&c);
        jpeg_mem_src(&c, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&c, TRUE);
        jpeg_start_decompress(&c);
        // The output sizes are filled in by jpeg_start_decompress, so the image cannot be
        // allocated earlier.
        const size_t stride = static_cast<size_t>(c.output_width) * c.output_components;
        std::vector<uint8_t> pixels(stride * c.output_height);
        while (c.output_scanline < c.output_height) {
            // jpeg_read_scanlines advances output_scanline, so each pass points at the next
            // unwritten row.
            JSAMPROW row = pixels.data() + c.output_scanline * stride;
            jpeg_read_scanlines(&c, &row, 1);
        }
        jpeg_finish_decompress(&c);
        jpeg_destroy_decompress(&c);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 3);
}

// Stretch blits: 640 x 480 onto 1024 x 1024, converting A8R8G8B8 to R5G6B5, and copying 32-bit.
struct StretchImages {
    // Creates both images and fills the source with opaque pixels. The struct owns the two blocks
    // and frees them in its destructor, so it must not be copied.
    StretchImages(const PixelFormat& dstFormat) {
        srcBlock = ImageCreate(src, pixelFormatA8R8G8B8, 640, 480, 1, true);
        dstBlock = ImageCreate(dst, dstFormat, kSide, kSide, 1, true);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const uint32_t v = 0xFF000000u | Sample(x, y, 0) << 16 | Sample(x, y, 1) << 8 | Sample(x, y, 2);
                // Rows are stepped by pitch and not by width * 4, as a row may be longer than its
                // pixels.
                std::memcpy(src.levels[0].data + y * src.levels[0].pitch + x * 4, &v, 4);
            }
    }
    ~StretchImages() {
        std::free(srcBlock);
        std::free(dstBlock);
    }
    ImageDesc src, dst;
    void* srcBlock;
    void* dstBlock;
};

void StretchBlitConvert_ours(benchmark::State& state) {
    StretchImages images(pixelFormatR5G6B5);
    PixelConverter storage;
    // The destination format comes first and the source format second.
    const PixelConverter* c = MakePixelConverter(pixelFormatR5G6B5, pixelFormatA8R8G8B8, nullptr, storage);
    for (auto _ : state) {
        StretchBlit(images.dst, images.src, c);
        benchmark::DoNotOptimize(images.dst.levels[0].data);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide);
}

void StretchBlitConvert_ref(benchmark::State& state) {
    StretchImages images(pixelFormatR5G6B5);
    const ImageDesc& s = images.src;
    ImageDesc& d = images.dst;
    for (auto _ : state) {
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) {
                // Picks the nearest source pixel, rounding down. x = 2 gives 2 * 640 / 1024 = 1,
                // and x = 1023 gives 639, so the source edge is not passed.
                const int sx = x * s.width / d.width, sy = y * s.height / d.height;
                uint32_t v;
                std::memcpy(&v, s.levels[0].data + sy * s.levels[0].pitch + sx * 4, 4);
                // Keeps the top 5, 6 and 5 bits of red, green and blue and drops alpha. 0xFF804020
                // gives 0x8000 | 0x0200 | 0x0004 = 0x8204.
                const uint16_t out = static_cast<uint16_t>((v >> 8 & 0xF800) | (v >> 5 & 0x07E0) | (v >> 3 & 0x001F));
                std::memcpy(d.levels[0].data + y * d.levels[0].pitch + x * 2, &out, 2);
            }
        benchmark::DoNotOptimize(d.levels[0].data);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide);
}

void StretchBlitCopy_ours(benchmark::State& state) {
    StretchImages images(pixelFormatA8R8G8B8);
    for (auto _ : state) {
        // Both images have the same format here, and no converter is passed.
        StretchBlit(images.dst, images.src, nullptr);
        benchmark::DoNotOptimize(images.dst.levels[0].data);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide);
}

void StretchBlitCopy_ref(benchmark::State& state) {
    StretchImages images(pixelFormatA8R8G8B8);
    const ImageDesc& s = images.src;
    ImageDesc& d = images.dst;
    for (auto _ : state) {
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) {
                const int sx = x * s.width / d.width, sy = y * s.height / d.height;
                std::memcpy(d.levels[0].data + y * d.levels[0].pitch + x * 4,
                            s.levels[0].data + sy * s.levels[0].pitch + sx * 4, 4);
            }
        benchmark::DoNotOptimize(d.levels[0].data);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide);
}

}  // namespace

BENCHMARK(BmpDecode24_ours)->Name("BmpDecode24/ours");
BENCHMARK(BmpDecode24_ref)->Name("BmpDecode24/ref");
BENCHMARK(TgaDecode24_ours)->Name("TgaDecode24/ours");
BENCHMARK(TgaDecode24_ref)->Name("TgaDecode24/ref");
BENCHMARK(TgaDecode32_ours)->Name("TgaDecode32/ours");
BENCHMARK(TgaDecode32_ref)->Name("TgaDecode32/ref");
BENCHMARK(TgaDecodeRle32_ours)->Name("TgaDecodeRle32/ours");
BENCHMARK(TgaDecodeRle32_ref)->Name("TgaDecodeRle32/ref");
BENCHMARK(JpegDecode_ours)->Name("JpegDecode/ours");
BENCHMARK(JpegDecode_ref)->Name("JpegDecode/ref");
BENCHMARK(StretchBlitConvert_ours)->Name("StretchBlitConvert/ours");
BENCHMARK(StretchBlitConvert_ref)->Name("StretchBlitConvert/ref");
BENCHMARK(StretchBlitCopy_ours)->Name("StretchBlitCopy/ours");
BENCHMARK(StretchBlitCopy_ref)->Name("StretchBlitCopy/ref");
