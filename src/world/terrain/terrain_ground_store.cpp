/*
 * Keeps nine vertices per grid cell in pages and joins consecutive cells into indexed draws. Add
 * updates the cell's vertices and queues its slot, first flushing a waiting batch that the cell
 * cannot join; Flush turns the slots into indices and passes the page to the device with its
 * version. All stores share pendingStore, so other drawing code has to call FlushPending first to
 * keep the order.
 */
#include "world/terrain/terrain_ground_store.h"

#include <algorithm>

#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_texture_library.h"

namespace {

// The store whose batch is queued; at most one at a time, so that the device sees the draws in the
// order the rects made them.
TerrainGroundStore* pendingStore = nullptr;

// Cells per draw at most: a batch's indices stay small enough for the driver to take them without
// fresh allocations every frame.
constexpr int kBatchCells = 1024;

// Content versions of the pages, never the same for two contents, so that a backend's copy of a
// page (kept under the page's address) is never taken for another page made at that address later.
uint64_t lastPageVersion = 0;

// Compares floats exactly, so the smallest change counts. The normal is left out because Add gives
// each vertex the same one.
bool SameVertex(const SharedVertex& v, const Vec3& p, uint32_t colour, const TileUV& uv) {
    return v.x == p.x && v.y == p.y && v.z == p.z && v.colour == colour && v.u == uv.u && v.v == uv.v;
}

}  // namespace

// Page counts round up: 100 cells make (100 + 63) / 64 = 2 pages. Negative sizes count as 0 and
// give no pages.
TerrainGroundStore::TerrainGroundStore(int cellsX, int cellsZ)
    : cellsX_(std::max(cellsX, 0)), cellsZ_(std::max(cellsZ, 0)),
      pagesX_((cellsX_ + kPageCells - 1) / kPageCells) {
    pages_.assign(static_cast<size_t>(pagesX_) * ((cellsZ_ + kPageCells - 1) / kPageCells), nullptr);
}

TerrainGroundStore::~TerrainGroundStore() {
    // A batch still queued is dropped undrawn; a pointer left here would send FlushPending into a
    // destroyed store.
    if (pendingStore == this) pendingStore = nullptr;
    for (Page* page : pages_) {
        if (page && renderDevice) renderDevice->ForgetKept(page);
        delete page;
    }
}

bool TerrainGroundStore::Add(int column, int row, const Vec3 points[9], const uint32_t colours[9],
                             const TileUV uvs[9], int texture) {
    if (column < 0 || row < 0 || column >= cellsX_ || row >= cellsZ_) return false;
    const int pageIndex = (row / kPageCells) * pagesX_ + column / kPageCells;
    Page*& page = pages_[static_cast<size_t>(pageIndex)];
    if (!page) {
        page = new Page;
        // Pages at the far edge are narrower: with 100 cells across, the second page is 36 wide. A
        // full page has 64 * 64 * 9 = 36864 vertices, which 16-bit indices can reach.
        page->width = std::min(kPageCells, cellsX_ - (column / kPageCells) * kPageCells);
        const int height = std::min(kPageCells, cellsZ_ - (row / kPageCells) * kPageCells);
        page->vertices.resize(static_cast<size_t>(page->width) * height * 9);
        page->filled.assign(static_cast<size_t>(page->width) * height, 0);
    }
    // Rows inside a page are as long as its own width: in that 36-wide page, column 70, row 10 is
    // cell 10 * 36 + 6 = 366, slot 3294.
    const int cell = (row % kPageCells) * page->width + column % kPageCells;
    const int slot = cell * 9;
    SharedVertex* v = &page->vertices[static_cast<size_t>(slot)];
    // A new cell is written whole, since SameVertex ignores the normal and could pass a vertex
    // that has none yet.
    if (!page->filled[static_cast<size_t>(cell)]) {
        for (int k = 0; k < 9; ++k) {
            SetVertex(v[k], points[k], colours[k], uvs[k].u, uvs[k].v);
            v[k].ny = 1.0f;
        }
        page->filled[static_cast<size_t>(cell)] = 1;
        verticesWritten += 9;
        page->version = ++lastPageVersion;
    } else {
        for (int k = 0; k < 9; ++k) {
            if (SameVertex(v[k], points[k], colours[k], uvs[k])) continue;
            SetVertex(v[k], points[k], colours[k], uvs[k].u, uvs[k].v);
            v[k].ny = 1.0f;
            ++verticesWritten;
            // Every changed vertex assigns the same number, and the line after the loop claims it:
            // at 7, three changes give the page 8 and leave lastPageVersion at 8.
            page->version = lastPageVersion + 1;
        }
        if (page->version > lastPageVersion) lastPageVersion = page->version;
    }

    if (pendingStore && (pendingStore != this || batchPage_ != pageIndex || batchTexture_ != texture ||
                         static_cast<int>(batchSlots_.size()) >= kBatchCells))
        pendingStore->Flush();
    if (batchSlots_.empty()) {
        batchPage_ = pageIndex;
        batchTexture_ = texture;
        batchFirst_ = slot;
        batchEnd_ = slot + 9;
    }
    batchSlots_.push_back(slot);
    batchFirst_ = std::min(batchFirst_, slot);
    batchEnd_ = std::max(batchEnd_, slot + 9);
    pendingStore = this;
    return true;
}

void TerrainGroundStore::Flush() {
    if (pendingStore == this) pendingStore = nullptr;
    if (batchSlots_.empty()) return;
    const Page* page = pages_[static_cast<size_t>(batchPage_)];
    indices_.clear();
    indices_.reserve(batchSlots_.size() * 24);
    // Indices count from the batch's lowest slot, where the draw's vertices begin: slots 3294 and
    // 3303 start at 0 and 9.
    for (int slot : batchSlots_)
        for (uint16_t corner : cellTriangles) indices_.push_back(static_cast<uint16_t>(slot - batchFirst_ + corner));
    // Emptied before the device test, so without a device the batch is dropped and does not run
    // into the next one.
    batchSlots_.clear();
    if (!renderDevice) return;
    renderDevice->SetTexture(0, batchTexture_);
    DrawCall kept;
    kept.keptKey = page;
    kept.keptBase = reinterpret_cast<const uint8_t*>(page->vertices.data());
    kept.keptBytes = static_cast<int>(page->vertices.size() * sizeof(SharedVertex));
    kept.keptVersion = page->version;
    renderDevice->DrawKeptIndexedPrimitive(D3DPT_TRIANGLELIST, kSharedVertexFormat,
                                           &page->vertices[static_cast<size_t>(batchFirst_)], batchEnd_ - batchFirst_,
                                           indices_.data(), static_cast<int>(indices_.size()), kept);
}

void TerrainGroundStore::FlushPending() {
    if (pendingStore) pendingStore->Flush();
}
