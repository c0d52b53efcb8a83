// What the wielded weapon shows on the actor: its glow effects by glow mode, the blade trail between
// "blade_0" and the bone after it on the weapon's model (made from the demo club's files with the
// chains renamed), the trail drawn in the brightened light of the location, the library's model
// effects that an attack lays on the weapon, and the animation variant that the location gives its
// actors; how a worn item's models hang on the actor. Also the hero's wait after an attack, which is
// as long as its attack clip plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/objects/catch_set.h"
#include "characters/companions/hero.h"
#include "characters/companions/hero_tag.h"
#include "demo_models.h"
#include "fx/core/attached_fx.h"
#include "fx/worm_fx_fixture.h"
#include "items/item.h"
#include "items/item_types.h"
#include "items/weapon.h"
#include "magic/missiles/streak_effect.h"
#include "models/effects/model_effect_definition.h"
#include "models/effects/model_effect_instance.h"
#include "models/effects/model_effect_library.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/skeletal_model_instance.h"

namespace {

// A streak that always has a ribbon to show and keeps the blade's far end.
class ShowingStreak : public StreakEffect {
public:
    bool IsFading() override { return true; }
    void SetEndPosition(const Vec3& point) override { end = point; }
    Vec3 end = {0, 0, 0};
};

class ActorFxTest : public WormFxTest {
protected:
    void SetUp() override {
        WormFxTest::SetUp();
        actor = std::make_unique<Actor>();
        actor->SetLocation(&location);
        actor->model = new ModelNode;
        ASSERT_TRUE(actor->model->LoadModel(kWorm));
        actor->model->owner = actor.get();
        CatchEntry missile;
        missile.name = "missile";
        missile.bone = actor->model->instance->FindBone("worm_2");
        catchSet.Put(std::move(missile));
    }
    void TearDown() override {
        actor.reset();
        weapons.clear();
        modelEffectLibrary.Clear();
        WormFxTest::TearDown();
    }

    // Reads an "itemCatch" entry of the actor's definition.
    void DefineCatch(const char* entry) {
        std::string token;
        size_t position = 0;
        ParconList* list = ParconParseString(true, entry, &position, token);
        ASSERT_NE(list, nullptr);
        ParconCursor cursor(list);
        EXPECT_TRUE(actor->ReadDefinition(cursor));
        ParconFreeNodeList(list);
    }
    // A helmet of the club's model with a visor of the same, as the item file's text after the model's
    // path gives them, worn by the actor (which then owns it); none when it is not worn.
    Item* WearHelmet(const std::string& helmetKeys = "", const std::string& visorKeys = "") {
        data.Write("data/items/helmet.item",
                   "(itemType ARMOUR_HELMET)\n(model data\\models\\test\\chuck\\blade.mdl" + helmetKeys +
                       ")\n(subModel visor data\\models\\test\\chuck\\blade.mdl" + visorKeys + ")\n");
        auto made = std::make_unique<Item>();
        if (!made->LoadDefinitionFile("data\\items\\helmet.item") || !made->model || made->subModels.size() != 1u)
            return nullptr;
        if (actor->AddItem(made.get(), true, 0, nullptr, -1) == 0) return nullptr;
        return made.release();
    }

    // A weapon whose model is the demo club with its skeleton split into chains of these names and
    // bone counts (the bones are named chain_0, chain_1, ... in this order).
    Item* Weapon(const std::string& folder, const std::vector<std::pair<std::string, int>>& chains) {
        const std::string base = "data/models/test/" + folder + "/";
        std::string skeleton = MakeClubSkeleton();
        // The club's own skeleton is one chain of two bones named "club".
        const std::string first = chains[0].first;
        skeleton.replace(skeleton.find("SkeletonName club"), 17, "SkeletonName " + first);
        if (chains[0].second == 1) {
            skeleton.replace(skeleton.find("BonesCount 2"), 12, "BonesCount 1");
            skeleton.replace(skeleton.find("    QUATERNION 0 0 0 1 len"), std::string::npos, "  )\n)\n");
        }
        for (size_t i = 1; i < chains.size(); ++i) {
            skeleton += "(Skeleton\n  SkeletonName " + chains[i].first + "\n  SkeletonId 0" +
                        "\n  BonesCount " + std::to_string(chains[i].second) + "\n  (Bones\n";
            for (int b = 0; b < chains[i].second; ++b)
                skeleton += std::string("    ") + (b == 0 ? "origin 0 0 0 QUATERNIONabsmatrix 0 0 0 1 " : "") +
                            "QUATERNION 0 0 0 1 len 2 end\n";
            skeleton += "  )\n)\n";
        }
        data.Write(base + "blade_skeleton.raw", skeleton);
        data.Write(base + "blade_mesh.raw", MakeClubMesh());
        data.Write(base + "blade.mdl", "(skeleton blade_skeleton.raw)(mesh blade_mesh.raw)");
        auto item = std::make_unique<Item>();
        item->kindMask |= kKindWeaponBit;
        item->model = new ModelNode;
        EXPECT_TRUE(item->model->LoadModel(("data\\models\\test\\" + folder + "\\blade.mdl").c_str())) << folder;
        item->model->owner = item.get();
        weapons.push_back(std::move(item));
        return weapons.back().get();
    }

    // A glow record of the mode: the halo on the weapon's bone "blade_1", and at the missile bone.
    std::shared_ptr<WeaponGlow> Glow(Item* weapon, uint8_t mode) {
        const std::string halo = File("glow.glow", "(size 4)\n");
        auto glow = std::make_shared<WeaponGlow>();
        glow->mode = mode;
        for (auto& effect : glow->effects) effect = std::make_unique<FxAttachment>();
        EXPECT_TRUE(glow->effects[0]->Set(halo.c_str(), weapon->model->instance, "blade_1", nullptr, 0));
        EXPECT_TRUE(glow->effects[1]->Set(halo.c_str(), nullptr, nullptr, nullptr, 0));
        return glow;
    }

    // The glow attachments on the node that are still switched on.
    static int LitGlows(ModelNode* node) {
        int count = 0;
        for (AttachedFx* record : node->carriedFx)
            if (record->name.find("weapon glow") == 0 && record->instance && record->instance->state == 0) ++count;
        return count;
    }

    std::unique_ptr<Actor> actor;
    CatchSet catchSet;
    std::vector<std::unique_ptr<Item>> weapons;  // after the actor: it holds them unowned
};

TEST_F(ActorFxTest, WieldingShowsTheGlowOfItsModeAndUnwieldingEndsIt) {
    struct Case {
        const char* what;
        uint8_t mode;
        uint8_t shown;  // after wielding
        int onWeapon, atMissileBone;
    };
    const Case kCases[] = {
        {"mode 0 glows not at all", WeaponGlow::kNone, 0, 0, 0},
        {"mode 1 lights the weapon at once", WeaponGlow::kAtOnce, 1, 1, 0},
        {"mode 2 waits for the animation events", WeaponGlow::kByEvents, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Item* sword = Weapon("glow" + std::to_string(c.mode), {{"blade", 2}});
        sword->glow = Glow(sword, c.mode);
        actor->Wield(sword, &catchSet);
        EXPECT_EQ(actor->weaponGlowShown, c.shown);
        EXPECT_EQ(actor->weaponGlow != nullptr, c.mode != WeaponGlow::kNone);
        EXPECT_EQ(LitGlows(sword->model), c.onWeapon);
        EXPECT_EQ(LitGlows(actor->model), c.atMissileBone);
        if (c.mode == WeaponGlow::kByEvents) {
            actor->SetWeaponGlow(2);
            EXPECT_EQ(LitGlows(sword->model), 0);
            EXPECT_EQ(LitGlows(actor->model), 1) << "the second effect at the missile bone";
            actor->SetWeaponGlow(3);
            EXPECT_EQ(LitGlows(sword->model), 1);
            EXPECT_EQ(LitGlows(actor->model), 1) << "no second copy";
        }
        actor->Unwield(nullptr, false);
        EXPECT_EQ(actor->weaponGlowShown, 0);
        EXPECT_EQ(actor->weaponGlow, nullptr);
        EXPECT_EQ(LitGlows(sword->model), 0);
        EXPECT_EQ(LitGlows(actor->model), 0);
        actor->UpdateFx();
        EXPECT_EQ(actor->model->carriedFx.count, 0) << "switched off, then removed";
        actor->SetWeaponGlow(1);
        EXPECT_EQ(actor->weaponGlowShown, 0) << "no record, nothing shown";
    }
}

// A worn helmet hangs its model and its visor at their "chuck_0" bones on the bones the actor's catch
// set names, each mirrored as its own definition says ("invCatch"): a mirrored one is drawn turned
// inside out, its world rotation of negative determinant.
TEST_F(ActorFxTest, AWornItemsModelsHangMirroredAsTheirDefinitionsSay) {
    Weapon("chuck", {{"chuck", 2}});  // the club's files with the bones chuck_0 and chuck_1
    DefineCatch("itemCatch ARMOUR_HELMET BOTH worm_2 (e visor worm_1)");
    ASSERT_FALSE(HasFatalFailure());
    const auto determinant = [](ModelNode* node) {
        Mat34 world = {kIdentity, {0, 0, 0}};
        node->GetBoneWorldMatrix(world, nullptr);
        const float* m = world.rot.m;
        return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
               m[2] * (m[3] * m[7] - m[4] * m[6]);
    };
    struct Case {
        const char* what;
        const char* helmetKeys;  // after the model's path
        const char* visorKeys;
        bool helmetMirrored, visorMirrored;
    };
    const Case kCases[] = {
        {"neither", "", "", false, false},
        {"the helmet", " (invCatch 1)", "", true, false},
        {"the visor", "", " (invCatch 1)", false, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Item* helmet = WearHelmet(c.helmetKeys, c.visorKeys);
        ASSERT_NE(helmet, nullptr);
        ModelNode* visor = helmet->subModels[0]->node;
        ASSERT_EQ(helmet->model->parent, actor->model);
        ASSERT_EQ(visor->parent, actor->model);
        EXPECT_EQ(helmet->model->mirror, c.helmetMirrored ? 1 : 0);
        EXPECT_EQ(visor->mirror, c.visorMirrored ? 1 : 0);
        EXPECT_EQ(determinant(helmet->model) < 0.0f, c.helmetMirrored);
        EXPECT_EQ(determinant(visor) < 0.0f, c.visorMirrored);
        actor->RemoveItem(helmet, true);
        delete helmet;
    }
}

// A catch set that names no bone of its own (armour whose pads hang at their own bones) hangs no main
// model, and still hangs each named part at its entry's bone.
TEST_F(ActorFxTest, NamedPartsHangAtTheirBonesWithoutAMainBone) {
    Weapon("chuck", {{"chuck", 2}});  // the club's files with the bones chuck_0 and chuck_1
    DefineCatch("itemCatch ARMOUR_HELMET BOTH (e visor worm_1)");
    ASSERT_FALSE(HasFatalFailure());
    Item* helmet = WearHelmet();
    ASSERT_NE(helmet, nullptr);
    ModelNode* visor = helmet->subModels[0]->node;
    EXPECT_EQ(helmet->model->parent, nullptr) << "no bone for the helmet itself";
    ASSERT_EQ(visor->parent, actor->model);
    EXPECT_EQ(BoneName(visor->parentBone), "worm_1");
    actor->RemoveItem(helmet, true);
    EXPECT_EQ(std::count(actor->model->children.begin(), actor->model->children.end(), visor), 0) << "taken off";
    delete helmet;
}

TEST_F(ActorFxTest, TheTrailNeedsBlade0AndABoneAfterItAndGoesWithTheWeapon) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> chains;
        const char* tip;  // null: no trail
    };
    const Case kCases[] = {
        {"blade_0 and blade_1", {{"blade", 2}}, "blade_1"},
        {"the next bone in skeleton order, of another chain", {{"blade", 1}, {"grip", 2}}, "grip_0"},
        {"no blade_0", {{"club", 2}}, nullptr},
        {"blade_0 is the last bone", {{"grip", 2}, {"blade", 1}}, nullptr},
    };
    int folder = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Item* sword = Weapon("trail" + std::to_string(folder++), c.chains);
        actor->Wield(sword, &catchSet);
        if (!c.tip) {
            EXPECT_EQ(actor->bladeTrail, nullptr);
            continue;
        }
        ASSERT_NE(actor->bladeTrail, nullptr);
        EXPECT_EQ(actor->bladeTrail->node, sword->model);
        EXPECT_EQ(BoneName(actor->bladeTrail->bones[0]), "blade_0");
        EXPECT_EQ(BoneName(actor->bladeTrail->bones[1]), c.tip);
        ASSERT_NE(actor->bladeTrail->instance, nullptr);
        EXPECT_NE(dynamic_cast<StreakEffect*>(actor->bladeTrail->instance->effect.get()), nullptr);
        actor->Unwield(sword, false);
        EXPECT_EQ(actor->bladeTrail, nullptr);
    }
}

TEST_F(ActorFxTest, ClearingTheNaturalWeaponsLetsGoOfTheGlowAndTrailOfTheWieldedOne) {
    // The natural weapons are the actor's own: the wielded one is deleted with the others.
    Item* claw = Weapon("natural", {{"blade", 2}});
    claw->glow = Glow(claw, WeaponGlow::kAtOnce);
    weapons.back().release();
    claw->typeMask = kItemWeapon;
    auto* held = new CatchSet(catchSet);  // the actor's to delete
    held->typeMask = kItemWeapon;
    actor->catchSets.Append(held);
    actor->AddNaturalWeapon(claw);
    ASSERT_EQ(actor->wieldedWeapon, claw);
    ASSERT_NE(actor->bladeTrail, nullptr);
    actor->SetWeaponGlow(3);
    EXPECT_EQ(LitGlows(actor->model), 1);

    actor->ClearNaturalWeapons();
    EXPECT_EQ(actor->bladeTrail, nullptr);
    EXPECT_EQ(actor->weaponGlow, nullptr);
    EXPECT_EQ(actor->weaponGlowShown, 0);
    EXPECT_EQ(LitGlows(actor->model), 0) << "nothing left burning at the missile bone";
    actor->UpdateFx();
}

TEST_F(ActorFxTest, TheRunningTrailFollowsTheBladeAndIsDrawnInTheBrightenedLight) {
    Item* sword = Weapon("drawn", {{"blade", 2}});
    actor->Wield(sword, &catchSet);
    ASSERT_NE(actor->bladeTrail, nullptr);
    EffectInstance* instance = actor->bladeTrail->instance;
    instance->SetEffect(std::make_unique<ShowingStreak>());
    auto* streak = static_cast<ShowingStreak*>(instance->effect.get());

    actor->UpdateFx();
    EXPECT_EQ(streak->end.x, 0.0f) << "a stopped trail is not moved";
    instance->Start();
    actor->UpdateFx();
    const Vec3 d = {streak->end.x - streak->position.x, streak->end.y - streak->position.y,
                    streak->end.z - streak->position.z};
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 4.0f * actor->scale.x, 1e-3f)
        << "blade_0 to blade_1: the club's grip, at the actor's scale";

    location.ambientColour.packed = 0x80000000u | (148u << 16) | (153u << 8) | 173u;
    std::vector<GameObject*> drawn;
    actor->CollectDrawnFx(drawn);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back(), instance);
    // c + (255 - c) x 0.4 per channel, truncated; the alpha kept.
    const uint32_t expected = 0x80000000u | (190u << 16) | (193u << 8) | 205u;
    EXPECT_EQ(streak->baseColour, expected);
    EXPECT_EQ(streak->tipColour, expected);

    actor->StopFxByFlags(0x40);
    EXPECT_FALSE(streak->IsRunning()) << "stopped with any group of the object's effects";
}

TEST_F(ActorFxTest, TheLocationsVillageVariantComesAfterTheSecondAndBeforeTheFirst) {
    const uint32_t second = MakeTag("sec", 4), place = Actor::kMoodTag, first = MakeTag("fir", 4),
                   aim = MakeTag("+25", 4);
    struct Case {
        uint32_t second, location, first, aim, expected;
    };
    const Case kCases[] = {
        {second, place, first, aim, second},
        {0, place, first, aim, place},
        {0, 0, first, aim, first},
        {0, 0, 0, aim, aim},
        {0, 0, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        actor->animationVariants[1] = c.second;
        location.SetVillage(c.location != 0);
        actor->animationVariants[0] = c.first;
        actor->aimVariant = c.aim;
        EXPECT_EQ(actor->OwnVariant(), c.expected) << c.second << " " << c.location << " " << c.first;
    }
    location.SetVillage(true);
    actor->SetLocation(nullptr);
    actor->animationVariants[0] = first;
    actor->animationVariants[1] = 0;
    EXPECT_EQ(actor->OwnVariant(), first) << "outside a location";
}

// A change of the location's walking style replays each living actor's walk in the matching set:
// the village walk while the location is a village, the plain one again afterwards; a dead actor
// keeps what it plays.
TEST_F(ActorFxTest, TheVillageSwitchReplaysTheWalkOfLivingActorsInTheVillageSet) {
    // A definition of its own: the worm's plain one is already loaded.
    constexpr const char* kWalker = "data\\models\\demo\\worm\\walker.mdl";
    data.Write(kWalker, "(skeleton worm_skeleton.raw)(mesh worm_mesh.raw)"
                        "(animation worm_idle.raw [walk])(animation worm_wave.raw [walk..vil])");
    location.dynamicObjects->SetGrid(4, 4);
    const auto make = [this](bool dead) {
        auto* walker = new Actor;
        walker->model = new ModelNode;
        EXPECT_TRUE(walker->model->LoadModel(kWalker));
        walker->model->owner = walker;
        location.dynamicObjects->Add(walker, true);
        EXPECT_TRUE(walker->PlayAction("walk", 0.0f, -1.0f, 1.0f, Actor::kOwnTag, Actor::kOwnTag));
        if (dead) walker->actionState = Actor::kActionDead;
        return walker;
    };
    Actor* living = make(false);
    Actor* dead = make(true);
    const auto file = [](Actor* actor) { return actor->model->instance->currentAnimation->filePath; };
    ASSERT_NE(living->model->instance->currentAnimation, nullptr);
    ASSERT_NE(dead->model->instance->currentAnimation, nullptr);
    ASSERT_NE(file(living).find("worm_idle"), std::string::npos);
    const struct {
        bool village;
        const char* living;
    } cases[] = {{true, "worm_wave"}, {true, "worm_wave"}, {false, "worm_idle"}};
    for (const auto& c : cases) {
        location.SetVillage(c.village);
        EXPECT_NE(file(living).find(c.living), std::string::npos)
            << c.village << " " << file(living) << " " << living->model->instance->currentAnimation->name;
        EXPECT_NE(file(dead).find("worm_idle"), std::string::npos) << c.village;
    }
    // The models go back to the test's model manager before it closes.
    for (Actor* actor : {living, dead}) {
        delete actor->model;
        actor->model = nullptr;
    }
}

// A worm that fights: its wave is the attack clip, played at the clip's own speed.
std::string FighterModel(const char* attackSpeed) {
    return std::string("(skeleton worm_skeleton.raw)(mesh worm_mesh.raw)(animation worm_idle.raw [idle])"
                       "(animation worm_wave.raw [attack] (speed ") +
           attackSpeed + "))";
}

// The start of an attack and each of its hits hand the wielded weapon the library's model effects
// of their names, which run on the weapon's model where it hangs on the actor; the weapon's own
// named effects of those names are not started by them.
TEST_F(ActorFxTest, AnAttackLaysTheLibrarysModelEffectsOnTheWeapon) {
    constexpr const char* kFighter = "data\\models\\demo\\worm\\fighter.mdl";
    data.Write(kFighter, FighterModel("1"));
    const char* const kNames[] = {"ATTACK", "EXTRA_HIT", "START_ATTACK", "START_EXTRA_HIT"};
    for (const char* name : kNames) {
        const std::string path = std::string("data\\layers\\") + name + ".txt";
        data.Write(path, std::string("(name ") + name + ")\n(timeStart 0.5)\n");
        modelEffectLibrary.Load(path.c_str());
        ASSERT_NE(modelEffectLibrary.Find(name), nullptr) << name;
    }
    auto fighter = std::make_unique<Actor>();
    fighter->SetLocation(&location);
    fighter->model = new ModelNode;
    ASSERT_TRUE(fighter->model->LoadModel(kFighter));
    fighter->model->owner = fighter.get();
    Item* sword = Weapon("effects", {{"blade", 2}});
    // Held in the hand: the weapon's model hangs on the actor's.
    ASSERT_TRUE(fighter->model->AttachChild(sword->model, fighter->model->instance->FindBone("worm_2"),
                                            sword->model->instance->FindBone("blade_0"), false));
    fighter->Wield(sword, nullptr);
    sword->calledFx.push_back(std::make_unique<FxAttachment>());
    ASSERT_TRUE(sword->calledFx.back()->Set(File("hit.glow", "(size 4)\n").c_str(), nullptr, nullptr, nullptr, 0));
    sword->calledFx.back()->name = "ATTACK";

    const auto shown = [sword] {
        std::vector<std::string> names;
        for (ModelEffectInstance* effect : sword->model->modelEffects)
            if (effect->definition) names.push_back(effect->definition->name);
        return names;
    };
    Actor target;
    fighter->attackFlags = Actor::kAttackExtraHit;
    fighter->StartAttack(&target, false, false);
    ASSERT_EQ(fighter->actionState, Actor::kActionAttacking) << "the attack clip plays";
    EXPECT_EQ(shown(), (std::vector<std::string>{"START_ATTACK", "START_EXTRA_HIT"}));
    AttackEventData hit;
    fighter->OnModelEvent(kEventAttack, &hit, nullptr, 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"ATTACK", "EXTRA_HIT", "START_ATTACK", "START_EXTRA_HIT"}));
    EXPECT_TRUE(sword->ownedFx.empty()) << "the weapon's own ATTACK effects stay off";
}

// After its attack the hero waits as long as the clip plays: the clip's length over its own speed
// times the attack speed, which counts once.
TEST_F(ActorFxTest, TheHeroWaitsOutItsAttackClipOnce) {
    constexpr const char* kHeroModel = "data\\models\\demo\\worm\\hero_fighter.mdl";
    data.Write(kHeroModel, FighterModel("2"));
    struct Case {
        int16_t attackSpeed;  // the ATTACK_SPEED percent
        float factor;
    };
    for (const Case c : {Case{0, 1.0f}, Case{20, 1.2f}, Case{-50, 0.5f}}) {
        SCOPED_TRACE(c.attackSpeed);
        Hero hero;
        hero.SetLocation(&location);
        hero.model = new ModelNode;
        ASSERT_TRUE(hero.model->LoadModel(kHeroModel));
        hero.model->owner = &hero;
        Item* sword = Weapon("wait" + std::to_string(c.attackSpeed), {{"blade", 2}});
        hero.Wield(sword, nullptr);
        hero.RecomputeStats();
        hero.attributeSums[kAttrAttackSpeed] = c.attackSpeed;
        ASSERT_FLOAT_EQ(hero.AttackSpeedFactor(), c.factor);
        Actor target;
        hero.StartAttack(&target, false, false);
        ModelAnimation* clip = hero.model->instance->currentAnimation;
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(clip->name, "attack");
        EXPECT_NEAR(hero.behaviourCountdown, clip->coreAnimation->Duration() / (2.0f * c.factor), 1e-4f);
        hero.Unwield(sword, false);
        delete hero.model;
        hero.model = nullptr;
    }
}

}  // namespace
