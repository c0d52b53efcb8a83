// The ground missile on a drawn navigation map: starting on a path, passing the nodes a frame
// reaches, the hit area it widens, the trail and stop effects it leaves, and saving in mid-path.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "characters/destructible_fixture.h"
#include "characters/companions/ground_missile.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "fx/core/effect.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_list.h"
#include "level/dynamic_object_manager.h"
#include "level/nav_route_fixture.h"
#include "level/navigation_zone.h"
#include "magic/missiles/ground_missile_hit.h"
#include "support/chunk_tree.h"
#include "support/data_folder.h"
#include "support/random_table_aside.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

using route_test::RouteMap;

// Exact comparison, meant for points that are set to a quad's centre. Positions reached by adding
// up steps are compared with a tolerance instead.
bool GmAt(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The tests run a GroundMissile over a single row of quads along a path given by letters, so
// distances can be worked out along x. AddMissile loads the definition and hands the missile to
// the location, Path builds the node list, Start takes that list over, and Step advances one frame
// of a chosen length. The outcome is read from three places: the missile's own state, the effect
// list through Running, and the zones of the navigation map through AreaQuads.
class GroundMissileTest : public testing::Test {
protected:
    void SetUp() override {
        location.dynamicObjects->SetGrid(4, 4);
        randomTable.values = {0.5f};  // every offset draw gives 0
        randomTable.count = 1;
        randomTable.cursor = 0;
        data.Write("data/fx/t/crack.glow", "(size 4)\n");
        data.Write("data/fx/t/dust.glow", "(size 2)\n");
        // Speed 300 sets the distances in the tests: 0.1 s is 30 units. fxs names the trail effect
        // and fxStop the one left at the end, so Running can tell them apart as crack and dust.
        data.Write("data/magic/t.groundmissile",
                   "(speed 300)\n(fxs [data\\fx\\t\\crack.glow])\n(fxStop [data\\fx\\t\\dust.glow])\n");
    }

    // A missile of the test definition, registered in the location.
    GroundMissile* AddMissile() {
        auto* missile = new GroundMissile;
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, and this method has to
        // return the missile.
        EXPECT_TRUE(missile->LoadDefinitionFile("data\\magic\\t.groundmissile"));
        // From here on the missile belongs to the location, so the tests do not delete it.
        location.dynamicObjects->Add(missile, true);
        return missile;
    }

    std::unique_ptr<GroundMissilePath> Path(const std::string& names) {
        auto nodes = std::make_unique<GroundMissilePath>();
        // The letters are given in travel order: the first is the starting point and the second
        // the first target.
        for (char c : names) nodes->Append(map[c]);
        return nodes;
    }

    // The frame's step with the frame time given.
    static void Step(GroundMissile* missile, double seconds) {
        // The frame time is global, so it is changed just for the scope of this one Update.
        ScopedValue<double> frame(frameTime, seconds);
        missile->Update();
    }

    // Running instances of the effect file, by its base name.
    int Running(const char* name) const {
        // An instance may lack its library entry or effect, so both pointers are tested before
        // they are read, and instances that no longer run are not counted. The name is matched as
        // part of the library name, which lets a test leave out the extension.
        return static_cast<int>(std::count_if(location.effects->instances.begin(), location.effects->instances.end(),
                                              [name](const std::unique_ptr<EffectInstance>& instance) {
                                                  return instance->libraryEntry && instance->effect &&
                                                         instance->libraryEntry->name.find(name) != std::string::npos &&
                                                         instance->effect->IsRunning();
                                              }));
    }

    std::vector<NavQuad*> AreaQuads(const GroundMissile* missile) const {
        // The area is a zone found by the missile's key. No zone gives an empty list; otherwise
        // the zone's own order is kept, so comparing with a vector checks the order of the quads
        // too.
        NavZone* zone = map.map.FindZone(missile->AreaKey());
        if (!zone) return {};
        return std::vector<NavQuad*>(zone->quads.begin(), zone->quads.end());
    }

    RandomTableAside randomAside;
    DataFolder data;
    Location location;
    // Neighbouring quads lie 25 units apart: measured from a, b is at 25, c at 50, d at 75, e at
    // 100 and f at 125. The target index after each step follows from these.
    RouteMap map{location, {"abcdefgh"}};
};

TEST_F(GroundMissileTest, StartNeedsAPathOfTwoNodes) {
    GroundMissile* missile = AddMissile();
    std::unique_ptr<GroundMissilePath> none;
    // Start takes the pointer by reference and empties it only when it accepts the path. Null and
    // a single node, which leaves nothing to head for, are both refused.
    EXPECT_FALSE(missile->Start(none));
    auto one = Path("a");
    EXPECT_FALSE(missile->Start(one));
    EXPECT_NE(one, nullptr) << "a refused path stays with the caller";
    EXPECT_FALSE(missile->trailFx.has_value());

    // a and c are not neighbours: the missile heads straight for the next listed node and b is not
    // filled in.
    auto two = Path("ac");
    ASSERT_TRUE(missile->Start(two));
    EXPECT_EQ(two, nullptr);
    EXPECT_TRUE(GmAt(missile->position, map.Centre('a')));
    EXPECT_TRUE(GmAt(missile->targetPoint, map.Centre('c')));
    EXPECT_EQ(missile->targetIndex, 1);
    EXPECT_FLOAT_EQ(missile->direction.x, 1.0f);
    // The optional tells a started missile from one that is not: after Start it is engaged but
    // empty until the first piece of trail is left.
    ASSERT_TRUE(missile->trailFx.has_value());
    EXPECT_TRUE(missile->trailFx->empty());
}

TEST_F(GroundMissileTest, AFramePassesEveryNodeWithinItsReachAndWidensTheArea) {
    GroundMissile* missile = AddMissile();
    // The hit callback is what makes the missile keep an area on the map; without one no zone is
    // made.
    missile->SetHitCallback(new GroundMissileHit);
    auto nodes = Path("abcde");
    ASSERT_TRUE(missile->Start(nodes));

    Step(missile, 0.1);  // 30 units: past b, 5 on toward c
    EXPECT_EQ(missile->targetIndex, 2);
    EXPECT_NEAR(missile->position.x, map.Centre('a').x + 30.0f, 1e-3f);
    // Only nodes already passed join the area, so the start a and the current target c are
    // missing.
    EXPECT_EQ(AreaQuads(missile), (std::vector<NavQuad*>{map['b']}));
    EXPECT_NE(map['b']->zone->callback, nullptr);
    EXPECT_EQ(Running("crack"), 1) << "the trail is left where the area grew";

    // The total is now 90 units, so c at 50 and d at 75 fall within one frame while e at 100 does
    // not. One trail effect per passed quad makes three.
    Step(missile, 0.2);  // 60 more units: past c and d
    EXPECT_EQ(missile->targetIndex, 4);
    EXPECT_EQ(AreaQuads(missile), (std::vector<NavQuad*>{map['b'], map['c'], map['d']}));
    EXPECT_EQ(Running("crack"), 3);
    ASSERT_TRUE(missile->trailFx.has_value());
    EXPECT_EQ(missile->TrailInstances().size(), 3u);
    EXPECT_EQ(missile->state, 0);

    // 300 units against the 10 left to e: the missile stops exactly on the last node instead of
    // running past it. The area then ends and the crack effects handed to it stop, while one dust
    // effect starts.
    Step(missile, 1.0);  // the end of the path
    EXPECT_EQ(missile->state & GameObject::kStateOff, GameObject::kStateOff);
    EXPECT_TRUE(GmAt(missile->position, map.Centre('e')));
    EXPECT_FALSE(missile->trailFx.has_value()) << "the trail went to the area";
    EXPECT_EQ(map.map.FindZone(missile->AreaKey()), nullptr) << "an area without lifetime ends with the missile";
    EXPECT_EQ(Running("crack"), 0);
    EXPECT_EQ(Running("dust"), 1);
}

TEST_F(GroundMissileTest, WithoutACallbackTheTrailIsLeftAndStoppedAtTheEnd) {
    GroundMissile* missile = AddMissile();
    auto nodes = Path("abc");
    ASSERT_TRUE(missile->Start(nodes));
    // 30 units pass b, and a trail effect is left there although there is no area to widen.
    Step(missile, 0.1);
    EXPECT_EQ(Running("crack"), 1);
    EXPECT_EQ(map.map.FindZone(missile->AreaKey()), nullptr) << "no callback, no area";
    // Another 150 units reach the end at c. With no area to take the trail over, it still has to
    // be stopped, so the effect counts match those of a missile with an area.
    Step(missile, 0.5);
    EXPECT_EQ(missile->state & GameObject::kStateOff, GameObject::kStateOff);
    EXPECT_EQ(Running("crack"), 0);
    EXPECT_EQ(Running("dust"), 1);
}

TEST_F(GroundMissileTest, AMidPathSaveContinuesTowardTheSameNode) {
    GroundMissile* missile = AddMissile();
    missile->SetHitCallback(new GroundMissileHit);
    auto nodes = Path("abcdef");
    ASSERT_TRUE(missile->Start(nodes));
    // 60 units lie between c at 50 and d at 75, so the target index is 3 and two trail effects are
    // running.
    Step(missile, 0.2);  // past b and c, heading for d
    ChunkTree saved = destructible_test::Save(*missile);
    // The tags are compared in order, so a chunk that is added, dropped or moved makes this fail.
    EXPECT_EQ(destructible_test::Tags(saved.get()),
              (std::vector<std::string>{"file", "id", "pos", "ang", "path", "actI", "cbpr", "hitR", "acfx"}));
    const Vec3 at = missile->position;
    const int32_t running = Running("crack");

    // The original leaves; its area and trail stay in the map and the effect list.
    missile->SetOff(true);
    // Update lets go of the missile just switched off, so its position and the effect count are
    // read before this point. Clearing the zones keeps the loaded missile from finding the old
    // area.
    location.dynamicObjects->Update();
    map.map.ClearZones();

    auto* loaded = new GroundMissile;
    ASSERT_TRUE(loaded->LoadDefinitionFile("data\\magic\\t.groundmissile"));
    location.dynamicObjects->Add(loaded, true);
    ChunkReader reader(saved.get());
    reader.Next();
    loaded->LoadState(reader);
    // Loading takes two steps in this order, LoadState and then AfterLoad; path, target and trail
    // are checked only after both.
    loaded->AfterLoad();
    ASSERT_TRUE(loaded->path.has_value());
    EXPECT_EQ(loaded->path->size(), 6u);
    EXPECT_EQ(loaded->targetIndex, 3);
    EXPECT_TRUE(GmAt(loaded->targetPoint, map.Centre('d')));
    EXPECT_NEAR(loaded->position.x, at.x, 1e-3f);
    EXPECT_FLOAT_EQ(loaded->direction.x, 1.0f);
    EXPECT_EQ(loaded->TrailInstances().size(), 2u) << "the saved trail runs again";
    // The two effects of the first missile still run, so the restored trail shows as two more and
    // not as an unchanged count.
    EXPECT_EQ(Running("crack"), running + 2);

    // 60 + 30 = 90 units, beyond d at 75 and short of e at 100.
    Step(loaded, 0.1);
    EXPECT_EQ(loaded->targetIndex, 4) << "d is passed next";
}

TEST_F(GroundMissileTest, ASavedPathThatNoLongerResolvesSwitchesTheMissileOffQuietly) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer; each one writes the
        // path chunk in its own way into an otherwise equal save.
        void (*spoil)(ChunkWriter& writer);
    };
    // Both cases write two values, so neither path is refused for being too short: the first fails
    // on its ids, the second on the type of its values.
    const Case cases[] = {
        {"a node id no quad carries", [](ChunkWriter& w) { w.AddInts(2, "path", 0x7FFFFFFF, 0); }},
        {"node ids of the wrong width", [](ChunkWriter& w) { w.AddShorts(2, "path", 1, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestChunkWriter writer;
        writer.BeginList("obj", 0);
        writer.AddString("file", "data\\magic\\t.groundmissile");
        c.spoil(writer);
        writer.AddInt("actI", 1);
        writer.EndList(false);
        ChunkTree spoilt = writer.Take();

        // Both cases share one location, so the effects are compared with the counts from before
        // the load and not with 0.
        const int32_t dust = Running("dust"), crack = Running("crack");
        auto* loaded = new GroundMissile;
        location.dynamicObjects->Add(loaded, true);
        ChunkReader reader(spoilt.get());
        reader.Next();
        loaded->LoadState(reader);
        loaded->AfterLoad();
        EXPECT_FALSE(loaded->path.has_value());
        EXPECT_EQ(loaded->targetIndex, 1);
        // The path is already empty after loading, and the first Update switches the missile off.
        // Reaching the end of a path would leave a dust effect; this way of ending must not.
        Step(loaded, 0.1);
        EXPECT_EQ(loaded->state & GameObject::kStateOff, GameObject::kStateOff);
        EXPECT_EQ(Running("dust"), dust) << "no stop effects";
        EXPECT_EQ(Running("crack"), crack) << "no trail";
        EXPECT_EQ(map.map.FindZone(loaded->AreaKey()), nullptr);
    }
}

// The map is rebuilt under a running missile with its hit area (the editor's Shift+G frees every
// quad and makes the network anew): a save then writes the nodes' ids, and the missile finds its
// next nodes in the new map by them and runs on to the end, widening its area there. It kept the
// quads themselves, and read them freed.
TEST_F(GroundMissileTest, AMapRebuiltUnderARunningMissileIsFollowedByTheIdsOfItsNodes) {
    GroundMissile* missile = AddMissile();
    missile->SetHitCallback(new GroundMissileHit);
    auto nodes = Path("abcdef");
    ASSERT_TRUE(missile->Start(nodes));
    Step(missile, 0.1);  // past b
    ASSERT_EQ(missile->targetIndex, 2);
    std::vector<int32_t> ids;
    // The ids are collected while the quads still exist; after Clear the letters of map must not
    // be looked up any more.
    for (char name : std::string("abcdef")) ids.push_back(map[name]->PackedId());

    map.map.Clear();
    // The same drawing in the same location gives the new quads the old ids under the same
    // letters. Quads and points are taken from rebuilt from here on.
    RouteMap rebuilt{location, {"abcdefgh"}};
    ASSERT_NE(rebuilt['c'], nullptr);
    ASSERT_TRUE(missile->path.has_value());
    // The path holds packed ids and no quad pointers, which is why it outlives the old map
    // unchanged.
    EXPECT_EQ(*missile->path, ids);
    ChunkTree saved = destructible_test::Save(*missile);
    ChunkReader reader(saved.get());
    while (!reader.AtEnd() && reader.tag != MakeTag("path")) reader.Next();
    ASSERT_FALSE(reader.AtEnd()) << "no path saved";
    const int32_t* savedIds = reader.IntData();
    ASSERT_NE(savedIds, nullptr);
    EXPECT_EQ(std::vector<int32_t>(savedIds, savedIds + reader.valueCount), ids);

    Step(missile, 0.1);  // past c, found again by its id
    EXPECT_EQ(missile->targetIndex, 3);
    EXPECT_TRUE(GmAt(missile->targetPoint, rebuilt.Centre('d')));
    // 60 units in all pass c at 50. The area holds c alone, because b joined it in the old map and
    // went with it. AreaQuads searches through the first RouteMap and still finds the new quad, as
    // both work on one navigation map.
    EXPECT_EQ(AreaQuads(missile), (std::vector<NavQuad*>{rebuilt['c']}));
    Step(missile, 1.0);
    EXPECT_EQ(missile->state & GameObject::kStateOff, GameObject::kStateOff);
    EXPECT_TRUE(GmAt(missile->position, rebuilt.Centre('f')));
}

TEST_F(GroundMissileTest, ACloneKeepsTheDefinitionButNoPath) {
    GroundMissile* prototype = AddMissile();
    // 120 differs from the 300 in the definition file, so the copy must take the prototype's
    // present value and not the file's.
    prototype->speed = 120.0f;
    auto nodes = Path("ab");
    // The prototype is started so that it has a path and a trail of its own, which the clone must
    // not take along.
    ASSERT_TRUE(prototype->Start(nodes));
    // The copy joins no location, so the test itself has to own it.
    std::unique_ptr<GroundMissile> copy(AsGroundMissile(prototype->Clone()));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetTypeName(nullptr), "GROUNDMISSILE");
    EXPECT_EQ(copy->speed, 120.0f);
    EXPECT_EQ(copy->fxs.size(), 1u);
    EXPECT_EQ(copy->fxStop.size(), 1u);
    EXPECT_FALSE(copy->path.has_value());
    EXPECT_FALSE(copy->trailFx.has_value());
    EXPECT_NE(copy->kindMask & 0x200u, 0u);
}

}  // namespace
