// Effect lists: ids, the per-frame walk that removes what switched off, the draw groups a list
// keeps, collecting and drawing, stopping by name, spawning definitions, floors, and the saved
// "fxs" list.

#include "fx/core/fx_attachment.h"
#include "fx/fx_instance_fixture.h"
#include "level/navigation_map.h"
#include "support/nav_quads.h"

namespace {

using EffectListTest = FxListTest;

// Counts the removals it is told of.
struct RemovalListener : EffectInstanceListener {
    // The id is noted instead of the pointer, because the list owns the instance and the pointer
    // is of no use once it has been removed.
    void OnInstanceRemoved(EffectInstance* instance) override { removed.push_back(instance->id); }
    std::vector<int> removed;
};

// Ids in list order, so a comparison checks both which instances remain and how they are ordered.
std::vector<int> Ids(const EffectList& list) {
    std::vector<int> ids;
    for (const auto& instance : list.instances) ids.push_back(instance->id);
    return ids;
}

// An instance of the probe effect, added to the list.
EffectInstance* AddProbe(EffectList& list, std::vector<std::string>* log, const std::string& tag,
                         uint16_t groups = 8) {
    // The list takes ownership, so the returned pointer is good only until the list removes the
    // instance. Tests that look only at the list pass a null log.
    auto instance = std::make_unique<EffectInstance>();
    instance->SetEffect(std::make_unique<ProbeEffect>(log, tag, groups));
    return list.Add(std::move(instance));
}

TEST_F(EffectListTest, IdsCountFromOneAndInstancesTakeTheListsLocation) {
    EffectList list(&location);
    EffectInstance* first = AddProbe(list, nullptr, "a");
    EffectInstance* second = AddProbe(list, nullptr, "b");
    EXPECT_EQ(first->id, 1);
    EXPECT_EQ(second->id, 2);
    EXPECT_EQ(second->location, &location);
}

TEST_F(EffectListTest, SwitchedOffInstancesLeaveAtTheNextUpdateTellingTheirListener) {
    EffectList list(&location);
    RemovalListener listener;
    Carrier owner;
    for (const char* tag : {"a", "b", "c", "d"}) AddProbe(list, nullptr, tag)->listener = &listener;
    // One of the two instances switched off has an owner and the other has none, so both sorts are
    // seen to leave.
    list.instances[3]->ownerObject = &owner;
    list.instances[1]->SetOff(false);  // either value switches it off
    list.instances[3]->SetOff(true);
    list.UpdateAll();
    // The survivors keep their ids; nothing is renumbered when others leave.
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(listener.removed, (std::vector<int>{4, 2})) << "from the last to the first";
}

TEST_F(EffectListTest, InstancesAddedDuringTheWalkWaitForTheNextPass) {
    std::vector<std::string> log;
    EffectList list(&location);
    EffectInstance* spawner = AddProbe(list, &log, "spawner");
    auto* probe = static_cast<ProbeEffect*>(spawner->effect.get());
    bool spawned = false;
    // The callback adds to the list while UpdateAll is walking it. The flag limits this to one new
    // instance, or the second pass would add another.
    probe->onUpdate = [&] {
        if (!spawned) AddProbe(list, &log, "hit");
        spawned = true;
    };
    list.UpdateAll();
    EXPECT_EQ(log, std::vector<std::string>{"spawner update"});
    // The walk goes from the last to the first. The new instance was added behind the spawner, so
    // the first pass had already gone by its place; in the second pass it is updated before the
    // spawner.
    list.UpdateAll();
    EXPECT_EQ(log, (std::vector<std::string>{"spawner update", "hit update", "spawner update"}));
}

TEST_F(EffectListTest, ATrackingListKeepsTheGroupsOfWhatRemains) {
    EffectList tracked(&location, 1), untracked(&location);
    for (EffectList* list : {&tracked, &untracked}) {
        AddProbe(*list, nullptr, "a", 8);
        AddProbe(*list, nullptr, "b", 16);
        list->UpdateAll();
    }
    // 8 | 16 = 24. The groups must be gathered anew from what remains, not only added to: once b
    // has left, its 16 goes too and 8 is left.
    EXPECT_EQ(tracked.combinedGroups, 24);
    EXPECT_EQ(untracked.combinedGroups, 0);
    tracked.instances[1]->SetOff(true);
    tracked.UpdateAll();
    EXPECT_EQ(tracked.combinedGroups, 8);
    EXPECT_EQ(tracked.groupTracking, 2);
}

TEST_F(EffectListTest, CollectsWhatIsNotFadedOutAndDrawsByGroupFromTheLast) {
    std::vector<std::string> log;
    EffectList list(&location);
    Carrier hidden, faint;
    // Alpha 0 and 1 are the two sides of the limit: 0 keeps an instance out of the collection,
    // while the faintest value above it lets it in.
    hidden.alpha = 0;
    faint.alpha = 1;
    AddProbe(list, &log, "free", 8);
    AddProbe(list, &log, "hidden", 8)->ownerObject = &hidden;
    AddProbe(list, &log, "faint", 16)->ownerObject = &faint;
    AddProbe(list, &log, "last", 8 | 2);

    // The render list starts with an entry that is also in the effect list. Collecting appends
    // without looking for duplicates, so this object ends up in it twice, and 1 + 3 gives 4
    // entries.
    GameObject* already = list.instances[0].get();
    std::vector<GameObject*> renderList{already};
    EXPECT_EQ(list.CollectVisible(renderList), 4);
    EXPECT_EQ(renderList, (std::vector<GameObject*>{already, list.instances[0].get(), list.instances[2].get(),
                                                     list.instances[3].get()}));
    EXPECT_EQ(list.instances[1]->reserved0, 0);
    EXPECT_EQ(list.instances[2]->reserved0, 1);

    // One common bit is enough: the last probe has 8 | 2 = 10 and is drawn, the faint one has only
    // 16 and is not. The hidden one is drawn as well, since this call does not look at the owner's
    // alpha.
    list.RenderByMask(8, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"last render 8 0", "hidden render 8 0", "free render 8 0"}));
}

TEST_F(EffectListTest, StopByNameIsExactAndKeepsTheMarkUntilTheNextStart) {
    EffectList list(&location);
    for (const char* name : {"torch", "Torch", "torch"}) {
        EffectInstance* instance = list.Add(Instance("lamp.glow", "(size 2)\n"));
        instance->SetName(name);
        instance->Start();
    }
    // Both instances called torch stop, not just the first found; Torch runs on because letter
    // case counts.
    list.StopByName("torch");
    EXPECT_FALSE(list.instances[0]->effect->IsRunning());
    EXPECT_TRUE(list.instances[1]->effect->IsRunning());
    EXPECT_EQ(list.instances[2]->stopped, 1);
    EXPECT_EQ(list.instances[1]->stopped, 0);
    // Start clears the stopped mark, which would otherwise keep the instance out of a save.
    list.instances[0]->Start();
    EXPECT_EQ(list.instances[0]->stopped, 0);
}

TEST_F(EffectListTest, RemoveUnownedKeepsTheOwnedInOrder) {
    EffectList list(&location);
    Carrier owner;
    for (int i = 0; i < 5; ++i) {
        EffectInstance* instance = AddProbe(list, nullptr, "x");
        // Odd i gets an owner. Ids are i + 1, so the owned ones are 2 and 4.
        if (i % 2) instance->ownerObject = &owner;
    }
    list.RemoveUnowned();
    EXPECT_EQ(Ids(list), (std::vector<int>{2, 4}));
}

TEST_F(EffectListTest, RelinkPathsFindsTheFloorAgainUnderEachInstance) {
    NavQuad* ground = PlaceNavQuad(location, Vec3{0, 0, 0});
    NavQuad* balcony = PlaceNavQuad(location, Vec3{5, 40, 5});
    NavQuad* elsewhere = PlaceNavQuad(location, Vec3{500, 0, 0});
    EffectList& list = *location.effects;
    // The first point is above the balcony at height 40 and takes it, being the nearest floor
    // below. The second, at 30, is under the balcony and falls through to the ground. The third
    // has no quad beneath it and loses its floor.
    const Vec3 points[] = {{0, 60, 0}, {0, 30, 0}, {300, 0, 0}, {0, 0, 0}};
    for (const Vec3& point : points) {
        EffectInstance* instance = AddProbe(list, nullptr, "x");
        instance->SetPosition(point);
        // All start on a quad that is wrong for them, so a pointer left untouched would show up in
        // the checks.
        instance->navFloor = elsewhere;
    }
    list.instances[3]->navFloor = nullptr;  // stands on no floor: stays so
    list.RelinkPaths();
    EXPECT_EQ(list.instances[0]->navFloor, balcony);
    EXPECT_EQ(list.instances[1]->navFloor, ground);
    EXPECT_EQ(list.instances[2]->navFloor, nullptr);
    EXPECT_EQ(list.instances[3]->navFloor, nullptr);
}

void Scale(Effect* effect, void* context, int32_t value) {
    // SetModifier names the modifier by its bit and ModifierValue by its index: 2 is 1 << 1, so
    // the value set here is read back at index 1.
    effect->SetModifier(2, static_cast<float>(value));
    ++*static_cast<int*>(context);
}

TEST_F(EffectListTest, SpawnAttachmentsStartsEachDefinitionAtThePoint) {
    File("bolt.fx", "(dyn (life 1))\n");
    File("spark.glow", "(size 3)\n");
    ParconList* parsed = nullptr;
    Parcon parcon;
    data.Write("data\\fx\\list.txt", "[data\\fx\\bolt.fx] [data\\fx\\spark.glow 40]\n");
    ASSERT_TRUE(parcon.Load("data\\fx\\list.txt", true));
    parsed = parcon.root;
    ParconCursor cursor(parsed);
    FxAttachmentList definitions;
    FxAttachment::ParseList(cursor, definitions, nullptr, 0);
    ASSERT_EQ(definitions.size(), 2u);

    EffectList list(&location);
    std::vector<EffectInstance*> out;
    int calls = 0;
    // The points differ in every coordinate, so a single one tells which was used: x = 7 can only
    // come from the end point, z = 3 only from the start.
    const Vec3 from{1, 2, 3}, to{7, 8, 9};
    // Scale runs once for each spawned effect, with the context and the value 3 handed through, so
    // calls ends at 2.
    list.SpawnAttachments(definitions, from, &to, Scale, &calls, 3, &out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(out[0], list.instances[0].get());
    EXPECT_EQ(out[1]->libraryEntry, definitions[1]->libraryEntry);
    for (EffectInstance* instance : out) {
        EXPECT_TRUE(instance->effect->IsRunning());
        EXPECT_EQ(instance->effect->ModifierValue(1), 3.0f);
        EXPECT_EQ(instance->effect->position.x, 7.0f) << "kinds without an end point sit at it";
    }
    // The end point, the callback and the output list may all be null. The effects then sit at the
    // start point, and the list grows from two instances to four.
    list.SpawnAttachments(definitions, from, nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(list.instances[3]->effect->position.z, 3.0f);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(EffectListTest, SavesOnlyNamedFreeInstancesThatStillRun) {
    const std::string timed = File("timed.fx", "(dyn (life 5))\n");
    const std::string endless = File("endless.glow", "(size 2)\n");
    Carrier owner;
    EffectList& list = *location.effects;
    const struct {
        const char* name;
        const std::string* file;
        float life;
        bool owned, stopped, saved;
    } cases[] = {
        {"lamp", &endless, 0, false, false, true},
        {"", &endless, 0, false, false, false},       // unnamed
        {"held", &endless, 0, true, false, false},    // hangs on an object
        {"quenched", &endless, 0, false, true, false},  // stopped by name
        {"burning", &timed, 2.5f, false, false, true},
        {"burnt", &timed, 0, false, false, false},    // its time is up: it only runs out
    };
    for (const auto& c : cases) {
        EffectInstance* instance = list.Add(effectLibrary.Instantiate(c.file->c_str()));
        instance->SetName(c.name);
        // Overrides the life taken from the file. The same 0 means different things: for the
        // endless file there is no limit and the instance is saved, for the timed file the time
        // has run out and it is not.
        instance->life = c.life;
        if (c.owned) instance->ownerObject = &owner;
        instance->stopped = c.stopped;
    }
    TreeWriter writer;
    list.WriteSave(writer, "fxs");
    std::vector<std::string> saved;
    Chunk* fxs = writer.Root()->Child(0);
    ASSERT_NE(fxs, nullptr);
    // The outer reader steps through the saved instances, the inner one through the fields of
    // each; only the names are gathered.
    for (ChunkReader records(fxs); !records.AtEnd(); records.Next()) {
        for (ChunkReader r(records.Current()); !r.AtEnd(); r.Next())
            if (r.tag == MakeTag("name")) saved.push_back(r.GetString("", false));
    }
    EXPECT_EQ(saved, (std::vector<std::string>{"lamp", "burning"}));

    TreeWriter nothing;
    EffectList empty;
    empty.WriteSave(nothing, "fxs");
    // Instances 0 and 4 are lamp and burning, the two that were saved above. Without names nothing
    // qualifies, so a list that does hold instances must also leave no chunk behind.
    list.instances[0]->SetName(nullptr);
    list.instances[4]->SetName(nullptr);
    list.WriteSave(nothing, "fxs");
    EXPECT_EQ(nothing.Root()->Count(), 0u) << "an empty list is dropped";
}

TEST_F(EffectListTest, RestoredInstancesKeepTheirLifeAndStartAgainAndSaveTheSame) {
    NavQuad* floor = PlaceNavQuad(location, Vec3{10, 0, 30});
    ASSERT_NE(floor, nullptr);
    EffectList& list = *location.effects;
    EffectInstance* saved = list.Add(Instance("fire.fx", "(dyn (life 4) (free 1) (rot Y))\n"));
    saved->SetName("campfire");
    // Differs from the file's 4, so the restored value can only have come from the save.
    saved->life = 1.5f;
    saved->SetPosition(Vec3{10, 20, 30});
    saved->effect->SetModifier(4, 2.5f);
    saved->navFloor = floor;

    TreeWriter first;
    list.WriteSave(first, "fxs");
    Chunk* fxs = first.Root()->Child(0);
    ASSERT_NE(fxs, nullptr);
    // The saved instance has no owner and is destroyed here, so the pointer to it must not be used
    // below. The chunk belongs to the first writer, which has to stay alive until it has been
    // read.
    list.RemoveUnowned();
    list.ReadSave(fxs);
    ASSERT_EQ(list.instances.size(), 1u);
    EffectInstance* restored = list.instances[0].get();
    // Ids go on counting after a removal; the 1 of the destroyed instance is not given out again.
    EXPECT_EQ(restored->id, 2);
    EXPECT_EQ(restored->life, 1.5f);
    // The test itself calls no Start: reading the save sets the effect running.
    EXPECT_TRUE(restored->effect->IsRunning());
    EXPECT_EQ(restored->name, "campfire");
    EXPECT_EQ(restored->free, 1);
    EXPECT_EQ(restored->rot, 5);
    EXPECT_EQ(restored->navFloor, floor);
    EXPECT_EQ(restored->effect->position.z, 30.0f);
    // Set above as bit 4, which is 1 << 2, hence index 2.
    EXPECT_EQ(restored->effect->ModifierValue(2), 2.5f);

    TreeWriter second;
    list.WriteSave(second, "fxs");
    // Equal bytes cover the fields not checked one by one: whatever the save holds must survive
    // being read and written again.
    EXPECT_EQ(Bytes(first.Root()), Bytes(second.Root()));
}

TEST_F(EffectListTest, ASaveMayNameOnlyEffectFilesInsideTheDataFolders) {
    // A real effect file beside the data root, reachable only by leaving it.
    std::ofstream(data.dir.parent_path() / "outside.fx") << "(dyn (life 9))\n";
    const std::string inside = File("inside.fx", "");
    // The full path of a file that does exist, so its refusal cannot be put down to a missing
    // file.
    const std::string outside = (data.dir.parent_path() / "outside.fx").string();
    const std::string files[] = {inside, outside, "..\\outside.fx", "C:\\outside.fx"};
    TreeWriter writer;
    writer.BeginList("fxs", 0);
    for (const std::string& file : files) {
        // The smallest record used here: a file to make the instance from and a name. All four
        // records differ only in the file.
        writer.BeginList("fx", 0);
        writer.AddString("file", file.c_str());
        writer.AddString("name", "x");
        writer.EndList();
    }
    writer.EndList();
    EffectList list(&location);
    list.ReadSave(writer.Root()->Child(0));
    // Refused records are skipped without leaving an empty instance behind; only the one inside
    // the data folder remains.
    ASSERT_EQ(list.instances.size(), 1u);
    EXPECT_EQ(list.instances[0]->libraryEntry->name, "data\\fx\\inside.fx");
    std::filesystem::remove(data.dir.parent_path() / "outside.fx");
}

}  // namespace
