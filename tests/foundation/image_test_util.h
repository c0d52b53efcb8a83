/*
 * Builds BMP, RDS and JPEG files and TGA headers as byte vectors, and runs image readers over
 * them. The Make functions put numbers down low byte first through Put16 and Put32, while JPEG
 * data comes from libjpeg; tests may patch or cut the result before use. A MemoryFile takes the
 * vector and opens a stream on it. Decode then calls a reader twice on that stream, first for the
 * size and then with a buffer, and hands back a descriptor together with the buffer it points
 * into.
 */
#pragma once
// Small image files built in memory for the reader tests, and a stream over them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include "foundation/files/file_stream.h"
#include "foundation/images/image_desc.h"

using Bytes = std::vector<uint8_t>;

// Low byte first on any host. Bits above 15 are dropped, so 0x12345 is stored as 45 23.
inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void Append(Bytes& b, std::initializer_list<uint8_t> bytes) { b.insert(b.end(), bytes); }

// A read stream over a copy of the bytes.
struct MemoryFile {
    explicit MemoryFile(Bytes bytes) : data(std::move(bytes)) {
        // data() of an empty vector may be null, so an empty file gets the address of a literal
        // and length 0.
        stream.OpenMemory(data.empty() ? reinterpret_cast<const uint8_t*>("") : data.data(),
                          static_cast<int32_t>(data.size()));
    }
    // Declared before the stream, so it is destroyed after it and the bytes outlast their reader.
    Bytes data;
    FileStream stream;
};

// Runs the two-call protocol; the image stays valid as long as the object.
struct DecodedImage {
    ImageDesc desc;
    int64_t count = 0;
    // The pointers in desc lead into this heap block. Moving the object keeps them right because
    // the block moves along; the desc of a copy would still point into the source's buffer.
    std::vector<uint8_t> buffer;
    // For block formats the pitch is the byte count of the whole level, so only y = 0 makes sense
    // there.
    const uint8_t* Row(int y, int level = 0) const { return desc.levels[level].data + y * desc.levels[level].pitch; }
};

// read takes (stream, desc, buffer) and returns a byte count; 0 or less means refused and leaves
// the buffer empty. ADD_FAILURE is used because gtest's ASSERT macros need a function returning
// void.
template <class Reader>
DecodedImage Decode(Stream& stream, Reader read) {
    DecodedImage image;
    const int32_t start = stream.Tell();
    image.count = read(stream, image.desc, nullptr);
    if (stream.Tell() != start) ADD_FAILURE() << "size query moved the stream";
    if (image.count <= 0) return image;
    // A nonzero fill, so that bytes the reader fails to write cannot pass for zeros.
    image.buffer.assign(static_cast<size_t>(image.count), 0xCD);
    const int64_t again = read(stream, image.desc, image.buffer.data());
    if (again != image.count) ADD_FAILURE() << "second call returned " << again << " not " << image.count;
    return image;
}

// BMP with the 54-byte header. rows: top row first, each row's pixels without padding.
inline Bytes MakeBmp(int width, int height, int bits, const std::vector<Bytes>& rowsTopFirst,
                     const std::vector<uint32_t>& palette = {}, uint32_t coloursUsed = 0,
                     uint32_t compression = 0) {
    Bytes b = {'B', 'M'};
    Put32(b, 0);       // file size, not examined
    Put32(b, 0);       // reserved
    Put32(b, 54 + static_cast<uint32_t>(palette.size()) * 4);  // pixel offset, not examined
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(width));
    Put32(b, static_cast<uint32_t>(height));
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(bits));
    Put32(b, compression);
    Put32(b, 0);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, coloursUsed);
    Put32(b, 0);
    for (uint32_t c : palette) Put32(b, c);
    // Rows are stored bottom up. With height -1, y starts at -2 and no row is looked up, so
    // rowsTopFirst may be empty.
    for (int y = height - 1; y >= 0; --y) {
        // Copied so that it can be padded to a multiple of 4: 9 bytes become 12.
        Bytes row = rowsTopFirst[static_cast<size_t>(y)];
        while (row.size() % 4) row.push_back(0);
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// Writes the 18 header bytes only; ID, map and pixel bytes are left to the caller.
inline Bytes MakeTgaHeader(int type, int width, int height, int depth, int descriptor, int idLength = 0,
                           int mapLength = 0, int mapEntryBits = 0) {
    Bytes b = {static_cast<uint8_t>(idLength), static_cast<uint8_t>(mapLength ? 1 : 0),
               static_cast<uint8_t>(type)};
    Put16(b, 0);
    Put16(b, static_cast<uint32_t>(mapLength));
    b.push_back(static_cast<uint8_t>(mapEntryBits));
    Put32(b, 0);
    Put16(b, static_cast<uint32_t>(width));
    Put16(b, static_cast<uint32_t>(height));
    b.push_back(static_cast<uint8_t>(depth));
    b.push_back(static_cast<uint8_t>(descriptor));
    return b;
}

// 14 values of 4 bytes, 56 in all, which fixes the offsets of whatever follows in MakeRds.
inline void PutFormat(Bytes& b, const PixelFormat& f) {
    for (int32_t v : {f.bitsPerPixel, f.kind, int32_t(f.redMask), f.redBits, f.redShift, int32_t(f.greenMask),
                      f.greenBits, f.greenShift, int32_t(f.blueMask), f.blueBits, f.blueShift,
                      int32_t(f.alphaMask), f.alphaBits, f.alphaShift})
        Put32(b, static_cast<uint32_t>(v));
}

// RDS with a whole chain; level i's bytes are (i + 1) repeated, the table as given or computed.
inline Bytes MakeRds(const PixelFormat& f, int width, int height, int levels, std::vector<int32_t> table = {}) {
    // Tests patch by offset: format at 8, width at 64, height at 68, level count at 72, level
    // table from 76.
    Bytes b = {'R', 'D', 'S', ' '};
    Put32(b, 0);
    PutFormat(b, f);
    Put32(b, static_cast<uint32_t>(width));
    Put32(b, static_cast<uint32_t>(height));
    Put32(b, static_cast<uint32_t>(levels));
    const bool blocks = f.IsBlockCompressed();
    // An entry is the byte count of the whole level for block kinds and of one row otherwise. DXT5
    // at 16 x 8 gives 4 * 2 * 16 = 128; R5G6B5 at width 4 gives 8.
    if (table.empty()) {
        for (int i = 0; i < levels; ++i) {
            const int w = width >> i, h = height >> i;
            if (blocks)
                table.push_back(std::max(1, w / 4) * std::max(1, h / 4) * (f.kind == PixelFormat::Dxt1 ? 8 : 16));
            else
                table.push_back(static_cast<int32_t>(ImageRowPitch(int64_t{w} * f.BytesPerPixel())));
        }
    }
    // Written exactly as given, so a test can plant a negative or oversized entry.
    for (int32_t e : table) Put32(b, static_cast<uint32_t>(e));
    if (f.kind == PixelFormat::Paletted)
        for (uint32_t i = 0; i < 256; ++i) Put32(b, 0x80000000 | i);
    for (int i = 0; i < levels; ++i) {
        // A negative entry yields no pixels instead of a huge size_t. A table passed in needs at
        // least one entry per level.
        const int64_t entry = std::max<int64_t>(0, table[static_cast<size_t>(i)]);
        const size_t bytes = static_cast<size_t>(blocks ? entry : entry * std::max(0, height >> i));
        b.insert(b.end(), bytes, static_cast<uint8_t>(i + 1));
    }
    return b;
}

// A JPEG written by libjpeg; pixels are width x height x components samples, top row first.
inline Bytes MakeJpeg(int width, int height, int components, J_COLOR_SPACE space, const Bytes& pixels,
                      int quality = 100) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // Must be set before jpeg_create_compress, which already reports errors through it. The
    // standard handler ends the process on a fatal error.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With out null, libjpeg allocates the buffer and enlarges it as needed; out and size are
    // final only after jpeg_finish_compress.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = components;
    c.in_color_space = space;
    // Picks its defaults from in_color_space, so that must be set already. It also fills in the
    // sampling factors, so they can be changed only afterwards.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (space == JCS_RGB) {
        // No chroma subsampling, so exact colours survive at full quality.
        for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + c.next_scanline * width * components;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // jpeg_destroy_compress does not release the output buffer; it is copied here and then freed.
    Bytes b(out, out + size);
    free(out);
    return b;
}
