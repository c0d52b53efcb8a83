// Pre-rendered backgrounds on the Null device.
// - ScreenUpload: the worst case of the base pass, every visible tile of a 1024 x 768 screen uploaded
//   again (after an invalidation) and drawn; the reference copies each tile's rows straight into its
//   locked texture and draws it, without the ring, placements or dirty tiles.
// - BuildTileFile: a tile file built from a 2048 x 2048 picture (24-bit TGA) and depth image (8-bit
//   TGA) and written; the reference cuts the same tiles pixel by pixel from the loaded images and
//   writes them with an output file stream.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/view/background.h"
#include "app/textures/bitmap.h"
#include "app/shell/display_mode.h"
#include "app/draw/immediate_draw.h"
#include "app/view/screen.h"
#include "foundation/math/fast_math.h"
#include "platform/path_resolver.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"

namespace {

// Times two pairs of benchmarks that share one lazily built state. State() makes a temporary data
// folder, a Null device and the source images, and sets the globals that the timed code reads, so
// each benchmark calls it before its loop. The upload pair then has FillBackground write synthetic
// tile records into the global background and draws them through the global screen. The file pair
// needs only the two images in the folder and turns them into tile files there.
struct Setup {
    std::filesystem::path folder;
    std::unique_ptr<RenderDevice> device;
};

// Writes the low byte first whatever the host's byte order: 2048 (0x800) becomes the bytes 00 08
// 00 00.
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}

// The lambda runs once, on the first call, and later calls return the same object, so its cost
// stays outside the timed loops.
Setup& State() {
    static Setup setup = [] {
        Setup s;
        std::string pattern = (std::filesystem::temp_directory_path() / "veltor_bench_background_XXXXXX").string();
        // mkdtemp replaces the X characters inside pattern itself, so from here on the string
        // holds the real folder name.
        if (!mkdtemp(pattern.data())) std::abort();
        s.folder = pattern;
        SetDataRoot(pattern);
        InitMathTables();
        NullBackendConfig config = DefaultNullBackendConfig();
        config.trace = false;
        s.device = std::make_unique<RenderDevice>(std::make_unique<NullBackend>(config));
        if (!s.device->Init()) std::abort();
        RenderDriver* tl = s.device->drivers->next;
        for (int i = 0; i < tl->modeCount; ++i)
            if (tl->modes[i].width == 1024 && tl->modes[i].bits == 32) s.device->SetVideoMode(nullptr, tl, i, 1);
        // The static setup keeps ownership of the device; the global is only a borrowed pointer to
        // it.
        renderDevice = s.device.get();
        CreateSharedVertexBuffers();
        // Tiles of 64 x 64 match the records of FillBackground: 1024 / 64 = 16 across and 768 / 64
        // = 12 down.
        screen.Init(64, 64);

        // Sources of 2048 x 2048: a 24-bit picture and an 8-bit colour-mapped depth image.
        const int side = 2048;
        // The first twelve bytes of a TGA header, type 2 being uncompressed true colour. The
        // braced list keeps the zero bytes, which a string literal would end at.
        std::string picture = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        picture += static_cast<char>(side & 0xFF);
        picture += static_cast<char>(side >> 8);
        picture += static_cast<char>(side & 0xFF);
        picture += static_cast<char>(side >> 8);
        picture += static_cast<char>(24);
        // Bit 0x20 puts the origin at the top left, so the rows follow from the top down.
        picture += static_cast<char>(0x20);
        // Type 1 is a colour-mapped image; its map has 256 entries (bytes 0 and 1, low byte first)
        // of 24 bits.
        std::string depth = {0, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0};
        // Bytes 12 to 15 of the picture's header are its width and height, so both images get the
        // same size.
        depth += picture.substr(12, 4);
        depth += static_cast<char>(8);
        depth += static_cast<char>(0x20);
        // A grey ramp: entry i is the colour (i, i, i), so an index and its grey level are the
        // same number.
        for (int i = 0; i < 256; ++i) depth += std::string(3, static_cast<char>(i));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // TGA stores blue, green, red. The casts keep the low byte, so the pattern repeats
                // every 256 pixels.
                picture += static_cast<char>(x);
                picture += static_cast<char>(y);
                picture += static_cast<char>(x ^ y);
                // Slanted bands of slowly changing depth: x = 70, y = 50 gives 10 + 10 = 20, and
                // sums above 255 wrap round.
                depth += static_cast<char>((x / 7 + y / 5) & 0xFF);
            }
        // Each stream is a temporary that closes at the end of its statement, so both files are
        // complete before a benchmark loads them.
        std::ofstream(s.folder / "pic.tga", std::ios::binary) << picture;
        std::ofstream(s.folder / "pic_g.tga", std::ios::binary) << depth;
        ClearPathCache();
        return s;
    }();
    return setup;
}

// A background of 1024 x 768 whose tiles hold two depth indices each.
void FillBackground() {
    background.Free();
    const int across = 16, down = 12, tx = 64;
    // 64 x 64 pixels of 4 bytes are 16384 bytes, and the header comes in front of them.
    background.tileRecordSize = tx * tx * 4 + kBackgroundTileHeaderBytes;
    background.tilesAcross = across;
    background.tilesDown = down;
    background.bitmapWidth = 1024;
    background.bitmapHeight = 768;
    background.tileData.assign(static_cast<size_t>(background.tileRecordSize) * across * down, 0);
    for (int t = 0; t < across * down; ++t) {
        uint8_t* record = background.tileData.data() + static_cast<size_t>(t) * background.tileRecordSize;
        BackgroundTile header;
        header.minDepth = 8;
        header.maxDepth = 12;
        // The set has one bit per depth index. It and the two limits must agree with the top bytes
        // of the pixels written below, 0x08 and 0x0C.
        header.depthSet[0] = (1u << 8) | (1u << 12);
        header.Write(record);
        for (int i = 0; i < tx * tx; ++i) {
            // Depth sits in the top byte and colour in the lower 24 bits. The largest colour is
            // 191 * 977 + 4095 = 190702, well below 2^24, so it cannot spill into the depth.
            uint32_t p = (i & 1 ? 0x0C000000u : 0x08000000u) | static_cast<uint32_t>(t * 977 + i);
            std::memcpy(record + kBackgroundTileHeaderBytes + i * 4, &p, 4);
        }
    }
    // A larger index gives a smaller z: index 0 is 1.0 and index 8 is 0.96875.
    for (int k = 0; k < 256; ++k) background.depthZ[k] = 1.0f - static_cast<float>(k) / 256.0f;
}

void BM_ScreenUpload_ours(benchmark::State& state) {
    State();
    FillBackground();
    screen.SetVisibleRect(0, 0, 1024, 768);
    for (auto _ : state) {
        screen.InvalidateTiles();
        screen.DrawBaseLayer(UploadBackgroundTile, 0, 0);
    }
    // An item is one tile, 192 per iteration, counted alike in both versions so that their rates
    // compare.
    state.SetItemsProcessed(state.iterations() * 16 * 12);
}

void BM_ScreenUpload_ref(benchmark::State& state) {
    State();
    FillBackground();
    screen.SetVisibleRect(0, 0, 1024, 768);
    RenderDevice& d = *renderDevice;
    for (auto _ : state) {
        for (int row = 0; row < 12; ++row)
            for (int column = 0; column < 16; ++column) {
                ScreenTile& tile = screen.TileAt(column, row);
                const uint8_t* record = background.GetTile(column, row);
                ImageDesc locked;
                // A tile whose texture cannot be locked is neither copied nor drawn.
                if (!d.LockTexture(tile.texture, locked, 1)) continue;
                // Source rows are packed at 256 bytes (64 pixels of 4), while the texture's rows
                // lie pitch bytes apart, so the copy goes row by row.
                for (int y = 0; y < 64; ++y)
                    std::memcpy(locked.levels[0].data + y * locked.levels[0].pitch,
                                record + kBackgroundTileHeaderBytes + y * 256, 256);
                d.UnlockTexture(tile.texture);
                d.CommitTexture(tile.texture);
                d.SetTexture(0, tile.texture);
                // Index 8 is the minDepth that FillBackground gives each tile, so the whole tile
                // is drawn at that one z.
                DrawClippedScreenRect(column * 64.0f, row * 64.0f, column * 64.0f + 64.0f, row * 64.0f + 64.0f,
                                      background.depthZ[8]);
            }
    }
    state.SetItemsProcessed(state.iterations() * 16 * 12);
}

void BM_BuildTileFile_ours(benchmark::State& state) {
    State();
    for (auto _ : state) {
        // The bare file names depend on the data root that State() set to the temporary folder.
        bool built = BuildBackgroundTileFile("out.bkg", "pic.tga", "pic_g.tga", 64, 64, false);
        benchmark::DoNotOptimize(built);
    }
}

void BM_BuildTileFile_ref(benchmark::State& state) {
    Setup& s = State();
    for (auto _ : state) {
        std::unique_ptr<Bitmap> picture = LoadBitmapFile("pic.tga");
        std::unique_ptr<Bitmap> depth = LoadBitmapFile("pic_g.tga");
        const ImageDesc& p = picture->desc;
        const ImageDesc& z = depth->desc;
        // Rounds up so that a partial tile at the edge still counts: 2048 gives 32 tiles, 2049
        // would give 33.
        const int across = (p.width + 63) / 64, down = (p.height + 63) / 64;
        std::string file;
        for (int v : {p.width, p.height, 64, 64, across, down}) Put32(file, static_cast<uint32_t>(v));
        std::vector<uint32_t> pixels(64 * 64);
        for (int row = 0; row < down; ++row)
            for (int column = 0; column < across; ++column) {
                // The limits start reversed, so the first pixel sets both.
                int minDepth = 255, maxDepth = 0;
                uint32_t set[8] = {};
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x) {
                        const int px = column * 64 + x, py = row * 64 + y;
                        // Pixels beyond the picture's edge stay 0 and still enter the limits and
                        // the set as depth 0.
                        uint32_t value = 0;
                        if (px < p.width && py < p.height) {
                            const uint8_t* c = p.levels[0].data + py * p.levels[0].pitch + px * 3;
                            // The mask clears the two low bits, so depths are multiples of 4: 23
                            // becomes 20.
                            const uint32_t d = z.levels[0].data[py * z.levels[0].pitch + px] & 0xFCu;
                            value = d << 24 | uint32_t{c[2]} << 16 | uint32_t{c[1]} << 8 | c[0];
                        }
                        pixels[y * 64 + x] = value;
                        const int d = static_cast<int>(value >> 24);
                        minDepth = std::min(minDepth, d);
                        maxDepth = std::max(maxDepth, d);
                        // The upper bits of the depth pick the word and the lower five the bit:
                        // depth 72 sets bit 8 of word 2.
                        set[d >> 5] |= 1u << (d & 31);
                    }
                // A tile is written as two limits, eight set words and the pixels: 40 + 16384 =
                // 16424 bytes.
                Put32(file, static_cast<uint32_t>(minDepth));
                Put32(file, static_cast<uint32_t>(maxDepth));
                for (uint32_t w : set) Put32(file, w);
                file.append(reinterpret_cast<const char*>(pixels.data()), pixels.size() * 4);
            }
        std::ofstream(s.folder / "ref.bkg", std::ios::binary | std::ios::trunc) << file;
    }
}

}  // namespace

BENCHMARK(BM_ScreenUpload_ours)->Name("ScreenUpload/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenUpload_ref)->Name("ScreenUpload/ref")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildTileFile_ours)->Name("BuildTileFile/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildTileFile_ref)->Name("BuildTileFile/ref")->Unit(benchmark::kMillisecond);
