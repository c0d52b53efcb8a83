// What the valley's things show as a player meets them (the whole program, headless, driven by the
// mouse, demo_run.h): the goblin's name over its head while the pointer rests on it, a small tree that
// shakes as the hero brushes past it, a fireball cast with the right button at a crate of the
// tower that bursts on the crate rather than fly through it, another cast at the ground behind a tree
// that bursts on the tree, and the guardian's name over its head once the HUD's button calls it.

#include "game/demo_run.h"
#include "game/demo_magic.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/draw/font.h"
#include "characters/actor/actor.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "magic/missiles/missile.h"
#include "magic/spells/spell.h"
#include "models/definitions/model_definition.h"
#include "models/definitions/model_definition_file.h"
#include "models/placed/placed_model.h"
#include "support/draw_recorder.h"
#include "world/location/location.h"

namespace {
namespace demo_world_touches {

using demo_run::BeginAs;
using demo_run::ChooseInMagicBook;
using demo_run::DemoRun;
using demo_run::Here;
using demo_run::Hero;
using demo_run::NearestOf;
using demo_run::Over;
using demo_run::RightClick;
using demo_run::RunApart;
using demo_run::WalkToward;

constexpr uint32_t kNameColour = 0xD5D9BAu;  // the colour of a name over a head, less its alpha
constexpr float kNameScale = 0.5f;           // and its size, against the font's

// The draws of the next frame in the name label's colour that stand over the actor on the screen.
// Letters are drawn in the font's own units, which the half-size label scales down to the screen's.
int NameDrawsOver(DemoRun& run, const Actor& actor) {
    draw_recording::recorder->draws.clear();
    run.Frame();
    if (!guiFont) return 0;
    const float toScreen = guiFont->ScaleX(kNameScale);
    int count = 0;
    for (const draw_recording::Drawn& d : draw_recording::recorder->draws)
        count += (d.colour & 0xFFFFFFu) == kNameColour && std::fabs(d.x * toScreen - actor.screenX) < 60.0f;
    return count;
}

// The placed models of a definition file, nearest to the hero first.
std::vector<PlacedModel*> PlacedOf(const char* file, int alternative = -1) {
    std::vector<PlacedModel*> found;
    const LevelObjectList& objects = Here()->levelObjects->objects;
    for (int32_t i = 0; i < objects.count; ++i) {
        auto* placed = dynamic_cast<PlacedModel*>(objects[i]);
        if (!placed || !placed->definition || !placed->definition->file) continue;
        if (placed->definition->file->name.find(file) == std::string::npos) continue;
        if (alternative >= 0 && placed->definition->index != alternative) continue;
        found.push_back(placed);
    }
    const Vec3 at = Hero()->position;
    std::sort(found.begin(), found.end(), [&](PlacedModel* a, PlacedModel* b) {
        Vec3 pa, pb;
        a->GetWorldPosition(pa);
        b->GetWorldPosition(pb);
        return std::hypot(pa.x - at.x, pa.z - at.z) < std::hypot(pb.x - at.x, pb.z - at.z);
    });
    return found;
}

// The fireball the hero has in flight (the ball, which carries the spell's hit; its embers carry
// none); null when none flies.
Missile* FlyingFireball() {
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (auto* missile = dynamic_cast<Missile*>(object); missile && missile->baseName == "fireball" && missile->hitCallback)
            return missile;
    return nullptr;
}

float Across(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class DemoWorldTouchesTest : public demo_run::DemoTest {
protected:
    DemoWorldTouchesTest() : DemoTest("veltor_demo_world_touches") {}
};

TEST_F(DemoWorldTouchesTest, NamesOverHeadsAShakenTreeAndAFireballStoppedByACrate) {
    demo_run::nullBackendMaker = draw_recording::MakeRecorder;
    RunApart(home_.path / "run", [](DemoRun& run) {
        BeginAs(run, "f1");
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);

        // The goblin by the road: with the pointer on it, its name shows over its head; elsewhere not.
        Actor* goblin = NearestOf("data\\actors\\goblin.actor");
        ASSERT_NE(goblin, nullptr);
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (const auto p = run.ScreenPointOf(Over(goblin))) run.MoveTo(p->first, p->second, 0);
                return Here()->cursorObject.Get() == goblin;
            },
            60))
            << "the pointer never rested on the goblin";
        EXPECT_GT(NameDrawsOver(run, *goblin), 0) << "no name shows over the goblin the pointer rests on";
        if (const auto p = run.ScreenPointOf(hero->position)) run.MoveTo(p->first + 150, p->second + 100, 2);
        if (Here()->cursorObject.Get() != goblin) {
            EXPECT_EQ(NameDrawsOver(run, *goblin), 0) << "the goblin's name shows with the pointer away from it";
        }

        // The small tree by the road shakes when the hero walks right past it, and settles after.
        const std::vector<PlacedModel*> smallTrees = PlacedOf("tree.model", 1);
        ASSERT_FALSE(smallTrees.empty());
        PlacedModel* tree = smallTrees.front();
        ASSERT_TRUE(tree->animationFlags & PlacedModel::kHasShake) << "the small tree has no shake";
        EXPECT_EQ(tree->animationState, PlacedModel::kIdle) << "the tree shakes before anyone comes near";
        bool shook = false;
        int leg = 0;
        for (int step = 0; step < 900 && !shook && leg < 8; ++step) {
            // Past it close on one side, then on the other.
            const float side = leg % 2 == 0 ? 14.0f : -14.0f;
            if (WalkToward(run, tree->position.x + side, tree->position.z + side, 6.0f, 1)) ++leg;
            shook = tree->animationState == PlacedModel::kShaking;
        }
        EXPECT_TRUE(shook) << "the tree did not shake as the hero brushed past it";
        EXPECT_TRUE(run.FramesUntil([&] { return tree->animationState == PlacedModel::kIdle; }, 120))
            << "the tree never settled after its shake";

        // A crate of the tower: a fireball cast at it bursts on its boards.
        ASSERT_TRUE(WalkToward(run, 80.0f, -140.0f, 25.0f, 1500)) << "the hero never came near the tower";
        const std::vector<PlacedModel*> crates = PlacedOf("crate.model");
        ASSERT_FALSE(crates.empty()) << "no crate of crate.model in the valley";
        PlacedModel* crate = crates.front();
        Vec3 crateAt;
        crate->GetWorldPosition(crateAt);
        const Vec3 aim{crateAt.x, crateAt.y + 25.0f, crateAt.z};
        ASSERT_LT(Across(hero->position, aim), 220.0f);
        Spell* fireball = ChooseInMagicBook(run, "data\\magic\\spell_fireball.spell");
        ASSERT_NE(fireball, nullptr);
        hero->mana = hero->maxMana;
        run.FramesUntil([&] { return !(hero->actionState & Actor::kActionCasting); }, 90);
        Vec3 last{};
        bool flew = false;
        for (int tries = 0; tries < 5 && !flew; ++tries) {
            ASSERT_TRUE(RightClick(run, aim)) << "the crate does not show";
            flew = run.FramesUntil([&] { return FlyingFireball() != nullptr; }, 60);
        }
        ASSERT_TRUE(flew) << "the right click at the crate cast no fireball";
        run.FramesUntil(
            [&] {
                Missile* ball = FlyingFireball();
                if (ball) last = ball->position;
                return !ball;
            },
            150);
        EXPECT_EQ(FlyingFireball(), nullptr) << "the fireball flew on";
        EXPECT_LT(Across(last, crateAt), 45.0f) << "the fireball ended at (" << last.x << ", " << last.z
                                                << "), not at the crate at (" << crateAt.x << ", " << crateAt.z << ")";

        // The small tree west of the tower: a fireball cast at the ground behind it bursts on the tree
        // (a tree that let missiles through would let it fly on to the ground beyond).
        const std::vector<PlacedModel*> trees = PlacedOf("tree.model");
        ASSERT_FALSE(trees.empty());
        Vec3 treeAt;
        trees.front()->GetWorldPosition(treeAt);
        // The hero stands to its side as the camera sees it, so that the ground behind it shows beside it
        // on the screen while the tree stands in the fireball's way.
        const Vec3 eye = Here()->camera.Eye();
        const float lookX = hero->position.x - eye.x, lookZ = hero->position.z - eye.z;
        const float look = std::hypot(lookX, lookZ);
        ASSERT_GT(look, 1.0f);
        ASSERT_TRUE(WalkToward(run, treeAt.x - lookZ / look * 90.0f, treeAt.z + lookX / look * 90.0f, 8.0f, 1500))
            << "the hero never came near the tree";
        ASSERT_TRUE(run.FramesUntil([&] { return (hero->actionState & Actor::kActionIdle) != 0; }, 90));
        const float awayX = treeAt.x - hero->position.x, awayZ = treeAt.z - hero->position.z;
        const float away = std::hypot(awayX, awayZ);
        ASSERT_GT(away, 60.0f);
        const float behindX = treeAt.x + awayX / away * 60.0f, behindZ = treeAt.z + awayZ / away * 60.0f;
        const Vec3 behind{behindX, Here()->TerrainHeightAt(behindX, behindZ), behindZ};
        hero->mana = hero->maxMana;
        run.FramesUntil([&] { return !(hero->actionState & Actor::kActionCasting); }, 90);
        flew = false;
        for (int tries = 0; tries < 5 && !flew; ++tries) {
            ASSERT_TRUE(RightClick(run, behind)) << "the ground behind the tree does not show";
            // The pointer finds the ground behind the tree, not the tree in the way on the screen.
            ASSERT_LT(Across(Here()->cursorPoint, behind), 15.0f) << "the pointer rests on the tree";
            flew = run.FramesUntil([&] { return FlyingFireball() != nullptr; }, 60);
        }
        ASSERT_TRUE(flew) << "the right click behind the tree cast no fireball";
        run.FramesUntil(
            [&] {
                Missile* ball = FlyingFireball();
                if (ball) last = ball->position;
                return !ball;
            },
            150);
        EXPECT_EQ(FlyingFireball(), nullptr) << "the fireball flew on";
        EXPECT_LT(Across(last, treeAt), 25.0f) << "the fireball ended at (" << last.x << ", " << last.z
                                               << "), not at the tree at (" << treeAt.x << ", " << treeAt.z << ")";

        // The guardian, called by the HUD's helper button, comes to the hero; with the pointer on it, its
        // name shows over its head, as the goblin's does.
        ASSERT_EQ(hero->HelperState(0), Actor::kHelperKept) << "the guardian never joined the hero";
        ASSERT_TRUE(run.ClickWidget("main", "helper0")) << "the HUD shows no helper button";
        Actor* guardian = hero->helpers[0];
        ASSERT_NE(guardian, nullptr);
        ASSERT_TRUE(run.FramesUntil([&] { return Across(guardian->position, hero->position) < 100.0f; }, 30 * 30))
            << "the called guardian never came to the hero";
        ASSERT_TRUE(run.FramesUntil(
            [&] {
                if (const auto p = run.ScreenPointOf(Over(guardian))) run.MoveTo(p->first, p->second, 0);
                return Here()->cursorObject.Get() == guardian;
            },
            60))
            << "the pointer never rested on the guardian";
        EXPECT_GT(NameDrawsOver(run, *guardian), 0) << "no name shows over the guardian the pointer rests on";
    });
}

}  // namespace demo_world_touches
}  // namespace
