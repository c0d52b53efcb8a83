/*
 * Keeps a ring of tile textures in step with the visible part of a background picture and draws it
 * in two passes. Init or Resize builds the ring, and SetVisibleRect then chooses the tile range
 * and scale. DrawBaseLayer stores the picture offset, clears the touched flags, runs the upload
 * callback over the visible tiles and draws them at their minDepth. TouchRect, called after it,
 * marks tiles using that stored offset, and DrawDepthLayers redraws the marked ones for each
 * further depth index. Both passes leave the device in fixed render states, not in those they
 * found.
 */
#include "app/view/screen.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "app/view/background.h"
#include "app/textures/bitmap.h"
#include "app/draw/immediate_draw.h"
#include "foundation/images/pixel_convert.h"
#include "platform/render/render_device.h"

Screen screen;

namespace {

// The device the tile textures were made on: handles of another device are not released.
RenderDevice* textureDevice = nullptr;

int32_t ClampToInt(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Float to int towards zero, held inside the int range (NaN gives 0).
int64_t Truncate(float v) {
    if (std::isnan(v)) return 0;
    // As a float this limit is 2147483648, so every value that reaches the cast below fits an int;
    // casting one that does not is undefined.
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int64_t>(v);
}

// First tile of a picture coordinate: truncated towards zero, one less for negative coordinates.
int64_t FirstTile(int64_t at, int64_t tile) { return at / tile - (at < 0 ? 1 : 0); }
// Exclusive end, rounded up: with 64-pixel tiles 128 gives 2 and 130 gives 3. For negative
// coordinates the division rounds towards zero, so the range may be a tile too wide but not too
// narrow.
int64_t EndTile(int64_t at, int64_t tile) { return (at + tile - 1) / tile; }

int DepthIndex(int32_t k) { return std::clamp(k, 0, 255); }

// Eight words hold 256 bits: k = 70 is bit 6 of word 2. k must already lie in 0 to 255, as
// DepthIndex leaves it.
bool DepthBit(const uint32_t set[8], int k) { return (set[k >> 5] >> (k & 31)) & 1u; }

}  // namespace

Screen::~Screen() {
    // The device is gone by the time static objects are destroyed; only the records go.
    tiles.clear();
}

// Free also resets the scale, offset and converter, so set those after this call. True means the
// tile size was accepted; there may still be no textures, for instance without a device.
bool Screen::Init(int tileWidth, int tileHeight) {
    Free();
    if (tileWidth <= 0 || tileHeight <= 0) return false;
    tx = tileWidth;
    ty = tileHeight;
    Resize();
    return true;
}

void Screen::ReleaseTextures() {
    if (renderDevice && renderDevice == textureDevice)
        for (ScreenTile& tile : tiles)
            if (tile.texture) renderDevice->ReleaseTexture(tile.texture);
    // Handles are forgotten even when they were not released, so that none is later passed to a
    // device that did not make it.
    for (ScreenTile& tile : tiles) tile.texture = 0;
    textureDevice = nullptr;
}

void Screen::Free() {
    ReleaseTextures();
    tiles.clear();
    tiles.shrink_to_fit();
    width = height = tx = ty = columns = rows = 0;
    firstColumn = firstRow = endColumn = endRow = 0;
    textureFormatIndex = -1;
    offsetX = offsetY = 0;
    scaleX = scaleY = 1.0f;
    converter = nullptr;
}

void Screen::Resize() {
    width = renderDevice ? renderDevice->width : 0;
    height = renderDevice ? renderDevice->height : 0;
    if (tx <= 0 || ty <= 0) return;
    // Must come before the assign below, which overwrites the records holding the handles.
    ReleaseTextures();
    // Twice the screen width in tiles, rounded up, plus two: 800 pixels with 64-pixel tiles give
    // 1663 / 64 = 25, and 27 columns. The 64-bit sum cannot overflow.
    columns = ClampToInt((int64_t{tx} + 2 * int64_t{std::max(width, 0)} - 1) / tx + 2);
    rows = ClampToInt((int64_t{ty} + 2 * int64_t{std::max(height, 0)} - 1) / ty + 2);
    // Until the next SetVisibleRect the visible range is the whole ring. The scale is not
    // recomputed here either, so a new screen size needs that call too.
    endColumn = ClampToInt(int64_t{firstColumn} + columns);
    endRow = ClampToInt(int64_t{firstRow} + rows);
    // Fresh records hold kNone as their position, which makes the next base pass upload every
    // visible tile.
    tiles.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), ScreenTile{});

    // The upload copies the tiles' 32-bit pixels unconverted: the textures take them as they are.
    textureFormatIndex = -1;
    if (!renderDevice) return;
    const std::vector<PixelFormat>& formats = renderDevice->textureFormats;
    auto found = std::find(formats.begin(), formats.end(), pixelFormatA8R8G8B8);
    if (found == formats.end()) return;
    textureFormatIndex = static_cast<int32_t>(found - formats.begin());
    // The bitmap only supplies the size and format description for CreateTexture; its pixels are
    // not uploaded.
    std::unique_ptr<Bitmap> blank = NewBitmap(pixelFormatA8R8G8B8, tx, ty);
    if (!blank) return;
    textureDevice = renderDevice;
    for (ScreenTile& tile : tiles) tile.texture = renderDevice->CreateTexture(0, blank->desc, 1, 0);
}

void Screen::SetVisibleRect(int left, int top, int right, int bottom) {
    // A rectangle of no width or height has no scale (an infinite one would place every tile at a
    // coordinate that is no number): the last one stays.
    const int64_t w = int64_t{right} - left, h = int64_t{bottom} - top;
    // Screen pixels per picture pixel: 400 picture pixels across an 800-pixel screen give 2.
    if (w != 0) scaleX = static_cast<float>(width) / static_cast<float>(w);
    if (h != 0) scaleY = static_cast<float>(height) / static_cast<float>(h);
    if (tx <= 0 || ty <= 0) return;
    // The range is half open: left 100 and right 500 with 64-pixel tiles give columns 1 to 7,
    // endColumn being 8.
    firstColumn = ClampToInt(FirstTile(left, tx));
    firstRow = ClampToInt(FirstTile(top, ty));
    endColumn = ClampToInt(EndTile(right, tx));
    endRow = ClampToInt(EndTile(bottom, ty));
}

void Screen::InvalidateTiles() {
    // UploadBackgroundTile compares this position with the wanted one, so the mismatch forces an
    // upload. The textures themselves are kept.
    for (ScreenTile& tile : tiles) tile.x = tile.y = ScreenTile::kNone;
}

// A visible range wider than the grid wraps round the ring: the remainders keep every index inside
// the grid, which is the one guard the range needs.
ScreenTile& Screen::TileAt(int column, int row) {
    // With 27 columns, column 30 lands in slot 3 and column -1 in slot 26. The grid must not be
    // empty, or this divides by zero; the callers here check that first.
    int c = column % columns, r = row % rows;
    if (c < 0) c += columns;
    if (r < 0) r += rows;
    return tiles[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)];
}

void Screen::TouchRect(float x0, float y0, float x1, float y1) {
    if (tiles.empty() || tx <= 0 || ty <= 0) return;
    // The inverse of TileRect: at scale 2 and offset 10, screen x 300 is picture x 140, in column
    // 2 of 64-pixel tiles. Truncate also absorbs the infinity or NaN that a zero scale produces.
    const int64_t a0 = Truncate(x0 / scaleX - static_cast<float>(offsetX));
    const int64_t b0 = Truncate(y0 / scaleY - static_cast<float>(offsetY));
    const int64_t a1 = Truncate(x1 / scaleX - static_cast<float>(offsetX));
    const int64_t b1 = Truncate(y1 / scaleY - static_cast<float>(offsetY));
    // Limiting to the visible range bounds the loop and keeps a position outside it from wrapping
    // round and flagging the slot of another tile.
    const int64_t c0 = std::max<int64_t>(FirstTile(a0, tx), firstColumn);
    const int64_t r0 = std::max<int64_t>(FirstTile(b0, ty), firstRow);
    const int64_t c1 = std::min<int64_t>(EndTile(a1, tx), endColumn);
    const int64_t r1 = std::min<int64_t>(EndTile(b1, ty), endRow);
    for (int64_t r = r0; r < r1; ++r)
        for (int64_t c = c0; c < c1; ++c) TileAt(static_cast<int>(c), static_cast<int>(r)).touched = 1;
}

// The offset is in picture pixels and is scaled with the tile: column 2 of 64-pixel tiles at scale
// 2 and offset 10 spans 276 to 404.
void Screen::TileRect(int column, int row, float* x0, float* y0, float* x1, float* y1) const {
    *x0 = static_cast<float>(int64_t{column} * tx) * scaleX + scaleX * static_cast<float>(offsetX);
    *y0 = static_cast<float>(int64_t{row} * ty) * scaleY + scaleY * static_cast<float>(offsetY);
    *x1 = *x0 + static_cast<float>(tx) * scaleX;
    *y1 = *y0 + static_cast<float>(ty) * scaleY;
}

// Needs a device; both draw passes check for one first.
void Screen::RestoreFilters() {
    RenderDevice& d = *renderDevice;
    if (!d.driver || d.driver->level < 1) return;
    d.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    d.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    d.SetTextureStageState(0, D3DTSS_MIPFILTER,
                           (d.textureFilterCaps & (D3DPTFILTERCAPS_LINEARMIPLINEAR | D3DPTFILTERCAPS_MIPFLINEAR))
                               ? D3DTFP_LINEAR
                               : D3DTFP_POINT);
}

void Screen::DrawBaseLayer(UploadCallback upload, int ox, int oy) {
    offsetX = ox;
    offsetY = oy;
    if (tiles.empty()) return;
    for (int row = firstRow; row < endRow; ++row) {
        for (int column = firstColumn; column < endColumn; ++column) {
            // Uploads for the whole range finish before the first tile is drawn. Clearing the flag
            // here means a TouchRect made before this pass has no effect on the depth layers.
            ScreenTile& tile = TileAt(column, row);
            tile.touched = 0;
            if (upload) upload(tile, column, row);
        }
    }
    if (!renderDevice) return;
    RenderDevice& d = *renderDevice;
    d.SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
    d.SetRenderState(D3DRENDERSTATE_LASTPIXEL, 0);
    d.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    // The background replaces whatever depth the buffer holds, so the pass does not depend on
    // earlier contents under its tiles.
    d.SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
    // With wrapping, filtering at a tile's border would blend in texels from its opposite edge and
    // show seams.
    d.SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
    // At exactly one to one, point sampling reproduces the texels unblended.
    if (scaleX == 1.0f && scaleY == 1.0f) {
        d.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
        d.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
        d.SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_POINT);
    }
    for (int row = firstRow; row < endRow; ++row) {
        for (int column = firstColumn; column < endColumn; ++column) {
            const ScreenTile& tile = TileAt(column, row);
            float x0, y0, x1, y1;
            TileRect(column, row, &x0, &y0, &x1, &y1);
            d.SetTexture(0, tile.texture);
            DrawClippedScreenRect(x0, y0, x1, y1, background.depthZ[DepthIndex(tile.minDepth)]);
        }
    }
    d.SetRenderState(D3DRENDERSTATE_LASTPIXEL, 1);
    d.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
    d.SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
    d.SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
    RestoreFilters();
}

void Screen::DrawDepthLayers() {
    if (tiles.empty() || !renderDevice) return;
    RenderDevice& d = *renderDevice;
    const bool unscaled = scaleX == 1.0f && scaleY == 1.0f;
    d.SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
    d.SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1);
    d.SetRenderState(D3DRENDERSTATE_LASTPIXEL, 0);
    d.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    // A layer covers the scene only where its depth is at least as near as what was drawn there.
    d.SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
    d.SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
    if (unscaled) {
        // Unfiltered alpha is the exact depth index, so each pass draws just the pixels of its own
        // layer.
        d.SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_EQUAL);
        d.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
        d.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
        d.SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_POINT);
    } else {
        // Filtered alpha values between two indices still pass.
        d.SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    }
    for (int row = firstRow; row < endRow; ++row) {
        for (int column = firstColumn; column < endColumn; ++column) {
            const ScreenTile& tile = TileAt(column, row);
            if (!tile.touched) continue;
            float x0, y0, x1, y1;
            TileRect(column, row, &x0, &y0, &x1, &y1);
            d.SetTexture(0, tile.texture);
            const int last = DepthIndex(tile.maxDepth);
            // The base pass already drew minDepth, so the layers start one above it. With minDepth
            // 3, maxDepth 7 and bits 3, 5 and 7 set, only 5 and 7 are drawn.
            for (int k = DepthIndex(tile.minDepth) + 1; k <= last; ++k) {
                if (!DepthBit(tile.depthSet, k)) continue;
                // The index serves as both alpha reference and position in depthZ, tying the
                // pixels chosen to the depth written.
                d.SetRenderState(D3DRENDERSTATE_ALPHAREF, static_cast<uint32_t>(k));
                DrawClippedScreenRect(x0, y0, x1, y1, background.depthZ[k]);
            }
        }
    }
    d.SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
    d.SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 0);
    d.SetRenderState(D3DRENDERSTATE_LASTPIXEL, 1);
    d.SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
    d.SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_ALWAYS);
    d.SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
    RestoreFilters();
}

bool UploadBackgroundTile(ScreenTile& tile, int column, int row) {
    Background& bg = background;
    const uint8_t* record = nullptr;
    const Background* owner = nullptr;
    if (!bg.placements.empty()) {
        for (const BackgroundPlacement& p : bg.placements) {
            // Positions are relative to the placement: column 12 with tileX 10 asks for its column
            // 2. The first placement that returns a record wins.
            const int64_t c = int64_t{column} - p.tileX, r = int64_t{row} - p.tileY;
            // Checked in 64 bits, before the narrowing casts below.
            if (c < 0 || r < 0 || c > INT32_MAX || r > INT32_MAX) continue;
            record = p.background->GetTile(static_cast<int>(c), static_cast<int>(r));
            if (record) {
                owner = p.background;
                break;
            }
        }
    } else {
        record = bg.GetTile(column, row);
        owner = &bg;
    }
    // The dirty flags are those of the main background and use the overall position, even when the
    // record comes from a placement.
    const bool inGrid = !bg.dirtyTiles.empty() && column >= 0 && row >= 0 && column < bg.dirtyColumns &&
                        row < bg.dirtyRows;
    const size_t dirtyIndex = inGrid ? static_cast<size_t>(row) * bg.dirtyColumns + static_cast<size_t>(column) : 0;
    const bool changed = record && inGrid && bg.dirtyTiles[dirtyIndex];
    // The ring's saving: a slot already holding this position is uploaded again only when its
    // dirty flag is set.
    if (tile.x == column && tile.y == row && !changed) return true;

    tile.x = column;
    tile.y = row;
    tile.minDepth = tile.maxDepth = 0;
    std::memset(tile.depthSet, 0, sizeof tile.depthSet);
    ImageDesc locked;
    if (!renderDevice || !renderDevice->LockTexture(tile.texture, locked, 1)) return false;
    // Four bytes per pixel, so a 64 x 64 texture needs 16384 bytes after the record's header.
    const int64_t pixelBytes = int64_t{locked.width} * locked.height * 4;
    // A record too small for the texture (a tile size that changed since the load) is not read.
    if (record && pixelBytes + kBackgroundTileHeaderBytes > owner->tileRecordSize) record = nullptr;
    if (record) {
        // Cleared only once the record is known to be large enough to copy.
        if (inGrid) bg.dirtyTiles[dirtyIndex] = 0;
        const BackgroundTile header = BackgroundTile::Read(record);
        // Clamped because the draw passes use these values as indices.
        tile.minDepth = DepthIndex(header.minDepth);
        tile.maxDepth = DepthIndex(header.maxDepth);
        std::memcpy(tile.depthSet, header.depthSet, sizeof tile.depthSet);
        ImageDesc source;
        source.format = locked.format;
        source.width = locked.width;
        source.height = locked.height;
        source.levelCount = 1;
        source.levels[0].pitch = locked.width * 4;
        source.levels[0].data = const_cast<uint8_t*>(record) + kBackgroundTileHeaderBytes;
        // One copy is enough only without a converter and with tightly packed rows: a 64-pixel row
        // takes 256 bytes, and any other pitch goes through StretchBlit.
        if (!screen.converter && locked.levels[0].pitch == source.levels[0].pitch && locked.levels[0].data)
            std::memcpy(locked.levels[0].data, source.levels[0].data, static_cast<size_t>(pixelBytes));  // same rows
        else
            StretchBlit(locked, source, screen.converter);
    } else if (locked.levels[0].data) {
        // Black with depth index 0.
        for (int y = 0; y < locked.height; ++y)
            std::memset(locked.levels[0].data + static_cast<int64_t>(y) * locked.levels[0].pitch, 0,
                        static_cast<size_t>(locked.width) * static_cast<size_t>(locked.format.BytesPerPixel()));
    }
    renderDevice->UnlockTexture(tile.texture);
    return renderDevice->CommitTexture(tile.texture);
}
