// The dynamic-object factory, its prototypes, the location's list file and the saved game's list.

#include "level/dynamic_object_factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_writer.h"
#include "fx/core/effect_instance.h"
#include "fx/core/effect_list.h"
#include "game/session/game_session.h"
#include "level/dyn_fixture.h"
#include "platform/path_resolver.h"
#include "support/fatal_text.h"
#include "support/log_capture.h"
#include "support/prototype_cache_probe.h"
#include "support/temp_folder.h"

namespace {

using dyn_test::Thing;

// Checks how dynamic objects are built from definition files, and how a location's set of them
// comes back after being written as a text list or a saved chunk. SetUp puts small definitions
// under a temporary data root, where a path's extension, as in box.counted, picks the registered
// kind. Counted tallies parses, which shows whether an object was cloned from a shared prototype
// or read its own file. Populate makes the scene that two of the tests write and then read into a
// second Location. The data root, path cache, prototypes and gameSession outlive a test, so
// TearDown resets them.
class Counted : public DynamicObject {
public:
    // Static because the prototype that parses and the copies handed out are different objects;
    // SetUp sets it back to zero, so the expected totals hold for one test.
    static int parses;
    bool LoadDefinitionFile(const char* path) override {
        ++parses;
        return DynamicObject::LoadDefinitionFile(path);
    }
    // Copies the fields without calling LoadDefinitionFile, so a clone leaves the tally alone.
    // Without this override the copy would not be sure to be a Counted, which the prototype test
    // checks with a dynamic_cast.
    GameObject* Clone() override {
        auto* copy = new Counted;
        copy->CopyFrom(*this);
        return copy;
    }
};
int Counted::parses = 0;

// Definitions under a data root of its own; the test kinds registered.
class DynFactoryTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        InitMathTables();
        // The cast makes the lambda return the base pointer, as a maker of any kind must. The word
        // is in upper case because CreateByName raises the extension to upper case before looking
        // it up.
        DynamicObjectManager::RegisterKind("COUNTED", [] { return static_cast<DynamicObject*>(new Counted); });
        DynamicObjectManager::RegisterKind("TESTACTOR", [] { return static_cast<DynamicObject*>(new Actor); });
    }
    void SetUp() override {
        // barrel.xyz exists on purpose: when it is refused, the cause is the unknown kind and not
        // a missing file.
        for (const char* name : {"barrel.dynamic", "barrel.xyz", "box.counted", "guard.testactor"})
            folder.Write(std::string("data/dyn/") + name, "(name x)\n");
        SetDataRoot(folder.path.string());
        // Paths resolved under an earlier data root must not answer for this one, so the cache is
        // emptied after the root changes.
        ClearPathCache();
        m.SetGrid(4, 4);
        Counted::parses = 0;
    }
    // Runs before the fixture's members are destroyed, so the location's objects outlive the
    // prototypes they were cloned from. That order is allowed: an object left after ClearAll
    // releases nothing.
    void TearDown() override {
        PrototypeCache::ClearAll();
        gameSession.useDynTemplates = 1;
        SetDataRoot("");
        ClearPathCache();
    }

    TempFolder folder{"veltor_dyn"};
    Location location;
    // Bound to the manager inside location, so it has to be declared after it.
    DynamicObjectManager& m = *location.dynamicObjects;
};

TEST_F(DynFactoryTest, NamesGiveObjectsOfTheirExtensionsKind) {
    // This path comes to 9 + 260 + 8 = 277 characters, and the next one has an extension of 36
    // letters; both must give null, not an object.
    const std::string longName = "data\\dyn\\" + std::string(260, 'a') + ".dynamic";
    const std::string longKind = "data\\dyn\\barrel." + std::string(36, 'x');
    struct Case {
        std::string name;
        uint32_t kindMask;
        const char* kindWord;
        bool made;
    } cases[] = {
        {"data\\dyn\\barrel.dynamic", 0, nullptr, true},
        {"Data\\Dyn\\Barrel.DyNaMiC", 0, nullptr, true},  // lower-cased for the file, upper for the kind
        {"data\\dyn\\barrel.xyz", 0, nullptr, false},       // no such kind
        {"data\\dyn\\barrel.xyz", 0, "DYNAMIC", true},      // the caller's kind word
        {"data\\dyn\\barrel", 0, nullptr, false},           // no extension
        {"data\\dyn\\missing.dynamic", 0, nullptr, false},  // no definition file
        {"data\\dyn\\barrel.dynamic", 0x10, nullptr, false},  // not an actor
        {"data\\dyn\\guard.testactor", 0x10, nullptr, true},
        {longName, 0, nullptr, false},
        {longKind, 0, nullptr, false},
    };
    // With templates off, an object parses its own definition, so no case can pass on a prototype
    // left by an earlier one.
    gameSession.useDynTemplates = 0;
    for (const Case& k : cases) {
        // CreateByName registers the object nowhere, so the caller owns it; the unique_ptr deletes
        // it, and a null result is harmless.
        std::unique_ptr<DynamicObject> made(DynamicObjectManager::CreateByName(k.name.c_str(), k.kindMask, k.kindWord));
        EXPECT_EQ(made != nullptr, k.made) << k.name;
        if (made) {
            EXPECT_EQ(made->definitionPath, LowerCaseAscii(k.name));
            EXPECT_EQ(made->id, 0);  // not registered anywhere
        }
    }
    EXPECT_EQ(DynamicObjectManager::CreateByKind("dynamic"), nullptr);  // the whole word, as given
}

TEST_F(DynFactoryTest, APrototypeIsParsedOnceAndFreedWithItsLastObject) {
    std::unique_ptr<DynamicObject> a(DynamicObjectManager::CreateByName("data\\dyn\\box.counted", 0, nullptr));
    std::unique_ptr<DynamicObject> b(DynamicObjectManager::CreateByName("DATA\\DYN\\BOX.COUNTED", 0, nullptr));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Counted::parses, 1);
    EXPECT_NE(dynamic_cast<Counted*>(b.get()), nullptr);
    ASSERT_EQ(PrototypeCacheProbe::Prototypes().size(), 1u);
    // Counts the two clones only; the prototype is not a user of itself. Both spellings of the
    // path led to this one entry.
    EXPECT_EQ(PrototypeCacheProbe::Prototypes()[0]->prototypeUsers, 2);
    a.reset();
    EXPECT_EQ(PrototypeCacheProbe::Prototypes().size(), 1u);
    b.reset();
    EXPECT_TRUE(PrototypeCacheProbe::Prototypes().empty());
    a.reset(DynamicObjectManager::CreateByName("data\\dyn\\box.counted", 0, nullptr));
    // The prototype went with b, so the same name has to be parsed again: 1 + 1 = 2.
    EXPECT_EQ(Counted::parses, 2);
    // An object that outlives ClearAll releases nothing.
    PrototypeCache::ClearAll();
    a.reset();

    gameSession.useDynTemplates = 0;
    a.reset(DynamicObjectManager::CreateByName("data\\dyn\\box.counted", 0, nullptr));
    b.reset(DynamicObjectManager::CreateByName("data\\dyn\\box.counted", 0, nullptr));
    // Two objects without templates add a parse apiece to the earlier 2, and neither leaves a
    // prototype behind.
    EXPECT_EQ(Counted::parses, 4);
    EXPECT_TRUE(PrototypeCacheProbe::Prototypes().empty());
}

// A barrel, two guards in a group (the second leads with more points), the first guard the hero.
void Populate(DynamicObjectManager& m, Location& location) {
    // The order of creation matters: it gives the ids 1, 2 and 3 that the expected list text and
    // the tests rely on.
    DynamicObject* barrel = m.CreateAndAdd("data\\dyn\\barrel.dynamic", true);
    barrel->position = {10, 0, -20};
    barrel->yaw = 90;
    auto* guard = AsActor(m.CreateAndAdd("data\\dyn\\guard.testactor", true));
    auto* chief = AsActor(m.CreateAndAdd("data\\dyn\\guard.testactor", true));
    chief->points = 7;
    chief->scale = {1, 2, 3};
    chief->disabled = 1;
    chief->ownName = "Old \"Joe\"";
    ActorGroupList::FromArray({guard, chief});
    location.SetHero(guard);
}

// Scale, off and name appear only for the chief, whose values Populate changed. The active key
// holds the hero's id. In gr the first number is the leader and the rest are members: 3 leads 3
// and 2.
const char kListText[] =
    " (obj \"data\\dyn\\barrel.dynamic\"\n"
    "  (id 1)\n"
    "  (pos 10.000 0.000 -20.000)\n"
    "  (ang 90.000)\n"
    " )\n"
    " (obj \"data\\dyn\\guard.testactor\"\n"
    "  (id 2)\n"
    "  (pos 0.000 0.000 0.000)\n"
    "  (ang 0.000)\n"
    " )\n"
    " (obj \"data\\dyn\\guard.testactor\"\n"
    "  (id 3)\n"
    "  (pos 0.000 0.000 0.000)\n"
    "  (ang 0.000)\n"
    "  (scale 1.000 2.000 3.000)\n"
    "  (off 1)\n"
    "  (name \"Old \\\"Joe\\\"\")\n"
    " )\n"
    " (active 2)\n"
    " (gr 3 3 2)";

// Text files are written with the line ends the game's data has.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

TEST_F(DynFactoryTest, TheListFileKeepsIdsTheHeroAndGroups) {
    Populate(m, location);
    ASSERT_TRUE(m.WriteListFile("data\\level.dyn"));
    EXPECT_EQ(folder.Read("data/level.dyn"), WithCrLf(kListText));

    Location loaded;
    DynamicObjectManager& n = *loaded.dynamicObjects;
    n.SetGrid(4, 4);
    ASSERT_TRUE(n.ReadListFile("data\\level.dyn", nullptr, 0));
    ASSERT_EQ(n.objects.size(), 3u);
    EXPECT_EQ(loaded.heroId, 2);
    auto* chief = AsActor(n.FindById(3));
    ASSERT_NE(chief, nullptr);
    EXPECT_EQ(chief->ownName, "Old \"Joe\"");
    EXPECT_EQ(chief->disabled, 1);
    ASSERT_NE(chief->groupList, nullptr);
    EXPECT_EQ(chief->groupList->members.size(), 2u);
    // Points are not in the list: equal points make the lowest id the leader, unless the file
    // names one.
    EXPECT_EQ(chief->groupList->leader, chief);
    // The object was put in its cell by the position from the file: x 10 gives (10 + 500) / 250 =
    // 2.04, column 2, and z -20 gives 480 / 250 = 1.92, row 1, so the index is 6.
    EXPECT_EQ(n.FindById(1)->gridCellLink, n.leafTable[1 * 4 + 2]);
    EXPECT_EQ(n.CreateAndAdd("data\\dyn\\barrel.dynamic", true)->id, 4);
    // The extra barrel has to go again, or the second file would not match the first text.
    n.RemoveById(4, true);
    ASSERT_TRUE(n.WriteListFile("data\\again.dyn"));
    EXPECT_EQ(folder.Read("data/again.dyn"), WithCrLf(kListText));

    // The object read last, deleted before any other is made, gives no id out again: a new object
    // takes the next id, not the deleted one's.
    Location again;
    DynamicObjectManager& a = *again.dynamicObjects;
    a.SetGrid(4, 4);
    ASSERT_TRUE(a.ReadListFile("data\\level.dyn", nullptr, 0));
    ASSERT_TRUE(a.RemoveById(3, true));
    EXPECT_EQ(a.CreateAndAdd("data\\dyn\\barrel.dynamic", true)->id, 4);

    EXPECT_FALSE(n.ReadListFile("data\\none.dyn", nullptr, 0));  // nothing changes
    EXPECT_EQ(n.objects.size(), 3u);
    // Without objects the list file goes.
    n.Clear();
    EXPECT_FALSE(n.WriteListFile("data\\again.dyn"));
    EXPECT_FALSE(std::filesystem::exists(folder / "data/again.dyn"));
}

TEST_F(DynFactoryTest, GroupsAreWrittenInTheOrderOfTheirMembersIdsWhateverOrderTheyWereMadeIn) {
    std::vector<Actor*> guards;
    for (int i = 0; i < 4; ++i) guards.push_back(AsActor(m.CreateAndAdd("data\\dyn\\guard.testactor", true)));
    for (Actor* guard : guards) ASSERT_NE(guard, nullptr);
    // The later ids' group is made first, so its list usually lies at the lower address.
    ASSERT_NE(ActorGroupList::FromArray({guards[3], guards[2]}), nullptr);
    ASSERT_NE(ActorGroupList::FromArray({guards[1], guards[0]}), nullptr);
    ASSERT_TRUE(m.WriteListFile("data\\groups.dyn"));
    const std::string text = folder.Read("data/groups.dyn");
    // The leader comes first, then the members: guards 2 and 1 have equal points, so the lower id,
    // 1, leads.
    const size_t low = text.find("(gr 1 2 1)"), high = text.find("(gr 3 4 3)");
    ASSERT_NE(low, std::string::npos) << text;
    ASSERT_NE(high, std::string::npos) << text;
    EXPECT_LT(low, high);
}

TEST_F(DynFactoryTest, DamagedIdsAreSortedAndRepeatsGetFreshOnes) {
    folder.Write("data/hand.dyn",
                 "(obj \"data\\dyn\\barrel.dynamic\" (id 7) (pos 300 0 300))\n"
                 "(obj \"data\\dyn\\barrel.dynamic\" (id 3))\n"
                 "(obj \"data\\dyn\\barrel.dynamic\" (id 7))\n"
                 "(obj \"data\\dyn\\barrel.dynamic\")\n"
                 "(obj \"data\\dyn\\barrel.dynamic\" (id 2000000000))\n"
                 "(obj \"data\\dyn\\missing.dynamic\" (id 20))\n"
                 "(obj \"data\\dyn\\noext\" (id 21))\n"
                 "(something else)\n");
    LogCapture log;
    ASSERT_TRUE(m.ReadListFile("data\\hand.dyn", nullptr, 0));
    std::vector<int32_t> ids;
    for (DynamicObject* object : m.objects) ids.push_back(object->id);
    // The first 7 and the 3 stay. The second 7, the entry without an id and the huge id get 8, 9
    // and 10, counting on from the highest id kept. The entries that make no object are dropped,
    // and their 20 and 21 do not raise the counter.
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 7, 8, 9, 10}));  // an id past any real session is refused too
    EXPECT_FLOAT_EQ(m.FindById(7)->position.x, 300.0f);  // the first holder keeps the id
    // 300 lies (300 + 500) / 250 = 3.2 cells from the origin on both axes, so row 3, column 3: 3 *
    // 4 + 3 = 15.
    EXPECT_EQ(m.FindById(7)->gridCellLink, m.leafTable[15]);
    EXPECT_EQ(m.idCounter, 10);
    EXPECT_NE(log.Text().find("data\\hand.dyn"), std::string::npos) << log.Text();
    EXPECT_EQ(m.CreateAndAdd("data\\dyn\\barrel.dynamic", true)->id, 11);

    folder.Write("data/bad.dyn", "(obj \"data\\dyn\\barrel.dynamic\")\n(obj)\n");
    // The first entry is sound, so the message must carry the line of the nameless one. Unlike
    // damaged ids, which are repaired, a malformed list is fatal.
    const std::string error = FatalText([&] { m.ReadListFile("data\\bad.dyn", nullptr, 0); });
    EXPECT_NE(error.find("bad.dyn\", line 2"), std::string::npos) << error;
    folder.Write("data/bad.dyn", "(active)\n");
    EXPECT_NE(FatalText([&] { m.ReadListFile("data\\bad.dyn", nullptr, 0); }).find("line 1"), std::string::npos);
}

// Every list after an entry's definition name is one of its keys: a word between them is passed by.
TEST_F(DynFactoryTest, AStrayWordInAnEntryCutsNoKeyOff) {
    folder.Write("data/stray.dyn", "(obj \"data\\dyn\\barrel.dynamic\" (id 5) stray (pos 300 0 300))\n");
    ASSERT_TRUE(m.ReadListFile("data\\stray.dyn", nullptr, 0));
    ASSERT_NE(m.FindById(5), nullptr);
    // This is the real check: the id stands before the stray word and would be read even if
    // parsing stopped there.
    EXPECT_FLOAT_EQ(m.FindById(5)->position.x, 300.0f);
}

TEST_F(DynFactoryTest, ASavedListRestoresIdsHeroAndGroupsAndReplacesTheOldObjects) {
    Populate(m, location);
    m.RemoveById(1, true);
    m.CreateAndAdd("data\\dyn\\barrel.dynamic", true);  // id 4: counters 4 and 3
    ChunkWriter writer;
    writer.BeginList("dyn", 0);
    m.WriteSaveChunk(writer);
    writer.EndList(false);
    // The chunk comes from the writer, so writer.Destroy has to wait until ReadSaveChunk is done
    // with it.
    Chunk* saved = writer.openLists[0];

    Location other;
    DynamicObjectManager& n = *other.dynamicObjects;
    n.SetGrid(2, 2);
    int deletions = 0;
    auto* old = new Thing(&deletions);
    // The registry owns this object from here on, and reading the save must delete it, which the
    // counter shows.
    n.Add(old, true);
    // The location's effects: one that lost its owner and one whose owner stays.
    Thing keeper;
    other.effects->Add(std::make_unique<EffectInstance>());
    EffectInstance* kept = other.effects->Add(std::make_unique<EffectInstance>());
    kept->ownerObject = &keeper;
    n.ReadSaveChunk(saved);
    EXPECT_EQ(deletions, 1);
    ASSERT_EQ(other.effects->instances.size(), 1u) << "the orphan goes";
    EXPECT_EQ(other.effects->instances[0].get(), kept);
    std::vector<int32_t> ids;
    for (DynamicObject* object : n.objects) ids.push_back(object->id);
    EXPECT_EQ(ids, (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(n.idCounter, 4);
    EXPECT_EQ(n.previousIdCounter, 3);
    EXPECT_EQ(other.heroId, 2);
    Actor* guard = AsActor(n.FindById(2));
    ASSERT_TRUE(guard && guard->groupList);
    // Id 3 leads although 2 is lower, so the save, unlike the list's equal points, keeps what made
    // the chief leader.
    EXPECT_EQ(guard->groupList->leader, AsActor(n.FindById(3)));
    writer.Destroy();

    // Counters saved lower than the ids are raised.
    ChunkWriter damaged;
    damaged.BeginList("dyn", 0);
    damaged.BeginList("obj", 0);
    damaged.AddString("file", "data\\dyn\\barrel.dynamic");
    damaged.AddInt("id", 12);
    damaged.EndList(false);
    // The two numbers are idCounter and previousIdCounter. A counter of 1 beside an object with id
    // 12 would in time hand out 12 again, so reading lifts it to 12.
    damaged.AddInts(2, "id", 1, 0);
    damaged.EndList(false);
    n.ReadSaveChunk(damaged.openLists[0]);
    EXPECT_EQ(n.FindById(12) != nullptr, true);
    EXPECT_EQ(n.idCounter, 12);
    // This chunk names no hero, and the 2 from the previous read must not linger.
    EXPECT_EQ(other.heroId, 0);
    damaged.Destroy();
}

}  // namespace
