// The textures of the demo model effects under models/layers/: a soft glow with bright streaks that
// scroll over a model, a frost crust of pale cracks, the healing's rising motes and a spark's
// lightning.

#include <cstdint>
#include <string>
#include <vector>

#include "demo_models.h"
#include "mdl2_writer.h"

namespace {

constexpr int kSize = 32;

template <typename Texel>
std::string Texture(Texel texel) {
    std::vector<uint32_t> texels;
    texels.reserve(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) texels.push_back(texel(x, y));
    return WriteTga32(kSize, kSize, texels);
}

}  // namespace

std::string MakeLayerGlow() {
    // Diagonal streaks over a warm haze; the layer's colour tints and fades it.
    return Texture([](int x, int y) { return (x + y) % 8 < 2 ? 0xFFFFF2C0u : 0xFFB08040u; });
}

std::string MakeLayerFrost() {
    // A crackle of pale lines on icy blue.
    return Texture([](int x, int y) {
        const bool crack = (x * 7 + y * 3) % 11 == 0 || (x * 2 + y * 5) % 13 == 0;
        return crack ? 0xFFF0FAFFu : 0xFF6FA8D8u;
    });
}

std::string MakeLayerHeal() {
    // Scattered bright motes on a dim green haze; the layer scrolls them upwards.
    return Texture([](int x, int y) {
        const bool mote = (x * 5 + y * 11) % 17 == 0 && y % 3 == 0;
        return mote ? 0xFFF4FFD8u : 0xFF305828u;
    });
}

std::string MakeLayerSpark() {
    // Jagged white-blue strokes zigzagging down through near black.
    return Texture([](int x, int y) {
        const int zig = (y / 4) % 2 == 0 ? y % 4 : 3 - y % 4;
        const bool stroke = (x + zig) % 10 == 0 || (x + 2 * zig + 5) % 16 == 0;
        return stroke ? 0xFFE8F4FFu : 0xFF101830u;
    });
}

const std::vector<DemoModel>& LayerDemoTextures() {
    static const std::vector<DemoModel> files = {
        {"models/layers/glow.tga", MakeLayerGlow},
        {"models/layers/frost.tga", MakeLayerFrost},
        {"models/layers/heal.tga", MakeLayerHeal},
        {"models/layers/spark.tga", MakeLayerSpark},
    };
    return files;
}
