// The textures of the demo model effects under models/layers/: a soft glow with bright streaks that
// scroll over a model, and a frost crust of pale cracks.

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

const std::vector<DemoModel>& LayerDemoTextures() {
    static const std::vector<DemoModel> files = {
        {"models/layers/glow.tga", MakeLayerGlow},
        {"models/layers/frost.tga", MakeLayerFrost},
    };
    return files;
}
