// The demo's world as a person meets it, on the repository's data/ (demo_run.h): the lake's ripples
// over its reflection and its mirrored sky, and the Options page's switch for it, a script's snow, the
// tall trees' shimmering crowns, the trees' rustle, a tall tree that fades over the hero, a hero's
// casting motion, the snow that falls on the ridge, and the credits' text table.

#include "game/demo_run.h"
#include "game/demo_magic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/camera/camera.h"
#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "characters/actor/actor.h"
#include "characters/objects/object_side.h"
#include "events/active_box.h"
#include "events/slide_show.h"
#include "gui/widgets/gui_big_text.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_memo.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "magic/spells/spell.h"
#include "models/definitions/model_definition.h"
#include "models/definitions/model_definition_file.h"
#include "models/mesh/material_state.h"
#include "models/mesh/sub_mesh.h"
#include "models/mesh/sub_mesh_materials.h"
#include "models/nodes/model_node.h"
#include "models/placed/animated_model.h"
#include "models/placed/placed_model.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "screens/widgets/gui_button_drop_down.h"
#include "screens/widgets/gui_compas.h"
#include "screens/windows/gui_magic.h"
#include "sound/location_sounds.h"
#include "support/temp_folder.h"
#include "world/editor/demo_editor.h"

namespace {
namespace demo_world {

using demo_run::NearestEnemy;
using demo_run::DemoRun;
using demo_run::WalkToward;
using demo_run::Here;
using demo_run::Hero;
using demo_run::InGame;
using demo_run::RunApart;

// The water's bump pass as drawn: the bump map on stage 0 and what stage 1 shows through it.
struct BumpDraw {
    uint32_t bumpMap, reflection;
};

// With pixel planes: the reflection is copied from the drawn picture.
class WaterRecordingBackend : public NullBackend {
public:
    WaterRecordingBackend() : NullBackend(WithPixels()) {}
    static NullBackendConfig WithPixels() {
        NullBackendConfig config = DefaultNullBackendConfig();
        config.pixels = true;
        return config;
    }
    void Draw(const DrawCall& call, const DrawState& state) override {
        if (state.stageStates && state.stageStates[0][D3DTSS_COLOROP] == D3DTOP_BUMPENVMAPLUMINANCE)
            bumpDraws.push_back({state.stageTextures[0], state.stageTextures[1]});
        NullBackend::Draw(call, state);
    }
    std::vector<BumpDraw> bumpDraws;
};

WaterRecordingBackend* Recorder() { return static_cast<WaterRecordingBackend*>(demo_run::backend); }

// The bump draws of the next frame; skyDraws counts its draws with the picture drawnAs bound.
std::vector<BumpDraw> NextFramesBumpDraws(DemoRun& run, uint32_t drawnAs = 0, int* skyDraws = nullptr) {
    Recorder()->bumpDraws.clear();
    const std::string bound = " texture0=" + std::to_string(drawnAs);
    int count = 0;
    for (const std::string& line : run.FrameTrace())
        count += line.rfind("draw ", 0) == 0 && line.size() > bound.size() &&
                 line.compare(line.size() - bound.size(), bound.size(), bound) == 0;
    if (skyDraws) *skyDraws = count;
    return Recorder()->bumpDraws;
}

class DemoWorldTest : public demo_run::DemoTest {
protected:
    DemoWorldTest() : DemoTest("veltor_demo_world") {}
};

// The Options page shows the demo location behind it with its lake: with reflections on the lake is
// drawn through the ripple map onto the mirrored scene and its drifting sky, and the page's "Water reflections" switch,
// clicked to Off, takes the mirrored scene away, and back On brings it again.
TEST_F(DemoWorldTest, TheLakeRipplesItsReflectionWhichTheOptionsSwitchTurnsOnAndOff) {
    demo_run::nullBackendMaker = [] { return std::unique_ptr<NullBackend>(std::make_unique<WaterRecordingBackend>()); };
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.Frames(5);
        run.Strike("enter");
        ASSERT_TRUE(run.ClickWidget("menu", "options"));
        auto* water = dynamic_cast<GUIButtonDropDown*>(DemoRun::VisibleWidget("menu", "water"));
        ASSERT_NE(water, nullptr) << "the Options page shows no water switch";
        ASSERT_EQ(water->selected, 1) << "reflections are on at first";
        run.Frames(3);

        // The mirrored scene holds the location's sky: the day's clouds drift over the water.
        const uint32_t sky = demo_run::DrawnAs("data\\sky\\demo_sky_plane");
        ASSERT_NE(sky, 0u) << "the mirrored sky's picture does not load";
        int skyDraws = 0;
        const std::vector<BumpDraw> on = NextFramesBumpDraws(run, sky, &skyDraws);
        ASSERT_FALSE(on.empty()) << "the lake is not drawn through its ripple map";
        for (const BumpDraw& draw : on) {
            EXPECT_NE(draw.bumpMap, 0u) << "the ripple map is not bound";
            EXPECT_NE(draw.reflection, 0u) << "the ripples move no reflection";
        }
        EXPECT_EQ(skyDraws, 1) << "the lake mirrors no sky";

        // The switch as a person works it: a click opens its list, a click on a row chooses.
        auto choose = [&](int row) {
            ASSERT_TRUE(run.ClickWidget("menu", "water"));
            ASSERT_NE(water->list, nullptr);
            ASSERT_EQ(water->list->state, GUIDropDownList::kOpen) << "a click on the switch did not open its list";
            ASSERT_GT(water->list->items.size(), static_cast<size_t>(row));
            const GUIObject* item = water->list->items[static_cast<size_t>(row)]->widget;
            ASSERT_NE(item, nullptr);
            run.Click((item->left + item->right) / 2, (item->top + item->bottom) / 2);
            ASSERT_EQ(water->selected, row) << "a click on the list's row did not choose it";
        };
        choose(0);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        const std::vector<BumpDraw> off = NextFramesBumpDraws(run, sky, &skyDraws);
        ASSERT_FALSE(off.empty()) << "the lake is still drawn rippled, only without a mirror";
        for (const BumpDraw& draw : off) EXPECT_EQ(draw.reflection, 0u) << "a reflection is drawn with reflections off";
        EXPECT_EQ(skyDraws, 0) << "the mirrored sky is drawn with reflections off";

        choose(1);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        const std::vector<BumpDraw> again = NextFramesBumpDraws(run);
        ASSERT_FALSE(again.empty());
        for (const BumpDraw& draw : again) EXPECT_NE(draw.reflection, 0u) << "switched on, the reflection is back";
    });
    demo_run::nullBackendMaker = nullptr;
}

// The tall trees of the demo location (the tree's first alternative).
std::vector<PlacedModel*> TallTrees() {
    std::vector<PlacedModel*> trees;
    const LevelObjectList& objects = Here()->levelObjects->objects;
    for (int32_t i = 0; i < objects.count; ++i) {
        auto* placed = dynamic_cast<PlacedModel*>(objects[i]);
        if (!placed || !placed->definition || !placed->definition->file || placed->definition->index != 0) continue;
        if (placed->definition->file->name.find("tree.model") != std::string::npos) trees.push_back(placed);
    }
    return trees;
}

// The name of the animation the actor's model plays now; empty when none.
std::string Playing(const Actor* actor) {
    if (!actor->model || !actor->model->instance || !actor->model->instance->currentAnimation) return "";
    return actor->model->instance->currentAnimation->name;
}

// In one game: the six tall trees' crowns shimmer through their tints; the trees' sway rustles with
// the demo's click and no sound is missing; a script's snow is drawn with its flake picture; and a
// spell chosen in the magic book and cast with the right button on an enemy rears the hero up before
// the mana goes.
TEST_F(DemoWorldTest, TreesShimmerAndRustleSnowIsTexturedAndAHeroRearsUpToCast) {
    demo_run::extraSwitches = {"-cheat"};  // the console runs script lines
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.BeginQuickGame();
        ASSERT_TRUE(run.FramesUntil(InGame, 600)) << "no game after the hero choice";
        // Walked down to the shore, the scene's camera flies over the lake with trees in view.
        const Vec3 entry = Hero()->position;
        demo_run::WalkToTheShoreScene(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());

        // Shimmering: the crown's material, and the tints it shows over three seconds.
        const std::vector<PlacedModel*> trees = TallTrees();
        ASSERT_EQ(trees.size(), 6u) << "the demo location has six tall trees";
        std::vector<std::set<const void*>> tints(trees.size());
        for (int frame = 0; frame < 90; ++frame) {
            for (size_t i = 0; i < trees.size(); ++i) {
                SubMesh* crown = trees[i]->instance ? trees[i]->instance->GetAt(1) : nullptr;
                ASSERT_NE(crown, nullptr) << "tree " << i << " has no crown";
                ASSERT_NE(crown->materialState, nullptr) << "tree " << i << "'s crown has no material of its own";
                ASSERT_NE(crown->materialState->material, nullptr);
                ASSERT_EQ(crown->materialState->material->name, "shimmer") << "tree " << i;
                tints[i].insert(crown->materialState->currentTexture);
            }
            run.Frame();
        }
        size_t mostTints = 0;
        for (const auto& seen : tints) mostTints = std::max(mostTints, seen.size());
        EXPECT_EQ(mostTints, 4u) << "no tall tree in view went through its four tints";

        // The sway's rustle loaded the demo's click; no sound of the play so far was missing.
        EXPECT_NE(Here()->sounds.FindWave("data\\sounds\\click.wav"), nullptr) << "the trees' sway played no click";
        EXPECT_EQ(LogCapture::Text().find("wave file not found"), std::string::npos) << LogCapture::Text();

        ASSERT_TRUE(run.FramesUntil([] { return guiManager.cutSceneBars == 0.0f; }, 3000)) << "the shore's scene never ended";
        // Back where he arrived, the enemies are within a cast.
        ASSERT_TRUE(demo_run::WalkToward(run, entry.x, entry.z, 20.0f, 60 * 30)) << "the hero did not come back from the shore";
        run.Frames(5);

        // A script's snow, started from the console, falls as the flake picture, not as plain squares.
        for (const char* line : {"flakes = CreateSnow()", "SnowStart(flakes, 30, 100, 0, 2, 4, 3)",
                                 "function Render() SnowUpdate(flakes) SnowRender(flakes) end"}) {
            demo_editor::ConsoleLine(run, line);
            ASSERT_FALSE(testing::Test::HasFatalFailure()) << line;
        }
        run.Frames(10);
        Texture* flake = textureManager.GetTexture(0, "data\\bitmap\\fx\\particle");
        ASSERT_NE(flake, nullptr);
        const int32_t handle = flake->handle, width = flake->width;
        const uint32_t drawnAs = renderDevice->BackendTexture(handle);  // the trace names the backend's texture
        textureManager.ReleaseTexture(flake);
        ASSERT_NE(handle, 0) << "the flake picture did not load";
        EXPECT_EQ(width, 32);
        const std::string drawn = "texture0=" + std::to_string(drawnAs);
        int flakeDraws = 0;
        for (const std::string& line : run.FrameTrace())
            flakeDraws += line.rfind("draw ", 0) == 0 && line.size() >= drawn.size() &&
                          line.compare(line.size() - drawn.size(), drawn.size(), drawn) == 0;
        EXPECT_EQ(flakeDraws, 1) << "the snow is not drawn with the flake picture";

        // Casting: the magic book's first spell chosen by a click, then a right click on an enemy.
        Actor* hero = Hero();
        ASSERT_TRUE(run.ClickWidget("main", "magic"));
        GUIMagic* book = nullptr;
        run.FramesUntil([&] { return (book = dynamic_cast<GUIMagic*>(guiManager.FindVisibleWindow("magics"))) != nullptr; }, 30);
        ASSERT_NE(book, nullptr) << "the magic button did not open the magic book";
        ASSERT_FALSE(book->groups[0].empty()) << "the hero knows no spell";
        const GUIImage* icon = book->groups[0][0]->currentIcon;
        ASSERT_NE(icon, nullptr);
        run.Click(static_cast<int>(icon->screenX + icon->screenMoveX + icon->screenWidth / 2),
                  static_cast<int>(icon->screenY - icon->screenMoveY - icon->screenHeight / 2));
        ASSERT_NE(hero->activeSpell, nullptr) << "a click on the spell did not choose it";
        Actor* enemy = NearestEnemy();
        ASSERT_NE(enemy, nullptr);
        const float manaBefore = hero->mana;
        std::string motion;
        int castingFrames = 0;
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (hero->mana < manaBefore) return true;
                const std::string playing = Playing(hero);
                if (playing.rfind("magic", 0) == 0) {
                    motion = playing;
                    ++castingFrames;
                } else if (!(hero->actionState & Actor::kActionCasting) && !enemy->IsDead()) {
                    const auto point = run.ScreenPointOf({enemy->position.x, enemy->position.y + 10.0f, enemy->position.z});
                    if (point) run.Click(point->first, point->second, 2, 1, 1);
                }
                return false;
            },
            900))
            << "a right click on the enemy with the spell chosen used no mana";
        EXPECT_FALSE(motion.empty()) << "the spell went off without a casting motion";
        EXPECT_GE(castingFrames, 10) << "the spell left at once rather than at the motion's magic moment";
        std::printf("the hero cast with its %s motion for %d frames\n", motion.c_str(), castingFrames);
    });
    demo_run::extraSwitches.clear();
}

// Each draw of a frame as it shows: its picture and the least alpha of its vertices' colours.
struct DrawSeen {
    uint32_t texture;
    uint32_t leastAlpha;
};

class DrawRecordingBackend : public NullBackend {
public:
    void Draw(const DrawCall& call, const DrawState& state) override {
        DrawSeen seen{state.stageTextures[0], 255};
        if (call.fvf & D3DFVF_DIFFUSE) {
            const bool screen = (call.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
            const int colourAt = (screen ? 16 : 12) + ((call.fvf & D3DFVF_NORMAL) ? 12 : 0);
            for (int i = 0; i < call.vertexCount; ++i) {
                uint32_t colour;
                std::memcpy(&colour, call.vertices + static_cast<size_t>(i) * static_cast<size_t>(call.stride) + colourAt,
                            sizeof colour);
                seen.leastAlpha = std::min(seen.leastAlpha, colour >> 24);
            }
        }
        draws.push_back(seen);
        NullBackend::Draw(call, state);
    }
    std::vector<DrawSeen> draws;
};

// The draws of the next frame.
std::vector<DrawSeen> NextFramesDraws(DemoRun& run) {
    auto* recorder = static_cast<DrawRecordingBackend*>(demo_run::backend);
    recorder->draws.clear();
    run.FrameTrace();
    return recorder->draws;
}

// The backend's textures of the tall trees' four leaf tints.
std::set<uint32_t> LeafPictures() {
    std::set<uint32_t> drawnAs;
    for (const char* name : {"data\\models\\demo\\tree\\tree_leaves00", "data\\models\\demo\\tree\\tree_leaves01",
                             "data\\models\\demo\\tree\\tree_leaves02", "data\\models\\demo\\tree\\tree_leaves03"})
        drawnAs.insert(demo_run::DrawnAs(name));
    return drawnAs;
}

// The least alpha the leaves are drawn with in the next frame: 255 while every crown is opaque.
uint32_t LeastLeafAlpha(DemoRun& run, const std::set<uint32_t>& leaves) {
    uint32_t least = 255;
    for (const DrawSeen& draw : NextFramesDraws(run))
        if (leaves.count(draw.texture)) least = std::min(least, draw.leastAlpha);
    return least;
}

// The hero walks up close to the nearest tall tree: its crown, over the hero on the screen, is drawn
// see-through, and whole again once he has walked away.
TEST_F(DemoWorldTest, ATallTreeFadesOverTheHero) {
    demo_run::nullBackendMaker = [] { return std::unique_ptr<NullBackend>(std::make_unique<DrawRecordingBackend>()); };
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());

        // The nearest tall tree, and the hero close by it.
        const auto away = [](const PlacedModel* tall) {
            return std::hypot(tall->position.x - Hero()->position.x, tall->position.z - Hero()->position.z);
        };
        PlacedModel* tree = nullptr;
        for (PlacedModel* tall : TallTrees())
            if (!tree || away(tall) < away(tree)) tree = tall;
        ASSERT_NE(tree, nullptr);
        const std::set<uint32_t> leaves = LeafPictures();
        EXPECT_EQ(LeastLeafAlpha(run, leaves), 255u) << "a crown is see-through with the hero in the open";
        const float dx = Hero()->position.x - tree->position.x, dz = Hero()->position.z - tree->position.z;
        const float d = std::hypot(dx, dz);
        EXPECT_TRUE(WalkToward(run, tree->position.x + dx / d * 30.0f, tree->position.z + dz / d * 30.0f, 10.0f, 1800))
            << "the hero never came up to the tree";

        uint32_t hidden = 255;
        run.FramesUntil([&] { return (hidden = LeastLeafAlpha(run, leaves)) < 128; }, 60);
        EXPECT_LT(hidden, 128u) << "the tree over the hero on the screen is drawn opaque";

        // Away from the tree again, the crown is whole.
        EXPECT_TRUE(WalkToward(run, tree->position.x + dx / d * 200.0f, tree->position.z + dz / d * 200.0f, 20.0f, 1800))
            << "the hero never walked away from the tree";
        uint32_t open = 0;
        run.FramesUntil([&] { return (open = LeastLeafAlpha(run, leaves)) == 255; }, 60);
        EXPECT_EQ(open, 255u) << "the crown stays see-through with the hero away from it";
    });
    demo_run::nullBackendMaker = nullptr;
}

// Flake draws in the next frame: draws with the scripts' flake picture bound.
int FlakeDraws(DemoRun& run) {
    const uint32_t flake = demo_run::DrawnAs("data\\bitmap\\fx\\particle");
    int draws = 0;
    for (const DrawSeen& draw : NextFramesDraws(run)) draws += flake != 0 && draw.texture == flake;
    return draws;
}

bool OnTheRidge() { return Here() && Here()->baseName && std::string(Here()->baseName) == "ridge"; }

// The slide show on the screen (its window takes the name of its picture's text window), or null.
SlideShowWindow* ShownSlideShow() {
    for (GUIWindow* window : guiManager.visibleStack)
        if (auto* show = dynamic_cast<SlideShowWindow*>(window)) return show;
    return nullptr;
}

// Whether the big message lines on the screen hold the text.
bool BigTextShows(const std::string& text) {
    auto* window = dynamic_cast<GUIBigText*>(guiManager.bigTextWindow);
    if (!window || !window->bigText) return false;
    std::string shown;
    for (const MemoLine& line : window->bigText->lines) shown += line.text + " ";
    return shown.find(text) != std::string::npos;
}

// Where the HUD's compass, drawn in the next frame, shows north, less the camera's turn: in degrees.
float CompassNorth(DemoRun& run) {
    auto* compass = dynamic_cast<GUICompas*>(DemoRun::VisibleWidget("main", "compass"));
    if (!compass || !compass->imgOff) {
        ADD_FAILURE() << "the HUD shows no compass";
        return -1000.0f;
    }
    compass->imgOff->angle = -1000.0f;
    run.Frame();
    return compass->imgOff->angle + Here()->camera.yaw * 57.29578f;
}

// The hero walks to the portal by the entry and clicks it, as a player does: Esc cuts the ridge's
// slide show short, and on the ridge snow falls, which the main script starts there, and the compass
// shows the ridge's north; back in the valley through the HUD's portal button no snow falls, the
// valley has a word about the ridge, and its compass shows the grid's north.
TEST_F(DemoWorldTest, SnowFallsOnTheRidgeAndNotInTheValley) {
    demo_run::nullBackendMaker = [] { return std::unique_ptr<NullBackend>(std::make_unique<DrawRecordingBackend>()); };
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        EXPECT_EQ(FlakeDraws(run), 0) << "snow falls in the valley";
        auto* portal = dynamic_cast<ActiveBox*>(Here()->levelObjects->FindByName("portal", ActiveBox::kKindBit));
        ASSERT_NE(portal, nullptr);
        Vec3 stand;
        portal->EntryPosition(stand, nullptr);
        ASSERT_TRUE(WalkToward(run, stand.x, stand.z, 40.0f, 900)) << "the hero never came to the portal";
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (OnTheRidge()) return true;
                if (!(Hero()->actionState & Actor::kActionIdle) || Here()->heroFadeTimer != 0.0f) return false;
                run.ClickWorld({portal->position.x, portal->position.y + 60.0f, portal->position.z}, 1);
                return false;
            },
            600))
            << "a click on the portal did not lead to the ridge";
        // The ridge's own slide show greets the first arrival; Esc cuts it short, as a player does.
        ASSERT_TRUE(run.FramesUntil([] { return ShownSlideShow() != nullptr; }, 30)) << "the ridge showed no slide show";
        run.Strike("esc");
        ASSERT_TRUE(run.FramesUntil([] { return ShownSlideShow() == nullptr; }, 60)) << "Esc did not end the ridge's slide show";
        run.Frames(5);
        EXPECT_EQ(guiManager.FindVisibleWindow("menu"), nullptr) << "the Esc that ended the slide show opened the menu too";
        int flakes = 0;
        run.FramesUntil([&] { return (flakes = FlakeDraws(run)) > 0; }, 300);
        EXPECT_EQ(flakes, 1) << "no snow falls on the ridge";
        // The HUD's compass shows the ridge's north, 20 degrees round from the grid's, beyond what
        // the camera's turn gives.
        EXPECT_NEAR(CompassNorth(run), 20.0f, 0.5f) << "the compass does not show the ridge's north";

        run.Frames(60);  // the hero has faded in
        ASSERT_TRUE(run.ClickWidget("main", "portal")) << "the HUD shows no portal button";
        ASSERT_TRUE(run.FramesUntil([] { return !OnTheRidge(); }, 300)) << "the portal button led nowhere";
        run.Frames(30);
        EXPECT_EQ(FlakeDraws(run), 0) << "the ridge's snow falls in the valley";
        // The valley, which knows the hero has been to the ridge, has a word for him, and its north
        // is the grid's.
        EXPECT_TRUE(run.FramesUntil([] { return BigTextShows("The wind from the ridge follows you down into the valley."); }, 150))
            << "the valley said nothing of the ridge";
        EXPECT_NEAR(CompassNorth(run), 0.0f, 0.5f) << "the valley's compass is turned";
    });
    demo_run::nullBackendMaker = nullptr;
}

// The menu's Credits show their night slide (a BMP) with a text table over it: two cells side by side, each
// a memo of its lines, the heading in the table's larger style; then the dawn slide, its thanks set
// flush right in the lower right corner.
TEST_F(DemoWorldTest, TheCreditsShowTheirTextTableOverTheSlide) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        run.Frames(5);
        run.Strike("enter");
        ASSERT_TRUE(run.ClickWidget("menu", "credits"));
        SlideShowWindow* show = nullptr;
        ASSERT_TRUE(run.FramesUntil([&] { return (show = ShownSlideShow()) != nullptr; }, 30)) << "Credits showed no slide show";
        run.Frames(40);  // faded in
        // The night under the credits is a BMP (the demo's one), loaded and drawn at its size.
        EXPECT_EQ(demo_run::ShownPicture("credits"), "256 x 256") << "the credits' BMP is not drawn";
        ASSERT_EQ(show->textMemos.size(), 2u) << "the credits' slide shows no text table of two cells";
        const GUIMemo* left = show->textMemos[0];
        const GUIMemo* right = show->textMemos[1];
        EXPECT_LT(left->right, right->left) << "the cells do not stand side by side";
        const auto shown = [](const GUIMemo* memo) {
            std::string text;
            for (const MemoLine& line : memo->lines) text += line.text + "|";
            return text;
        };
        EXPECT_EQ(shown(left).rfind("Veltor|A demo of the Veltor engine:", 0), 0u) << shown(left);
        EXPECT_EQ(shown(right).rfind("Pictures and sounds|Every picture", 0), 0u) << shown(right);
        ASSERT_FALSE(left->lines.empty() || left->lines.size() < 2);
        EXPECT_GT(left->lines[0].size, left->lines[1].size) << "the heading is not in the larger style";
        EXPECT_EQ(left->lines[0].colour, 0xFFFFD890u) << "the heading is not gold";

        // Space moves on to the dawn slide, whose thanks stand in the lower right corner, each line
        // flush with the cell's right edge: the longer a line, the further left it starts.
        run.Strike("space");
        ASSERT_TRUE(run.FramesUntil([&] { return show->current == 1; }, 300)) << "Space did not move on to the next slide";
        run.Frames(40);  // faded in
        ASSERT_EQ(show->textMemos.size(), 1u) << "the dawn slide shows no thanks";
        const GUIMemo* thanks = show->textMemos[0];
        ASSERT_EQ(thanks->lines.size(), 3u) << shown(thanks);
        EXPECT_EQ(shown(thanks), "Thank you|for walking the valley|and climbing to the ridge.|");
        const float screenW = static_cast<float>(renderDevice->width), screenH = static_cast<float>(renderDevice->height);
        for (const MemoLine& line : thanks->lines) {
            EXPECT_GT(line.x, screenW / 2) << line.text << " does not stand on the right";
            EXPECT_LT(line.y, screenH / 2) << line.text << " does not stand in the lower half";  // y counts up
        }
        EXPECT_GT(thanks->lines[0].x, thanks->lines[1].x) << "the short heading does not end where the lines end";
        EXPECT_GT(thanks->lines[1].x, thanks->lines[2].x) << "the lines are not flush right";
        EXPECT_GT(thanks->lines[0].x - thanks->lines[2].x, 40.0f) << "the lines start together, as if flush left";
        run.Strike("esc");
        EXPECT_TRUE(run.FramesUntil([] { return ShownSlideShow() == nullptr; }, 120))
            << "Esc did not end the credits";
    });
}

}  // namespace demo_world
}  // namespace
