// The fog of war over the location's map picture: one alpha texel per terrain cell, 255 hidden and 0
// revealed, in a device texture the map widget draws over the picture; and the fog-of-war texture
// drawn over the terrain's ground.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/shell/device_surfaces.h"
#include "app/textures/load_pending_textures.h"
#include "app/draw/render_state_string.h"
#include "app/textures/texture_manager.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/math/fast_math.h"
#include "foundation/images/image_desc.h"
#include "foundation/draw/texture_ref.h"
#include "level/level_object_manager.h"
#include "models/objects/game_object.h"
#include "models/objects/level_object.h"
#include "platform/render/direct_draw.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "world/location/location.h"
#include "world/terrain/terrain_node.h"

namespace {

// Opaque black: the top byte is alpha 255 and the colour bytes are 0, so changing only the alpha
// later keeps the fog black.
constexpr uint32_t kHidden = 0xFF000000u;
// One cell covers 8 x 8 pixels of the map picture, which sets both the smallest picture allowed
// and the size of the fog layer.
constexpr int kPixelsPerCell = 8;
constexpr int kFadeCells = 4;     // the ring that fades beyond the revealed disc
constexpr int kHeroRadius = 3;    // cells revealed around the hero every frame
constexpr char kFogTag[] = "map";

DirectDrawSurface7* Surface(void* layer) { return static_cast<DirectDrawSurface7*>(layer); }

// The layer's texels while it is locked; no texels when it is busy (or has lost its device).
class LockedLayer {
public:
    // Locks only when the surface, the device and the texture handle all exist and level 0 has
    // data. Callers must test the object before touching texels, because a failed lock leaves no
    // memory to write to.
    explicit LockedLayer(void* layer) {
        DirectDrawSurface7* surface = Surface(layer);
        if (!surface || !renderDevice) return;
        handle_ = surface->TextureHandle();
        if (handle_ && renderDevice->LockTexture(handle_, image_, 0) && image_.levels[0].data) locked_ = true;
    }
    ~LockedLayer() {
        // Unlocks only what this object locked, so every early return in a caller gives the
        // texture back exactly once.
        if (locked_ && renderDevice) renderDevice->UnlockTexture(handle_);
    }
    // A copy would unlock the same texture a second time, so copying is forbidden.
    LockedLayer(const LockedLayer&) = delete;
    LockedLayer& operator=(const LockedLayer&) = delete;

    explicit operator bool() const { return locked_; }
    int Width() const { return image_.width; }
    int Height() const { return image_.height; }
    // Rows are stepped by the pitch in bytes, which can exceed width * 4, and only then indexed as
    // 32-bit texels. There is no bounds check: column and row must stay within Width() and
    // Height().
    uint32_t& Texel(int column, int row) {
        uint8_t* line = image_.levels[0].data + static_cast<ptrdiff_t>(row) * image_.levels[0].pitch;
        return reinterpret_cast<uint32_t*>(line)[column];
    }
    uint8_t Alpha(int column, int row) { return static_cast<uint8_t>(Texel(column, row) >> 24); }
    // Replaces the top byte and keeps the colour. The alpha must be 0..255, as higher bits would
    // be shifted out.
    void SetAlpha(int column, int row, uint32_t alpha) {
        uint32_t& texel = Texel(column, row);
        texel = (texel & 0x00FFFFFFu) | (alpha << 24);
    }

private:
    int handle_ = 0;
    ImageDesc image_;
    bool locked_ = false;
};

// Takes the pointer by reference so that the owner's field becomes null and a second call does
// nothing.
void FreeChunk(Chunk*& chunk) {
    if (!chunk) return;
    chunk->Free();
    delete chunk;
    chunk = nullptr;
}

}  // namespace

// Loads the map picture and builds a fully hidden layer for it. The previous picture and layer go
// first, so after a failure the location has neither.
bool Location::LoadFogMap(const char* pictureName) {
    ReleaseFogMap();
    if (!pictureName || !*pictureName) return false;
    fogMapTexture = textureManager.GetTexture(0, pictureName);
    // The width and height are read just below, so the pending load has to run before the size
    // test.
    LoadPendingTextures();
    // The picture must cover the whole grid at 8 pixels a cell: 100 cells need at least 800
    // pixels. A larger picture is accepted.
    const bool bigEnough = fogMapTexture->width >= cellsX * kPixelsPerCell &&
                           fogMapTexture->height >= cellsZ * kPixelsPerCell;
    if (fogMapTexture->width <= 0 || fogMapTexture->height <= 0 || !bigEnough || !CreateFogSurface()) {
        ReleaseFogMap();
        return false;
    }
    // The span of one cell in texture coordinates: a picture 1024 pixels wide gives 8 / 1024 =
    // 0.0078125.
    fogScale[0] = static_cast<float>(kPixelsPerCell) / static_cast<float>(fogMapTexture->width);
    fogScale[1] = static_cast<float>(kPixelsPerCell) / static_cast<float>(fogMapTexture->height);
    return true;
}

// Makes a new layer with every texel hidden, replacing an existing one. It needs the map picture,
// since the layer takes its size from there.
bool Location::CreateFogSurface() {
    if (fogSurface) Surface(fogSurface)->Release();
    fogSurface = nullptr;
    if (!fogMapTexture || fogMapTexture->width < kPixelsPerCell || fogMapTexture->height < kPixelsPerCell)
        return false;
    DDSurfaceDesc2 desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.caps = DDSCAPS_TEXTURE;
    // The size follows the picture, not the grid: 1024 x 768 pixels give 128 x 96 texels even if
    // the grid has fewer cells. Code that walks the layer therefore has to respect both sizes.
    desc.width = static_cast<uint32_t>(fogMapTexture->width / kPixelsPerCell);
    desc.height = static_cast<uint32_t>(fogMapTexture->height / kPixelsPerCell);
    desc.pixelFormat.flags = DDPF_RGB | DDPF_ALPHAPIXELS;
    desc.pixelFormat.rgbBitCount = 32;
    desc.pixelFormat.rBitMask = 0xFF0000u;
    desc.pixelFormat.gBitMask = 0xFF00u;
    desc.pixelFormat.bBitMask = 0xFFu;
    desc.pixelFormat.alphaBitMask = 0xFF000000u;
    fogSurface = CreateDeviceSurface(desc);
    if (!fogSurface) return false;
    LockedLayer layer(fogSurface);
    // A layer that cannot be filled would hold undefined fog, so it is given up and the call
    // fails.
    if (!layer) {
        Surface(fogSurface)->Release();
        fogSurface = nullptr;
        return false;
    }
    for (int row = 0; row < layer.Height(); ++row)
        for (int column = 0; column < layer.Width(); ++column) layer.Texel(column, row) = kHidden;
    return true;
}

// Both pointers are cleared after release, so this can be called again or before anything was
// loaded.
void Location::ReleaseFogMap() {
    if (fogMapTexture) textureManager.ReleaseTexture(fogMapTexture);
    fogMapTexture = nullptr;
    if (fogSurface) Surface(fogSurface)->Release();
    fogSurface = nullptr;
}

void Location::ReleaseSecondMapTexture() {
    if (fogMapTexture2) textureManager.ReleaseTexture(fogMapTexture2);
    fogMapTexture2 = nullptr;
}

// Clears a disc of radius cells and fades the fog in the ring around it. A negative radius does
// nothing, while 0 still fades the four cells around the point.
void Location::Reveal(float x, float z, int radius) {
    if (!fogSurface || radius < 0) return;
    const int outer = radius + kFadeCells;
    const float inner = kTerrainCellSize * static_cast<float>(radius);
    const float far = kTerrainCellSize * static_cast<float>(outer);
    // Distances are compared squared and as 64-bit integers, which spares a square root for cells
    // outside the ring or inside the disc.
    const int64_t innerSquared = static_cast<int64_t>(inner * inner);
    const int64_t outerSquared = static_cast<int64_t>(far * far);
    // The divisor that brings the fade to 255 at the outer edge. With radius 3 the squares are 9
    // and 49, in cells, so ring is the root of 40; a cell 5 away gets 4 / 6.32 * 255, about 161.
    const float ring = FastSqrt(static_cast<float>(outerSquared - innerSquared));

    int32_t column = 0, row = 0;
    CellAt(x, z, column, row);
    // The square around the disc is cut to the grid. A point far outside leaves an empty range,
    // and the test below returns before the layer is locked.
    const int firstColumn = std::max(column - outer, 0), lastColumn = std::min(column + outer, cellsX - 1);
    const int firstRow = std::max(row - outer, 0), lastRow = std::min(row + outer, cellsZ - 1);
    if (firstColumn > lastColumn || firstRow > lastRow) return;

    LockedLayer layer(fogSurface);
    if (!layer) return;  // busy: the next frame reveals it
    const int64_t px = static_cast<int64_t>(x), pz = static_cast<int64_t>(z);
    // The layer can be smaller or larger than the grid, so the loops stop at whichever ends first.
    for (int r = firstRow; r <= std::min(lastRow, layer.Height() - 1); ++r)
        for (int c = firstColumn; c <= std::min(lastColumn, layer.Width() - 1); ++c) {
            const Vec3& centre = RectAt(c, r)->orientedBox.centre;
            const int64_t dx = px - static_cast<int64_t>(centre.x);
            const int64_t dz = pz - static_cast<int64_t>(centre.z);
            const int64_t d2 = dx * dx + dz * dz;
            if (d2 > outerSquared) continue;
            if (d2 <= innerSquared) {
                layer.SetAlpha(c, r, 0);
                continue;
            }
            const uint32_t v = static_cast<uint32_t>(FastSqrt(static_cast<float>(d2 - innerSquared)) * 255.0f / ring);
            // The fade only ever lowers the alpha, so walking past a revealed place does not fog
            // it again.
            if (v < layer.Alpha(c, r)) layer.SetAlpha(c, r, v);
        }
}

void Location::RevealAroundHero() {
    if (!hero) return;
    Vec3 position;
    hero->GetWorldPosition(position);
    Reveal(position.x, position.z, kHeroRadius);
}

void Location::RevealAroundObject(GameObject* object, float radius) {
    if (!object) return;
    Vec3 position;
    object->GetWorldPosition(position);
    // A script's radius may be anything: no number is none, and no map is wider than 65536 cells.
    const float cells = std::ceil(radius / kTerrainCellSize);
    // Rounds up to whole cells, so a radius of 2.1 cells reveals 3. Clamping comes before the cast
    // because converting an out-of-range float to int is undefined; values of -1 cell and below
    // become -1, which Reveal ignores.
    Reveal(position.x, position.z, std::isnan(cells) ? 0 : static_cast<int>(std::clamp(cells, -1.0f, 65536.0f)));
}

// The result tells whether the name was found, not whether any fog changed.
bool Location::RevealAroundNamed(const char* name, float radius) {
    LevelObject* object = levelObjects ? levelObjects->FindByName(name, 0) : nullptr;
    if (!object) return false;
    RevealAroundObject(object, radius);
    return true;
}

// Packs the grid's fog row by row into 4 bits a cell. Nothing is written when the layer is absent,
// busy or smaller than the grid.
void Location::WriteFogState(ChunkWriter& writer, const char* tag) {
    if (!fogSurface || cellsX <= 0 || cellsZ <= 0) return;
    LockedLayer layer(fogSurface);
    if (!layer || layer.Width() < cellsX || layer.Height() < cellsZ) return;
    const size_t cells = static_cast<size_t>(cellsX) * static_cast<size_t>(cellsZ);
    // Rounded up so that an odd count keeps its last cell: 5 cells take 3 bytes.
    std::vector<uint8_t> packed((cells + 1) / 2, 0);
    for (size_t i = 0; i < cells; ++i) {
        // Keeps the upper four bits of the alpha. Even cells go to the low half of the byte and
        // odd cells to the high half, and ReadFogState relies on the same order.
        const uint8_t nibble = layer.Alpha(static_cast<int>(i % cellsX), static_cast<int>(i / cellsX)) >> 4;
        packed[i / 2] |= static_cast<uint8_t>(i % 2 ? nibble << 4 : nibble);
    }
    writer.AddByteArray(static_cast<int>(packed.size()), tag, packed.data());
}

void Location::ReadFogState(ChunkReader& reader) {
    if (!fogSurface || cellsX <= 0 || cellsZ <= 0) return;
    const size_t cells = static_cast<size_t>(cellsX) * static_cast<size_t>(cellsZ);
    const uint8_t* packed = reader.ByteData();
    // Data too short for this grid is ignored whole, leaving the layer as it was.
    if (!packed || reader.valueCount < (cells + 1) / 2) return;
    LockedLayer layer(fogSurface);
    if (!layer || layer.Width() < cellsX || layer.Height() < cellsZ) return;
    for (size_t i = 0; i < cells; ++i) {
        const uint32_t nibble = i % 2 ? packed[i / 2] >> 4 : packed[i / 2] & 0x0Fu;
        // Multiplying by 17 spreads 0..15 over 0..255, so hidden and revealed come back exactly,
        // while a saved alpha of 161 becomes 10 and returns as 170.
        layer.SetAlpha(static_cast<int>(i % cellsX), static_cast<int>(i / cellsX), nibble * 17);
    }
}

// Moves the fog into savedState and frees the surface, keeping the map picture that RestoreFog
// needs to make a new one.
void Location::StashFog() {
    FreeChunk(savedState);
    ChunkWriter writer;
    writer.BeginList("fogS", 0);
    WriteFogState(writer, kFogTag);
    writer.EndList();
    savedState = writer.Detach();
    if (fogSurface) Surface(fogSurface)->Release();
    fogSurface = nullptr;
}

void Location::RestoreFog() {
    if (!savedState) return;
    // The new layer starts hidden and the saved cells overwrite it. The stash is freed below even
    // if no surface could be made.
    if (CreateFogSurface())
        for (ChunkReader reader(savedState); !reader.AtEnd(); reader.Next())
            if (reader.tag == MakeTag(kFogTag)) ReadFogState(reader);
    FreeChunk(savedState);
}

void Location::DrawFogOverlay(const std::vector<const TerrainRect*>& drawn) {
    if (!fogMapTexture2 || drawn.empty() || !renderDevice) return;
    // A texel per cell: the layer's scale, or the grid itself when no map picture gave one.
    const float du = fogScale[0] > 0.0f ? fogScale[0] : 1.0f / static_cast<float>(std::max(cellsX, 1));
    const float dv = fogScale[1] > 0.0f ? fogScale[1] : 1.0f / static_cast<float>(std::max(cellsZ, 1));
    // The overlay's alpha says how hidden a cell is; drawn opaque it would paint revealed cells too.
    ApplyBlendString("sa 1-sa");
    renderDevice->SetTexture(0, fogMapTexture2->handle);
    // Each quad takes four vertices of the shared buffer, so longer lists are drawn in several
    // batches.
    constexpr size_t kQuadsPerDraw = kSharedVertexCapacity / 4;
    std::vector<uint16_t> indices;
    for (size_t first = 0; first < drawn.size(); first += kQuadsPerDraw) {
        const int quads = static_cast<int>(std::min(kQuadsPerDraw, drawn.size() - first));
        int start = 0;
        SharedVertex* v = LockSharedVertices(quads * 4, &start);
        // Leaves the loop rather than the method, so the blend state is still set at the end.
        if (!v) break;
        indices.clear();
        for (int q = 0; q < quads; ++q) {
            const TerrainRect* rect = drawn[first + static_cast<size_t>(q)];
            // The rect's corners (row-ordered points 0, 2, 8, 6) wound as its ground triangles.
            const float u0 = static_cast<float>(rect->column) * du, v0 = static_cast<float>(rect->row) * dv;
            SetVertex(v[0], rect->positions[0], 0xFFFFFFFFu, u0, v0);
            SetVertex(v[1], rect->positions[2], 0xFFFFFFFFu, u0 + du, v0);
            SetVertex(v[2], rect->positions[8], 0xFFFFFFFFu, u0 + du, v0 + dv);
            SetVertex(v[3], rect->positions[6], 0xFFFFFFFFu, u0, v0 + dv);
            for (int k = 0; k < 4; ++k) v[k].ny = 1.0f;
            v += 4;
            // Indices count from the batch's first vertex; start tells the draw where that vertex
            // lies in the shared buffer.
            const auto base = static_cast<uint16_t>(q * 4);
            for (uint16_t corner : {0, 2, 1, 0, 3, 2}) indices.push_back(static_cast<uint16_t>(base + corner));
        }
        UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLELIST, start, quads * 4, indices.data(),
                      static_cast<int>(indices.size()));
    }
    // Leaves opaque blending for whatever is drawn next.
    ApplyBlendString("1 0");
}
