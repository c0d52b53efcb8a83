// The effects of the demo's spells and skills as a player meets them (the whole program, headless,
// driven by keys and clicks, demo_run.h). Velt's strong hit, chosen in the skill window, shows its
// lists when a blow of his turns critical: the trail behind his swinging hand (drawn while it
// swings), the spray where the blow lands, the glint riding on him; a stunning blow of his shows the
// stun's glint on the goblin. Mire's storm (the thunder's killAround form) aimed beside a weakened
// goblin fells it with a bolt from her and leaves zaps leaping into the ground; her mana shield hums
// round her and lays its ward at her feet; her healing raises its column and motes. Kesh's call
// marks the called spot with a ring, a shaft of light and a swarm of lights.

#include "game/demo_run.h"
#include "game/demo_magic.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "fx/core/attached_fx.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_library.h"
#include "fx/core/effect_list.h"
#include "fx/kinds/bunch_effect.h"
#include "fx/kinds/shot2_effect.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "items/item.h"
#include "level/dynamic_object_manager.h"
#include "magic/skills/skill.h"
#include "magic/spells/spell.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/animation_group.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "sound/sound3d.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_effects {

using demo_run::Carries;
using demo_run::ChooseInMagicBook;
using demo_run::ChooseInSkillWindow;
using demo_run::DemoRun;
using demo_run::BeginAs;
using demo_run::CastUntil;
using demo_run::Over;
using demo_run::RightClick;
using demo_run::DrawnWith;
using demo_run::DrawsWith;
using demo_run::Here;
using demo_run::Hero;
using demo_run::InGame;
using demo_run::RunApart;
using demo_run::RunningHere;

// --- What a player sees ---

Actor* Goblin() {
    Actor* best = nullptr;
    for (DynamicObject* object : Here()->dynamicObjects->objects) {
        Actor* actor = AsActor(object);
        if (!actor || actor->IsDead() || actor->definitionPath != "data\\actors\\goblin.actor") continue;
        if (!best || Hero()->DistanceTo(actor) < Hero()->DistanceTo(best)) best = actor;
    }
    return best;
}

// The effects of the file carried on the object's model (on its bones), with their names.
void CollectOnModel(const ModelNode* node, const std::string& fx, std::vector<const AttachedFx*>& found) {
    if (!node) return;
    for (const DynArray<AttachedFx*>* records : {&node->carriedFx, &node->trackedFx})
        for (int32_t i = 0; i < records->count; ++i) {
            const AttachedFx* record = (*records)[i];
            const EffectInstance* instance = record ? record->instance.Get() : nullptr;
            if (instance && instance->libraryEntry && instance->libraryEntry->name == fx) found.push_back(record);
        }
    for (int32_t i = 0; i < node->children.count; ++i) CollectOnModel(node->children[i], fx, found);
}

std::vector<const AttachedFx*> OnModel(const DynamicObject* object, const std::string& fx) {
    std::vector<const AttachedFx*> found;
    if (object) CollectOnModel(object->model, fx, found);
    return found;
}

// Whether the looped sound of the effect the object carries plays.
bool HumPlays(const DynamicObject* object, const std::string& fx, const std::string& sample) {
    for (const AttachedFx* record : object->ownedFx) {
        const EffectInstance* instance = record ? record->instance.Get() : nullptr;
        if (!instance || !instance->libraryEntry || instance->libraryEntry->name != fx || !instance->effect) continue;
        for (const auto& sound : instance->effect->loopSounds)
            if (sound && sound->fileName == sample && sound->handle != 0 && sound3D.IsPlaying(sound->handle)) return true;
    }
    return false;
}

// The draws of the frame made with any of the numbered pictures base0 .. base<count - 1>.
int DrawsWithFrames(const std::vector<std::string>& trace, const std::string& base, int count) {
    int draws = 0;
    for (int frame = 0; frame < count; ++frame)
        draws += DrawsWith(trace, DrawnWith((base + std::to_string(frame)).c_str()));
    return draws;
}

float Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

Vec3 PlaceOf(EffectInstance* instance) {
    Vec3 at{};
    instance->GetPosition(at);
    return at;
}

// The creature looked up by its id at each call, as the pointer taken before may not outlive its fall.
std::function<Actor*()> FoundAgain(const Actor* actor) {
    const int32_t id = actor->id;
    return [id] { return AsActor(Here()->dynamicObjects->FindById(id, 0)); };
}

// --- What a player does ---

Vec3 GroundNear(const Vec3& at, float dx, float dz) {
    return {at.x + dx, Here()->GroundHeightAt(at.x + dx, at.z + dz), at.z + dz};
}

class DemoEffectsTest : public demo_run::DemoTest {
protected:
    DemoEffectsTest() : DemoTest("veltor_demo_effects") {}
};

// Velt chooses his strong hit and strikes the goblin by clicks on it until a blow turns critical:
// the OWNER glint rides on him while the skill is chosen; the critical blow hangs the ACTOR trail
// on his right hand, which is drawn behind the swing, and sprays the ENEMY sparks where it lands.
// Then his blows stun the goblin, which shows the stun's glint.
TEST_F(DemoEffectsTest, VeltsCriticalAndStunningBlowsShowTheirEffects) {
    RunApart(home_.path / "velt", [](DemoRun& run) {
        BeginAs(run, "f1");
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);
        Skill* strongHit = ChooseInSkillWindow(run, "strong_hit");
        ASSERT_NE(strongHit, nullptr);
        ASSERT_EQ(hero->activeSkills[strongHit->group], strongHit) << "a click on the strong hit did not choose it";
        EXPECT_TRUE(Carries(hero, "data\\fx\\demo\\glint.glow", "SKILL")) << "the chosen strong hit shows no glint";

        Actor* goblin = Goblin();
        ASSERT_NE(goblin, nullptr);
        const auto goblinHere = FoundAgain(goblin);
        const char* trail = "data\\fx\\demo\\swing.trail";
        const char* spray = "data\\fx\\demo\\splash.part";
        ASSERT_TRUE(OnModel(hero, trail).empty()) << "a swing trail before any blow";

        // Blows at the goblin until one is critical; both are kept whole meanwhile so that the blows go on.
        bool sprayAtGoblin = false;
        const bool critical = run.FramesUntil(
            [&] {
                Actor* g = goblinHere();
                if (!g) return false;
                if (!OnModel(hero, trail).empty()) {
                    for (EffectInstance* instance : RunningHere(spray))
                        sprayAtGoblin = sprayAtGoblin || Flat(PlaceOf(instance), g->position) < 40.0f;
                    return true;
                }
                g->SetHitPoints(g->maxHitPoints);
                hero->SetHitPoints(hero->maxHitPoints);
                if (!(hero->actionState & Actor::kActionAttacking)) run.ClickWorld(Over(g), 3);
                return false;
            },
            90 * 30);
        ASSERT_TRUE(critical) << "none of Velt's blows at the goblin turned critical";
        const std::vector<const AttachedFx*> onHand = OnModel(hero, trail);
        ASSERT_EQ(onHand.size(), 1u);
        ASSERT_NE(onHand[0]->bone1, nullptr) << "the trail hangs on no bone";
        EXPECT_TRUE(sprayAtGoblin) << "the critical blow sprayed no sparks at the goblin";

        // The trail is drawn with its ripple frames while the swing goes on.
        int drawn = 0;
        for (int frame = 0; frame < 15; ++frame) drawn += DrawsWithFrames(run.FrameTrace(), "data\\fx\\demo\\wave", 4);
        EXPECT_GT(drawn, 0) << "the swing trail is not drawn behind Velt's hand";
        // Its swing over, the trail gathers nothing more and fades away.
        run.Frames(45);
        int after = 0;
        for (int frame = 0; frame < 5; ++frame) after += DrawsWithFrames(run.FrameTrace(), "data\\fx\\demo\\wave", 4);
        EXPECT_EQ(after, 0) << "the swing trail is still drawn long after the blow";

        // A blade whose every blow stuns (as one with the stun property rolled to the full): the
        // goblin it strikes shows the stun's glint, drawn with its frames, while it stands stunned.
        ASSERT_NE(hero->wieldedWeapon, nullptr) << "Velt holds no weapon";
        hero->wieldedWeapon->properties[kAttrStun] = 100;
        hero->statsChanged = 1;
        const char* stun = "data\\fx\\demo\\blink.cross";
        const bool stunned = run.FramesUntil(
            [&] {
                Actor* g = goblinHere();
                if (!g) return false;
                // A camera flight the fight has walked into (the valley's, up the road) looks away from
                // the goblin: the player waits for it to end and strikes on.
                if (Here()->camera.IsPathPlaying(nullptr)) return false;
                if (Carries(g, stun, "STUN")) return true;
                g->SetHitPoints(g->maxHitPoints);
                hero->SetHitPoints(hero->maxHitPoints);
                if (!(hero->actionState & Actor::kActionAttacking)) run.ClickWorld(Over(g), 3);
                return false;
            },
            30 * 30);
        ASSERT_TRUE(stunned) << "Velt's stunning blows showed no stun glint on the goblin";
        Actor* struck = goblinHere();
        ASSERT_NE(struck->aiController, nullptr);
        EXPECT_GT(struck->aiController->offTime, 0.0f) << "the goblin showing the glint is not stunned";
        int glints = 0;
        for (int frame = 0; frame < 5; ++frame) glints += DrawsWithFrames(run.FrameTrace(), "data\\fx\\demo\\blink", 4);
        EXPECT_GT(glints, 0) << "the stun glint is not drawn";
    });
}

// Mire's effects on the goblin by the road and on herself, each spell chosen in the book and cast
// with the right button.
TEST_F(DemoEffectsTest, MiresStormShieldAndHealing) {
    RunApart(home_.path / "mire", [](DemoRun& run) {
        BeginAs(run, "f2");
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);
        Actor* goblin = Goblin();
        ASSERT_NE(goblin, nullptr);
        const auto goblinHere = FoundAgain(goblin);
        // The storm: the second thunder she knows, aimed at the ground beside the goblin, which is weak (hurt before
        // she came); the bolt runs from her to it and fells it, and zaps leap round it into the ground.
        goblin->SetHitPoints(5.0f);
        const auto beside = [&] { return GroundNear((goblinHere() ? goblinHere() : hero)->position, 30.0f, 0.0f); };
        const float manaBefore = hero->mana;
        Spell* storm = ChooseInMagicBook(run, "data\\magic\\spell_storm.spell");
        bool boltFromHer = false, stormRose = false;
        EXPECT_TRUE(CastUntil(run, storm, beside, [&] {
            // A bolt from her feet to the goblin itself: the other forms start at her weapon and
            // run to the aimed ground, or on from there.
            Actor* g = goblinHere();
            for (EffectInstance* bolt : RunningHere("data\\fx\\demo\\bolt.shot2"))
                if (auto* shot = dynamic_cast<Shot2Effect*>(bolt->effect.get()); shot && g)
                    boltFromHer = boltFromHer || (Flat(PlaceOf(bolt), hero->position) < 10.0f &&
                                                  Flat(shot->endPoint, g->position) < 10.0f);
            stormRose = stormRose || !RunningHere("data\\fx\\demo\\storm.gen").empty();
            return !g || g->IsDead();
        })) << "the storm did not fell the weakened goblin (mana " << manaBefore << " -> " << hero->mana
            << ", the goblin " << (goblinHere() ? Flat(goblinHere()->position, hero->position) : -1.0f) << " away with "
            << (goblinHere() ? goblinHere()->hitPoints : 0.0f) << ")";
        EXPECT_TRUE(boltFromHer) << "no bolt ran from Mire to the goblin";
        EXPECT_TRUE(stormRose) << "no storm rose round the struck goblin";
        int zaps = 0;
        for (int frame = 0; frame < 10; ++frame) zaps += DrawsWith(run.FrameTrace(), DrawnWith("data\\fx\\demo\\tracer"));
        EXPECT_GT(zaps, 0) << "the storm's zaps are not drawn";

        // The mana shield: its humming glow and its ward at her feet for as long as it holds.
        hero->mana = hero->maxMana;
        Spell* shield = ChooseInMagicBook(run, "data\\magic\\spell_manashield.spell");
        EXPECT_TRUE(CastUntil(run, shield, [&] { return GroundNear(hero->position, 70.0f, 30.0f); },
                              [&] { return hero->manaShieldRatio > 0.0f; }))
            << "the mana shield did not rise";
        EXPECT_TRUE(Carries(hero, "data\\fx\\demo\\shield.glow")) << "no glow round the shielded Mire";
        EXPECT_TRUE(HumPlays(hero, "data\\fx\\demo\\shield.glow", "data\\sounds\\hum_loop.wav"))
            << "the shield's glow does not hum";
        EXPECT_TRUE(Carries(hero, "data\\fx\\demo\\ward.rect")) << "no ward at the shielded Mire's feet";

        // Hurt, she heals herself: the column rises where she stands and the motes follow her.
        hero->SetHitPoints(hero->maxHitPoints * 0.6f);
        hero->mana = hero->maxMana;
        Spell* heal = ChooseInMagicBook(run, "data\\magic\\spell_heal.spell");
        EXPECT_TRUE(CastUntil(run, heal, [&] { return Over(hero); },
                              [&] { return hero->hitPoints >= hero->maxHitPoints; }))
            << "the healing did not heal her";
        const std::vector<EffectInstance*> columns = RunningHere("data\\fx\\demo\\column.tube");
        ASSERT_EQ(columns.size(), 1u) << "no column of light stands where she was healed";
        EXPECT_EQ(columns[0]->ownerObject.Get(), nullptr) << "the column follows her instead of standing";
        EXPECT_LT(Flat(PlaceOf(columns[0]), hero->position), 20.0f);
        EXPECT_TRUE(Carries(hero, "data\\fx\\demo\\motes.part")) << "no motes rise over the healed Mire";
        EXPECT_GT(DrawsWithFrames(run.FrameTrace(), "data\\fx\\demo\\beam", 2), 0) << "the column is not drawn";
    });
}

// Kesh's call aimed at the ground beside the goblin: a flare turns over the called goblin; on the
// spot the rune ring lies under a shaft of light, and a swarm of lights sways over it (the worm's
// "rest" motions) while the called walk there.
TEST_F(DemoEffectsTest, KeshsCallMarksTheSpotAndTheCalled) {
    RunApart(home_.path / "kesh", [](DemoRun& run) {
        BeginAs(run, "f3");
        Actor* hero = Hero();
        ASSERT_NE(hero, nullptr);
        Actor* goblin = Goblin();
        ASSERT_NE(goblin, nullptr);
        const auto goblinHere = FoundAgain(goblin);
        const Vec3 spot = GroundNear(goblin->position, 40.0f, 0.0f);
        Spell* call = ChooseInMagicBook(run, "data\\magic\\spell_call.spell");
        const float mana = hero->mana;
        ASSERT_TRUE(CastUntil(run, call, [&] { return spot; }, [&] { return hero->mana < mana - 0.5f; }))
            << "the call took no mana";
        const auto near = [&](const char* fx) {
            return run.FramesUntil([&] {
                for (EffectInstance* instance : RunningHere(fx))
                    if (Flat(PlaceOf(instance), spot) < 20.0f) return true;
                return false;
            }, 30);
        };
        EXPECT_TRUE(near("data\\fx\\demo\\shaft.rect")) << "no shaft of light stands on the called spot";
        EXPECT_TRUE(near("data\\fx\\demo\\swarm.bunch")) << "no swarm of lights over the called spot";
        // The swarm sways by the worm's "rest" group: its slow sway or its wave, picked by chance.
        for (EffectInstance* instance : RunningHere("data\\fx\\demo\\swarm.bunch")) {
            const auto* bunch = dynamic_cast<const BunchEffect*>(instance->effect.get());
            const ModelAnimation* sway = bunch && bunch->model ? bunch->model->currentAnimation : nullptr;
            ASSERT_NE(sway, nullptr) << "the swarm's worm plays nothing";
            EXPECT_TRUE(sway->sourceGroup && sway->sourceGroup->name == "rest") << "the swarm plays " << sway->name;
            EXPECT_TRUE(sway->name == "idle" || sway->name == "wave") << sway->name;
        }
        EXPECT_TRUE(near("data\\fx\\demo\\ring.rect")) << "no rune ring on the called spot";
        EXPECT_TRUE(run.FramesUntil([&] { return Carries(goblinHere(), "data\\fx\\demo\\flare.rect"); }, 30))
            << "no flare over the called goblin";
        // The spot's marks last while the called walk to it (the call's time), five seconds at most.
        run.Frames(6 * 30);
        EXPECT_TRUE(RunningHere("data\\fx\\demo\\swarm.bunch").empty()) << "the swarm outlives the call";
    });
}

}  // namespace demo_effects
}  // namespace
