// fx/dynamic/smuga1.tga: the light shafts' texture. Soft warm streaks run down the texture (v runs
// from the apex to the ground and scrolls), fading out toward both side edges; the pattern repeats
// top to bottom so the scroll shows no seam.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "demo_models.h"
#include "mdl2_writer.h"

std::string MakeLightShaftTexture() {
    constexpr int kWidth = 32, kHeight = 64;
    constexpr double kTwoPi = 6.283185307179586;
    std::vector<uint32_t> texels(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        const double v = static_cast<double>(y) / kHeight;
        for (int x = 0; x < kWidth; ++x) {
            const double u = (x + 0.5) / kWidth;
            // Three streaks whose brightness drifts along the shaft, whole periods top to bottom.
            const double streaks = 0.5 + 0.5 * std::sin(kTwoPi * (3.0 * u + 0.15 * std::sin(kTwoPi * v)));
            const double drift = 0.75 + 0.25 * std::sin(kTwoPi * (2.0 * v + u));
            const double edge = std::sin(kTwoPi * u / 2.0);  // 0 at the sides, 1 in the middle
            const double a = std::clamp((0.35 + 0.65 * streaks) * drift * edge, 0.0, 1.0);
            texels[static_cast<size_t>(y) * kWidth + x] =
                (static_cast<uint32_t>(a * 255.0 + 0.5) << 24) | 0x00FFF4DCu;
        }
    }
    return WriteTga32(kWidth, kHeight, texels);
}
