/*
 * Builds a texture file in memory: a header, a table of row sizes, then the texels of each level
 * from the largest down. WriteRds32WithMips checks the sides first, then alternates between
 * writing a level and having HalfRdsLevel derive the next from it. The row size is computed once
 * for the table and again for the padding, and the two formulas must agree.
 */
#include "rds_writer.h"

#include <algorithm>
#include <stdexcept>

namespace {

void PutRdsWord(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The next level: each texel the rounded mean of the 2 x 2 block above it, channel by channel (a side
// already 1 long stays 1).
std::vector<uint32_t> HalfRdsLevel(int width, int height, const std::vector<uint32_t>& texels) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t sums[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    // On a side 1 long both steps clamp to texel 0, which is counted twice, so the
                    // divisor stays 4.
                    const int sx = std::min(width - 1, x * 2 + dx), sy = std::min(height - 1, y * 2 + dy);
                    const uint32_t c = texels[static_cast<size_t>(sy) * width + sx];
                    for (int ch = 0; ch < 4; ++ch) sums[ch] += (c >> (8 * ch)) & 0xFF;
                }
            uint32_t c = 0;
            // Adding 2 rounds to nearest: a sum of 7 gives 9 / 4 = 2, where plain division would
            // give 1.
            for (int ch = 0; ch < 4; ++ch) c |= ((sums[ch] + 2) / 4) << (8 * ch);
            out[static_cast<size_t>(y) * w + x] = c;
        }
    return out;
}

}  // namespace

std::string WriteRds32WithMips(int width, int height, const std::vector<uint32_t>& texels) {
    // A power of two has a single bit set: 64 & 63 is 0, but 96 & 95 is 64. Such sides halve
    // exactly, so no odd row or column is lost.
    const auto power = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
    if (!power(width) || !power(height) || texels.size() != static_cast<size_t>(width) * height)
        throw std::invalid_argument("an RDS mip chain needs power-of-two sides and one texel each");
    // Counts until both sides reach 1: 8 x 2 gives 4 levels (8 x 2, 4 x 1, 2 x 1, 1 x 1). A side
    // of 4096 would need 13, so the cap ends its chain at 2.
    int levels = 1;
    while ((width >> (levels - 1)) > 1 || (height >> (levels - 1)) > 1) ++levels;
    levels = std::min(levels, 12);  // the reader keeps at most 12
    std::string out = "RDS ";
    PutRdsWord(out, 0);
    // The pixel format: 32 bits direct colour, ARGB 8 bits each.
    for (uint32_t v : {32u, 0u, 0xFF0000u, 8u, 16u, 0xFF00u, 8u, 8u, 0xFFu, 8u, 0u, 0xFF000000u, 8u, 24u}) PutRdsWord(out, v);
    PutRdsWord(out, static_cast<uint32_t>(width));
    PutRdsWord(out, static_cast<uint32_t>(height));
    PutRdsWord(out, static_cast<uint32_t>(levels));
    // Each level's stored row: 4 bytes a texel, already a multiple of 8 from 2 texels on.
    for (int i = 0; i < levels; ++i) PutRdsWord(out, static_cast<uint32_t>((std::max(1, width >> i) * 4 + 7) / 8 * 8));
    std::vector<uint32_t> level = texels;
    int w = width, h = height;
    for (int i = 0; i < levels; ++i) {
        const int pitch = (w * 4 + 7) / 8 * 8;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) PutRdsWord(out, level[static_cast<size_t>(y) * w + x]);
            // Only a row of one texel needs filling: 4 bytes are padded to 8.
            out.append(static_cast<size_t>(pitch - w * 4), '\0');
        }
        level = HalfRdsLevel(w, h, level);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    return out;
}
