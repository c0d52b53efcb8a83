// The heroes Mire and Kesh on the demo worm: the worm's mesh with a skin texture of their own each,
// so the three heroes tell apart at a glance (Velt keeps the worm's own pink skin).

#include <cstdint>
#include <string>
#include <vector>

#include "demo_models.h"
#include "mdl2_writer.h"

namespace {

// The worm's mesh, its material naming the given skin.
std::string WormMeshWithSkin(const char* skin) {
    std::string mesh = MakeWormMesh();
    const std::string own = "worm_skin.tga";
    const size_t at = mesh.find(own);
    if (at != std::string::npos) mesh.replace(at, own.size(), skin);
    return mesh;
}

// The worm skin's pattern (rings along u, a dark and a pale stripe along v) in other colours.
std::string StripedSkin(uint32_t base, uint32_t ring, uint32_t dark, uint32_t pale) {
    constexpr int kSize = 32;
    std::vector<uint32_t> texels;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            uint32_t texel = x % 4 == 0 ? ring : base;
            if (y >= 6 && y < 10) texel = dark;
            if (y >= 22 && y < 26) texel = pale;
            texels.push_back(texel);
        }
    }
    return WriteTga32(kSize, kSize, texels);
}

std::string MakeMireMesh() { return WormMeshWithSkin("mire_skin.tga"); }
std::string MakeKeshMesh() { return WormMeshWithSkin("kesh_skin.tga"); }
// Violet with a deep blue stripe and a pale lilac one.
std::string MakeMireSkin() { return StripedSkin(0xFF8A6AD0u, 0xFF6A4AB0u, 0xFF2A2A7Au, 0xFFD8C8F0u); }
// Marsh green with brown rings, a dark moss stripe and a reed-yellow one.
std::string MakeKeshSkin() { return StripedSkin(0xFF5E8A3Cu, 0xFF6A4A2Au, 0xFF2F4A1Eu, 0xFFD8C878u); }

}  // namespace

const std::vector<DemoModel>& HeroSkinDemoModels() {
    static const std::vector<DemoModel> models = {
        {"models/demo/worm/mire_mesh.raw", MakeMireMesh},
        {"models/demo/worm/mire_skin.tga", MakeMireSkin},
        {"models/demo/worm/kesh_mesh.raw", MakeKeshMesh},
        {"models/demo/worm/kesh_skin.tga", MakeKeshSkin},
    };
    return models;
}
