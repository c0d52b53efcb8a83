// Where the shots and spells a player starts leave from, and what a few rarer doings show, in two
// games played by input (demo_run.h, demo_magic.h).
// Velt: the possession at a goblin runs its bolts from both his hands; a pistol taken up by clicks
// shoots from its barrel's end (its fire bone), as the tracer drawn starts there; the imp's orb taken
// by a click gives him its spell and tells him a new demon joined him.
// Mire: the fire wall raised at a goblin's feet drives those it catches off by the away distance of
// the item magic table; the imp she calls flies in, drawn playing its flight.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "characters/actor/actor.h"
#include "characters/companions/demon.h"
#include "fx/core/effect_instance.h"
#include "game/demo_magic.h"
#include "game/demo_run.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "items/item.h"
#include "items/weapon.h"
#include "level/dynamic_object_manager.h"
#include "magic/spells/spell.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "world/location/location.h"

namespace {
namespace demo_unseen_sources {

using demo_run::BeginAs;
using demo_run::CastUntil;
using demo_run::ChooseInMagicBook;
using demo_run::DemoRun;
using demo_run::Here;
using demo_run::StepOnTheGroundTowards;
using demo_run::Hero;
using demo_run::Over;
using demo_run::Playing;
using demo_run::RunApart;
using demo_run::RunningHere;

class DemoUnseenSourcesTest : public demo_run::DemoTest {
protected:
    DemoUnseenSourcesTest() : DemoTest("veltor_demo_unseen_sources") {}
    void TearDown() override { demo_run::extraSwitches.clear(); }
};

float Apart(const Vec3& a, const Vec3& b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }
float Across(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
std::string Text(const Vec3& v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

// Where the bone of that name, in the object's own model, stands in the world now; false when the
// model has no such bone.
// A held item's model hangs under its holder's: the chain of bones starts at the holder's placing.
bool BoneAt(DynamicObject* object, const char* name, Vec3& out, DynamicObject* holder = nullptr) {
    if (!object || !object->model || !object->model->instance) return false;
    CalBone* bone = object->model->instance->FindBone(name);
    if (!bone) return false;
    Mat34 matrix = *(holder ? holder : object)->GetWorldMatrix();
    object->model->GetBoneWorldMatrix(matrix, bone);
    out = matrix.pos;
    return true;
}

// Where the running effects of the file start.
std::vector<Vec3> StartsOf(const std::string& fx) {
    std::vector<Vec3> starts;
    for (EffectInstance* instance : RunningHere(fx)) {
        Vec3 at;
        starts.push_back(instance->GetPosition(at));
    }
    return starts;
}

Vec3 GroundBeside(float dx, float dz) {
    Vec3 at{Hero()->position.x + dx, 0.0f, Hero()->position.z + dz};
    at.y = Here()->GroundHeightAt(at.x, at.z);
    return at;
}

// The living creature made from the definition nearest to the hero; null when none.
Actor* Nearest(const char* definition) { return demo_run::NearestOf(definition); }

template <class Kind>
std::vector<Kind*> AllOf() {
    std::vector<Kind*> found;
    for (DynamicObject* object : Here()->dynamicObjects->objects)
        if (auto* kind = dynamic_cast<Kind*>(object)) found.push_back(kind);
    return found;
}

// A line typed into the console (Tab opens it with "-cheat") and run with Enter.
void ConsoleLine(DemoRun& run, const std::string& line) {
    run.Strike("tab", 1);
    ASSERT_EQ(console->state, Console::Open) << "Tab did not open the console";
    run.Type(line, 1);
    run.Return(2);
}

// A bolt or tracer leaving a bone starts within this of it. Well under the 8 units between the
// pistol's barrel and Velt's aim point, where a shot without a fire bone would start.
constexpr float kNearTheBone = 3.0f;

TEST_F(DemoUnseenSourcesTest, VeltsBoltsLeaveHisHandsThePistolItsBarrelAndTheOrbGivesADemon) {
    demo_run::extraSwitches = {"-cheat"};
    RunApart(home_.path / "velt", [](DemoRun& run) {
        BeginAs(run, "f1");
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);
        // The fighters come for him at once: unhurt, he keeps to what is tested.
        ConsoleLine(run, "Cheat(\"nodamage 0\")");
        ASSERT_TRUE(gameSession.cheatNoDamage) << "the cheat line took no effect";

        {
            SCOPED_TRACE("the possession's bolts leave his hands");
            Actor* goblin = Nearest("data\\actors\\goblin.actor");
            ASSERT_NE(goblin, nullptr);
            const int32_t goblinId = goblin->id;
            const auto goblinHere = [goblinId] { return AsActor(Here()->dynamicObjects->FindById(goblinId, 0)); };
            Spell* possession = ChooseInMagicBook(run, "data\\magic\\spell_possession.spell");
            std::vector<Vec3> bolts;
            Vec3 right{}, left{};
            EXPECT_TRUE(CastUntil(run, possession, [&] { return Over(goblinHere() ? goblinHere() : hero); }, [&] {
                bolts = StartsOf("data\\fx\\demo\\hand_bolt.shot2");
                return !bolts.empty();
            })) << "no bolt ran to the goblin";
            ASSERT_TRUE(BoneAt(hero, "hand_r_0", right) && BoneAt(hero, "hand_l_0", left)) << "Velt's figure has no hands";
            ASSERT_EQ(bolts.size(), 2u) << "a bolt from each hand";
            const float fromRight = std::min(Apart(bolts[0], right), Apart(bolts[1], right));
            const float fromLeft = std::min(Apart(bolts[0], left), Apart(bolts[1], left));
            EXPECT_LT(fromRight, kNearTheBone) << "no bolt leaves the right hand " << Text(right) << ": "
                                               << Text(bolts[0]) << " " << Text(bolts[1]);
            EXPECT_LT(fromLeft, kNearTheBone) << "no bolt leaves the left hand " << Text(left) << ": "
                                              << Text(bolts[0]) << " " << Text(bolts[1]);
        }

        {
            SCOPED_TRACE("the orb taken by a click gives him a demon");
            Item* orb = nullptr;
            for (DynamicObject* object : Here()->dynamicObjects->objects)
                if (auto* item = dynamic_cast<Item*>(object); item && !item->owner && item->definitionName == "demon_imp")
                    if (!orb || hero->DistanceTo(item) < hero->DistanceTo(orb)) orb = item;
            ASSERT_NE(orb, nullptr) << "no imp's orb lies in the valley";
            const auto knowsTheImp = [&] {
                for (Spell* spell : hero->spellBook)
                    if (spell->fileName == "data\\magic\\spell_imp.spell") return true;
                return false;
            };
            const Vec3 orbAt{orb->position.x, orb->position.y + 3.0f, orb->position.z};
            ASSERT_TRUE(run.FramesUntil(
                [&] {
                    if (knowsTheImp()) return true;
                    if (hero->actionState & Actor::kActionIdle)
                        if (!run.ClickWorld(orbAt, 1)) StepOnTheGroundTowards(run, orbAt);
                    return false;
                },
                900))
                << "clicks on the orb did not take it";
            EXPECT_TRUE(Here()->IsTextShowing("msg.newDemon")) << "nothing tells that a new demon joined him";
            // His figure has the motion the take starts.
            EXPECT_NE(hero->model->instance->FindAnimation("new-demon"), nullptr) << "Velt's figure has no \"new-demon\"";
        }

        {
            SCOPED_TRACE("a pistol taken up shoots from its barrel's end");
            auto* pistol = AsWeapon(Here()->dynamicObjects->CreateAndAdd("data\\items\\weapons\\pistol.weapon", true));
            ASSERT_NE(pistol, nullptr);
            Vec3 spot = {hero->position.x + 40.0f, 0, hero->position.z};
            spot.y = Here()->GroundHeightAt(spot.x, spot.z);
            pistol->PlaceAt(nullptr, nullptr, spot);
            ASSERT_TRUE(run.FramesUntil(
                [&] {
                    if (pistol->owner == hero) return true;
                    if (hero->actionState & Actor::kActionIdle)
                        if (!run.ClickWorld({spot.x, spot.y + 3.0f, spot.z}, 3)) StepOnTheGroundTowards(run, spot);
                    return false;
                },
                900))
                << "clicks did not take the pistol";
            run.Frames(5);
            ASSERT_EQ(hero->wieldedWeapon, pistol) << "the pistol did not go into his free hand";
            // Clicks on the nearest foe shoot it; the first tracer drawn is looked at.
            std::vector<Vec3> tracers;
            Vec3 barrel{}, hand{};
            int frame = 0;
            ASSERT_TRUE(run.FramesUntil(
                [&] {
                    tracers = StartsOf("data\\fx\\demo\\tracer.shot");
                    if (!tracers.empty()) return BoneAt(pistol, "fire_0", barrel, hero) && BoneAt(hero, "hand_r_0", hand);
                    Actor* foe = demo_run::NearestEnemy();
                    if (!foe) return false;
                    if (frame++ % 30 == 0 && (hero->actionState & Actor::kActionIdle))
                        if (!run.ClickWorld(Over(foe), 1)) StepOnTheGroundTowards(run, foe->position);
                    return false;
                },
                60 * 30))
                << "clicks on a foe drew no shot";
            const float fromBarrel = Apart(tracers.front(), barrel);
            EXPECT_LT(fromBarrel, kNearTheBone) << "the shot starts at " << Text(tracers.front()) << ", not at the barrel's end "
                                                << Text(barrel);
            // The barrel's end is the pistol's, held in his right hand, not his chest.
            EXPECT_GT(Apart(barrel, hand), 1.0f) << "the fire bone lies at the hand bone";
            EXPECT_LT(Apart(barrel, hand), 30.0f) << "the pistol's barrel " << Text(barrel) << " is not by his hand " << Text(hand);
        }
    });
}

// The fire wall's away distance for a level-1 cast (data/items/magic.txt, ADIS "60 5").
constexpr float kFireWallAway = 60.0f;

TEST_F(DemoUnseenSourcesTest, MiresWallDrivesThoseAtItsFeetOffAndHerImpFliesIn) {
    RunApart(home_.path / "mire", [](DemoRun& run) {
        BeginAs(run, "f2");
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(hero->baseName.find("mirel"), std::string::npos) << "F2 chose " << hero->baseName;

        {
            SCOPED_TRACE("the fire wall drives those at its feet off by its away distance");
            Actor* goblin = Nearest("data\\actors\\goblin.actor");
            ASSERT_NE(goblin, nullptr);
            const int32_t goblinId = goblin->id;
            const auto goblinHere = [goblinId] { return AsActor(Here()->dynamicObjects->FindById(goblinId, 0)); };
            Spell* firewall = ChooseInMagicBook(run, "data\\magic\\spell_firewall.spell");
            ASSERT_NE(firewall, nullptr);
            ASSERT_EQ(firewall->level, 1);
            // Where each creature stood the frame before the wall rose, and those it dazed.
            std::map<int32_t, Vec3> stood;
            std::vector<int32_t> driven;
            const auto risen = [&] {
                for (Actor* actor : AllOf<Actor>())
                    if (actor != hero && !actor->IsDead() && actor->aiController && actor->aiController->offTime > 0.0f)
                        driven.push_back(actor->id);
                if (!driven.empty()) return true;
                for (Actor* actor : AllOf<Actor>()) stood[actor->id] = actor->position;
                return false;
            };
            hero->mana = hero->maxMana;
            ASSERT_TRUE(CastUntil(run, firewall, [&] { return Over(goblinHere() ? goblinHere() : hero); }, risen))
                << "the fire wall drove no one off";
            const auto drivenHere = [](int32_t id) { return AsActor(Here()->dynamicObjects->FindById(id, 0)); };
            // They walk off while they stand dazed: where each is when its daze ends is measured.
            std::map<int32_t, Vec3> dazedAt;
            run.FramesUntil(
                [&] {
                    bool dazed = false;
                    for (int32_t id : driven)
                        if (Actor* actor = drivenHere(id); actor && actor->aiController && actor->aiController->offTime > 0.0f) {
                            dazedAt[id] = actor->position;
                            dazed = true;
                        }
                    return !dazed;
                },
                90);
            // Those that do not resist fire go the whole away distance; one that resists goes less.
            float furthest = 0.0f;
            std::string seen;
            for (int32_t id : driven)
                if (Actor* actor = drivenHere(id); actor && stood.count(id) && dazedAt.count(id)) {
                    const float went = Across(dazedAt[id], stood[id]);
                    furthest = std::max(furthest, went);
                    seen += actor->baseName + " " + std::to_string(went) + "; ";
                }
            EXPECT_GT(furthest, 0.75f * kFireWallAway) << "driven off: " << seen;
            EXPECT_LT(furthest, 1.25f * kFireWallAway) << "driven off: " << seen;
        }

        {
            SCOPED_TRACE("the imp she calls flies in, playing its flight");
            Spell* call = ChooseInMagicBook(run, "data\\magic\\spell_demon.spell");
            hero->mana = hero->maxMana;
            Demon* imp = nullptr;
            std::vector<std::string> inFlight;  // the motion of each frame it is drawn flying
            EXPECT_TRUE(CastUntil(run, call, [] { return GroundBeside(70.0f, 30.0f); }, [&] {
                const std::vector<Demon*> imps = AllOf<Demon>();
                if (imps.empty()) return false;
                imp = imps.front();
                return true;
            })) << "no imp came";
            ASSERT_NE(imp, nullptr);
            const int32_t impId = imp->id;
            const auto impHere = [impId] { return dynamic_cast<Demon*>(Here()->dynamicObjects->FindById(impId, 0)); };
            run.FramesUntil(
                [&] {
                    Demon* now = impHere();
                    if (!now || !(now->actionState & Demon::kActionDemonFlight)) return true;
                    if (now->IsVisibleInPass()) inFlight.push_back(Playing(now));
                    return false;
                },
                150);
            ASSERT_FALSE(inFlight.empty()) << "the imp was never drawn flying";
            for (const std::string& motion : inFlight) EXPECT_EQ(motion, "fly") << "the flying imp plays " << motion;
        }
    });
}

}  // namespace demo_unseen_sources
}  // namespace
