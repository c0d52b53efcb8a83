// The background's depth: the projected depth of each depth index (computed through Direct3D's own
// vertex transformation) and the depth-buffer value it draws as, the whole-bitmap preparation that
// turns tiles into a picture and a depth image of the buffers' formats, and the animation frames
// that scripts paint over a loaded background.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/view/background.h"
#include "app/view/screen.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/fast_math.h"
#include "foundation/images/pixel_convert.h"
#include "platform/render/direct3d_device.h"
#include "platform/render/render_device.h"

// LoadNested sets this to 1 when screen.textureFormatIndex is negative and does not set it back,
// so later loads take the whole-bitmap path too.
uint8_t old2dMode = 0;

namespace {

float Length(const Vec3& v) { return FastSqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The unit vector from a to b, or zero when they coincide.
Vec3 Direction(const Vec3& a, const Vec3& b) {
    Vec3 d = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float length = Length(d);
    if (!(length > 0.0f) || !std::isfinite(length)) return Vec3{0.0f, 0.0f, 0.0f};
    d.Scale(1.0f / length);
    return d;
}

Vec3 Along(const Vec3& p, const Vec3& d, float t) { return Vec3{p.x + d.x * t, p.y + d.y * t, p.z + d.z * t}; }

// A tile record's pixels as an image.
ImageDesc TileImage(uint8_t* record, int tx, int ty) {
    // The image borrows the record's memory: drawing into it changes tileData, and resizing that
    // vector leaves it dangling.
    ImageDesc image;
    image.format = pixelFormatA8R8G8B8;
    image.width = tx;
    image.height = ty;
    image.levelCount = 1;
    image.levels[0].pitch = tx * 4;
    image.levels[0].data = record + kBackgroundTileHeaderBytes;
    return image;
}

// The tile columns or rows an image at `at` of that length covers: [*first, *end).
void CoveredRange(int at, int length, int tile, int count, int* first, int* end) {
    // An image at 100 of length 50 over tiles of 64 starts in tile 100 / 64 = 1 and ends before
    // tile (100 + 50 + 63) / 64 = 3. Outside the grid the end is not above the first, and the
    // callers' loops do nothing.
    int64_t f = at / tile;
    if (at < 0) f -= 1;
    int64_t e = (int64_t{at} + length + tile - 1) / tile;
    *first = static_cast<int>(std::max<int64_t>(f, 0));
    *end = static_cast<int>(std::min<int64_t>(e, count));
}

}  // namespace

// Spreads 256 points along the view axis in world space and has ProcessVertices project them with
// the device's current matrices, so the view must be applied first. An early return leaves all
// zeros.
bool Background::BuildDepthTable(RenderDevice& device) {
    std::fill(std::begin(depthZ), std::end(depthZ), 0.0f);
    void* escape = nullptr;
    if (device.QueryInterface(IID_IDirect3DDevice7, &escape) != 0 || !escape) return false;
    auto* d3dDevice = static_cast<Direct3DDevice7*>(escape);
    Direct3D7* d3d = nullptr;
    if (d3dDevice->GetDirect3D(&d3d) != D3D_OK || !d3d) return false;
    // Source points are three floats (x, y, z), destination points four (x, y, z, rhw); the
    // strides in the loops below depend on it.
    Direct3DVertexBuffer7* source = nullptr;
    Direct3DVertexBuffer7* destination = nullptr;
    if (d3d->CreateVertexBuffer(D3DFVF_XYZ, 256, D3DVBCAPS_SYSTEMMEMORY, &source) != D3D_OK) return false;
    if (d3d->CreateVertexBuffer(D3DFVF_XYZRHW, 256, D3DVBCAPS_SYSTEMMEMORY, &destination) != D3D_OK) {
        source->Release();
        return false;
    }
    device.SetWorldMatrix(identityMatrix);

    // Projected space back to the world: the view axis from the near plane (z = far plane value)
    // to the far plane (z = -1).
    Mat34 m, inverse;
    Mat34Multiply(&m, device.projMatrix, device.viewMatrix);
    if (Mat3Inverse(m.rot, &inverse.rot)) {
        // Inverting p' = R * p + t gives a translation of minus the inverse of R applied to t.
        Vec3 t = m.pos;
        inverse.rot.Transform(&t);
        inverse.pos = {-t.x, -t.y, -t.z};
    } else {
        inverse.pos = {0.0f, 0.0f, 0.0f};
    }
    Vec3 a = {0.0f, 0.0f, device.farPlane}, b = {0.0f, 0.0f, -1.0f};
    inverse.Transform(&a);
    inverse.Transform(&b);
    if (view.parallel) {
        // The probed range runs from the back to the front of the depth gradient.
        const Vec3 d = Direction(b, a);
        // d points from the far end b to the near end a, so both ends move inward: 100 apart with
        // differences of 10 and 5, they end 85 apart.
        const Vec3 na = Along(a, d, -std::fabs(view.cf - view.gf));
        b = Along(b, d, std::fabs(view.cb - view.gb));
        a = na;
    } else if (depthRange != 0.0f) {
        // Measured from the far end by the depthRange that LoadNested took before adjustfcp moved
        // nearClip, so that shift does not stretch the depth indices.
        a = Along(b, Direction(b, a), depthRange);
    }

    void* data = nullptr;
    source->Lock(&data);
    auto* points = static_cast<float*>(data);
    for (int i = 0; i < 256; ++i) {
        // Index 0 has t = 1 and lies at b, the far end; index 255 has t = 0 and lies at a; index
        // 51 has t = 0.8.
        const float t = static_cast<float>(255 - i) / 255.0f;
        points[i * 3 + 0] = a.x + (b.x - a.x) * t;
        points[i * 3 + 1] = a.y + (b.y - a.y) * t;
        points[i * 3 + 2] = a.z + (b.z - a.z) * t;
    }
    source->Unlock();
    const bool transformed =
        destination->ProcessVertices(D3DVOP_TRANSFORM, 0, 256, source, 0, d3dDevice, 0) == D3D_OK;
    if (transformed) {
        destination->Lock(&data);
        const auto* out = static_cast<const float*>(data);
        for (int i = 0; i < 256; ++i) {
            const float z = out[i * 4 + 2];
            // NaN is tested first because std::clamp would let it through.
            depthZ[i] = std::isnan(z) ? 0.0f : std::clamp(z, 0.0f, 1.0f);
        }
        destination->Unlock();
    }
    destination->Release();
    source->Release();
    return transformed;
}

// Draws one point per depth index along the top screen row, point i at x = i with depth depthZ[i],
// then reads those 256 pixels from the locked depth buffer. Both buffers are cleared on the way,
// so call it before drawing a frame.
bool Background::ReadDepthValues(RenderDevice& device) {
    depthFormat = PixelFormat{};
    std::fill(std::begin(depthValues), std::end(depthValues), 0u);
    if (!BuildDepthTable(device) || device.depthBits < 16 || device.width < 256 || device.height < 1) return false;
    device.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    if (!device.BeginScene()) return false;
    device.SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    device.SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
    // Each point must be written whatever depth is already there; the usual comparison returns
    // below even when no vertices could be locked.
    device.SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
    device.SetTexture(0, 0);
    int start = 0;
    ScreenVertex* v = LockScreenVertices(256, &start);
    if (v) {
        for (int i = 0; i < 256; ++i) v[i] = {static_cast<float>(i), 0.0f, depthZ[i], 1.0f, 0u, 0.0f, 0.0f};
        UnlockAndDraw(screenVertexBuffer, D3DPT_POINTLIST, start, 256);
    }
    device.SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
    device.EndScene();
    if (!v) return false;

    ImageDesc locked;
    if (!device.LockDepthBuffer(locked, 0)) return false;
    const int bits = locked.format.bitsPerPixel;
    if (locked.width >= 256 && locked.levels[0].data) {
        for (int i = 0; i < 256; ++i) {
            // A 32-bit pixel is kept whole, including bits that are not depth. Pixel sizes other
            // than 32 and 16 leave zeros, which makes the result false.
            if (bits == 32) {
                std::memcpy(&depthValues[i], locked.levels[0].data + i * 4, 4);
            } else if (bits == 16) {
                uint16_t value;
                std::memcpy(&value, locked.levels[0].data + i * 2, 2);
                depthValues[i] = value;
            }
        }
    }
    depthFormat = locked.format;
    device.UnlockDepthBuffer();
    return std::any_of(std::begin(depthValues), std::end(depthValues), [](uint32_t d) { return d != 0; });
}

void Background::PrepareWholeBitmaps(RenderDevice& device) {
    // Without buffer values a depth image cannot be used, so it is dropped; a picture from a
    // bitmap statement stays and the tiles are not unpacked.
    if (!ReadDepthValues(device)) {
        depthBitmap.reset();
        return;
    }
    if (depthBitmap) depthBitmap = ExpandPalettedBitmap(depthBitmap->desc, depthFormat, depthValues);
    if (tileData.empty() || bitmap || depthBitmap) return;
    const int tx = screen.tx, ty = screen.ty;
    // Pixels are addressed by screen.tx and screen.ty, so the records must have that size: 64 by
    // 64 gives 64 * 64 * 4 + 40 = 16424 bytes.
    if (tx <= 0 || ty <= 0 || int64_t{tx} * ty * 4 + kBackgroundTileHeaderBytes != tileRecordSize) return;

    bitmap = NewBitmap(BackBufferFormat(device), bitmapWidth, bitmapHeight);
    depthBitmap = NewBitmap(depthFormat, bitmapWidth, bitmapHeight);
    PixelConverter storage;
    const PixelConverter* converter =
        bitmap ? MakePixelConverter(bitmap->desc.format, pixelFormatX8R8G8B8, nullptr, storage) : nullptr;
    const int depthBits = depthFormat.bitsPerPixel;
    for (int row = 0; row < tilesDown; ++row) {
        for (int column = 0; column < tilesAcross; ++column) {
            uint8_t* record = GetTile(column, row);
            ImageDesc tile = TileImage(record, tx, ty);
            tile.format = pixelFormatX8R8G8B8;  // the depth index in the alpha byte is no colour
            // Edge tiles are cut at the picture's edge on both sides, so the copy is one to one.
            ImageDesc target;
            if (bitmap && converter) {
                MakeSubImage(target, bitmap->desc, column * tx, row * ty, tx, ty);
                if (target.width > 0) {
                    // In a picture 100 wide, the second 64-pixel tile has a target 36 wide;
                    // cutting the source to 36 too keeps the blit from shrinking it.
                    tile.width = target.width;
                    tile.height = target.height;
                    StretchBlit(target, tile, converter);
                }
            }
            if (!depthBitmap || (depthBits != 32 && depthBits != 16)) continue;
            MakeSubImage(target, depthBitmap->desc, column * tx, row * ty, tx, ty);
            for (int y = 0; y < target.height; ++y) {
                const uint8_t* src = record + kBackgroundTileHeaderBytes + static_cast<size_t>(y) * tx * 4;
                uint8_t* dst = target.levels[0].data + static_cast<int64_t>(y) * target.levels[0].pitch;
                for (int x = 0; x < target.width; ++x) {
                    const uint32_t value = depthValues[src[x * 4 + 3]];
                    if (depthBits == 32) {
                        std::memcpy(dst + x * 4, &value, 4);
                    } else {
                        const uint16_t low = static_cast<uint16_t>(value);
                        std::memcpy(dst + x * 2, &low, 2);
                    }
                }
            }
        }
    }
    if (depthBits != 32 && depthBits != 16) depthBitmap.reset();
}

// The frame is meant for this one position: in tile mode the covered tiles' depth headers are
// widened here, or the frame takes its depth from them, and DrawAnimFrame leaves the headers
// alone.
std::unique_ptr<Bitmap> Background::LoadAnimFrame(const char* path, int x, int y) {
    std::unique_ptr<Bitmap> image = LoadBitmapFile(path);
    if (tileData.empty() || bitmap) {
        // Whole-bitmap mode: the frame in the picture's format, with a depth image from its alpha.
        std::unique_ptr<Bitmap> companion;
        if (image->desc.format.alphaMask != 0 && depthBitmap) {
            // The alpha bytes serve as indices into depthValues. They are taken before the frame
            // is converted to the target format, which may have no alpha.
            const PixelFormat alphaOnly = MakeDirectFormat(8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 8, 0);
            std::unique_ptr<Bitmap> alpha = ConvertBitmap(image->desc, alphaOnly);
            if (alpha) companion = ExpandPalettedBitmap(alpha->desc, depthFormat, depthValues);
        }
        PixelFormat target = bitmap ? bitmap->desc.format
                                    : (renderDevice ? BackBufferFormat(*renderDevice) : pixelFormatX8R8G8B8);
        if (image->desc.format != target) {
            image = ConvertBitmap(image->desc, target);
            if (!image) return nullptr;
        }
        image->companion = std::move(companion);
        return image;
    }

    // Tile mode: the frame in the tiles' format, its alpha bytes being depth indices.
    if (!renderDevice || screen.textureFormatIndex < 0 ||
        screen.textureFormatIndex >= static_cast<int>(renderDevice->textureFormats.size()))
        return nullptr;
    const PixelFormat format = renderDevice->textureFormats[static_cast<size_t>(screen.textureFormatIndex)];
    // The loop below edits alpha as one byte at alphaShift / 8 of a 4-byte pixel, so other layouts
    // are refused.
    if (format.alphaBits != 8 || format.bitsPerPixel != 32 || format.alphaShift % 8 != 0) return nullptr;
    const int tx = screen.tx, ty = screen.ty;
    if (tx <= 0 || ty <= 0 || int64_t{tx} * ty * 4 + kBackgroundTileHeaderBytes != tileRecordSize) return nullptr;
    bool alpha;
    if (image->desc.format != format) {
        // Read before converting, because the tile format has alpha bits even when the file
        // brought none.
        alpha = image->desc.format.alphaMask != 0;
        image = ConvertBitmap(image->desc, format);
        if (!image) return nullptr;
    } else {
        alpha = format.alphaBits != 0;
    }

    BackgroundTile frameDepth;
    frameDepth.minDepth = 255;
    frameDepth.maxDepth = 0;
    ImageDesc& f = image->desc;
    if (alpha) {
        const int byte = format.alphaShift / 8;
        for (int row = 0; row < f.height; ++row) {
            uint8_t* p = f.levels[0].data + static_cast<int64_t>(row) * f.levels[0].pitch;
            for (int col = 0; col < f.width; ++col) {
                uint8_t& a = p[col * 4 + byte];
                // Depth is kept to multiples of 4: 203 becomes 200 and sets bit 200 & 31 = 8 of
                // word 200 >> 5 = 6.
                a &= 0xFC;
                frameDepth.minDepth = std::min<int32_t>(frameDepth.minDepth, a);
                frameDepth.maxDepth = std::max<int32_t>(frameDepth.maxDepth, a);
                frameDepth.depthSet[a >> 5] |= 1u << (a & 31);
            }
        }
    }
    int c0, c1, r0, r1;
    CoveredRange(x, f.width, tx, tilesAcross, &c0, &c1);
    CoveredRange(y, f.height, ty, tilesDown, &r0, &r1);
    for (int row = r0; row < r1; ++row) {
        for (int column = c0; column < c1; ++column) {
            uint8_t* record = GetTile(column, row);
            if (alpha) {
                // The range and set only grow. Each covered tile gets the whole frame's depths,
                // even if just a corner of the frame falls on it.
                BackgroundTile t = BackgroundTile::Read(record);
                t.minDepth = std::min(t.minDepth, frameDepth.minDepth);
                t.maxDepth = std::max(t.maxDepth, frameDepth.maxDepth);
                for (int i = 0; i < 8; ++i) t.depthSet[i] |= frameDepth.depthSet[i];
                t.Write(record);
            } else {
                const ImageDesc tile = TileImage(record, tx, ty);
                // A frame without alpha copies the depth of the tiles beneath, so painting it
                // leaves the depth as it was at this moment. For x = 100 and tiles of 64 the
                // offset is 36 in column 1 and -28 in column 2.
                CopyAlphaFromTile(f, tile, x - column * tx, y - row * ty);
            }
        }
    }
    return image;
}

void Background::DrawAnimFrame(const Bitmap& frame, int x, int y) {
    if (!tileData.empty() && !bitmap) {
        const int tx = screen.tx, ty = screen.ty;
        if (tx <= 0 || ty <= 0 || int64_t{tx} * ty * 4 + kBackgroundTileHeaderBytes != tileRecordSize) return;
        int c0, c1, r0, r1;
        CoveredRange(x, frame.desc.width, tx, tilesAcross, &c0, &c1);
        CoveredRange(y, frame.desc.height, ty, tilesDown, &r0, &r1);
        for (int row = r0; row < r1; ++row) {
            for (int column = c0; column < c1; ++column) {
                if (column < dirtyColumns && row < dirtyRows)
                    dirtyTiles[static_cast<size_t>(row) * dirtyColumns + column] = 1;
                ImageDesc tile = TileImage(GetTile(column, row), tx, ty);
                BlitBitmap(tile, frame.desc, x - column * tx, y - row * ty);
            }
        }
    } else if (bitmap) {
        BlitBitmap(bitmap->desc, frame.desc, x, y);
        // Drawn at the same place so that depth and picture agree; a frame without companion
        // leaves the depth image unchanged.
        if (frame.companion && depthBitmap) BlitBitmap(depthBitmap->desc, frame.companion->desc, x, y);
    }
}
