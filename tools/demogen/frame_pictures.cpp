// demogen_frame DIR: writes the eight 16 x 16 pieces of the framed window's border (gui/sizeable
// template) into DIR: frame_lt, frame_lb, frame_rt, frame_rb (corners), frame_l, frame_r, frame_t
// and frame_b (edges). Each edge is uniform along its length so it tiles without a seam: a dark
// rim, a gold line, a thin shadow, then a fade into the window. Each corner joins its two edges
// and carries a gold stud.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "demo_image.h"

namespace {

constexpr int kPiece = 16;

// Which outer edges a piece has: bits 1 left, 2 right, 4 top, 8 bottom.
int outerEdges = 0;

// The colour at a distance (pixels) from the outer edge.
uint32_t Band(int d) {
    if (d < 2) return 0xE0141008u;
    if (d < 4) return 0xFFD8B060u;
    if (d < 5) return 0xFF3A2A18u;
    return WithAlpha(0.55f * (1.0f - static_cast<float>(d - 5) / 11.0f), 0x00181410u);
}

uint32_t PiecePixel(int x, int y) {
    int d = kPiece;
    if (outerEdges & 1) d = std::min(d, x);
    if (outerEdges & 2) d = std::min(d, kPiece - 1 - x);
    if (outerEdges & 4) d = std::min(d, y);
    if (outerEdges & 8) d = std::min(d, kPiece - 1 - y);
    // Corners: a stud where the two gold lines meet.
    const bool corner = (outerEdges & 3) && (outerEdges & 12);
    if (corner) {
        const float cx = (outerEdges & 1) ? 3.0f : kPiece - 4.0f;
        const float cy = (outerEdges & 4) ? 3.0f : kPiece - 4.0f;
        const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
        if (dx * dx + dy * dy < 6.5f) return 0xFFF4DC90u;
    }
    return Band(d);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogen_frame DIR\n");
        return 2;
    }
    const struct {
        const char* name;
        int edges;
    } pieces[] = {{"frame_lt", 1 | 4}, {"frame_lb", 1 | 8}, {"frame_rt", 2 | 4}, {"frame_rb", 2 | 8},
                  {"frame_l", 1},      {"frame_r", 2},      {"frame_t", 4},      {"frame_b", 8}};
    for (const auto& piece : pieces) {
        outerEdges = piece.edges;
        const std::string path = std::string(argv[1]) + "/" + piece.name + ".tga";
        if (!WriteSquareImage(path.c_str(), kPiece, PiecePixel)) {
            std::fprintf(stderr, "demogen_frame: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
