#pragma once
// The terrain's ground kept from frame to frame. Every rect without a tile has its nine ground
// vertices in a page of the store (one page per block of 64 x 64 cells, so that a page's indices
// stay 16-bit); a vertex is written again only when its position, colour or texture pair changed (an
// edit, a relight, a dynamic light nearby). Rects drawn one after another with the same base texture
// from the same page go to the device as one indexed draw, in their order, so the pass looks as if
// each rect had drawn at once.

#include <cstdint>
#include <vector>

#include "foundation/draw/basic_draw.h"
#include "foundation/math/vector.h"

struct TileUV;

class TerrainGroundStore {
public:
    static constexpr int kPageCells = 64;

    // A store for a grid of cellsX x cellsZ cells; a page is made when a rect first draws into it.
    TerrainGroundStore(int cellsX, int cellsZ);
    ~TerrainGroundStore();
    TerrainGroundStore(const TerrainGroundStore&) = delete;
    TerrainGroundStore& operator=(const TerrainGroundStore&) = delete;

    // Brings the nine vertices of the cell (column, row) up to date (row-ordered points, normal
    // (0, 1, 0)) and queues its eight triangles with the stage-0 texture handle. A queued batch of
    // another page or texture, or of another store, is drawn first. False for a cell off the grid.
    bool Add(int column, int row, const Vec3 points[9], const uint32_t colours[9], const TileUV uvs[9],
             int texture);
    // Draws what is queued: the texture on stage 0, then one indexed triangle list over the queued
    // cells' vertices.
    void Flush();
    // Draws the batch of whichever store queued one last (the end of a ground pass, or something
    // else about to draw in the middle of one).
    static void FlushPending();

    // Vertices written into the pages so far (for tests of the reuse).
    uint64_t verticesWritten = 0;

private:
    struct Page {
        int width = 0;  // cells across
        std::vector<SharedVertex> vertices;
        std::vector<uint8_t> filled;  // per cell: its vertices have been written once
        uint64_t version = 0;         // changes with every write; the device may keep a copy
    };

    int cellsX_, cellsZ_;
    int pagesX_;
    std::vector<Page*> pages_;  // owned; null until used
    // The batch: its page, texture and cells (first vertex of each), and the range they span.
    int batchPage_ = -1;
    int batchTexture_ = 0;
    std::vector<int> batchSlots_;
    int batchFirst_ = 0;
    int batchEnd_ = 0;
    std::vector<uint16_t> indices_;
};
