// The effects a dynamic object carries, on itself, in the level's effect list and on the bones of
// the demo worm: starting them from definitions and named calls, stopping them by tag, name and
// state, handing them to the level when the object leaves, forgetting finished level instances,
// drawing them, and reattaching saved ones; the model's animation events; positional sounds through
// sound3D on OpenAL's null device, whose sound list records every Play.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/draw/light_manager.h"
#include "app/shell/frame_loop.h"
#include "characters/objects/destructible_object.h"
#include "characters/objects/dynamic_object.h"
#include "fx/core/attached_fx.h"
#include "fx/core/fx_rotation.h"
#include "fx/worm_fx_fixture.h"
#include "game/session/game_session.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_manager.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "sound/positional_sound.h"
#include "support/prototype_cache_probe.h"
#include "support/scoped_value.h"

namespace {

class ObjectFxTest : public WormFxTest {
protected:
    void SetUp() override {
        WormFxTest::SetUp();
        // The demo effects: an endless halo, a two-second spark, and the halo left in the level
        // (free 1 follows its object there, free 2 stays where it started).
        halo = Demo("halo.glow");
        spark = Demo("spark.glow");
        followingHalo = Demo("halo.glow", "following.glow", "(dyn (free 1))\n");
        leftHalo = Demo("halo.glow", "left.glow", "(dyn (free 2))\n");
        object = std::make_unique<DynamicObject>();
        object->SetLocation(&location);
        object->model = new ModelNode;
        ASSERT_TRUE(object->model->LoadModel(kWorm));
        object->model->owner = object.get();
    }
    void TearDown() override {
        object.reset();  // before the level's list deletes what it holds
        definitions.clear();
        WormFxTest::TearDown();
    }

    // Writes a demo effect file (under another name, with text before it, when asked) into the
    // test's data root; its game path.
    std::string Demo(const std::string& name, const std::string& as = "", const std::string& prefix = "") {
        const auto source = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path() / "data" /
                            "fx" / "demo" / name;
        std::ifstream in(source, std::ios::binary);
        EXPECT_TRUE(in.good()) << source;
        const std::string text(std::istreambuf_iterator<char>(in), {});
        const std::string path = "data\\fx\\demo\\" + (as.empty() ? name : as);
        data.Write(path, prefix + text);
        return path;
    }

    // A definition of the effect (on a bone when one is named), kept by the test.
    FxAttachment* Definition(const std::string& path, const char* bone = nullptr, const char* name = "",
                             uint8_t state = 0) {
        auto definition = std::make_unique<FxAttachment>();
        EXPECT_TRUE(definition->Set(path.c_str(), object->model->instance, bone, nullptr, 0)) << path;
        definition->name = name;
        definition->stateFlags = state;
        definitions.push_back(std::move(definition));
        return definitions.back().get();
    }

    AttachedFx* Start(const std::string& path, int32_t tag, const char* bone = nullptr, const char* name = "",
                      uint8_t state = 0) {
        return object->StartFx(Definition(path, bone, name, state), name, tag, nullptr, nullptr, 0, 0, nullptr,
                               nullptr);
    }

    // An instance of the probe effect, which switches itself off on its next update unless showing.
    EffectInstance* Probe(const char* tag, bool showing = true) {
        auto* instance = new EffectInstance;
        instance->SetEffect(std::make_unique<ProbeEffect>(&log, tag, 8, showing));
        return instance;
    }

    bool Listed(const EffectInstance* instance) const {
        for (const auto& held : location.effects->instances)
            if (held.get() == instance) return true;
        return false;
    }
    bool Running(AttachedFx* record) const { return record->instance->effect->IsRunning(); }
    // Whether the library still holds an entry of the path (an instance of it is alive).
    static bool InLibrary(const std::string& path) {
        std::string lower = path;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const EffectLibraryEntry* entry : effectLibrary.entries)
            if (entry->name == lower) return true;
        return false;
    }
    ModelNode& Model() { return *object->model; }

    std::unique_ptr<DynamicObject> object;
    std::vector<std::unique_ptr<FxAttachment>> definitions;
    std::vector<std::string> log;
    std::string halo, spark, followingHalo, leftHalo;
};

TEST_F(ObjectFxTest, StartedEffectsGoWhereTheirModeAndBoneSay) {
    AttachedFx* own = Start(halo, 3, nullptr, "glow", kFxRemoveOnDie);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(object->ownedFx.size(), 1u);
    EXPECT_EQ(own->groupFlags, 3);
    EXPECT_EQ(own->name, "glow");
    EXPECT_EQ(own->stateFlags, kFxRemoveOnDie);
    EXPECT_EQ(own->instance->ownerObject, object.get());
    EXPECT_TRUE(Running(own));

    AttachedFx* onBone = Start(halo, 1, "worm_2");
    ASSERT_NE(onBone, nullptr);
    EXPECT_EQ(Model().carriedFx.count, 1) << "the model tree holds what sits on a bone";
    EXPECT_EQ(onBone->groupFlags, 1);

    AttachedFx* following = Start(followingHalo, 0);
    ASSERT_NE(following, nullptr);
    ASSERT_EQ(object->levelFx.size(), 1u);
    EXPECT_TRUE(Listed(following->instance));

    object->fxParameter = 1.5f;  // handed to each new effect as its scale
    EXPECT_EQ(Start(leftHalo, 0), nullptr) << "left in the level: no record";
    EXPECT_FLOAT_EQ(location.effects->instances.back()->effect->ModifierValue(1), 1.5f);
    EXPECT_EQ(location.effects->instances.size(), 2u);
    EXPECT_EQ(location.effects->instances.back()->ownerObject, nullptr);

    // The count says how many definitions were given, started with their stored bones.
    std::vector<FxAttachment*> list = {Definition(spark), Definition(spark, "worm_0")};
    EXPECT_EQ(object->StartFxListAt(list, 0, 2), 2);
    EXPECT_EQ(object->ownedFx.size(), 2u);
    EXPECT_EQ(object->ownedFx.back()->groupFlags, 2);
    EXPECT_EQ(Model().carriedFx.count, 2);
}

TEST_F(ObjectFxTest, OutsideALocationTheObjectCarriesWhatTheLevelWouldHold) {
    DynamicObject loose;
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        AttachedFx* record = loose.AttachFx(Probe("loose"), nullptr, nullptr, nullptr, 0, mode);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->instance->ownerObject, &loose);
    }
    EXPECT_EQ(loose.ownedFx.size(), 2u);
    EXPECT_TRUE(loose.levelFx.empty());
    EXPECT_TRUE(location.effects->instances.empty());
}

TEST_F(ObjectFxTest, ANamedCallStartsEveryDefinitionOfThatName) {
    for (const char* name : {"a", "glow", "glow", "glow", "z"}) {
        object->calledFx.push_back(std::make_unique<FxAttachment>());
        ASSERT_TRUE(object->calledFx.back()->Set(halo.c_str(), nullptr, nullptr, nullptr, 0));
        object->calledFx.back()->name = name;
    }
    EXPECT_FALSE(object->StartFxCall("none", 1));
    EXPECT_TRUE(object->ownedFx.empty());
    EXPECT_TRUE(object->StartFxCall("glow", 1));
    ASSERT_EQ(object->ownedFx.size(), 3u);
    for (AttachedFx* record : object->ownedFx) {
        EXPECT_EQ(record->name, "glow");
        EXPECT_EQ(record->groupFlags, 1);
    }
    EXPECT_TRUE(object->StartFxCall("z", 0));
    EXPECT_EQ(object->ownedFx.size(), 4u);

    // The permanent effects whose state shares a bit with the mask, with tag 0.
    object->permanentFx = std::make_shared<FxAttachmentList>();
    for (uint8_t state : {kFxRemoveOnDie, kFxDontSave}) {
        object->permanentFx->push_back(std::make_unique<FxAttachment>());
        ASSERT_TRUE(object->permanentFx->back()->Set(spark.c_str(), nullptr, nullptr, nullptr, 0));
        object->permanentFx->back()->stateFlags = state;
    }
    object->StartPermanentFxByFlags(kFxRemoveOnDie);
    ASSERT_EQ(object->ownedFx.size(), 5u);
    EXPECT_EQ(object->ownedFx.back()->stateFlags, kFxRemoveOnDie);
    EXPECT_EQ(object->ownedFx.back()->groupFlags, 0);
}

TEST_F(ObjectFxTest, StoppingByCallerTag) {
    struct Case {
        uint32_t mask;
        std::vector<int> stopped;  // tags whose effects stop
    };
    const Case kCases[] = {{0, {0, 1, 2, 3}}, {1, {1, 3}}, {2, {2, 3}}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mask);
        object->StopAllFx();
        location.effects->Clear();
        std::vector<AttachedFx*> records;
        for (int tag = 0; tag < 4; ++tag) records.push_back(Start(halo, tag, tag == 3 ? "worm_1" : nullptr));
        EffectInstance* following = Start(followingHalo, 1)->instance;
        const int expectedCount = static_cast<int>(c.stopped.size()) + (c.mask == 0 || (c.mask & 1) ? 1 : 0);
        EXPECT_EQ(object->StopFxIf([](AttachedFx* record, uint32_t mask) {
                      return mask == 0 || (record->groupFlags & mask) != 0;
                  }, c.mask),
                  expectedCount);
        for (int tag = 0; tag < 4; ++tag) {
            const bool stops = std::find(c.stopped.begin(), c.stopped.end(), tag) != c.stopped.end();
            EXPECT_EQ(Running(records[static_cast<size_t>(tag)]), !stops) << "tag " << tag;
        }
        EXPECT_EQ(object->ownedFx.size(), 3u) << "stopped own effects stay until they run out";
        const bool followingStops = c.mask == 0 || (c.mask & 1);
        EXPECT_EQ(object->levelFx.size(), followingStops ? 0u : 1u) << "a stopped level effect goes at once";
        EXPECT_EQ(following->ownerObject, followingStops ? nullptr : object.get());
        EXPECT_TRUE(Listed(following));
    }
    // StopFxByFlags is the same test; StopFlaggedFx its mask 1.
    object->StopFlaggedFx();
    EXPECT_FALSE(Running(object->ownedFx[1]));
}

TEST_F(ObjectFxTest, StoppingByNameAndByState) {
    AttachedFx* named = Start(halo, 0, nullptr, "glow");
    AttachedFx* other = Start(halo, 0, nullptr, "glow2");
    AttachedFx* unnamed = Start(halo, 0, nullptr, "", 4);
    object->StopFxByName("glow");
    EXPECT_FALSE(Running(named));
    EXPECT_TRUE(Running(other)) << "names match byte for byte";
    EXPECT_TRUE(Running(unnamed));
    object->StopFxByName("");
    EXPECT_TRUE(Running(unnamed)) << "an effect without name never matches";
    object->StopFxByState(4);
    EXPECT_FALSE(Running(unnamed));
    EXPECT_TRUE(Running(other));
}

// Taken off its holder (an item out of a hand), the object ends the effects flagged to stop when it
// leaves, on itself and on its bones; what a caller tagged 4 goes on.
TEST_F(ObjectFxTest, TakenOffItsHolderTheObjectEndsTheEffectsFlaggedForLeaving) {
    ModelNode holder;
    ASSERT_TRUE(holder.LoadModel(kWorm));
    ASSERT_TRUE(holder.AttachChildByName(&Model(), "worm_2", "worm_0", false));
    AttachedFx* leaving = Start(halo, 0, nullptr, "", DynamicObject::kFxStopOnLeave);
    AttachedFx* leavingOnBone = Start(halo, 0, "worm_1", "", DynamicObject::kFxStopOnLeave);
    AttachedFx* tagged = Start(halo, 4);
    AttachedFx* plain = Start(halo, 0, "worm_1");
    ASSERT_TRUE(leaving && leavingOnBone && tagged && plain);
    ASSERT_TRUE(holder.DetachChild(&Model()));  // the object keeps its tree
    EXPECT_FALSE(Running(leaving));
    EXPECT_FALSE(Running(leavingOnBone));
    EXPECT_TRUE(Running(tagged));
    EXPECT_TRUE(Running(plain));
}

TEST_F(ObjectFxTest, AnOwnedEffectEndsWhenItsInstanceFinishes) {
    EffectInstance* probe = Probe("own", true);
    AttachedFx* record = object->AttachFx(probe, nullptr, nullptr, nullptr, 0, 0);
    ASSERT_NE(record, nullptr);
    object->StopFxByFlags(0);
    object->UpdateFx();
    ASSERT_EQ(object->ownedFx.size(), 1u) << "still showing";
    static_cast<ProbeEffect*>(probe->effect.get())->showing = false;
    object->UpdateFx();
    EXPECT_TRUE(object->ownedFx.empty()) << "freed with its instance";

    // A record whose time runs out stops its instance and is not saved; the glow still shows.
    AttachedFx* timed = Start(halo, 0);
    timed->time = 0.5f;
    frameTime = 0.5;
    object->UpdateFx();
    EXPECT_FALSE(Running(timed));
    EXPECT_EQ(timed->stateFlags & kFxDontSave, kFxDontSave);
}

TEST_F(ObjectFxTest, TheLevelListForgetsAFinishedInstanceThroughItsObject) {
    EffectInstance* own = Probe("level", false);
    EffectInstance* bound = Probe("bound", false);
    ASSERT_NE(object->AttachFx(own, nullptr, nullptr, nullptr, 0, 1), nullptr);
    ASSERT_NE(object->AttachFxToBones(bound, "worm_2", nullptr, 0, 1), nullptr);
    ASSERT_EQ(object->levelFx.size(), 1u);
    ASSERT_EQ(Model().trackedFx.count, 1);
    location.effects->UpdateAll();  // both switch themselves off and are deleted
    EXPECT_TRUE(location.effects->instances.empty());
    EXPECT_TRUE(object->levelFx.empty()) << "no record outlives its instance";
    EXPECT_EQ(Model().trackedFx.count, 0);
    object->UpdateFx();
    object->StopAllFx();
}

TEST_F(ObjectFxTest, RemovingAVisibleObjectLeavesItsTaggedEffectsInTheLevel) {
    for (const bool visible : {true, false}) {
        SCOPED_TRACE(visible ? "visible" : "not visible");
        object->StopAllFx();
        location.effects->Clear();
        object->visibleInPass[0] = visible ? 1 : 0;
        object->EnsureWalker();
        ASSERT_NE(object->walker, nullptr);
        AttachedFx* looping = Start(halo, 1, nullptr, "loop");
        EffectInstance* running = looping->instance;
        AttachedFx* untagged = Start(halo, 0);
        AttachedFx* leaving = Start(halo, 0, nullptr, "", 4);
        object->OnRemovedFromLocation();
        EXPECT_EQ(object->walker, nullptr) << "the walker went back";
        EXPECT_FALSE(Running(leaving)) << "stopped on leaving";
        ASSERT_EQ(object->ownedFx.size(), 3u);
        if (visible) {
            EXPECT_TRUE(Listed(running));
            EXPECT_EQ(running->ownerObject, nullptr);
            EXPECT_TRUE(running->effect->IsRunning()) << "plays on at its last place";
            AttachedFx* fresh = object->ownedFx[0];
            EXPECT_NE(fresh->instance, running);
            EXPECT_EQ(fresh->instance->ownerObject, object.get());
            EXPECT_EQ(fresh->name, "loop");
            EXPECT_EQ(object->ownedFx[1], untagged);
        } else {
            EXPECT_FALSE(Listed(running));
            EXPECT_EQ(object->ownedFx[0], looping);
        }
    }
    // The object's effects pick up again when it is added.
    object->OnAddedToLocation();
}

// Destroyed, the object leaves the effects it placed in the level where they are, on itself and on
// its bones: the two-second spark plays out; the endless halo, which nothing would end without its
// object, is stopped and runs out. Each leaves the level's list once it shows nothing more.
TEST_F(ObjectFxTest, ADestroyedObjectLeavesItsLevelEffectsToPlayOut) {
    const std::string followingSpark = Demo("spark.glow", "following_spark.glow", "(dyn (free 1))\n");
    std::vector<WeakRef<EffectInstance>> sparks, halos;
    for (const char* bone : {static_cast<const char*>(nullptr), "worm_2"}) {
        sparks.emplace_back(Start(followingSpark, 0, bone)->instance);
        halos.emplace_back(Start(followingHalo, 0, bone)->instance);
    }
    ASSERT_EQ(object->levelFx.size(), 2u);
    ASSERT_EQ(Model().trackedFx.count, 2);
    object.reset();
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "on the object" : "on a bone");
        ASSERT_TRUE(sparks[i] && halos[i]) << "left in the level's list";
        EXPECT_TRUE(Listed(sparks[i]) && Listed(halos[i]));
        EXPECT_EQ(sparks[i]->ownerObject, nullptr);
        EXPECT_EQ(halos[i]->ownerObject, nullptr);
        EXPECT_TRUE(sparks[i]->effect->IsRunning()) << "a timed effect plays out";
        EXPECT_FALSE(halos[i]->effect->IsRunning()) << "an endless one is stopped";
    }
    const ScopedValue<double> frame{frameTime, 0.1};
    location.effects->UpdateAll();
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "on the object" : "on a bone");
        EXPECT_FALSE(halos[i]) << "the stopped halo stays in the level's list, showing nothing";
        EXPECT_TRUE(sparks[i]) << "the spark went before its time";
    }
    for (int step = 0; step < 30 && (sparks[0] || sparks[1]); ++step) location.effects->UpdateAll();
    EXPECT_FALSE(sparks[0] || sparks[1]) << "the spark stays in the level's list after its time";
}

TEST_F(ObjectFxTest, DrawnEffectsTakeTheObjectsOpacity) {
    AttachedFx* own = Start(halo, 0);
    AttachedFx* onBone = Start(halo, 0, "worm_1");
    std::vector<GameObject*> drawn;
    object->alpha = 0;
    object->CollectDrawnFx(drawn);
    EXPECT_TRUE(drawn.empty());
    object->alpha = 128;
    object->CollectDrawnFx(drawn);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], own->instance);
    EXPECT_EQ(drawn[1], onBone->instance);
    EXPECT_EQ(own->instance->effect->ownerAlpha, 128);
    EXPECT_EQ(onBone->instance->effect->ownerAlpha, 128);
}

// Definition prototypes on, as the game has them, over an empty cache that is emptied again at the
// end, before the effect library lets the prototypes' effects go.
struct DefinitionPrototypes {
    DefinitionPrototypes() { PrototypeCache::ClearAll(); }
    ~DefinitionPrototypes() { PrototypeCache::ClearAll(); }
    ScopedValue<int32_t> templates{gameSession.useDynTemplates, 1};
};

// With definition prototypes (the game's default) every object of a definition after the first is
// a clone of the prototype: each shows the definition's effects, on a bone or not. A clone leaves
// out what a caller started on its source.
TEST_F(ObjectFxTest, EveryObjectOfADefinitionShowsItsEffects) {
    RegisterCharacterKinds();
    const DefinitionPrototypes prototypes;
    data.Write("data\\dynamic\\lamp.dynamic",
               std::string("(model ") + kWorm + ")\n(fx " + halo + ")\n(fx " + spark + " worm_2)\n");
    std::vector<std::unique_ptr<DynamicObject>> lamps;
    for (int i = 0; i < 3; ++i)
        lamps.emplace_back(DynamicObjectManager::CreateByName("data\\dynamic\\lamp.dynamic", 0, nullptr));
    ASSERT_TRUE(lamps[0] && lamps[1] && lamps[2]);
    ASSERT_EQ(PrototypeCacheProbe::Prototypes().size(), 1u) << "the later lamps are clones";
    for (const auto& lamp : lamps) {
        ASSERT_EQ(lamp->ownedFx.size(), 1u) << "the halo without a bone";
        EXPECT_EQ(lamp->ownedFx[0]->instance->ownerObject, lamp.get());
        EXPECT_TRUE(Running(lamp->ownedFx[0]));
        std::vector<GameObject*> drawn;
        lamp->CollectDrawnFx(drawn);
        EXPECT_EQ(drawn.size(), 2u) << "the halo and the spark on its bone";
    }
    EXPECT_NE(lamps[1]->ownedFx[0]->instance, lamps[2]->ownedFx[0]->instance);

    FxAttachment* called = Definition(spark, nullptr, "called");
    ASSERT_NE(lamps[1]->StartFx(called, "called", 1, nullptr, nullptr, 0, 0, nullptr, nullptr), nullptr);
    ASSERT_NE(lamps[1]->StartFx(called, "poison", 0, nullptr, nullptr, 0, 0, nullptr, nullptr), nullptr);
    std::unique_ptr<GameObject> copy(lamps[1]->Clone());
    auto* lamp = dynamic_cast<DynamicObject*>(copy.get());
    ASSERT_NE(lamp, nullptr);
    ASSERT_EQ(lamp->ownedFx.size(), 2u);
    EXPECT_EQ(lamp->ownedFx[1]->name, "poison") << "an untagged effect keeps its name, to be stopped by it";
}

// The definition's permanent effects, shared by the first object of a definition and every clone:
// one raised from death wears its effect on a bone of its own skeleton, while the first object lives
// and after it is gone.
TEST_F(ObjectFxTest, ARaisedCloneWearsThePermanentEffectsOnItsOwnBones) {
    RegisterCharacterKinds();
    const DefinitionPrototypes prototypes;
    data.Write("data\\dynamic\\glowworm.todestroy",
               std::string("(model ") + kWorm + ")\n(fx (state REMOVE_ON_DIE) " + spark + " worm_2)\n");
    std::unique_ptr<DynamicObject> first(
        DynamicObjectManager::CreateByName("data\\dynamic\\glowworm.todestroy", 0, nullptr));
    std::unique_ptr<DynamicObject> clone(
        DynamicObjectManager::CreateByName("data\\dynamic\\glowworm.todestroy", 0, nullptr));
    auto* raised = dynamic_cast<DestructibleObject*>(clone.get());
    ASSERT_TRUE(first && raised && raised->model && raised->model->instance);
    ASSERT_EQ(PrototypeCacheProbe::Prototypes().size(), 1u) << "the second is a clone";
    CalBone* ownBone = raised->model->instance->FindBone("worm_2");
    ASSERT_NE(ownBone, nullptr);

    for (const char* when : {"the first object lives", "the first object is gone"}) {
        SCOPED_TRACE(when);
        raised->Die();
        ASSERT_TRUE(raised->Resurrect());
        ModelNode& model = *raised->model;
        ASSERT_GT(model.carriedFx.count, 0);
        EXPECT_EQ(model.carriedFx[model.carriedFx.count - 1]->bone1, ownBone);
        first.reset();
    }
}

TEST_F(ObjectFxTest, SavedEffectsAreReattachedAndRelinked) {
    auto saved = [&](const std::string& path, int8_t mode) {
        auto* record = new AttachedFx;
        record->instance = effectLibrary.Instantiate(path.c_str()).release();
        record->instance->free = mode;
        record->groupFlags = 5;
        return record;
    };
    object->ReattachSavedFx(saved(halo, 0));
    object->ReattachSavedFx(saved(halo, 1));
    object->ReattachSavedFx(saved(halo, 2));
    object->ReattachSavedFx(new AttachedFx);  // no instance: freed
    ASSERT_EQ(object->ownedFx.size(), 1u);
    EXPECT_EQ(object->ownedFx[0]->groupFlags, 0);
    ASSERT_EQ(object->levelFx.size(), 2u);
    object->RelinkLevelFx();
    ASSERT_EQ(object->levelFx.size(), 1u) << "only the one that follows keeps its record";
    EXPECT_EQ(location.effects->instances.size(), 2u);
    EXPECT_EQ(object->levelFx[0]->instance->free, 1);

    // Without a location nothing would delete them: they go with their records.
    DynamicObject loose;
    loose.ReattachSavedFx(saved(halo, 1));
    ASSERT_EQ(loose.levelFx.size(), 1u);
    loose.RelinkLevelFx();
    EXPECT_TRUE(loose.levelFx.empty());
}

// Saved effects on a bone come back as they were kept: one that follows its bone stays tracked while
// the level holds it, one left in the level is nobody's. Outside a location nothing would ever free
// them: they go with their records.
TEST_F(ObjectFxTest, SavedBoneEffectsAreRelinkedOrFreed) {
    auto saved = [&](const std::string& path, int8_t mode, DynamicObject& on) {
        auto* record = new AttachedFx;
        record->instance = effectLibrary.Instantiate(path.c_str()).release();
        record->instance->free = mode;
        record->bone1 = on.model->instance->FindBone("worm_2");
        return record;
    };
    object->ReattachSavedFx(saved(halo, 1, *object));
    object->ReattachSavedFx(saved(halo, 2, *object));
    ASSERT_EQ(Model().trackedFx.count, 2);
    object->RelinkLevelFx();
    ASSERT_EQ(Model().trackedFx.count, 1);
    ASSERT_EQ(location.effects->instances.size(), 2u);
    for (const auto& held : location.effects->instances)
        EXPECT_EQ(held->ownerObject, held->free == 1 ? object.get() : nullptr) << "free " << int{held->free};

    const std::string looseHalo = Demo("halo.glow", "loose.glow");
    DynamicObject loose;
    loose.model = new ModelNode;
    ASSERT_TRUE(loose.model->LoadModel(kWorm));
    loose.model->owner = &loose;
    loose.ReattachSavedFx(saved(looseHalo, 1, loose));
    ASSERT_EQ(loose.model->trackedFx.count, 1);
    loose.RelinkLevelFx();
    EXPECT_EQ(loose.model->trackedFx.count, 0);
    EXPECT_FALSE(InLibrary(looseHalo)) << "its instance went with the record";
}

// Destroyed, an object takes what its bones handed to the level along: the bound light goes out at
// once, the sparks stop, and the level lets both go once the last spark has faded.
// Whether the effects sit on the object's bones or on the object itself, destroying the object stops
// what it handed to the level: the light goes out and the sparks play out and leave the list.
TEST_F(ObjectFxTest, DestroyingAnObjectEndsTheEffectsItHandedToTheLevel) {
    Demo("sparks.par");
    const std::string light = Demo("torch.light", "bound.light", "(dyn (free 1))\n");
    const std::string sparks = Demo("sparks.part", "bound.part", "(dyn (free 1))\n");
    struct Case {
        const char* where;
        const char* lightBone;
        const char* sparksBone;
    };
    for (const Case& c : {Case{"on its bones", "worm_2", "worm_1"}, Case{"on itself", nullptr, nullptr}}) {
        SCOPED_TRACE(c.where);
        if (!object) {
            object = std::make_unique<DynamicObject>();
            object->SetLocation(&location);
            object->model = new ModelNode;
            ASSERT_TRUE(object->model->LoadModel(kWorm));
            object->model->owner = object.get();
        }
        LightManager lights;
        location.lightManager = &lights;
        ASSERT_NE(Start(light, 0, c.lightBone), nullptr);
        ASSERT_NE(Start(sparks, 0, c.sparksBone), nullptr);
        ASSERT_EQ(Model().trackedFx.count + static_cast<int>(object->levelFx.size()), 2)
            << "both follow the object in the level's list";
        frameTime = 0.1;
        for (int i = 0; i < 5; ++i) {
            object->UpdateFx();
            location.effects->UpdateAll();
        }
        ASSERT_EQ(location.effects->instances.size(), 2u);
        ASSERT_EQ(lights.dynamicLights.count, 1);

        object.reset();
        EXPECT_EQ(lights.dynamicLights.count, 0) << "the light went out with its object";
        for (int i = 0; i < 50 && !location.effects->instances.empty(); ++i) location.effects->UpdateAll();
        EXPECT_TRUE(location.effects->instances.empty()) << "the sparks played out";
        EXPECT_EQ(lights.dynamicLights.count, 0);
        location.effects->Clear();
        location.lightManager = nullptr;
    }
}

class ModelEventTest : public ObjectFxTest {
protected:
    void SetUp() override {
        ObjectFxTest::SetUp();
        data.Write("data\\sounds\\click.wav", PositionalSound::Wav());
    }

    std::unique_ptr<EffectEventData> EffectEvent(const std::string& path, const char* bone) {
        auto event = std::make_unique<EffectEventData>();
        event->effectFile = path;
        event->unresolved = 1;
        if (bone) event->firstBone = bone;
        return event;
    }
};

TEST_F(ModelEventTest, SoundEventsPlayOnlyForDrawnObjects) {
    PositionalSound sound;
    ASSERT_TRUE(sound3D.initialised);
    SoundEventData click;
    click.name = "data\\sounds\\click.wav";
    click.volume = 0.5f;
    click.priority = 2;
    object->SetPosition({10, 0, 20});
    object->OnModelEvent(kEventSound, &click, nullptr, 0);
    EXPECT_EQ(sound.list.sources.count, 0) << "not drawn this frame";

    object->visibleInPass[0] = 1;
    object->OnModelEvent(kEventSound, &click, nullptr, 0);
    ASSERT_EQ(object->soundIds.size(), 1u) << "remembered";
    EXPECT_EQ(sound.Describe(object->soundIds[0]),
              "data\\sounds\\click.wav loop 0 at 10 0 20 radius 500 gain 0.5 priority 2");
    click.radius = 300;
    object->OnModelEvent(kEventSound, &click, nullptr, 0);
    ASSERT_EQ(object->soundIds.size(), 2u);
    EXPECT_EQ(sound.Describe(object->soundIds[1]),
              "data\\sounds\\click.wav loop 0 at 10 0 20 radius 300 gain 0.5 priority 2");
    object->StopAllSounds();
    EXPECT_EQ(sound.list.sources.count, 0);
}

TEST_F(ModelEventTest, EffectEventsAttachOnBonesOrLeaveNothing) {
    // Left in the level while nobody sees the object: nothing starts and nothing is left behind.
    auto left = EffectEvent(leftHalo, "worm_2");
    object->OnModelEvent(kEventFx, left.get(), nullptr, 0);
    EXPECT_TRUE(location.effects->instances.empty());
    object->visibleInPass[1] = 1;  // seen in the water reflection
    object->OnModelEvent(kEventFx, left.get(), nullptr, 0);
    ASSERT_EQ(location.effects->instances.size(), 1u);
    EXPECT_EQ(Model().carriedFx.count + Model().trackedFx.count, 0);

    auto turned = EffectEvent(halo, "worm_1");
    turned->orientation = kFxOrientLikeBone;
    turned->rotation = kQuarterAboutY;
    object->OnModelEvent(kEventFx, turned.get(), nullptr, 0);
    ASSERT_EQ(Model().carriedFx.count, 1);
    EXPECT_EQ(Model().carriedFx[0]->rotationFlags, kFxOrientLikeBone);
    EXPECT_TRUE(Near(Model().carriedFx[0]->rotation, kQuarterAboutY));

    auto missing = EffectEvent(halo, "no_such_bone");
    object->OnModelEvent(kEventFx, missing.get(), nullptr, 0);
    EXPECT_EQ(Model().carriedFx.count, 1) << "not attached, and its instance deleted";

    object->visibleInPass[1] = 0;
    object->OnModelEvent(kEventFx, turned.get(), nullptr, 0);
    EXPECT_EQ(Model().carriedFx.count, 2) << "off the screen it starts them all the same";
    object->queryable = 0;
    object->OnModelEvent(kEventFx, turned.get(), nullptr, 0);
    EXPECT_EQ(Model().carriedFx.count, 2) << "an invisible object starts none";
    location.editMode = 1;
    object->OnModelEvent(kEventFx, turned.get(), nullptr, 0);
    EXPECT_EQ(Model().carriedFx.count, 3) << "the editor shows everything";
}

// The demo worm's idle sway puts the halo over its head at 1.5 s. Off the screen, animated by the
// frames that do not draw it, it does so all the same, so the halo is there when it comes into view;
// a worm made invisible shows none.
TEST_F(ModelEventTest, AWormOffTheScreenStillPutsOnItsHalo) {
    std::ifstream in(std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path() / "data" / "models" /
                         "demo" / "worm" / "worm.mdl",
                     std::ios::binary);
    ASSERT_TRUE(in.good());
    // Beside the plain worm the fixture has loaded already.
    const char* const kSwaying = "data\\models\\demo\\worm\\swaying.mdl";
    data.Write(kSwaying, std::string(std::istreambuf_iterator<char>(in), {}));
    const ScopedValue<double> frame{frameTime, 0.1};
    for (const bool visible : {true, false}) {
        SCOPED_TRACE(visible ? "visible" : "invisible");
        DynamicObject worm;
        worm.SetLocation(&location);
        worm.model = new ModelNode;
        ASSERT_TRUE(worm.model->LoadModel(kSwaying));
        worm.model->owner = &worm;
        worm.queryable = visible ? 1 : 0;
        ASSERT_TRUE(worm.PlayAnimationSimple("idle", 0.0f, -1.0f, 1.0f));
        // The cycle's end stops the halo, which then goes: the most it carried at once counts.
        int32_t carried = 0;
        for (int i = 0; i < 20; ++i) {
            worm.AnimateOffScreen();
            carried = std::max(carried, worm.model->carriedFx.count);
        }
        EXPECT_EQ(carried, visible ? 1 : 0);
    }
}

// An item held in a hand has left the location; its own animation's click sounds where its holder
// stands, since the holder's frame hands itself to the events of every node of its tree.
TEST_F(ModelEventTest, AHeldItemsOwnClickSoundsAtItsHolder) {
    PositionalSound sound;
    ASSERT_TRUE(sound3D.initialised);
    const char* const kClicking = "data\\models\\demo\\worm\\clicking.mdl";
    data.Write(kClicking, "(skeleton worm_skeleton.raw)(mesh worm_mesh.raw)\n"
                          "(animation worm_idle.raw [idle] (sound 0.5 data\\sounds\\click.wav 0 400 0.6))\n");
    const ScopedValue<double> frame{frameTime, 0.1};
    object->SetPosition({10, 0, 20});
    object->visibleInPass[0] = 1;  // drawn this frame
    DynamicObject held;            // in no location
    held.model = new ModelNode;
    ASSERT_TRUE(held.model->LoadModel(kClicking));
    held.model->owner = &held;
    ASSERT_TRUE(Model().AttachChildByName(held.model, "worm_2", "worm_0", false));
    ASSERT_TRUE(held.PlayAnimationSimple("idle", 0.0f, -1.0f, 1.0f));
    for (int i = 0; i < 7; ++i) object->Animate();
    ASSERT_TRUE(Model().DetachChild(held.model));  // the item keeps its node
    ASSERT_EQ(object->soundIds.size(), 1u) << "the holder plays it";
    EXPECT_EQ(sound.Describe(object->soundIds[0]),
              "data\\sounds\\click.wav loop 0 at 10 0 20 radius 400 gain 0.6 priority 0");
    EXPECT_TRUE(held.soundIds.empty());
    object->StopAllSounds();
}

TEST_F(ModelEventTest, CallEventsStartNamedEffectsAndLayersAreLeftToTheModel) {
    object->calledFx.push_back(std::make_unique<FxAttachment>());
    ASSERT_TRUE(object->calledFx.back()->Set(halo.c_str(), nullptr, nullptr, nullptr, 0));
    object->calledFx.back()->name = "glow";
    NamedEventData call;
    call.SetEventName("glow");
    object->queryable = 0;
    object->OnModelEvent(kEventFxCall, &call, nullptr, 0);
    EXPECT_TRUE(object->ownedFx.empty()) << "invisible";
    object->queryable = 1;  // off the screen
    object->OnModelEvent(kEventFxCall, &call, nullptr, 0);
    ASSERT_EQ(object->ownedFx.size(), 1u);
    EXPECT_EQ(object->ownedFx[0]->groupFlags, 1) << "ends with the animation cycle";
    // Layers and unknown codes change nothing here.
    object->OnModelEvent(kEventLayer, &call, nullptr, 0);
    object->OnModelEvent(kEventLayerCall, &call, nullptr, 0);
    object->OnModelEvent(kEventStep, &call, nullptr, 0);
    EXPECT_EQ(object->ownedFx.size(), 1u);
}

TEST_F(ModelEventTest, RememberedSoundsFollowTheirObjectUntilTheyEnd) {
    PositionalSound sound;
    ASSERT_TRUE(sound3D.initialised);
    DynamicObject nowhere;
    EXPECT_EQ(nowhere.PlaySound3D("data\\sounds\\click.wav", false, 100, 1, 1, 0, true), 0) << "no place";

    object->SetPosition({1, 2, 3});
    const int32_t first = object->PlaySound3D("data\\sounds\\click.wav", true, 100, 1, 1, 0, true);
    const int32_t second = object->PlaySound3D("data\\sounds\\click.wav", true, 100, 1, 1, 0, true);
    const int32_t loose = object->PlaySound3D("data\\sounds\\click.wav", true, 100, 1, 1, 0, false);
    ASSERT_NE(first, 0);
    ASSERT_NE(loose, 0);
    EXPECT_EQ(object->soundIds, (std::vector<int32_t>{first, second})) << "sorted, the loose one not kept";
    EXPECT_TRUE(object->IsSoundPlaying(first));

    object->SetPosition({40, 0, 50});
    object->UpdateSounds();
    EXPECT_EQ(sound.Source(first)->position.x, 40.0f);
    EXPECT_EQ(sound.Source(second)->position.z, 50.0f);
    EXPECT_EQ(sound.Source(loose)->position.x, 1.0f);

    sound3D.Stop(first);  // it ended
    object->UpdateSounds();
    EXPECT_EQ(object->soundIds, std::vector<int32_t>{second}) << "forgotten";
    EXPECT_TRUE(object->StopSound3D(second));
    EXPECT_FALSE(object->StopSound3D(second));
    EXPECT_FALSE(object->IsSoundPlaying(second));
    sound3D.Stop(loose);
}

}  // namespace
