#include "demo_models.h"

#include "terrain_demo.h"

const std::vector<DemoModel>& DemoModels() {
    static const std::vector<DemoModel> models = [] {
        std::vector<DemoModel> all = {
            {"models/demo/rock.x", MakeDemoRock},
            {"models/demo/worm/worm_skeleton.raw", MakeWormSkeleton},
            {"models/demo/worm/worm_mesh.raw", MakeWormMesh},
            {"models/demo/worm/worm_idle.raw", MakeWormIdle},
            {"models/demo/worm/worm.box", MakeWormBox},
            {"models/demo/worm/worm_idle.box", MakeWormIdleBoxes},
            {"models/demo/worm/worm_wave.raw", MakeWormWave},
            {"models/demo/worm/worm_wave.box", MakeWormWaveBoxes},
            {"models/demo/worm/worm_skin.tga", MakeWormSkin},
        };
        all.insert(all.end(), StaticDemoModels().begin(), StaticDemoModels().end());
        all.insert(all.end(), TerrainTextureFiles().begin(), TerrainTextureFiles().end());
        all.insert(all.end(), TerrainModelFiles().begin(), TerrainModelFiles().end());
        return all;
    }();
    return models;
}
