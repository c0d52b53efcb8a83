/*
 * Gathers the demo assets into one table that pairs each output path with the function that makes
 * its contents. The entries written out here come first, and the lists kept by the other groups
 * are appended behind them in a fixed order. The table is built on the first call and shared by
 * later callers. Building it only records the functions and generates no contents for the entries
 * listed here.
 */
#include "demo_models.h"

#include "terrain_demo.h"

// The lambda runs once, while the static is being initialised, and C++ makes other threads wait
// until it finishes. None of the list functions called inside it may call DemoModels() in turn,
// since re-entering the initialisation is undefined behaviour.
const std::vector<DemoModel>& DemoModels() {
    static const std::vector<DemoModel> models = [] {
        std::vector<DemoModel> all = {
            {"models/demo/rock.x", MakeDemoRock},
            {"models/demo/rock_stone.rds", MakeDemoRockTexture},
            {"models/demo/worm/worm_skeleton.raw", MakeWormSkeleton},
            {"models/demo/worm/worm_mesh.raw", MakeWormMesh},
            {"models/demo/worm/worm_idle.raw", MakeWormIdle},
            {"models/demo/worm/worm.box", MakeWormBox},
            {"models/demo/worm/worm_idle.box", MakeWormIdleBoxes},
            {"models/demo/worm/worm_wave.raw", MakeWormWave},
            {"models/demo/worm/worm_wave.box", MakeWormWaveBoxes},
            {"models/demo/worm/worm_skin.tga", MakeWormSkin},
            {"models/demo/worm/worm_walk.raw", MakeWormWalk},
            {"models/demo/worm/worm_walk.box", MakeWormWalkBoxes},
            {"models/demo/worm/worm_run.raw", MakeWormRun},
            {"models/demo/worm/worm_run.box", MakeWormRunBoxes},
            {"models/demo/worm/worm_bore.raw", MakeWormBore},
            {"models/demo/worm/worm_bore.box", MakeWormBoreBoxes},
            {"models/demo/worm/worm_die.raw", MakeWormDie},
            {"models/demo/worm/worm_die.box", MakeWormDieBoxes},
            {"models/demo/worm/worm_magic.raw", MakeWormMagic},
            {"models/demo/worm/worm_magic.box", MakeWormMagicBoxes},
            {"models/demo/worm/worm_magic_fire.raw", MakeWormMagicFire},
            {"models/demo/worm/worm_magic_fire.box", MakeWormMagicFireBoxes},
            {"models/demo/worm/worm_magic_ground.raw", MakeWormMagicGround},
            {"models/demo/worm/worm_magic_ground.box", MakeWormMagicGroundBoxes},
            {"models/demo/tree/tree.mdl", MakeDemoTree},
            {"models/demo/tree/tree_sway00.mdl", MakeTreeSway0},
            {"models/demo/tree/tree_sway01.mdl", MakeTreeSway1},
            {"models/demo/tree/tree_sway02.mdl", MakeTreeSway2},
            {"models/demo/tree/tree_bark.rds", MakeTreeBark},
            {"models/demo/tree/tree_leaves.tga", MakeTreeLeaves},
            {"models/demo/tree/tree_leaves00.tga", MakeTreeLeaves0},
            {"models/demo/tree/tree_leaves01.tga", MakeTreeLeaves1},
            {"models/demo/tree/tree_leaves02.tga", MakeTreeLeaves2},
            {"models/demo/tree/tree_leaves03.tga", MakeTreeLeaves3},
            {"models/demo/door/door_skeleton.raw", MakeDoorSkeleton},
            {"models/demo/door/door_mesh.raw", MakeDoorMesh},
            {"models/demo/door/door_swing.raw", MakeDoorSwing},
            {"models/demo/door/door.box", MakeDoorBox},
            {"models/demo/door/door_swing.box", MakeDoorSwingBoxes},
            {"models/demo/door/door_wood.tga", MakeDoorWood},
            {"fx/dynamic/smuga1.tga", MakeLightShaftTexture},
        };
        // Each list function is called twice, so both calls must return the same vector, as
        // LayerDemoTextures() does with its static. Returning by value would pair iterators from
        // two different temporaries. The 41 entries above fill indexes 0 to 40, so the first one
        // appended lands at 41.
        all.insert(all.end(), StaticDemoModels().begin(), StaticDemoModels().end());
        all.insert(all.end(), TerrainTextureFiles().begin(), TerrainTextureFiles().end());
        all.insert(all.end(), TerrainModelFiles().begin(), TerrainModelFiles().end());
        // Adds four textures in their own order: glow, frost, heal, spark. insert does not look
        // for duplicates, so a path that is already listed would appear twice.
        all.insert(all.end(), LayerDemoTextures().begin(), LayerDemoTextures().end());
        all.insert(all.end(), ClubDemoModels().begin(), ClubDemoModels().end());
        all.insert(all.end(), ArrowDemoModels().begin(), ArrowDemoModels().end());
        all.insert(all.end(), FigureDemoModels().begin(), FigureDemoModels().end());
        all.insert(all.end(), ItemDemoModels().begin(), ItemDemoModels().end());
        all.insert(all.end(), ObjectDemoModels().begin(), ObjectDemoModels().end());
        all.insert(all.end(), SceneryExtraDemoModels().begin(), SceneryExtraDemoModels().end());
        all.insert(all.end(), TowerDemoModels().begin(), TowerDemoModels().end());
        return all;
    }();
    // The vector is const and lives until the program exits, so callers may keep references to its
    // entries.
    return models;
}
