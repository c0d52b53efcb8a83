#pragma once
// The demo content's models, each made from code so the files need not be kept in the repository.

#include <cstdint>
#include <string>
#include <vector>

constexpr float kPi = 3.14159265f;
// The one sub-mesh id the demo's skeletal meshes use.
constexpr int kSubmeshId = 1;

struct DemoModel {
    const char* path;  // under the data folder, with '/' separators
    std::string (*make)();
};

// Every model modelgen writes; add an entry here (and the file to CMakeLists.txt) for a new one.
const std::vector<DemoModel>& DemoModels();

// models/demo/rock.x: a lumpy stone with a mossy top, in the text form of .x files, and its stone
// texture rock_stone.rds (with its mip chain).
std::string MakeDemoRock();
std::string MakeDemoRockTexture();

// models/demo/worm/: a three-bone worm in the program's skeleton, mesh and animation text files
// (worm_skeleton.raw, worm_mesh.raw with the texture worm_skin.tga, worm_idle.raw, worm_wave.raw);
// worm.mdl, which puts them together, is kept in the repository.
std::string MakeWormSkeleton();
std::string MakeWormMesh();
std::string MakeWormIdle();
std::string MakeWormWave();
std::string MakeWormSkin();
// worm.box: the bounds of the worm in every pose of its animations; worm_idle.box, worm_wave.box:
// one box per frame of each.
std::string MakeWormBox();
std::string MakeWormIdleBoxes();
std::string MakeWormWaveBoxes();
// The worm's walk, run and bore (worm_walk.raw, worm_run.raw, worm_bore.raw and their boxes), and
// its curling up as it dies (worm_die.raw and its box), for a designer's worm that walks and dies.
std::string MakeWormWalk();
std::string MakeWormRun();
std::string MakeWormBore();
std::string MakeWormDie();
std::string MakeWormWalkBoxes();
std::string MakeWormRunBoxes();
std::string MakeWormBoreBoxes();
std::string MakeWormDieBoxes();
// The casts (magic, magic_fire, magic_ground): the front rears up; their boxes per frame.
std::string MakeWormMagic();
std::string MakeWormMagicFire();
std::string MakeWormMagicGround();
std::string MakeWormMagicBoxes();
std::string MakeWormMagicFireBoxes();
std::string MakeWormMagicGroundBoxes();
// The static demo models and their textures and material files (demo_static_models.cpp).
const std::vector<DemoModel>& StaticDemoModels();
// models/dev/camera/camera.mdl: the editor's marker of camera path keys, and its texture camera.tga.
std::string MakeCameraMarker();
std::string MakeCameraMarkerTexture();
// models/demo/crate.mdl: a one-unit wooden crate with a blended label; crate.mat and the crate_*.tga
// textures beside it.
std::string MakeDemoCrate();
std::string MakeDemoCrateMaterials();
// models/demo/lockbox.mdl: the door's small lock box, with the crate's textures.
std::string MakeDemoLockBox();
std::string MakeCrateSideTexture();
std::string MakeCrateLidTexture();
std::string MakeCrateLabelTexture();
// models/demo/tree/ (demo_tree.cpp): tree.mdl, a trunk (sub-mesh 0) and a crown (sub-mesh 1); three
// key frames of a sway tree_sway00.mdl .. tree_sway02.mdl; the bark, the crown's leaves and four leaf
// tints tree_leaves00.tga .. tree_leaves03.tga. models/demo/tree.model puts them together.
std::string MakeDemoTree();
std::string MakeTreeSway0();
std::string MakeTreeSway1();
std::string MakeTreeSway2();
std::string MakeTreeBark();
std::string MakeTreeLeaves();
std::string MakeTreeLeaves0();
std::string MakeTreeLeaves1();
std::string MakeTreeLeaves2();
std::string MakeTreeLeaves3();
// models/demo/door/ (demo_door.cpp): a skeletal door in the program's text files with its box files
// and texture; door.anim, kept in the repository, puts them together and models/demo/door.model
// places it.
std::string MakeDoorSkeleton();
std::string MakeDoorMesh();
std::string MakeDoorSwing();
std::string MakeDoorBox();
std::string MakeDoorSwingBoxes();
std::string MakeDoorWood();
// models/layers/ (demo_layers.cpp): glow.tga, frost.tga, heal.tga and spark.tga, the textures of the
// demo model effects (glow.txt, frost.txt, heal.txt, electric.txt ...) kept in the repository.
std::string MakeLayerGlow();
std::string MakeLayerFrost();
std::string MakeLayerHeal();
std::string MakeLayerSpark();
const std::vector<DemoModel>& LayerDemoTextures();
// models/demo/club/ (demo_club.cpp): the club hung on the worm's head, in the program's skeleton and
// mesh text files (club_skeleton.raw, club_mesh.raw, club.box, texture club_wood.tga); club.mdl, which
// puts them together, is kept in the repository.
std::string MakeClubSkeleton();
std::string MakeClubMesh();
std::string MakeClubBox();
std::string MakeClubWood();
const std::vector<DemoModel>& ClubDemoModels();
// models/demo/arrow/ (demo_arrow.cpp): the bow's arrow in the same text files (arrow_skeleton.raw,
// arrow_mesh.raw, arrow.box, texture arrow_paint.tga of one colour); arrow.mdl is kept in the repository.
constexpr uint32_t kArrowPaint = 0xFFF0D020u;
std::string MakeArrowSkeleton();
std::string MakeArrowMesh();
std::string MakeArrowBox();
std::string MakeArrowPaint();
const std::vector<DemoModel>& ArrowDemoModels();
// models/demo/worm/ (demo_figure.cpp): the figure the heroes, the smith and the armed creatures are:
// a body, a head, arms with hands and legs, each part following a bone of its own (body_0, head_0,
// arm_r_0, forearm_r_0, hand_r_0, the same with _l_, leg_r_0, shin_r_0 and _l_), where worn and
// held items hang; figure_skeleton.raw, figure_mesh.raw with figure_skin.tga (Velt), mire_mesh.raw,
// kesh_mesh.raw and goblin_mesh.raw with their own skins, figure.box, and each motion's
// figure_NAME.raw and figure_NAME.box. fighter.mdl, goblin.mdl, mirel.mdl, kesh.mdl and imp.mdl, kept
// in the repository, put them together.
const std::vector<DemoModel>& FigureDemoModels();
std::string MakeFigureSkeleton();
std::string MakeFigureMesh();
std::string MakeFigureMeshWith(const char* skin);
std::string MakeFigureSkin();
std::string MakeFigureSkinOf(uint32_t skin, uint32_t tunic, uint32_t trousers, uint32_t boots, uint32_t hair,
                             uint32_t belt);
std::string MakeFigureBox();
// A motion's file and its boxes per frame, by the motion's name in the files' names ("walk_back").
std::string MakeFigureMotion(const char* title);
std::string MakeFigureMotionBoxes(const char* title);
// models/demo/items/ (demo_items.cpp): the demo items' own models, each NAME_skeleton.raw, NAME_mesh.raw
// and NAME.box for gold, ring, medkit, manakit, stone, sword, bow, pistol, staff, scroll, book and orb
// (the magic items), and the item table's further weapons, armour and rings, painted from the shared
// items_paint.tga; the NAME.mdl files, kept in the repository, put them together.
const std::vector<DemoModel>& ItemDemoModels();
// Their paint's main colours, which the pixel tests look for.
constexpr uint32_t kItemPaintGold = 0xFFF0C030u;
constexpr uint32_t kItemPaintCopper = 0xFFD07838u;
constexpr uint32_t kItemPaintRedPotion = 0xFFD81C1Cu;
constexpr uint32_t kItemPaintBluePotion = 0xFF2048E8u;
constexpr uint32_t kItemPaintStone = 0xFF8C8882u;
constexpr uint32_t kItemPaintWood = 0xFF8A5A2Eu;
constexpr uint32_t kItemPaintMetal = 0xFF4A525Cu;
constexpr uint32_t kItemPaintParchment = 0xFFE8D8A8u;
constexpr uint32_t kItemPaintDemon = 0xFF7A1060u;
constexpr uint32_t kItemPaintSteel = 0xFFC8D0DCu;
constexpr uint32_t kItemPaintLeather = 0xFF7A4A22u;
constexpr uint32_t kItemPaintChain = 0xFF7E8690u;
constexpr uint32_t kItemPaintEmber = 0xFFFF7A20u;
constexpr uint32_t kItemPaintSilver = 0xFFD8DCE4u;
constexpr uint32_t kItemPaintGreenGem = 0xFF40C868u;
constexpr uint32_t kItemPaintShieldRed = 0xFF8A2020u;
// models/demo/objects/ (demo_items.cpp): the demo's standing objects in the same files and palette
// (objects_paint.tga): torch (a post with a flame's head, its bones torch_0 and torch_1 standing up)
// and barrel; torch.mdl and barrel.mdl are kept in the repository.
const std::vector<DemoModel>& ObjectDemoModels();
// objects_paint.tga with the torch's flame and flame tip in other colours (demo_items.cpp).
std::string MakeObjectsPaintWithFlame(uint32_t flame, uint32_t tip);
// The camp's sign, lantern and shed wall (demo_scenery_extra.cpp, models/demo/scenery/).
const std::vector<DemoModel>& SceneryExtraDemoModels();
constexpr uint32_t kObjectPaintFlame = 0xFFFF8A1Cu;
constexpr uint32_t kObjectPaintStave = 0xFFA0703Cu;
// models/demo/tower_*.mdl (demo_tower.cpp): the crate tower's ground floor, deck, stair and rail, and
// the floor pictures its storeys lay on their floors (tower_flags.tga below, tower_boards.tga above).
const std::vector<DemoModel>& TowerDemoModels();
constexpr uint32_t kTowerBoard = 0xFFB07A48u;
constexpr uint32_t kTowerFlag = 0xFF8C8C84u;
// fx/dynamic/smuga1.tga (demo_light_shaft.cpp): the light shafts' streaked, side-faded texture.
std::string MakeLightShaftTexture();
// The crate's texel colours, which the pixel tests look for.
constexpr uint32_t kCratePlank = 0xFF9A6434u;
constexpr uint32_t kCrateSeam = 0xFF4A2E16u;
constexpr uint32_t kCrateLid = 0xFFC8A070u;
