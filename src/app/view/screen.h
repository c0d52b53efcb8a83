#pragma once
// The screen tiles: a grid of square device textures that shows a pre-rendered background and fills
// the depth buffer from its depth indices. The grid is a ring over background tile positions, so
// scrolling reuses the tiles already uploaded; a frame draws the base pass (colours at each tile's
// farthest depth) before the 3D scene and the depth-layer pass (each nearer depth index again, alpha
// tested) after it, over the tiles something was drawn on.

#include <cstdint>
#include <vector>

class PixelConverter;

// One texture of the grid and the background tile it holds.
struct ScreenTile {
    static constexpr int32_t kNone = 0x40000000;  // x and y of a tile that holds nothing

    int texture = 0;  // device texture handle, tx x ty pixels
    int32_t x = kNone, y = kNone;
    int32_t minDepth = 0, maxDepth = 0;
    uint32_t depthSet[8] = {};
    uint8_t touched = 0;  // something was drawn over the tile since the base pass
};

class Screen {
public:
    // Fills a screen tile with the background tile at (column, row); false when the texture could
    // not be written.
    using UploadCallback = bool (*)(ScreenTile& tile, int column, int row);

    Screen() = default;
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool Init(int tileWidth, int tileHeight);
    void Free();
    // Grid size from the device's size (twice the screen plus two tiles each way), with one texture
    // per tile when the device has a 32-bit format with 8 alpha bits.
    void Resize();
    // The picture rectangle the screen shows (picture pixels).
    void SetVisibleRect(int left, int top, int right, int bottom);
    // Every tile is uploaded again by the next base pass.
    void InvalidateTiles();
    // Flags the visible tiles under the screen rectangle for the depth-layer pass.
    void TouchRect(float x0, float y0, float x1, float y1);
    void DrawBaseLayer(UploadCallback upload, int offsetX, int offsetY);
    void DrawDepthLayers();

    // The ring tile of a background tile position.
    ScreenTile& TileAt(int column, int row);

    int32_t width = 0, height = 0;
    int32_t tx = 0, ty = 0;
    int32_t columns = 0, rows = 0;
    int32_t firstColumn = 0, firstRow = 0, endColumn = 0, endRow = 0;
    std::vector<ScreenTile> tiles;  // columns * rows
    int32_t textureFormatIndex = -1;
    int32_t offsetX = 0, offsetY = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    const PixelConverter* converter = nullptr;

private:
    void ReleaseTextures();
    // Screen rectangle of a visible tile.
    void TileRect(int column, int row, float* x0, float* y0, float* x1, float* y1) const;
    void RestoreFilters();
};

extern Screen screen;

// The upload callback of the background: the tile of the background (or of its placements) at that
// position, black with depth index 0 where there is none.
bool UploadBackgroundTile(ScreenTile& tile, int column, int row);
