// The shared icon grid of the skill window and the magic book.
#include "screens/windows/icon_grid.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_label.h"
#include "gui/windows/gui_window.h"
#include "platform/render/render_device.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of an icon grid, beside the size and space keys its window names.
constexpr auto kIconGridKeys = MakeKeyTable("GUI icon grid", "gui/*",
    "rowSize",
    "labelSpace",
    "groupsSpace");
const KeyTableRegistration kIconGridKeysRegistered(kIconGridKeys);

}  // namespace

bool IconGrid::LoadKeyword(ParconCursor& c, const char* sizeKey, const char* spaceKey) {
    const char* key = c.CurrentText();
    if (IsKey(key, kIconGridKeys("rowSize"))) {
        rowSize = static_cast<int8_t>(c.NextInt(true, 10));
        return true;
    }
    if (IsKey(key, sizeKey) || IsKey(key, spaceKey)) {
        // Size and gap share one branch because both are read as two floats, across first and then
        // down.
        float* pair = IsKey(key, sizeKey) ? cellSize : cellSpace;
        pair[0] = c.NextFloat(true, 0);
        pair[1] = c.NextFloat(true, 0);
        return true;
    }
    if (IsKey(key, kIconGridKeys("labelSpace"))) {
        labelSpace = c.NextFloat(true, 0);
        return true;
    }
    if (IsKey(key, kIconGridKeys("groupsSpace"))) {
        groupsSpace = c.NextFloat(true, 0);
        return true;
    }
    return false;
}

void IconGrid::LoadLabel(GUIWindow& window, int group, ParconCursor& cursor) {
    // A group out of range returns before the cursor has read any of the definition.
    if (group < 0 || group >= kGroups) return;
    auto label = std::make_unique<GUILabel>();
    window.LoadWidget(label.get(), cursor);
    // The old caption leaves the window's list before it is deleted, or the list would keep a
    // dangling pointer. The new one is released to the window, which owns it from here on.
    if (GUILabel* old = labels[group]) {
        window.RemoveWidget(old);
        delete old;
    }
    labels[group] = label.release();
}

void IconGrid::CopyFrom(GUIWindow& window, const IconGrid& source) {
    rowSize = source.rowSize;
    std::copy(source.cellSize, source.cellSize + 2, cellSize);
    std::copy(source.cellSpace, source.cellSpace + 2, cellSpace);
    labelSpace = source.labelSpace;
    groupsSpace = source.groupsSpace;
    // The window's copy of the widget list already holds a copy of each caption, at the index the
    // caption has in the source window's list.
    for (int g = 0; g < kGroups; ++g) {
        // Cleared first, so a group without a caption in the source ends with null. The match
        // relies on both widget lists having the same order, so the window's widgets must be
        // copied before this runs.
        labels[g] = nullptr;
        const GUILabel* original = source.labels[g];
        if (!original || !original->ownerWindow) continue;
        const auto& from = original->ownerWindow->widgets.widgets;
        for (int32_t i = 0; i < from.count && i < window.widgets.widgets.count; ++i)
            if (from[i] == original) labels[g] = dynamic_cast<GUILabel*>(window.widgets.widgets[i]);
    }
}

void IconGrid::ForgetLabels() { std::fill(labels, labels + kGroups, nullptr); }

// Works in two passes. The first stacks the groups downwards and finds the widest row or caption;
// the second centres captions and rows, which needs that final width.
bool IconGrid::Layout(GUIWindow& window, const int32_t counts[kGroups], const PlaceFunction& place) {
    const float referenceW =
        static_cast<float>(window.referenceWidth > 0 ? window.referenceWidth : GUIWindow::kDefaultReferenceWidth);
    const float referenceH =
        static_cast<float>(window.referenceHeight > 0 ? window.referenceHeight : GUIWindow::kDefaultReferenceHeight);
    const int32_t perRow = RowLength();
    const float cellW = cellSize[0] + cellSpace[0];
    const float cellH = cellSize[1] + cellSpace[1];

    float y = 0, w = 0;
    bool anyShown = false;
    for (int g = 0; g < kGroups; ++g) {
        const int32_t n = counts[g];
        if (n <= 0) {
            // A row count of 0 makes the second pass and FindAt skip the group.
            rowCount[g] = fullRowLength[g] = lastRowLength[g] = 0;
            continue;
        }
        // The gap goes only between groups that are shown, so an empty first group leaves no space
        // at the top.
        if (anyShown) y += groupsSpace;
        anyShown = true;
        if (GUILabel* label = labels[g]) {
            w = std::max(w, label->width);
            // The height is added before the position is set because y names the caption's bottom
            // edge, as it does for icons. Its x is settled in the second pass.
            y += label->height;
            label->SetPosition(label->x, y);
            y += labelSpace;
        }
        // Rounds up: 23 icons at 10 per row give (23 + 9) / 10 = 3 rows, two of 10 and a last one
        // of 3. A single row of 4 has both lengths 4, so its rectangle is no wider than its icons.
        const int32_t rows = (n + perRow - 1) / perRow;
        rowCount[g] = rows;
        fullRowLength[g] = rows > 1 ? perRow : n;
        lastRowLength[g] = rows > 1 ? n - (rows - 1) * perRow : n;
        const float rowWidth = cellW * static_cast<float>(fullRowLength[g]);
        int32_t* rect = groupRect[g];
        rect[1] = static_cast<int32_t>(y);
        // Across, the rectangle is centred on the reference screen and not in the window: a row
        // 500 wide on a reference width of 1024 spans 262 to 762.
        rect[0] = static_cast<int32_t>((referenceW - rowWidth) / 2);
        y += cellH * static_cast<float>(rows);
        rect[3] = static_cast<int32_t>(y);
        rect[2] = static_cast<int32_t>(static_cast<float>(rect[0]) + rowWidth);
        w = std::max(w, rowWidth);
    }
    // The window keeps its size and position here; the row counts are all 0 by now, so FindAt
    // finds nothing.
    if (!anyShown) return false;

    window.width = w;
    window.height = y;
    window.x = (referenceW - w) / 2;
    window.y = (referenceH - y) / 2;

    for (int g = 0; g < kGroups; ++g) {
        if (rowCount[g] == 0) continue;
        if (GUILabel* label = labels[g]) label->SetPosition((w - label->width) / 2, label->y);
        int index = 0;
        for (int32_t r = 0; r < rowCount[g]; ++r) {
            const int32_t count = r == rowCount[g] - 1 ? lastRowLength[g] : fullRowLength[g];
            // Uses r + 1 because icons are placed by their bottom edge: with the group's top at 40
            // and cells 50 high, the rows get 90 and 140.
            const float rowY = static_cast<float>(groupRect[g][1]) + static_cast<float>(r + 1) * cellH;
            // Each row is centred by its own count, so a short last row sits in the middle: 3
            // cells of 50 in a width of 500 start at 175.
            float x = (w - cellW * static_cast<float>(count)) / 2;
            for (int32_t i = 0; i < count; ++i, ++index) {
                place(g, index, x, rowY);
                x += cellW;
            }
        }
    }

    // Comes after the new size and position are set, since the hit polygon has to follow them.
    window.ResetPoints();
    // The new reference sizes reach the pixels only through a rescale. A window that has not been
    // given a screen yet skips it.
    if (window.screenWidth > 0 && window.screenHeight > 0)
        window.SetScreenSize(window.screenWidth, window.screenHeight, true);
    return true;
}

void IconGrid::UpdateScreenRects(const GUIWindow& window) {
    const float referenceW =
        static_cast<float>(window.referenceWidth > 0 ? window.referenceWidth : GUIWindow::kDefaultReferenceWidth);
    const float referenceH =
        static_cast<float>(window.referenceHeight > 0 ? window.referenceHeight : GUIWindow::kDefaultReferenceHeight);
    const float factorX = static_cast<float>(window.screenWidth) / referenceW;
    const float factorY = static_cast<float>(window.screenHeight) / referenceH;
    // The window's top edge in pixels, y down.
    const float top = static_cast<float>(window.screenHeight) - (window.scaledY + window.scaledHeight);
    // Left and right need no offset because they are already measured across the whole reference
    // screen; top and bottom are relative to the window and get its top edge. The window must be
    // scaled first, as its scaled position is read here.
    for (int g = 0; g < kGroups; ++g) {
        groupScreenRect[g][0] = static_cast<int32_t>(static_cast<float>(groupRect[g][0]) * factorX);
        groupScreenRect[g][2] = static_cast<int32_t>(static_cast<float>(groupRect[g][2]) * factorX);
        groupScreenRect[g][1] = static_cast<int32_t>(static_cast<float>(groupRect[g][1]) * factorY + top);
        groupScreenRect[g][3] = static_cast<int32_t>(static_cast<float>(groupRect[g][3]) * factorY + top);
    }
}

// Reads the pixel rectangles, so UpdateScreenRects must have run since the last layout or change
// of scale. The group and index are left untouched when nothing is hit.
bool IconGrid::FindAt(const GUIWindow& window, int32_t mouseX, int32_t mouseY, int& group, int& index) const {
    const float referenceW =
        static_cast<float>(window.referenceWidth > 0 ? window.referenceWidth : GUIWindow::kDefaultReferenceWidth);
    const float factorX = static_cast<float>(window.screenWidth) / referenceW;
    for (int g = 0; g < kGroups; ++g) {
        const int32_t rows = rowCount[g];
        const int32_t* rect = groupScreenRect[g];
        if (rows <= 0 || mouseX < rect[0] || mouseX > rect[2] || mouseY < rect[1] || mouseY > rect[3]) continue;
        // A rectangle without height would divide by zero below.
        if (rect[3] <= rect[1]) continue;
        // With a rectangle from 100 to 250 and 3 rows, mouse y 160 gives 60 / 150 * 3 = 1.2, row
        // 1. The bottom edge itself, 250, gives 3 and is rejected by the next test.
        const auto row = static_cast<int32_t>(static_cast<float>(mouseY - rect[1]) / static_cast<float>(rect[3] - rect[1]) *
                                              static_cast<float>(rows));
        if (row < 0 || row >= rows) continue;
        const int32_t count = row == rows - 1 ? lastRowLength[g] : fullRowLength[g];
        const float cell = (cellSize[0] + cellSpace[0]) * factorX;
        if (count <= 0 || cell <= 0) continue;
        // Repeats the centring of Layout for this row: 3 cells of 50 in a rectangle from 100 to
        // 600 start at 275.
        const float rowLeft = static_cast<float>(rect[0]) +
                              (static_cast<float>(rect[2] - rect[0]) - static_cast<float>(count) * cell) / 2;
        // The floor matters left of a short row: -0.2 must become -1 and be rejected, where a
        // plain cast would give column 0. A cell includes its gap, so a hit in the gap counts for
        // that icon.
        const auto column = static_cast<int32_t>(
            std::floor((static_cast<float>(mouseX) - rowLeft) / (static_cast<float>(count) * cell) *
                       static_cast<float>(count)));
        if (column < 0 || column >= count) continue;
        group = g;
        // Rows before the last are full, so row 2, column 1 at 10 per row is icon 21.
        index = row * RowLength() + column;
        return true;
    }
    return false;
}

void IconGrid::Highlight(GUIImage* icon, uint32_t colour) {
    if (!icon || !renderDevice) return;
    renderDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    renderDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    icon->DrawWithTexture(nullptr, colour, nullptr);
    // Puts back the usual blending; otherwise whatever is drawn next would also be added to the
    // picture.
    renderDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
}
