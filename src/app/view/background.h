#pragma once
// The one background object of the program: the camera view the game draws with, the margins of the
// 3D view (screen bands that docked windows and scripts reserve at its edges) with the device
// viewport inside them, the display's gamma channels, and the pre-rendered picture a description
// file brings: its tiles (colour with a depth index per pixel), whole bitmaps, the depth of each
// depth index, and further backgrounds stacked below it.
//
// Tile file (little-endian): picture width, picture height, tile width, tile height, tiles across,
// tiles down (int32 each), then the tile records row by row. A record is minDepth, maxDepth (int32),
// depthSet (8 x uint32, bit i mod 32 of word i / 32 for each depth index present) and the tile's
// pixels, A8R8G8B8 with the depth index in the alpha byte; pixels beyond the picture are 0.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/textures/bitmap.h"
#include "app/view/camera_view.h"
#include "app/shell/gamma.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/images/image_desc.h"

class RenderDevice;
class Background;

// Bytes of a tile record before its pixels.
constexpr int kBackgroundTileHeaderBytes = 40;
constexpr int kBackgroundMaxSubBackgrounds = 100;
constexpr int kBackgroundMaxPlacements = 1024;
constexpr size_t kBackgroundMaxPathLength = 259;

// The header of a tile record, as the record holds it.
struct BackgroundTile {
    int32_t minDepth = 0;
    int32_t maxDepth = 0;
    uint32_t depthSet[8] = {};

    static BackgroundTile Read(const uint8_t* record);
    void Write(uint8_t* record) const;
};

// A bkgpos statement: the background drawn with its top-left tile at tile position (tileX, tileY).
struct BackgroundPlacement {
    int32_t x = 0, y = 0;
    int32_t tileX = 0, tileY = 0;
    Background* background = nullptr;
};

class Background {
public:
    // Margin bits of marginMask.
    enum : uint8_t { kLeftEdge = 1, kTopEdge = 2, kRightEdge = 4, kBottomEdge = 8 };

    // A background whose view has a world matrix of its own: an addbkg sub-background.
    Background() = default;
    // The program's one background: its view's world matrix is immediate drawing's identityMatrix,
    // so that whatever is drawn at once carries a parallel view's vertical squash.
    explicit Background(Mat34& worldMatrix) : view(worldMatrix) {}
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    // Frees what a loaded description brought; the view, the margins, clearColour, cameraOnly and
    // the gamma stay.
    void Free();
    // Reads a description file (building a missing tile file from its source images) and prepares
    // the view; every failure is fatal. A background that ResetView made sets only its view.
    void Load(const char* path, RenderDevice& device);
    // The tile record at that position, or null outside the tile grid (or without tiles).
    uint8_t* GetTile(int column, int row);

    // The projected depth of each depth index through Direct3D's transformation; false when it
    // could not be computed (depthZ is then all 0).
    bool BuildDepthTable(RenderDevice& device);
    // The depth-buffer value of each depth index, read back after drawing the depths; false
    // unless a usable value was read.
    bool ReadDepthValues(RenderDevice& device);
    // An image file prepared to be painted over this background at (x, y); null when it cannot be
    // in tile mode.
    std::unique_ptr<Bitmap> LoadAnimFrame(const char* path, int x, int y);
    // Paints a frame into the tiles (which the next base pass uploads) or into the whole bitmaps.
    void DrawAnimFrame(const Bitmap& frame, int x, int y);
    // Frees, then a default view over the whole screen with the given scale, applied; from then on
    // loads of this background set only its camera.
    void ResetView(float scale);
    // The depth image holds depth-buffer values (the whole-bitmap preparation expanded it), not the
    // depth indices a description's gradient brings: it can be copied into the depth buffer.
    bool HasDepthValuesImage() const {
        return depthBitmap && depthBitmap->desc.format.kind != PixelFormat::Paletted;
    }

    // Band widths in pixels (a negative one becomes 0). With apply the viewport is applied and the
    // current location told.
    void SetLeftMargin(int pixels, bool apply);
    void SetRightMargin(int pixels, bool apply);
    void SetTopMargin(int pixels, bool apply);
    void SetBottomMargin(int pixels, bool apply);
    // The device viewport inside the margins; projected coordinates still map onto the whole screen.
    void ApplyViewport();
    void SetFullViewport();
    // The view's field of view and aspect from the viewport.
    void FitViewToViewport();
    // A point of the viewport as a point of the full screen (clamped to the screen) and back.
    void ViewportToScreen(int x, int y, int* outX, int* outY) const;
    void ScreenToViewport(int x, int y, int* outX, int* outY) const;
    // Paints the margin bands black, in the 2D space of Begin2D (origin bottom-left, y up).
    void DrawMarginBars();

    // Per-frame fade step; rebuilds and sends the ramp when it changed.
    void UpdateGamma();
    void SetGammaChannel(int channel, float value, float seconds);
    // Gamma level and brightness, at once.
    void SetGammaLevels(float gammaLevel, float brightness);
    // Sends the ramp as last built and drops a pending rebuild (after a display-mode change).
    void ApplyGamma();

    std::unique_ptr<Bitmap> bitmap;       // the picture, in the back buffer's format
    std::unique_ptr<Bitmap> depthBitmap;  // paletted depth indices, or depth-buffer values once expanded
    CameraView view;
    float depthRange = 0.0f;  // far - near clip distance of a perspective description
    PixelFormat depthFormat;  // of the depth buffer, as read back
    uint32_t depthValues[256] = {};
    float depthZ[256] = {};
    int32_t tileRecordSize = 0;
    std::vector<uint8_t> tileData;    // tilesAcross * tilesDown records; empty when none
    std::vector<uint8_t> dirtyTiles;  // dirtyColumns * dirtyRows bytes, 1 = changed by a frame
    int32_t tilesAcross = 0, tilesDown = 0;
    std::string descriptionPath;
    uint32_t clearColour = 0;
    std::vector<std::unique_ptr<Background>> subBackgrounds;  // addbkg, in statement order
    int32_t bitmapWidth = 0, bitmapHeight = 0;
    int32_t dirtyColumns = 0, dirtyRows = 0;
    std::vector<BackgroundPlacement> placements;

    int32_t leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;
    int32_t verticalMargins = 0;    // top + bottom
    int32_t horizontalMargins = 0;  // left + right
    uint8_t heightLeft = 1;         // some screen height remains between the top and bottom bands
    uint8_t widthLeft = 1;          // some screen width remains between the left and right bands
    uint8_t viewVisible = 1;        // both: some of the 3D view remains
    uint8_t marginMask = 0;         // kLeftEdge .. kBottomEdge for each band that is not 0

    uint8_t cameraOnly = 0;  // set by ResetView: loads set only the view
    GammaRamp gamma;

private:
    // Description files being read, outermost first: an addbkg naming one of them is refused.
    void LoadNested(const char* path, RenderDevice& device, std::vector<std::string>& loading);
    void LoadTiles(const std::string& name, bool fullDepth, const DescriptionReader& reader);
    // The last step of a load in whole-bitmap mode: bitmaps and depth images from the tiles.
    void PrepareWholeBitmaps(RenderDevice& device);
    void AfterMarginChange(bool apply);
    void UpdateWidthLeft();
    void UpdateHeightLeft();
};

extern Background background;

// Once set, backgrounds are prepared as whole bitmaps and the tile passes draw nothing.
extern uint8_t old2dMode;

// Builds a tile file from a picture and a depth image of the same size (paletted, or of 24 bits
// or more: the first byte of each pixel is its depth index, kept to multiples of 4 without full
// depth). False, with nothing written, when the depth image is of another kind.
bool BuildBackgroundTileFile(const char* output, const char* picturePath, const char* depthPath, int tileWidth,
                             int tileHeight, bool fullDepth);

