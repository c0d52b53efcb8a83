// Missile generators on a small location: shots only while in view and at a target that
// qualifies, one shot per frame, clones that do not leave are deleted, removals, and the "misG"
// save through the location.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/fields/field_effect.h"
#include "events/fields/field_tags.h"
#include "events/fields/missile_generator_list.h"
#include "foundation/formats/chunk_reader.h"
#include "events/level_fields_fixture.h"
#include "magic/missiles/missile.h"
#include "fx/core/effect_list.h"
#include "support/chunk_tree.h"
#include "support/data_folder.h"

namespace level_fields {
namespace {

// Runs the location's generator list frame by frame with a missile that records its launches
// instead of flying. Generators are set up, handed to the list with Add and only then given their
// view state; each Update then passes game time, and the tests look at the launches, the objects
// in the location and the damage the fake actors logged. The save tests write a location to a
// chunk tree and read it into fresh ones. The variables here are shared by the whole program run:
// SetUp resets them, except this live count, which is compared with the value it had when the test
// began.
int liveMissiles = 0;
std::vector<Vec3> launches;  // aim of every launch asked for
// What Launch returns; false plays a missile that cannot leave.
bool launchAnswer = true;

// Counts its own instances in the constructor and destructor, so a clone that is not deleted shows
// up in the count.
class FakeMissile : public Missile {
public:
    FakeMissile() { ++liveMissiles; }
    ~FakeMissile() override { --liveMissiles; }
    // Goes through the default constructor so that the copy is counted. An implicit copy
    // constructor would skip the increment while the destructor still subtracted one.
    GameObject* Clone() override {
        auto* copy = new FakeMissile;
        copy->CopyFrom(*this);
        return copy;
    }
    // Logs before it answers, so a refused launch appears in the list too.
    bool Launch(const Vec3&, const Vec3& to, DynamicObject*, Actor*) override {
        launches.push_back(to);
        return launchAnswer;
    }
};

int missileKindMade = 0;
// Registered as the factory of the "MISSILE" kind in the round trip. Its own counter tells
// missiles made by reading apart from clones, which do not pass through here.
DynamicObject* MakeMissileKind() {
    ++missileKindMade;
    return new FakeMissile;
}

class GeneratorTest : public LevelFieldsTest {
protected:
    void SetUp() override {
        LevelFieldsTest::SetUp();
        launches.clear();
        launchAnswer = true;
        missileKindMade = 0;
        baseline = liveMissiles;
    }
    // A generator from (0,0,0) to (200,0,0) with a missile prototype, in view, shooting each 0.1 s.
    MissileGenerator* Generator(bool inView = true) {
        auto* generator = new MissileGenerator;
        generator->Setup({0.0f, 0.0f, 0.0f}, {200.0f, 0.0f, 0.0f}, "missiles\\none.mis", 7.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                         0);
        // Shots are clones of this prototype. Setting it by hand keeps the tests independent of
        // the file named above.
        generator->prototype = std::make_unique<FakeMissile>();
        // Replaces the interval drawn at construction, so that a frame of 0.1 s is exactly one
        // shot.
        generator->interval = 0.1f;
        generators.Add(generator);
        // Set after Add, because a generator just added here counts as out of view until told
        // otherwise.
        generator->visible = inView ? 2 : 0;
        return generator;
    }
    size_t Missiles() { return static_cast<size_t>(location.dynamicObjects->CountByKind(0)); }

    // The base class's location is constructed before this member, so the list already exists when
    // the reference is bound.
    MissileGeneratorList& generators = *location.missileGenerators;
    int baseline = 0;
};

// Made without the random table, intervals still fall between 0.1 and 0.3 s (never 0, which would
// make the remainder NaN); two equal points make a strip of one point, not of NaN corners.
TEST_F(GeneratorTest, NewIntervalsArePositiveAndAStripOfEqualPointsIsAPoint) {
    for (int i = 0; i < 20; ++i) {
        MissileGenerator generator;
        FieldEffect field;
        EXPECT_GE(generator.interval, 0.1f);
        EXPECT_LE(generator.interval, 0.3f);
        EXPECT_GE(field.interval, 0.1f);
        EXPECT_LE(field.interval, 0.3f);
    }
    MissileGenerator generator;
    generator.Setup({5.0f, 1.0f, 7.0f}, {5.0f, 1.0f, 7.0f}, "missiles\\none.mis", 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    EXPECT_EQ(generator.range, 0.0f);
    EXPECT_EQ(generator.boxMin.x, 5.0f);
    EXPECT_EQ(generator.boxMax.z, 7.0f);
}

TEST_F(GeneratorTest, OffScreenGeneratorDiesWithoutShooting) {
    Generator(false);
    // 60 frames of 0.1 s make 6 s, a little more than the life of 5 s. The fixed bound also ends
    // the loop if the generator never goes away.
    for (int i = 0; i < 60 && !generators.items.empty(); ++i) generators.Update(0.1f);
    EXPECT_TRUE(generators.items.empty());  // its 5 s of life are over
    EXPECT_TRUE(launches.empty());
}

TEST_F(GeneratorTest, ALongFrameGivesOneShotAndKeepsTheRest) {
    MissileGenerator* generator = Generator();
    // 0.45 s holds four whole intervals of 0.1 s, yet one shot is made. The other three are
    // dropped and only the remainder of 0.05 s carries over, so a slow frame causes no burst
    // later.
    generators.Update(0.45f);
    EXPECT_EQ(launches.size(), 1u);
    EXPECT_NEAR(generator->elapsed, 0.05f, 1e-4f);
    ASSERT_EQ(Missiles(), 1u);
    auto* shot = static_cast<FakeMissile*>(location.dynamicObjects->objects[0]);
    // The 7 given to Setup reaches the clone, whose prototype was never given a damage here.
    EXPECT_EQ(shot->damage, 7.0f);
    EXPECT_EQ(shot->targetMask, 16u);
    EXPECT_EQ(shot->updateFlags & 3, 3);
    EXPECT_EQ(shot->location, &location);
}

TEST_F(GeneratorTest, AShotThatDoesNotLaunchIsDeleted) {
    Generator();
    launchAnswer = false;
    generators.Update(0.1f);
    EXPECT_EQ(launches.size(), 1u);
    EXPECT_EQ(Missiles(), 0u);
    // The clone was made and asked to launch, then deleted: one live object more than at the
    // start, not two.
    EXPECT_EQ(liveMissiles, baseline + 1);  // the prototype only
}

// The target actor must live and stand within range of the first point and half the height.
TEST_F(GeneratorTest, AimedShotsNeedALivingTargetInReach) {
    struct Case {
        const char* what;
        Vec3 at;
        bool dead;
        bool shot;
    };
    // With a range of 200, the first target is about 150.3 away and 10 up, so it passes. The third
    // is 230 away. The last is only about 58 away, so it is its height of 30 that rules it out.
    for (const Case& c : {Case{"in reach", {150.0f, 10.0f, 0.0f}, false, true},
                          Case{"dead", {150.0f, 0.0f, 0.0f}, true, false},
                          Case{"beyond range", {0.0f, 0.0f, 230.0f}, false, false},
                          Case{"above half the height", {50.0f, 30.0f, 0.0f}, false, false}}) {
        SCOPED_TRACE(c.what);
        launches.clear();
        // Removes the previous case's generator, which would otherwise shoot in this case as well.
        generators.Destroy();
        // Place takes x, z and then the height, so y goes last.
        FakeActor* target = Place(c.at.x, c.at.z, c.at.y);
        target->dead = c.dead;
        MissileGenerator* generator = Generator();
        generator->aimAtActor = 1;
        generator->targetId = target->id;
        generators.Update(0.1f);
        ASSERT_EQ(launches.size(), c.shot ? 1u : 0u);
        if (c.shot) {
            EXPECT_EQ(launches[0].x, c.at.x);
        }
        // Takes away this case's actor and any shot, so the next case starts with an empty
        // location. The target pointer is dead from here on.
        location.dynamicObjects->Clear();
    }
}

TEST_F(GeneratorTest, ByTypeShotsPickAnObjectOfTheMaskOrNone) {
    MissileGenerator* generator = Generator();
    generator->aimByType = 1;
    // Nothing is placed yet, so the interval passes without a launch.
    generators.Update(0.1f);
    EXPECT_TRUE(launches.empty());
    FakeActor* a = Place(50.0f, 0.0f);
    FakeActor* b = Place(100.0f, 0.0f);
    for (int i = 0; i < 20; ++i) generators.Update(0.1f);
    ASSERT_EQ(launches.size(), 20u);
    int atA = 0;
    for (const Vec3& aim : launches) atA += aim.x == a->position.x ? 1 : 0;
    // A choice that always fell on the same actor would give 0 or 20; anything between shows that
    // both were picked.
    EXPECT_GT(atA, 0);
    EXPECT_LT(atA, 20);
    (void)b;
}

TEST_F(GeneratorTest, ThunderDamagesItsTargetOncePerShotWithoutABoltFile) {
    FakeActor* target = Place(100.0f, 0.0f);
    auto* thunder = new ThunderMissileGenerator;
    thunder->Setup({0.0f, 0.0f, 0.0f}, {200.0f, 0.0f, 0.0f}, "fx\\missing.fx", 12.0f, target->id);
    thunder->aimAtActor = 1;
    // Three bolts are asked for so that damage dealt per bolt would show as three entries instead
    // of one.
    thunder->boltCount = 3;
    thunder->interval = 0.1f;
    generators.Add(thunder);
    thunder->visible = 2;
    generators.Update(0.1f);
    EXPECT_EQ(target->damageTaken, std::vector<float>{12.0f});
    // Out of view, another full interval passes without damage.
    thunder->visible = 0;
    generators.Update(0.1f);
    EXPECT_EQ(target->damageTaken.size(), 1u);
}

// Bolts only while in view, as many as asked per shot; after a reload (the count is not saved) one.
TEST_F(GeneratorTest, ThunderBoltsPerShotBeforeAndAfterAReload) {
    DataFolder data;
    // The file has to exist before Setup, which loads the bolt effect from it.
    data.Write("data\\fx\\bolt.glow", "(size 3)\n");
    FakeActor* target = Place(100.0f, 0.0f);
    auto* thunder = new ThunderMissileGenerator;
    thunder->Setup({0.0f, 0.0f, 0.0f}, {200.0f, 0.0f, 0.0f}, "data\\fx\\bolt.glow", 1.0f, target->id);
    ASSERT_NE(thunder->boltEffect, nullptr);
    thunder->aimAtActor = 1;
    thunder->boltCount = 3;
    thunder->interval = 0.1f;
    generators.Add(thunder);
    EffectList& effects = *location.effects;
    generators.Update(0.1f);  // out of view
    EXPECT_TRUE(effects.instances.empty());
    thunder->visible = 2;
    generators.Update(0.1f);
    EXPECT_EQ(effects.instances.size(), 3u);

    TestChunkWriter writer;
    // The generator's own WriteState and ReadState are called without the list's help, so the
    // enclosing list is opened by hand.
    writer.BeginList("misG", 0);
    thunder->WriteState(writer);
    writer.EndList(false);
    ChunkTree tree = writer.Take();
    auto* read = new ThunderMissileGenerator;
    ChunkReader reader(tree.get());
    read->ReadState(reader);
    // The old generator must go first, or it would add its three bolts to the next shot.
    generators.Destroy();
    generators.Add(read);
    read->visible = 2;
    generators.Update(0.1f);
    // The three bolts of the first shot are still there, and the reloaded generator adds its
    // single one: 3 + 1 = 4.
    EXPECT_EQ(effects.instances.size(), 4u);
    // Aiming and target were not set again after reading, so this second hit shows that both came
    // through the save.
    EXPECT_EQ(target->damageTaken.size(), 2u);
    effects.Clear();
}

TEST_F(GeneratorTest, RemovalsByNameAndByTheRestart) {
    for (const char* name : {"a", "b", "a"}) {
        MissileGenerator* generator = Generator();
        generator->name = name;
        generator->fromAction = name[0] == 'b';
    }
    // The name is shared by two generators and both must go; stopping at the first match would
    // leave two items.
    generators.RemoveByName("a");
    ASSERT_EQ(generators.items.size(), 1u);
    EXPECT_EQ(*generators.items[0]->name, "b");
    generators.RemoveActionMade();
    EXPECT_TRUE(generators.items.empty());
}

// A generator's victim whose death events remove every generator: the walk finishes safely.
TEST_F(GeneratorTest, RemovalDuringAShotWaitsForTheWalk) {
    FakeActor* target = Place(100.0f, 0.0f);
    // Runs inside TakeDamage, while Update is still walking the list. Deleting the shooting
    // generator at this point would leave the walk on freed memory.
    target->onDamage = [&] { generators.RemoveByName("storm"); };
    for (int i = 0; i < 2; ++i) {
        auto* thunder = new ThunderMissileGenerator;
        thunder->Setup({0.0f, 0.0f, 0.0f}, {200.0f, 0.0f, 0.0f}, "fx\\missing.fx", 1.0f, target->id);
        thunder->aimAtActor = 1;
        thunder->interval = 0.1f;
        thunder->name = "storm";
        generators.Add(thunder);
        thunder->visible = 2;
    }
    generators.Update(0.1f);
    EXPECT_TRUE(generators.items.empty());
    EXPECT_EQ(target->damageTaken.size(), 1u);  // the second was removed before its turn
}

// --- saved state through the location ---

class GeneratorSaveTest : public GeneratorTest {
protected:
    // The location writes its state into a list that is already open, so one is wrapped around it.
    // The returned tree owns the chunks, and pointers from Find are valid only while it lives.
    ChunkTree WriteLocation(Location& from) {
        TestChunkWriter writer;
        writer.BeginList("trn", 0);
        from.WriteSaveState(writer);
        writer.EndList(false);
        return writer.Take();
    }
    // Looks at direct children only and returns the first match, or null if the tag is absent.
    static const Chunk* Find(const Chunk* list, const char* tag) {
        for (uint32_t i = 0; i < list->Count(); ++i)
            if (list->Child(i)->tag == FieldTag(tag)) return list->Child(i);
        return nullptr;
    }
};

TEST_F(GeneratorSaveTest, EmptyListWritesNoChunk) {
    ChunkTree tree = WriteLocation(location);
    EXPECT_EQ(Find(tree.get(), "misG"), nullptr);
    EXPECT_EQ(Find(tree.get(), "damF"), nullptr);
}

TEST_F(GeneratorSaveTest, RoundTripKeepsPointsTimesAndTargetWithNewIds) {
    // Must come before the read, which makes the plain generator's missile through this registered
    // kind.
    DynamicObjectManager::RegisterKind("MISSILE", MakeMissileKind);
    MissileGenerator* plain = Generator();
    plain->life = 2.5f;
    plain->elapsed = 0.04f;
    plain->speed = 300.0f;
    plain->spread = 5.0f;
    plain->name = "gate";
    plain->immortal = 1;
    plain->aimByType = 1;
    plain->targetMask = 0x400C0000;
    auto* thunder = new ThunderMissileGenerator;
    thunder->Setup({10.0f, 0.0f, 10.0f}, {90.0f, 5.0f, 40.0f}, "fx\\bolt.fx", 30.0f, 4);
    thunder->aimAtActor = 1;
    thunder->fromAction = 1;
    thunder->interval = 0.6f;
    generators.Add(thunder);
    ChunkTree first = WriteLocation(location);
    const Chunk* list = Find(first.get(), "misG");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 2u);

    Location copy;
    copy.frameNumber = 0;  // a different frame: the state is applied
    // Ids are given out anew on reading, starting here: the thunder generator, read second, gets
    // 6. The target id of 4 is kept as saved.
    copy.missileGenerators->nextId = 5;
    // Reset just before reading, so the count covers this one read.
    missileKindMade = 0;
    ChunkReader reader(first.get());
    copy.ReadSaveState(reader);
    // Only the plain generator makes a missile again from its file; the bolt file is no missile.
    EXPECT_EQ(missileKindMade, 1);
    ASSERT_EQ(copy.missileGenerators->items.size(), 2u);
    MissileGenerator* readThunder = copy.missileGenerators->items[1];
    MissileGenerator* readPlain = copy.missileGenerators->items[0];
    ASSERT_EQ(readThunder->TypeTag(), MissileGenerator::kTypeThunder);
    EXPECT_EQ(readThunder->id, 6);
    EXPECT_EQ(readThunder->interval, 0.6f);
    EXPECT_EQ(readThunder->targetId, 4);
    EXPECT_EQ(readThunder->point2.z, 40.0f);
    EXPECT_EQ(readPlain->life, 2.5f);
    EXPECT_EQ(readPlain->elapsed, 0.04f);
    // The distance between the two saved points, (0,0,0) and (200,0,0).
    EXPECT_EQ(readPlain->range, 200.0f);
    EXPECT_EQ(*readPlain->name, "gate");

    // Read twice, the order is the first one again and so is the tree, ids aside.
    Location again;
    again.frameNumber = 0;
    ChunkTree second = WriteLocation(copy);
    ChunkReader secondReader(second.get());
    again.ReadSaveState(secondReader);
    ChunkTree third = WriteLocation(again);
    // Comparing whole dumps also covers fields not checked one by one above, such as speed, spread
    // and the target mask.
    EXPECT_EQ(Dump(Find(third.get(), "misG")), Dump(list));
}

TEST_F(GeneratorSaveTest, UnsafeFileAndBadIntervalAreRefused) {
    TestChunkWriter writer;
    writer.BeginList("misG", 0);
    // Two entries differ only in their interval, the first of the three times: the one with 0 is
    // refused, the one with 0.3 is kept.
    for (float interval : {0.0f, 0.3f}) {
        writer.BeginList("mgen", 0);
        writer.AddInt("type", MissileGenerator::kTypeMissile);
        writer.AddString("fnme", "../../etc/passwd");
        writer.AddFloats(3, "time", interval, 1.0f, 0.0f);
        writer.EndList(false);
    }
    writer.BeginList("mgen", 0);
    // A type that matches no generator; its entry is skipped without stopping the read.
    writer.AddInt("type", 0x1234);
    writer.EndList(false);
    writer.EndList(false);
    ChunkTree tree = writer.Take();
    generators.ReadSave(tree.get());
    ASSERT_EQ(generators.items.size(), 1u);
    // The path climbs out of its folder, so the name is dropped and no prototype is made, but the
    // generator itself stays.
    EXPECT_FALSE(generators.items[0]->missileFile.has_value());
    EXPECT_EQ(generators.items[0]->prototype, nullptr);
}

}  // namespace
}  // namespace level_fields
