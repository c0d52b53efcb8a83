// What fights show on the figures, in one game of Velt (the whole program, headless, driven by
// clicks, keys and typed console lines, demo_run.h): the guardian's face on the HUD; a helmet and a
// leather cuirass taken up by clicks and put on in the equipment window hang by their chuck at his
// head and body bones and are drawn there; a knocking sword's blade leaves a trail while it swings
// and none after, and its blows push the struck a short way ("recoil-down"); with the shake chosen,
// blows throw the foes around up ("recoil-up") to land in a heap ("recoil-collapse"), and a foe
// steps back ("walk-back"); the rebuking blow leaves its violet haze drawn over the struck; the
// road's torch casts its shadow; a combination that costs durability shows the memo's loss mark.

#include "game/demo_run.h"
#include "game/demo_magic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <cal3d/bone.h>
#include <cal3d/corebone.h>

#include "app/shell/console.h"
#include "app/textures/texture_library.h"
#include "characters/actor/actor.h"
#include "foundation/containers/weak_ref.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/places/gui_object.h"
#include "gui/places/gui_place.h"
#include "gui/windows/gui_window.h"
#include "items/item.h"
#include "items/item_types.h"
#include "items/weapon.h"
#include "level/dynamic_object_manager.h"
#include "magic/skills/skill.h"
#include "models/effects/model_effect_definition.h"
#include "models/effects/model_effect_instance.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/edge_mesh.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_memo.h"
#include "screens/widgets/gui_dynamic.h"
#include "screens/windows/item_combination.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_unseen_motions {

using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::Playing;
using demo_run::RunApart;
using demo_run::StepOnTheGroundTowards;

// Each draw of a frame: its kind, counts, picture, where its world matrix puts the model's origin,
// and (for a strip drawn in world space) the places of its vertices.
struct Drawn {
    int primitive = 0;
    int vertices = 0;
    int indices = 0;
    uint32_t texture = 0;
    Vec3 at{};
    std::vector<Vec3> points;
};

class DrawRecorder : public NullBackend {
public:
    void Draw(const DrawCall& call, const DrawState& state) override {
        Drawn drawn{call.primitive, call.vertexCount, call.indexCount, state.stageTextures[0],
                    {state.world[9], state.world[10], state.world[11]}, {}};
        const bool screen = (call.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
        if (call.primitive == D3DPT_TRIANGLESTRIP && !screen && call.vertices && !call.indices)
            for (int i = 0; i < call.vertexCount; ++i) {
                Vec3 p;
                std::memcpy(&p, call.vertices + static_cast<size_t>(i) * call.stride, sizeof p);
                drawn.points.push_back(p);
            }
        draws.push_back(std::move(drawn));
        NullBackend::Draw(call, state);
    }
    std::vector<Drawn> draws;
};

DrawRecorder* recorder = nullptr;
std::unique_ptr<NullBackend> MakeRecorder() {
    auto made = std::make_unique<DrawRecorder>();
    recorder = made.get();
    return made;
}

// The draws of the next frame.
std::vector<Drawn> NextFrame(DemoRun& run) {
    recorder->draws.clear();
    run.Frame();
    return recorder->draws;
}

Vec3 Above(const Vec3& at, float lift) { return {at.x, at.y + lift, at.z}; }
float Apart(const Vec3& a, const Vec3& b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

std::string NameOf(CalBone* bone) { return bone ? bone->getCoreBone()->getName() : std::string(); }

// Where the named bone of the node stands in the world (the tree's root placed by its object).
Vec3 BoneInWorld(ModelNode* node, const char* name, int next = 0) {
    GameObject* owner = node->GetRootOwner();
    Mat34 world = owner ? *owner->GetWorldMatrix() : Mat34{{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
    CalBone* tip = nullptr;
    CalBone* bone = node->instance ? node->instance->FindBone(name, next ? &tip : nullptr, next) : nullptr;
    node->GetBoneWorldMatrix(world, next ? tip : bone);
    return world.pos;
}

// The number of vertices of the demo item's mesh file.
int MeshVertices(const char* item) {
    std::ifstream file(demo_run::Repository() / "data" / "models" / "demo" / "items" / (std::string(item) + "_mesh.raw"));
    int count = 0;
    for (std::string line; std::getline(file, line);) count += line.find("(vertex ") != std::string::npos ? 1 : 0;
    return count;
}

// A line typed into the console (Tab opens it with "-cheat") and run with Enter.
void ConsoleLine(DemoRun& run, const std::string& line) {
    run.Strike("tab", 1);
    ASSERT_EQ(console->state, Console::Open) << "Tab did not open the console";
    run.Type(line, 1);
    run.Return(2);
}

// An item of the definition laid on the ground beside the hero, and taken up by clicks on it.
Item* LaidAndTaken(DemoRun& run, const char* definition) {
    Actor* hero = Hero();
    auto* item = dynamic_cast<Item*>(Here()->dynamicObjects->CreateAndAdd(definition, true));
    EXPECT_NE(item, nullptr) << definition;
    if (!item) return nullptr;
    Vec3 spot = {hero->position.x + 40.0f, 0, hero->position.z};
    spot.y = Here()->GroundHeightAt(spot.x, spot.z);
    item->PlaceAt(nullptr, nullptr, spot);
    run.Frames(3);
    const bool taken = run.FramesUntil(
        [&] {
            if (item->owner == hero) return true;
            if (hero->actionState & Actor::kActionIdle)
                if (!run.ClickWorld(Above(spot, 3.0f), 3)) StepOnTheGroundTowards(run, spot);
            return false;
        },
        900);
    EXPECT_TRUE(taken) << "clicks on the " << definition << " did not give it to the hero";
    run.Frames(5);
    return taken ? item : nullptr;
}

// The name of the model effect (layer) drawn over the object; empty for none.
std::string LayerShownOn(const DynamicObject* object) {
    const ModelEffectInstance* effect = object && object->model ? object->model->currentEffect.Get() : nullptr;
    return effect && effect->definition ? effect->definition->name : std::string();
}

// The living enemies of the hero; the one clicked next is the nearest not passed over.
std::vector<Actor*> LivingEnemies() {
    std::vector<Actor*> found;
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (Actor* actor = AsActor(object); actor && !actor->IsDead() && (actor->GetSide() & kSideEnemyGroup))
            found.push_back(actor);
    return found;
}

// The nearest of the foes to the hero.
Actor* Nearest(const std::vector<Actor*>& foes) {
    Actor* nearest = nullptr;
    for (Actor* foe : foes)
        if (!nearest || Hero()->DistanceTo(foe) < Hero()->DistanceTo(nearest)) nearest = foe;
    return nearest;
}

// Clicks on a foe (the nearest, or the one choose picks) whenever the hero stands idle (stepping
// toward it while it is out of view), frame after frame, until done() answers true; each frame is
// handed to watch first. A foe at the lever, the portal or the trader, whose click is answered
// there, is passed over for a while.
bool FightUntil(DemoRun& run, const std::function<void()>& watch, const std::function<bool()>& done, int frames,
                const std::function<Actor*(const std::vector<Actor*>&)>& choose = Nearest) {
    std::map<int32_t, int> passedOver;
    int32_t lastFoe = 0;
    Actor* hero = Hero();
    return run.FramesUntil(
        [&] {
            watch();
            if (done()) return true;
            if (guiManager.FindVisibleWindow("gateway")) {
                run.Strike("esc", 5);
                passedOver[lastFoe] = run.frames + 300;
            }
            // A click on a foe beside the trader may find him instead: his talk is closed by a click
            // outside it (his words, then his topics).
            if (guiManager.FindVisibleWindow("dialog_view") || guiManager.FindVisibleWindow("actor_list")) {
                run.Click(600, 30, 1, 1, 10);
                passedOver[lastFoe] = run.frames + 300;
                return false;
            }
            hero->SetHitPoints(hero->maxHitPoints);
            std::vector<Actor*> foes;
            for (Actor* actor : LivingEnemies())
                if (!passedOver.count(actor->id) || passedOver[actor->id] <= run.frames) foes.push_back(actor);
            Actor* foe = foes.empty() ? nullptr : choose(foes);
            if (!foe || !(hero->actionState & Actor::kActionIdle)) return false;
            lastFoe = foe->id;
            if (!run.ClickWorld(Above(foe->position, 10.0f), 1)) StepOnTheGroundTowards(run, foe->position);
            return false;
        },
        frames);
}

class DemoUnseenMotionsTest : public demo_run::DemoTest {
protected:
    DemoUnseenMotionsTest() : DemoTest("veltor_demo_unseen_motions") {}
    void TearDown() override {
        demo_run::extraSwitches.clear();
        demo_run::nullBackendMaker = nullptr;
    }
};

TEST_F(DemoUnseenMotionsTest, WornGearTrailsRecoilsTheHoldTheTorchsShadowAndTheLossMark) {
    demo_run::extraSwitches = {"-cheat"};
    demo_run::nullBackendMaker = MakeRecorder;
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);
        ConsoleLine(run, "Cheat(\"nodamage 0\")");
        ASSERT_TRUE(gameSession.cheatNoDamage) << "the cheat line took no effect";

        {
            SCOPED_TRACE("the HUD shows the guardian's face");
            Actor* guardian = hero->helpers[0].Get();
            ASSERT_NE(guardian, nullptr) << "Velt has no guardian";
            const Texture* face = textureLibrary.Find(guardian->CopyRawName().c_str());
            ASSERT_TRUE(face && face->handle) << "the faces library gives no picture for " << guardian->CopyRawName();
            const uint32_t drawnAs = renderDevice->BackendTexture(face->handle);
            const std::vector<Drawn> draws = NextFrame(run);
            EXPECT_TRUE(std::any_of(draws.begin(), draws.end(), [&](const Drawn& d) { return d.texture == drawnAs; }))
                << "the frame does not draw the guardian's face";
        }

        {
            SCOPED_TRACE("a helmet and a cuirass put on hang at the head and the body");
            const struct Case {
                const char* definition;
                const char* model;
                const char* place;
                const char* bone;
            } cases[] = {{"data\\items\\armour\\helmet.item", "helmet", "pHead", "head_0"},
                         {"data\\items\\armour\\leather.item", "leather", "pTrunk", "body_0"}};
            for (const Case& one : cases) {
                SCOPED_TRACE(one.model);
                Item* item = LaidAndTaken(run, one.definition);
                ASSERT_NE(item, nullptr);
                const auto worn = [&] { return item->model && item->model->parent == hero->model; };
                if (!worn()) {
                    // In the pack: I, its cell clicked up and clicked down on its place.
                    run.Strike("i", 10);
                    ASSERT_NE(guiManager.FindVisibleWindow("inventory"), nullptr) << "I opened no equipment window";
                    const GUIDynamic* cell = item->guiObject;
                    ASSERT_TRUE(cell && cell->ownerWindow && cell->ownerWindow->visible) << "the window does not show it";
                    run.Click((cell->left + cell->right) / 2, (cell->top + cell->bottom) / 2);
                    ASSERT_TRUE(run.ClickWidget("inventory", one.place));
                    run.Strike("i", 10);
                }
                ASSERT_TRUE(worn()) << "put on, it does not hang on the hero";
                EXPECT_EQ(NameOf(item->model->parentBone), one.bone);
                const Vec3 chuck = BoneInWorld(item->model, "chuck_0"), bone = BoneInWorld(hero->model, one.bone);
                EXPECT_LT(Apart(chuck, bone), 0.01f) << "its chuck does not sit at the bone";
                const int vertices = MeshVertices(one.model);
                ASSERT_GT(vertices, 0);
                const std::vector<Drawn> draws = NextFrame(run);
                EXPECT_TRUE(std::any_of(draws.begin(), draws.end(), [&](const Drawn& d) {
                    return d.vertices == vertices && Apart(d.at, hero->position) < 40.0f;
                })) << "the frame does not draw it on the hero";
            }
        }

        std::map<std::string, std::set<std::string>> motions;  // each foe's motions seen, by its file
        const auto watchFoes = [&] {
            for (Actor* foe : LivingEnemies()) motions[foe->fileName].insert(Playing(foe));
        };
        const auto seen = [&] {
            std::string all;
            for (const auto& [file, names] : motions)
                for (const std::string& name : names) all += file + ":" + name + " ";
            return all;
        };
        const auto playedBySome = [&](const char* motion) {
            return std::any_of(motions.begin(), motions.end(), [&](const auto& foe) { return foe.second.count(motion) > 0; });
        };
        Item* sword = nullptr;
        const auto trailAtBlade = [&](const std::vector<Drawn>& draws) {
            const Vec3 base = BoneInWorld(sword->model, "blade_0"), tip = BoneInWorld(sword->model, "blade_0", 1);
            return std::any_of(draws.begin(), draws.end(), [&](const Drawn& d) {
                if (d.points.size() < 4) return false;
                const Vec3& newestBase = d.points[d.points.size() - 2];
                const Vec3& newestTip = d.points.back();
                return Apart(newestBase, base) < 1.0f && Apart(newestTip, tip) < 1.0f;
            });
        };
        {
            SCOPED_TRACE("the sword's blade trails its swings; its blows push foes back, who step back");
            // A sword that knocks back (an "of Pushing" roll, here made sure of) lies beside Velt.
            auto* laid = dynamic_cast<Item*>(Here()->dynamicObjects->CreateAndAdd("data\\items\\weapons\\sword.weapon", true));
            ASSERT_NE(laid, nullptr);
            laid->properties[PropertyIndexFromName("RECOIL")] = 20;  // the weakest the affix rolls
            Vec3 spot = {hero->position.x + 40.0f, 0.0f, hero->position.z};
            spot.y = Here()->GroundHeightAt(spot.x, spot.z);
            laid->PlaceAt(nullptr, nullptr, spot);
            ASSERT_TRUE(run.FramesUntil(
                [&] {
                    if (laid->owner == hero) return true;
                    if (hero->actionState & Actor::kActionIdle)
                        if (!run.ClickWorld(Above(spot, 3.0f), 3)) StepOnTheGroundTowards(run, spot);
                    return false;
                },
                900))
                << "clicks did not take the sword";
            run.Frames(5);
            sword = laid;
            ASSERT_EQ(hero->wieldedWeapon, sword);
            // Blows that hardly hurt: the foes stay to be pushed.
            ConsoleLine(run, "Cheat(\"damage 0.01\")");
            int swingFrames = 0, trailFrames = 0;
            FightUntil(
                run,
                [&] {
                    watchFoes();
                    const std::vector<Drawn> draws = NextFrame(run);
                    if (Playing(hero) == "attack") {
                        ++swingFrames;
                        trailFrames += trailAtBlade(draws) ? 1 : 0;
                    }
                },
                [&] { return swingFrames > 30 && trailFrames > 0 && playedBySome("recoil-down"); },
                60 * 30);
            EXPECT_GT(swingFrames, 0) << "the hero never swung";
            EXPECT_GT(trailFrames, 0) << "no trail drawn at the blade in " << swingFrames << " frames of swings";
            EXPECT_TRUE(playedBySome("recoil-down")) << "no foe was pushed back; seen " << seen();
            // He stops striking: a second after his last swing no trail is drawn at the blade.
            ASSERT_TRUE(run.FramesUntil([&] { return Playing(hero) != "attack"; }, 90));
            run.Frames(30);
            int trailAtRest = 0;
            for (int frame = 0; frame < 15; ++frame) {
                hero->SetHitPoints(hero->maxHitPoints);
                const bool swinging = Playing(hero) == "attack";
                trailAtRest += trailAtBlade(NextFrame(run)) && !swinging ? 1 : 0;
            }
            EXPECT_EQ(trailAtRest, 0) << "a trail drawn at the blade long after the swing";
        }

        {
            SCOPED_TRACE("the shake throws the foes around up, and they land in a heap; foes step back");
            Skill* shake = demo_run::ChooseInSkillWindow(run, "shake");
            ASSERT_NE(shake, nullptr);
            ASSERT_EQ(hero->activeSkills[shake->group], shake) << "a click on the shake did not choose it";
            // The shake throws the foes around the struck one, not the struck one, and only those
            // that can be thrown (the brawler and the brute stand their ground): with one of them
            // within its reach of the hero he strikes another foe; else he goes for the nearest of
            // them, who then fights him at close quarters.
            const auto throwable = [](const Actor* foe) { return foe->canRecoil != 0; };
            constexpr float kShakeReach = 70.0f;  // short of the 75 its first level reaches
            FightUntil(
                run, watchFoes,
                [&] { return playedBySome("recoil-up") && playedBySome("recoil-collapse") && playedBySome("walk-back"); },
                60 * 60, [&](const std::vector<Actor*>& foes) {
                    std::vector<Actor*> inReach, besideOne, drawn;
                    for (Actor* foe : foes)
                        if (throwable(foe) && hero->DistanceTo(foe) < kShakeReach) inReach.push_back(foe);
                    for (Actor* foe : foes) {
                        if (std::any_of(inReach.begin(), inReach.end(), [&](const Actor* one) { return one != foe; }))
                            besideOne.push_back(foe);
                        if (throwable(foe)) drawn.push_back(foe);
                    }
                    return Nearest(!besideOne.empty() ? besideOne : !drawn.empty() ? drawn : foes);
                });
            EXPECT_TRUE(playedBySome("recoil-up")) << "no foe was thrown up; seen " << seen();
            EXPECT_TRUE(playedBySome("recoil-collapse")) << "no thrown foe landed; seen " << seen();
            EXPECT_TRUE(playedBySome("walk-back")) << "no foe stepped back; seen " << seen();
        }

        {
            SCOPED_TRACE("the rebuking blow leaves its violet hold on the struck, drawn over it");
            Skill* rebuke = demo_run::ChooseInSkillWindow(run, "rebuke_hit");
            ASSERT_NE(rebuke, nullptr);
            ASSERT_EQ(hero->activeSkills[rebuke->group], rebuke) << "a click on the rebuke did not choose it";
            // The haze's picture, as the layer's draws bind it.
            uint32_t haze = 0;
            bool held = false, drawn = false;
            FightUntil(
                run,
                [&] {
                    std::vector<Actor*> heldFoes;
                    for (Actor* foe : LivingEnemies())
                        if (LayerShownOn(foe) == "possession") {
                            heldFoes.push_back(foe);
                            const Texture* picture = foe->model->currentEffect->definition->texture;
                            if (picture && picture->handle) haze = renderDevice->BackendTexture(picture->handle);
                        }
                    held = held || !heldFoes.empty();
                    const std::vector<Drawn> draws = NextFrame(run);
                    for (const Actor* foe : heldFoes)
                        drawn = drawn || std::any_of(draws.begin(), draws.end(), [&](const Drawn& d) {
                                    return haze != 0 && d.texture == haze && Apart(d.at, foe->position) < 1.0f;
                                });
                },
                [&] { return drawn; }, 60 * 90);
            EXPECT_TRUE(held) << "no struck foe wore the possession";
            EXPECT_TRUE(drawn) << "the possession's haze was not drawn over the held foe";
        }

        {
            SCOPED_TRACE("the road's torch casts its shadow");
            DynamicObject* torch = nullptr;
            for (DynamicObject* object : Here()->dynamicObjects->objects)
                if (object->fileName == "torch.dynamic") torch = object;
            ASSERT_TRUE(torch && torch->model && torch->model->instance) << "no torch by the road";
            ASSERT_NE(torch->model->instance->edgeMesh, nullptr) << "the torch has no shadow edges";
            const EdgeMesh& edges = *torch->model->instance->edgeMesh;
            const auto shadowDrawn = [&](const std::vector<Drawn>& draws) {
                // A stencil volume or, without stencil, flat on the ground.
                return std::any_of(draws.begin(), draws.end(), [&](const Drawn& d) {
                    return (d.vertices == edges.outputCount && d.indices == edges.silhouetteCount * 6) ||
                           (d.vertices == edges.vertexCount && d.indices == edges.indexCount);
                });
            };
            bool shadow = false;
            run.FramesUntil(
                [&] {
                    hero->SetHitPoints(hero->maxHitPoints);
                    if (Apart(hero->position, torch->position) < 250.0f && run.ScreenPointOf(Above(torch->position, 10.0f)))
                        shadow = shadow || shadowDrawn(NextFrame(run));
                    else if (hero->actionState & Actor::kActionIdle)
                        StepOnTheGroundTowards(run, torch->position);
                    return shadow;
                },
                60 * 30);
            EXPECT_TRUE(shadow) << "the torch casts no shadow";
        }

        {
            SCOPED_TRACE("a combination that costs durability shows the loss mark");
            // A second sword taken up; in the combination window (I, then its button) the wielded
            // sword goes up as the main item and the second among the sacrificed ones.
            Item* second = LaidAndTaken(run, "data\\items\\weapons\\sword.weapon");
            ASSERT_NE(second, nullptr);
            const auto cellOf = [](const Item* item) -> const GUIObject* {
                const GUIDynamic* cell = item ? item->guiObject : nullptr;
                return cell && cell->ownerWindow && cell->ownerWindow->visible && cell->right > cell->left ? cell : nullptr;
            };
            const auto clickOn = [&](const GUIObject& widget) {
                run.Click((widget.left + widget.right) / 2, (widget.top + widget.bottom) / 2, 1, 1, 5);
            };
            run.Strike("i", 5);
            ASSERT_TRUE(run.ClickWidget("inventory", "bComb")) << "I showed no equipment window";
            auto* comb = dynamic_cast<GUIItemComb*>(guiManager.FindVisibleWindow("itemComb"));
            ASSERT_TRUE(comb && comb->pMainItem && comb->pModItems) << "the combination button showed no combination window";
            for (const auto& [item, place] : {std::pair<Item*, GUIObject*>{sword, comb->pMainItem}, {second, comb->pModItems}}) {
                const GUIObject* cell = cellOf(item);
                ASSERT_NE(cell, nullptr) << "the equipment window does not show a sword";
                clickOn(*cell);
                clickOn(*place);
            }
            ASSERT_EQ(comb->pMainItem->GetItem(0), sword) << "the wielded sword is not the main item";
            ASSERT_NE(comb->mDescr, nullptr);
            const GUIImage* loss = nullptr;
            std::string marks;
            for (const MemoLine& line : comb->mDescr->lines)
                if (line.image && line.image->texture) {
                    marks += line.image->name + " ";
                    if (line.image->name == "-") loss = line.image;
                }
            ASSERT_NE(loss, nullptr) << "no line of the preview carries the loss mark; marks: " << marks;
            ASSERT_NE(loss->texture->handle, 0);
            const uint32_t drawnAs = renderDevice->BackendTexture(loss->texture->handle);
            const std::vector<Drawn> draws = NextFrame(run);
            EXPECT_TRUE(std::any_of(draws.begin(), draws.end(), [&](const Drawn& d) { return d.texture == drawnAs; }))
                << "the loss mark is not drawn";
        }
    });
}

}  // namespace demo_unseen_motions
}  // namespace
