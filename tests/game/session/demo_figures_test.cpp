// The demo's figures and things as a player meets them: a sword taken up is drawn in the hero's
// hand, both cast shadows, his feet sound at each step of a walk, and a barrel the sword strikes
// rocks and breaks.

#include "game/demo_run.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <cal3d/bone.h>
#include <cal3d/corebone.h>

#include "gui/manager/gui_manager.h"
#include "characters/actor/actor.h"
#include "foundation/containers/weak_ref.h"
#include "characters/objects/destructible_object.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/edge_mesh.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal/model_animation.h"
#include "sound/location_sounds.h"
#include "sound/sound3d_source.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_figures {

using demo_run::DemoRun;
using demo_run::Playing;
using demo_run::Here;
using demo_run::Hero;
using demo_run::RunApart;

// The first object lying in the location that was made from the named definition; null when none.
DynamicObject* Lying(const char* name) {
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->definitionPath.find(name) != std::string::npos && dynamic_cast<Item*>(object)) return object;
    return nullptr;
}

// The first object in the location that was made from the named definition; null when none.
DynamicObject* Placed(const char* name) {
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (object->definitionPath.find(name) != std::string::npos) return object;
    return nullptr;
}

// The name of the bone, or empty for none.
std::string NameOf(CalBone* bone) { return bone ? bone->getCoreBone()->getName() : std::string(); }

// Where the bone of the node stands under the tree's root.
Vec3 BoneAt(ModelNode* node, const char* name) {
    Mat34 world = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};
    node->GetBoneWorldMatrix(world, node->instance ? node->instance->FindBone(name) : nullptr);
    return world.pos;
}

// The number of vertices of the demo item's mesh file.
int MeshVertices(const char* item) {
    std::ifstream file(demo_run::Repository() / "data" / "models" / "demo" / "items" / (std::string(item) + "_mesh.raw"));
    int count = 0;
    for (std::string line; std::getline(file, line);) count += line.find("(vertex ") != std::string::npos ? 1 : 0;
    return count;
}

// The next frame draws a piece of that many vertices.
bool FrameDrawsVertices(DemoRun& run, int vertices) {
    const std::string count = " vertices=" + std::to_string(vertices) + " ";
    const std::vector<std::string> trace = run.FrameTrace();
    return std::any_of(trace.begin(), trace.end(),
                       [&](const std::string& line) { return line.rfind("draw ", 0) == 0 && line.find(count) != std::string::npos; });
}

// The footstep sounds begun at the hero since the last call: new sound sources of a step's sample
// where he stands. lastId keeps the newest source seen.
int StepsBegun(int32_t& lastId) {
    int begun = 0;
    const LocationSounds& sounds = Here()->sounds;
    for (int32_t i = 0; i < sounds.sources.count; ++i) {
        const Sound3DSource* source = sounds.sources[i];
        if (source->id <= lastId) continue;
        const Vec3 d = {source->position.x - Hero()->position.x, 0, source->position.z - Hero()->position.z};
        if (source->name.find("\\step_") != std::string::npos && d.x * d.x + d.z * d.z < 30.0f * 30.0f) ++begun;
    }
    lastId = std::max(lastId, sounds.idCounter);
    return begun;
}

class DemoFiguresTest : public testing::Test {
protected:
    void SetUp() override {
        if (!demo_run::DemoContentMade()) GTEST_SKIP() << "the demo content is made by the build's demo_* targets";
    }
    TempFolder home_{"veltor_demo_figures"};
};

TEST_F(DemoFiguresTest, ASwordIsHeldFeetSoundAndABarrelRocksAndBreaks) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        Actor* hero = Hero();
        Vec3 road;  // where the hero took the sword: a stretch of road to walk along

        {
            SCOPED_TRACE("the road sword, taken up by clicks, is drawn in the right hand");
            auto* sword = dynamic_cast<Item*>(Lying("sword.weapon"));
            ASSERT_NE(sword, nullptr) << "no sword lies by the road";
            ASSERT_TRUE(run.FramesUntil(
                [&] {
                    if (sword->owner == hero) return true;
                    if (hero->actionState & Actor::kActionIdle)
                        run.ClickWorld({sword->position.x, sword->position.y + 3.0f, sword->position.z}, 3);
                    return false;
                },
                600))
                << "clicks on the sword did not give it to the hero";
            run.Frames(5);
            road = hero->position;
            ASSERT_EQ(hero->wieldedWeapon, sword) << "the hero does not wield the sword he took";
            ASSERT_EQ(sword->model->parent, hero->model) << "the sword hangs nowhere on the hero";
            EXPECT_EQ(NameOf(sword->model->parentBone), "hand_r_0");
            // Its grip where the hand is.
            const Vec3 grip = BoneAt(sword->model, "chuck_0"), hand = BoneAt(hero->model, "hand_r_0");
            EXPECT_NEAR(grip.x, hand.x, 0.01f);
            EXPECT_NEAR(grip.y, hand.y, 0.01f);
            EXPECT_NEAR(grip.z, hand.z, 0.01f);
            EXPECT_EQ(Here()->dynamicObjects->FindById(sword->id, 0), nullptr) << "the sword still lies on the road";
            const int vertices = MeshVertices("sword");
            ASSERT_GT(vertices, 0);
            EXPECT_TRUE(FrameDrawsVertices(run, vertices)) << "the frame draws no sword";
        }

        {
            SCOPED_TRACE("the hero and his sword cast shadows");
            for (ModelNode* node : {hero->model, hero->wieldedWeapon->model}) {
                ASSERT_NE(node->instance->edgeMesh, nullptr) << "no shadow edges";
                const std::vector<std::string> trace = run.FrameTrace();
                // Drawn as a stencil volume or, without stencil, flat on the ground.
                const EdgeMesh& edges = *node->instance->edgeMesh;
                const std::string volume = " vertices=" + std::to_string(edges.outputCount) +
                                           " indices=" + std::to_string(edges.silhouetteCount * 6) + " ";
                const std::string flat = " vertices=" + std::to_string(edges.vertexCount) +
                                         " indices=" + std::to_string(edges.indexCount) + " ";
                EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [&](const std::string& line) {
                    return line.rfind("draw ", 0) == 0 &&
                           (line.find(volume) != std::string::npos || line.find(flat) != std::string::npos);
                })) << "no shadow drawn";
            }
        }

        {
            SCOPED_TRACE("a walk sounds at each step");
            int32_t lastSound = 0;
            StepsBegun(lastSound);
            // One click; then the frames in which a footstep sounds while the hero walks there.
            int stepFrames = 0, walkingFrames = 0;
            Vec3 to = road;
            to.x += 150.0f;
            to.y = Here()->GroundHeightAt(to.x, to.z);
            ASSERT_TRUE(run.ClickWorld(to, 0));
            for (int frame = 0; frame < 150; ++frame) {
                const bool walking = (hero->actionState & (Actor::kActionWalking | Actor::kActionRunning)) != 0;
                if (!walking && walkingFrames > 0) break;
                walkingFrames += walking ? 1 : 0;
                run.Frame();
                stepFrames += StepsBegun(lastSound) > 0 ? 1 : 0;
            }
            EXPECT_GE(walkingFrames, 30) << "the hero hardly walked";
            // Without step events only the walk's start sounds; a walk of about two seconds takes
            // several steps, of which the frame steps of a build may merge some.
            EXPECT_GE(stepFrames, 2) << "in " << walkingFrames << " frames of walking";
        }

        {
            SCOPED_TRACE("the barrel rocks at each blow, breaks and lies broken");
            auto* barrel = dynamic_cast<DestructibleObject*>(Placed("barrel.todestroy"));
            ASSERT_NE(barrel, nullptr) << "no barrel stands in the location";
            const WeakRef<DestructibleObject> kept = barrel;
            std::set<std::string> shown;
            int clicks = 0;
            run.FramesUntil(
                [&] {
                    if (!kept || kept->IsDead()) return true;
                    shown.insert(Playing(kept.Get()));
                    hero->SetHitPoints(hero->maxHitPoints);
                    if (hero->actionState & Actor::kActionIdle) {
                        const Vec3 over = {kept->position.x, kept->position.y + 8.0f, kept->position.z};
                        // Now and then a step aside, should the hero stand between the eye and the barrel.
                        if (++clicks % 4 == 0) {
                            Vec3 aside = {kept->position.x + (clicks % 8 == 0 ? 40.0f : -40.0f), 0, kept->position.z};
                            aside.y = Here()->GroundHeightAt(aside.x, aside.z);
                            run.ClickWorld(aside, 1);
                        } else if (!run.ClickWorld(over, 1)) {
                            // Out of view: a few steps toward it first.
                            const float dx = kept->position.x - hero->position.x, dz = kept->position.z - hero->position.z;
                            const float length = std::max(1.0f, std::sqrt(dx * dx + dz * dz));
                            Vec3 step = {hero->position.x + 60.0f * dx / length, 0, hero->position.z + 60.0f * dz / length};
                            step.y = Here()->GroundHeightAt(step.x, step.z);
                            run.ClickWorld(step, 1);
                        }
                    }
                    return false;
                },
                1500);
            ASSERT_TRUE(kept && kept->IsDead()) << "the hero's blows did not break the barrel";
            EXPECT_EQ(shown.count("hit"), 1u) << "no blow rocked the barrel";
            // Broken, it lies for five seconds: still there, on its last pose of "die", four seconds on.
            run.Frames(4 * 30);
            ASSERT_TRUE(kept) << "the broken barrel went at once";
            EXPECT_EQ(Playing(kept.Get()), "die");
        }

    });
}

}  // namespace demo_figures
}  // namespace
