// Loading a background: its description file, the tile file with the picture cut into screen tiles
// (built from the source images when it is missing), sub-backgrounds and their placements.

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "app/view/background.h"
#include "app/view/screen.h"
#include "foundation/system/command_line.h"
#include "foundation/logging/exception.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/pak_stream.h"
#include "foundation/images/pixel_convert.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"
#include "foundation/formats/key_table.h"

namespace {

// The statements of a background description file and the depth switch of its picture.
constexpr auto kBackgroundKeys = MakeKeyTable("background", "gui/backdrop/*.txt",
    "background",
    "-h",
    "bitmap",
    "gradient",
    "adjustfcp",
    "addbkg",
    "bkgpos");
const KeyTableRegistration kBackgroundKeysRegistered(kBackgroundKeys);

}  // namespace

namespace {

constexpr int kTileFileHeaderBytes = 24;
// Dirty grids never need to be larger than this many positions a side: only positions of the tile
// grid are ever flagged.
constexpr int64_t kMaxDirtySide = 4096;

// Rounds up for a positive b: 130 / 64 gives (130 + 63) / 64 = 3. For a negative a, truncation
// already rounds up: -100 / 64 gives -1.
int64_t CeilDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

// Assembles the bytes low first. A short read leaves zeros in the missing bytes, so callers must
// check the stream's status before using the value.
int32_t ReadInt32(Stream& stream) {
    uint8_t b[4] = {};
    stream.Read(b, 4);
    return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
}

void PutInt32(std::vector<uint8_t>& out, size_t at, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The form of a game path two spellings of the same file share: letters in lower case, one
// backslash between components.
std::string PathKey(const std::string& path) {
    std::string key;
    for (char c : path) {
        if (c == '/') c = '\\';
        // Drops leading and repeated separators: "Data//Gfx/A.txt" and "\data\gfx\a.txt" both
        // become "data\gfx\a.txt".
        if (c == '\\' && (key.empty() || key.back() == '\\')) continue;
        key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return key;
}

// A whole number as the C library's atoi reads it: blanks, a sign and the leading digits; 0 when no
// digit follows. It stops at the int range where atoi's result would be undefined.
int32_t LeadingInteger(const std::string& token) {
    const char* p = token.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int64_t value = 0;
    // Held at 2147483648, one above INT32_MAX, so that long digit strings cannot overflow and
    // -2147483648 can still be reached; the clamp below brings the positive case down to
    // INT32_MAX.
    for (; *p >= '0' && *p <= '9'; ++p) value = std::min<int64_t>(value * 10 + (*p - '0'), int64_t{INT32_MAX} + 1);
    return static_cast<int32_t>(std::clamp<int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX));
}

[[noreturn]] void LineError(const DescriptionReader& reader, const char* what) {
    FatalError("Background::Load() : %s\nfile \"%s\", line %d", what, reader.path.c_str(), reader.line);
}

}  // namespace

// The fields are copied in the machine's byte order, which matches the little-endian record on a
// little-endian processor. memcpy asks no alignment of the pointer.
BackgroundTile BackgroundTile::Read(const uint8_t* record) {
    BackgroundTile t;
    std::memcpy(&t.minDepth, record, 4);
    std::memcpy(&t.maxDepth, record + 4, 4);
    std::memcpy(t.depthSet, record + 8, 32);
    return t;
}

void BackgroundTile::Write(uint8_t* record) const {
    std::memcpy(record, &minDepth, 4);
    std::memcpy(record + 4, &maxDepth, 4);
    std::memcpy(record + 8, depthSet, 32);
}

// Records lie row by row: column 2 of row 1 in a grid 10 across is record 12, at byte 12 * 16424 =
// 197088 for 64 by 64 tiles. The pointer holds until tileData is replaced or cleared.
uint8_t* Background::GetTile(int column, int row) {
    if (tileData.empty() || column < 0 || row < 0 || column >= tilesAcross || row >= tilesDown) return nullptr;
    return tileData.data() + (static_cast<size_t>(row) * static_cast<size_t>(tilesAcross) + static_cast<size_t>(column)) *
                                 static_cast<size_t>(tileRecordSize);
}

// Builds the whole file in memory and writes it in one go. True does not promise a file: it is
// also returned when the result would be too large or the output path is refused, so LoadTiles
// ignores it and opens the file again to find out.
bool BuildBackgroundTileFile(const char* output, const char* picturePath, const char* depthPath, int tileWidth,
                             int tileHeight, bool fullDepth) {
    if (tileWidth <= 0 || tileHeight <= 0) return false;
    std::unique_ptr<Bitmap> picture = LoadBitmapFile(picturePath);
    // The picture is converted to A8R8G8B8 row by row straight into the tiles.
    PixelConverter storage;
    const PixelConverter* converter =
        MakePixelConverter(pixelFormatA8R8G8B8, picture->desc.format, picture->desc.palette, storage);
    if (!converter) FatalError("Could not load bitmap file \"%s\".", picturePath);
    std::unique_ptr<Bitmap> depth = LoadBitmapFile(depthPath);
    const ImageDesc& z = depth->desc;
    if (z.format.kind != PixelFormat::Paletted && !(z.format.kind == PixelFormat::Direct && z.format.bitsPerPixel > 23))
        return false;
    const ImageDesc& p = picture->desc;
    if (p.width != z.width || p.height != z.height)
        AssertFailed("pBitmap->sx == pZBuf->sx && pBitmap->sy == pZBuf->sy", "Background", 3103);

    // A picture of 640 by 480 in 64-pixel tiles gives 10 by 8 records, the last row half filled,
    // and 24 + 16424 * 80 = 1313944 bytes. The arithmetic is 64-bit so that the limit below sees
    // the true total.
    const int64_t across = CeilDiv(p.width, tileWidth), down = CeilDiv(p.height, tileHeight);
    const int64_t pixelBytes = int64_t{tileWidth} * tileHeight * 4;
    const int64_t recordSize = pixelBytes + kBackgroundTileHeaderBytes;
    const int64_t total = kTileFileHeaderBytes + recordSize * across * down;
    if (total > INT32_MAX) return true;  // larger than a stream can hold: nothing is written
    std::vector<uint8_t> file(static_cast<size_t>(total), 0);
    PutInt32(file, 0, p.width);
    PutInt32(file, 4, p.height);
    PutInt32(file, 8, tileWidth);
    PutInt32(file, 12, tileHeight);
    PutInt32(file, 16, static_cast<int32_t>(across));
    PutInt32(file, 20, static_cast<int32_t>(down));
    const int pictureBytes = p.format.BytesPerPixel(), zBytes = z.format.BytesPerPixel();
    // The depth index (the first byte of a depth pixel) goes into the alpha byte.
    const uint8_t mask = fullDepth ? 0xFF : 0xFC;
    uint8_t* record = file.data() + kTileFileHeaderBytes;
    for (int64_t row = 0; row < down; ++row) {
        // The record pointer advances with each column and is not reset per row, which gives the
        // file's row-by-row order.
        for (int64_t column = 0; column < across; ++column, record += recordSize) {
            uint8_t* pixels = record + kBackgroundTileHeaderBytes;
            const int64_t x0 = column * tileWidth, y0 = row * tileHeight;
            // Tiles at the right and bottom edges take only what the picture still has; the rest
            // of the record keeps the zeros of the file buffer.
            const int64_t w = std::min<int64_t>(tileWidth, p.width - x0);
            const int64_t h = std::min<int64_t>(tileHeight, p.height - y0);
            BackgroundTile t;
            t.minDepth = 255;
            t.maxDepth = 0;
            for (int64_t y = 0; y < h; ++y) {
                uint8_t* dst = pixels + y * tileWidth * 4;
                converter->ConvertRow(dst, p.levels[0].data + (y0 + y) * p.levels[0].pitch + x0 * pictureBytes,
                                      static_cast<int>(w));
                const uint8_t* zRow = z.levels[0].data + (y0 + y) * z.levels[0].pitch + x0 * zBytes;
                for (int64_t x = 0; x < w; ++x) {
                    const uint8_t d = zRow[x * zBytes] & mask;
                    // Must follow ConvertRow, which fills the whole pixel including the alpha byte
                    // that the depth index now replaces.
                    dst[x * 4 + 3] = d;
                    t.minDepth = std::min<int32_t>(t.minDepth, d);
                    t.maxDepth = std::max<int32_t>(t.maxDepth, d);
                    // Depth index 100 sets bit 4 of word 3.
                    t.depthSet[d >> 5] |= 1u << (d & 31);
                }
            }
            // Pixels beyond the picture are 0 and count with depth index 0.
            if (w < tileWidth || h < tileHeight) {
                t.minDepth = 0;
                t.depthSet[0] |= 1u;
            }
            t.Write(record);
        }
    }

    // Written beside the final name and renamed, so that an interrupted build leaves no partial
    // tile file behind. A file that cannot be created is no error: the load reports the missing file.
    std::string host;
    if (!IsSafeGamePath(output) || !ResolvePath(output, host)) return true;
    ReplaceFile(host, [&](Stream& stream) {
        stream.Write(file.data(), static_cast<int32_t>(file.size()));
        return true;
    });
    return true;
}

// Opens the tile file, building it once if that fails, then checks the header field by field
// before it sizes tileData. LoadNested relies on the picture size it stores in view and in
// bitmapHeight.
void Background::LoadTiles(const std::string& name, bool fullDepth, const DescriptionReader& reader) {
    PakStream stream;
    if (stream.Open(name.c_str(), 'r') != 0 || stream.status != Stream::kUsable) {
        stream.Close();
        // Build the tile file from the source images: data\... comes from data_src\....
        std::string source = name.compare(0, 4, "data") == 0 ? "data_src" + name.substr(4) : name;
        std::string picture = source, depth = source;
        const size_t dot = source.rfind('.');
        if (dot != std::string::npos) {
            // From data\a.bin the sources are data_src\a.tga for the picture and data_src\a_g.tga
            // for the depth.
            picture = source.substr(0, dot + 1) + "tga";
            depth = source.substr(0, dot) + "_g.tga";
        }
        BuildBackgroundTileFile(name.c_str(), picture.c_str(), depth.c_str(), 64, 64, fullDepth);
        if (stream.Open(name.c_str(), 'r') != 0 || stream.status != Stream::kUsable)
            FatalError("Could not open \"%s\".", reader.path.c_str());
    }
    // The reads must keep the order of the header fields; one status check after the sixth covers
    // them all.
    const int32_t width = ReadInt32(stream), height = ReadInt32(stream);
    const int32_t tw = ReadInt32(stream), th = ReadInt32(stream);
    bitmapWidth = width;
    bitmapHeight = height;
    view.sx = width;
    view.sy = height;
    const int32_t across = ReadInt32(stream), down = ReadInt32(stream);

    // Sizes are checked before anything is allocated: a damaged header must not ask for more
    // memory than the file holds.
    auto damaged = [&](const char* what) {
        FatalError("Background::Load() : damaged tile file \"%s\" (%s)\nfile \"%s\", line %d", name.c_str(), what,
                   reader.path.c_str(), reader.line);
    };
    if (stream.status != Stream::kUsable) damaged("header cut short");
    if (tw != screen.tx || th != screen.ty) AssertFailed("tx == screen.tx && ty == screen.ty", "Background", 1058);
    // The upper bound keeps a record at no more than 4096 * 4096 * 4 + 40 = 67108904 bytes, which
    // fits tileRecordSize.
    if (tw <= 0 || th <= 0 || tw > 4096 || th > 4096) damaged("tile size");
    if (width <= 0 || height <= 0) damaged("picture size");
    if (across <= 0 || down <= 0 || across != CeilDiv(width, tw) || down != CeilDiv(height, th))
        damaged("tile count does not match the picture size");
    const int64_t recordSize = int64_t{tw} * th * 4 + kBackgroundTileHeaderBytes;
    const int64_t available = std::max<int64_t>(int64_t{stream.Size()} - kTileFileHeaderBytes, 0);
    // Dividing the available bytes, instead of multiplying the counts by the record size first,
    // avoids overflow with huge counts; once this passes, the product below is no larger than the
    // file.
    if (int64_t{across} * down > available / recordSize) damaged("shorter than its tiles");
    const int64_t bytes = recordSize * across * down;
    tileRecordSize = static_cast<int32_t>(recordSize);
    tilesAcross = across;
    tilesDown = down;
    tileData.assign(static_cast<size_t>(bytes), 0);
    stream.Read(tileData.data(), static_cast<int32_t>(bytes));
    if (stream.status != Stream::kUsable) damaged("read error");
}

void Background::Load(const char* path, RenderDevice& device) {
    std::vector<std::string> loading;
    LoadNested(path, device, loading);
}

// Reads statements in file order, then prepares the view and depth from what they left. An addbkg
// runs this method to its end, view.Apply included, before the parent continues, so the outermost
// background applies its view last and its camera is the one left on the device.
void Background::LoadNested(const char* path, RenderDevice& device, std::vector<std::string>& loading) {
    Free();
    // Free keeps the view, so the previous description's camera is cleared here.
    view = CameraView();
    if (std::strlen(path) > kBackgroundMaxPathLength)
        FatalError("Background::Load() : path longer than %zu characters: \"%s\"", kBackgroundMaxPathLength, path);
    PakStream stream;
    if (stream.Open(path, 'r') != 0 || stream.status != Stream::kUsable) FatalError("Could not open \"%s\".", path);
    descriptionPath = path;
    clearColour = 0xFF000000u;
    // On the list while its statements are read and taken off after them, so two addbkg statements
    // in a row may name the same file while a cycle is still caught.
    loading.push_back(PathKey(path));

    DescriptionReader reader(stream, path);
    CameraStatements values;
    float adjustfcp = 0.0f;
    const PixelFormat backBuffer = BackBufferFormat(device);
    while (reader.NextLine()) {
        const std::string& key = reader.Keyword();
        if (key == kBackgroundKeys("background")) {
            // The optional -h moves the name to the second argument. It matters only if the tile
            // file has to be built: depth indices then keep all 8 bits.
            const bool fullDepth = reader.Argument(1) == kBackgroundKeys("-h");
            const size_t at = fullDepth ? 2 : 1;
            const std::string name = reader.Argument(at);
            reader.ExpectEnd(at + 1);
            LoadTiles(name, fullDepth, reader);
        } else if (key == kBackgroundKeys("bitmap")) {
            const std::string name = reader.Argument(1);
            reader.ExpectEnd(2);
            if (name.empty()) continue;
            std::unique_ptr<Bitmap> image = LoadBitmapFile(name.c_str());
            if (image->desc.format != backBuffer) {
                image = ConvertBitmap(image->desc, backBuffer);
                if (!image) FatalError("Could not load bitmap file \"%s\".", name.c_str());
            }
            bitmap = std::move(image);
        } else if (key == kBackgroundKeys("gradient")) {
            const std::string name = reader.Argument(1);
            reader.ExpectEnd(2);
            if (name.empty()) continue;
            depthBitmap = LoadBitmapFile(name.c_str());
            // The pixels must stay indices, because PrepareWholeBitmaps turns them into buffer
            // values through depthValues.
            if (depthBitmap->desc.format.kind != PixelFormat::Paletted)
                FatalError("Invalid surface format (required PAL8, file \"%s\")", name.c_str());
        } else if (key == kBackgroundKeys("adjustfcp")) {
            adjustfcp = reader.Number(1);
            reader.ExpectEnd(2);
        } else if (key == kBackgroundKeys("addbkg")) {
            const std::string name = reader.Argument(1);
            reader.ExpectEnd(2);
            if (subBackgrounds.size() >= static_cast<size_t>(kBackgroundMaxSubBackgrounds))
                LineError(reader, "more than 100 addbkg statements");
            // A description that adds itself, directly or through others, would be read forever.
            if (std::find(loading.begin(), loading.end(), PathKey(name)) != loading.end()) {
                const std::string what = "addbkg \"" + name + "\" is already being loaded";
                LineError(reader, what.c_str());
            }
            // Held by pointer, so the addresses that placements keep stay valid when the vector
            // grows.
            subBackgrounds.push_back(std::make_unique<Background>());
            subBackgrounds.back()->LoadNested(name.c_str(), device, loading);
        } else if (key == kBackgroundKeys("bkgpos")) {
            // The number is converted without any check: a word is 0, this background.
            const int32_t n = LeadingInteger(reader.Argument(1));
            reader.ExpectEnd(2);
            if (placements.size() >= static_cast<size_t>(kBackgroundMaxPlacements))
                LineError(reader, "more than 1024 bkgpos statements");
            // Numbers count from 1 and cover the addbkg statements read so far, so an addbkg must
            // precede the bkgpos that names it; 0 is this background.
            if (n < 0 || static_cast<size_t>(n) > subBackgrounds.size()) {
                const std::string what = "bkgpos " + std::to_string(n) + " names no addbkg background";
                LineError(reader, what.c_str());
            }
            BackgroundPlacement placement;
            placement.background = n == 0 ? this : subBackgrounds[static_cast<size_t>(n) - 1].get();
            if (!placements.empty()) {
                // Each placement goes below the one before it.
                const BackgroundPlacement& previous = placements.back();
                // Uses bitmapHeight, which LoadTiles sets, so the previous background's tiles must
                // be loaded by now. Below a picture 480 high placed at 0, y is 480 and tileY
                // rounds 7.5 up to 8 for 64-pixel tiles. x stays 0.
                const int64_t y = int64_t{previous.y} + previous.background->bitmapHeight;
                placement.y = static_cast<int32_t>(std::clamp<int64_t>(y, 0, INT32_MAX));
                const int64_t tx = screen.tx > 0 ? screen.tx : 64, ty = screen.ty > 0 ? screen.ty : 64;
                placement.tileX = static_cast<int32_t>(CeilDiv(placement.x, tx));
                placement.tileY = static_cast<int32_t>(CeilDiv(placement.y, ty));
            }
            placements.push_back(placement);
        } else if (!ReadCameraStatement(reader, view, values, true)) {
            reader.UnknownKeyword();
        }
    }
    loading.pop_back();

    // The view is set over the whole screen; the dirty grid, the depth table and the whole bitmaps
    // are not prepared.
    if (cameraOnly) {
        view.left = 0;
        view.top = 0;
        view.right = device.width;
        view.bottom = device.height;
        view.sx = view.right - view.left;
        view.sy = view.bottom - view.top;
        view.scale = values.scale;
        view.Apply(device);
        return;
    }

    const int64_t tx = screen.tx > 0 ? screen.tx : 64, ty = screen.ty > 0 ? screen.ty : 64;
    if (!tileData.empty()) {
        // One flag per tile position of the view, at least as many as the tile grid has, so that
        // each tile can be flagged. A view 1000000 wide with 64-pixel tiles would need 15625
        // columns and is cut to 4096, unless the tiles themselves go further.
        dirtyColumns = static_cast<int32_t>(
            std::max<int64_t>(std::min(CeilDiv(view.sx, tx), std::max<int64_t>(kMaxDirtySide, tilesAcross)), tilesAcross));
        dirtyRows = static_cast<int32_t>(
            std::max<int64_t>(std::min(CeilDiv(view.sy, ty), std::max<int64_t>(kMaxDirtySide, tilesDown)), tilesDown));
        dirtyTiles.assign(static_cast<size_t>(dirtyColumns) * static_cast<size_t>(dirtyRows), 0);
    }
    if (view.parallel) {
        if (view.sx == 0) AssertFailed("cs.sx", "Background", 1468);
        if (view.sy == 0) AssertFailed("cs.sy", "Background", 1469);
        view.scale = values.scale;
    } else {
        ComputeCameraFromStatements(view, values);
        // Must come before adjustfcp is taken off: near 10, far 1000 and adjustfcp 5 give a
        // depthRange of 990 and a near plane of 5, and BuildDepthTable spreads the indices over
        // the 990.
        depthRange = view.farClip - view.nearClip;
        view.nearClip -= adjustfcp;
        if (bitmap) {
            if (view.sx == 0) view.sx = bitmap->desc.width;
            if (view.sy == 0) view.sy = bitmap->desc.height;
        }
    }
    view.left = 0;
    view.top = 0;
    view.right = device.width;
    view.bottom = device.height;
    // Comes before BuildDepthTable, which reads the projection and view matrices from the device.
    // A failure there is tolerated and leaves depthZ at 0.
    view.Apply(device);
    BuildDepthTable(device);
    const bool old2dSwitch = FindSwitch("-old2d") != 0;
    if (screen.textureFormatIndex < 0) old2dMode = 1;
    if (old2dMode || (device.driver && device.driver->level == 0) || old2dSwitch) {
        PrepareWholeBitmaps(device);
        // PrepareWholeBitmaps reads the tiles, so they are released only afterwards, and with
        // -old2d they are kept beside the bitmaps. After the release GetTile returns null.
        if (!old2dSwitch) {
            tileData.clear();
            tileData.shrink_to_fit();
        }
    }
}
