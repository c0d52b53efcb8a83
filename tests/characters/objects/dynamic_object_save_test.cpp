// The saved state of a dynamic object: which chunks are written when, and what loading restores.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/destructible_fixture.h"
#include "characters/objects/flight_path.h"
#include "foundation/formats/chunk_writer.h"
#include "fx/core/attached_fx.h"
#include "fx/core/fx_attachment.h"
#include "level/area.h"
#include "level/nav_fixture.h"
#include "level/navigation_map.h"

namespace {

using destructible_test::Fixture;
using destructible_test::Tags;
using Strings = std::vector<std::string>;

// The tests save an object into a chunk tree and check the tags written, or load that tree into a
// second object. Where a test points an object at `location`, it writes the field directly instead
// of adding the object there, so it also clears the field by hand before the object is destroyed.
class DynamicObjectSaveTest : public Fixture {
protected:
    // Loads the saved list into the object, the reader past "file" as the manager leaves it.
    static void LoadInto(DynamicObject& object, Chunk* list) {
        ChunkReader reader(list);
        // Moves from "file" to "id", the second chunk of the saved lists, so LoadState starts
        // there.
        reader.Next();
        object.LoadState(reader);
    }
};

TEST_F(DynamicObjectSaveTest, ChunksAreWrittenOnlyWhenTheyHoldSomething) {
    DynamicObject placed;
    placed.SetDefinitionPath("data\\dyn\\a.dynamic");
    placed.location = &location;
    // A location is enough for "pos" and "ang". The action state, shift and time scale still have
    // their defaults, so no chunk is written for them.
    EXPECT_EQ(Tags(destructible_test::Save(placed).get()), (Strings{"file", "id", "pos", "ang"}));

    DynamicObject loose;
    loose.SetDefinitionPath("data\\dyn\\a.dynamic");
    loose.actionState = 7;       // no location: no state ...
    loose.shiftY = 3.0f;         // ... no shift
    loose.timeScale = 0.5f;      // ... no time scale
    // Only x differs from the default of 50, and that is enough for a "scal" chunk.
    loose.SetScale({60.0f, 50.0f, 50.0f});
    loose.queryable = 0;
    loose.disabled = 1;
    loose.SetOwnName("Bob");
    loose.nameOverride = "Rusty Sword";
    // The generated flag decides how an override is saved: with it the list gets "aun", without
    // it, as for `placed` below, "unam" with the other tags.
    loose.nameOverrideGenerated = 1;
    ChunkTree saved = destructible_test::Save(loose);
    EXPECT_EQ(Tags(saved.get()), (Strings{"file", "id", "scal", "vis", "off", "name", "aun"}));
    ChunkReader aun(saved.get());
    while (aun.tag != MakeTag("aun")) aun.Next();
    EXPECT_EQ(aun.IntAt(0, 0), 1);
    EXPECT_EQ(aun.IntAt(1, 0), 1);

    placed.actionState = 7;
    placed.shiftY = 3.0f;
    // The time scale itself stays at 1 here; the hold alone brings the "moti" chunk.
    placed.timeScaleHold = 2.0f;
    placed.nameOverride = "Rusty";
    EXPECT_EQ(Tags(destructible_test::Save(placed).get()),
              (Strings{"file", "id", "pos", "ang", "unam", "stat", "moti", "shtY"}));
    placed.location = nullptr;
    loose.location = nullptr;
}

TEST_F(DynamicObjectSaveTest, LoadingRestoresTheValuesAndLocksAnimationUntilAfterLoad) {
    DynamicObject source;
    source.SetDefinitionPath("data\\dyn\\a.dynamic");
    source.location = &location;
    source.id = 42;
    source.position = {5.0f, 6.0f, 7.0f};
    source.SetYaw(90.0f);
    source.actionState = 9;
    source.shiftY = 1.0f;
    source.shiftYTarget = 4.0f;
    source.shiftYRate = 2.0f;
    source.timeScale = 0.25f;
    source.timeScaleTarget = 1.0f;
    source.nameOverride = "x";
    source.nameOverrideGenerated = 1;
    source.queryable = 0;  // made invisible, and switched off in the level data
    source.disabled = 1;
    ChunkTree saved = destructible_test::Save(source);
    source.location = nullptr;

    // Extra chunks: an animation for an object without a model, and an unknown tag.
    TestChunkWriter extra;
    // The writer takes over the released tree and appends behind the chunks already in it; Take
    // hands the whole list back to `saved`.
    extra.Attach(saved.release());
    extra.BeginList("anim", 0);
    extra.AddString("name", "walk");
    extra.EndList(false);
    // Loading must pass over a tag it does not know without disturbing the values read before it.
    extra.AddInt("zzzz", 1);
    saved = extra.Take();

    DynamicObject loaded;
    LoadInto(loaded, saved.get());
    EXPECT_EQ(loaded.animationLock, 1);
    EXPECT_EQ(loaded.id, 42);
    EXPECT_EQ(loaded.fileId, 42);
    // The old runtime id is kept apart in savedUniqueId, while the loaded object goes on with the
    // uniqueId it got when it was constructed. The saved id 42, by contrast, goes into both id and
    // fileId.
    EXPECT_EQ(loaded.savedUniqueId, source.uniqueId);
    EXPECT_NE(loaded.uniqueId, source.uniqueId);
    EXPECT_EQ(loaded.position.z, 7.0f);
    EXPECT_EQ(loaded.yaw, 90.0f);
    EXPECT_EQ(loaded.actionState, 9u);
    EXPECT_EQ(loaded.shiftYTarget, 4.0f);
    EXPECT_EQ(loaded.shiftYRate, 2.0f);
    EXPECT_EQ(loaded.timeScale, 0.25f);
    EXPECT_EQ(loaded.timeScaleTarget, 1.0f);
    EXPECT_EQ(loaded.nameOverrideGenerated, 1);
    EXPECT_EQ(loaded.nameRegeneration, 1);  // the generated name is built again
    EXPECT_EQ(loaded.queryable, 0);
    EXPECT_EQ(loaded.disabled, 1);
    loaded.AfterLoad();
    EXPECT_EQ(loaded.animationLock, 0);
}

TEST_F(DynamicObjectSaveTest, AFlightSavedMidAirContinuesFromTheSavedPoint) {
    frameTime = 0.05;
    DynamicObject thrown;
    thrown.location = &location;
    ASSERT_TRUE(thrown.ThrowTo(Vec3{200.0f, 0.0f, 0.0f}, 45.0f, 600.0f));
    // Five steps of 0.05 s put the save at 0.25 s, with the throw still under way.
    for (int i = 0; i < 5; ++i) thrown.StepFlight();
    ChunkTree saved = destructible_test::Save(thrown);
    DynamicObject loaded;
    LoadInto(loaded, saved.get());
    ASSERT_NE(loaded.flight, nullptr);
    EXPECT_EQ(loaded.position.x, thrown.position.x);
    // Both objects take one more step with the same frame time, so a launch value or elapsed time
    // lost in saving would show as a difference in position.
    thrown.StepFlight();
    loaded.StepFlight();
    EXPECT_FLOAT_EQ(loaded.position.x, thrown.position.x);
    EXPECT_FLOAT_EQ(loaded.position.y, thrown.position.y);
    thrown.location = nullptr;
}

TEST_F(DynamicObjectSaveTest, AnObjectLoadedNextToTheWalkableGroundIsPutOntoIt) {
    struct Case {
        float height, expected;
    } cases[] = {
        {8.0f, 0.5f},    // the ground's walkable quads lie half a unit above it: 7.5 away
        {20.0f, 20.0f},  // 19.5 away: it stays
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.height);
        AreaPos walker;  // outlives the location that owns the object
        Location here;
        nav_test::MakeTerrain(here, {".....", ".....", "....."});
        here.navigationMap->area.CreatePos()->point = {10, 70, -10};
        here.navigationMap->Rebuild(nullptr);
        auto* object = new DynamicObject;
        here.dynamicObjects->Add(object, true);
        object->SetPosition({5.0f, k.height, 5.0f});
        object->walker = &walker;
        object->AfterLoad();
        EXPECT_FLOAT_EQ(object->position.y, k.expected);
        // The walker gets a triangle exactly when the object was moved: at 8 it is, at 20 it is
        // not.
        EXPECT_EQ(walker.triangle != nullptr, k.expected != k.height);
        // The walker is a local lent to the object, so the pointer is taken back before `here`
        // goes, and the object with it.
        object->walker = nullptr;
    }
}

TEST_F(DynamicObjectSaveTest, EffectsOfARunningActionAndUnsavedEffectsAreLeftOut) {
    DynamicObject object;
    struct Record {
        uint8_t callerTag;
        int32_t stateFlags;
        // The caller tag is not simply tested for being non-zero: the effect tagged 1 is left out,
        // while the one tagged 4 is saved along with the untagged one.
        const char* name;
    } records[] = {{0, 0, "kept"}, {1, 0, "action"}, {2, kFxDontSave, "unsaved"}, {4, kFxRemoveOnDie, "also kept"}};
    std::vector<std::unique_ptr<AttachedFx>> owned;
    for (const Record& r : records) {
        owned.push_back(std::make_unique<AttachedFx>());
        owned.back()->groupFlags = r.callerTag;
        owned.back()->stateFlags = r.stateFlags;
        owned.back()->name = r.name;
        // Each effect has its own heap allocation, so this bare pointer stays valid when `owned`
        // grows and moves its elements.
        object.ownedFx.push_back(owned.back().get());
    }
    ChunkTree saved = destructible_test::Save(object);
    // `owned` was declared after `object` and is destroyed before it, so without this the object
    // would be left holding pointers to deleted effects.
    object.ownedFx.clear();
    // No definition path was set, yet "file" is written all the same.
    EXPECT_EQ(Tags(saved.get()), (Strings{"file", "id", "fxs"}));
    Chunk* fxs = saved->Child(2);
    ASSERT_EQ(Tags(fxs), (Strings{"aFx", "aFx"}));
    // The names show which two records were saved and that their order in ownedFx is kept.
    for (uint32_t i = 0; i < 2; ++i) {
        ChunkReader record(fxs->Child(i));
        while (!record.AtEnd() && record.tag != MakeTag("name")) record.Next();
        EXPECT_STREQ(record.GetString("", false), i == 0 ? "kept" : "also kept");
    }
}

}  // namespace
