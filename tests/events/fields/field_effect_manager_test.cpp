// The field manager on a small location: ticks and phases, precedence of overlapping fields,
// healing, removals by name and by the behaviour manager's restart, changes made by a tick's own
// victims, and the "damF" save.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/fields/field_effect_manager.h"
#include "events/fields/missile_generator_list.h"
#include "events/fields/field_tags.h"
#include "foundation/formats/chunk_reader.h"
#include "events/level_fields_fixture.h"
#include "models/test_level_object.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"
#include "support/chunk_tree.h"

namespace level_fields {
namespace {

// A saved kind with a square box of half-width radius around its centre.
class SquareField : public FieldEffect {
public:
    SquareField(Vec3 centre = {0.0f, 0.0f, 0.0f}, float halfWidth = 50.0f, float damagePerSecond = 10.0f) {
        position = centre;
        radius = halfWidth * 1.5f;
        damage = damagePerSecond;
        interval = 0.1f;
        life = 5.0f;
        Shape();
    }
    void Shape() {
        const float half = radius / 1.5f;
        boxMin = {position.x - half, position.y - 50.0f, position.z - half};
        boxMax = {position.x + half, position.y + 50.0f, position.z + half};
    }
    int32_t TypeTag() override { return static_cast<int32_t>(FieldTag("sqre")); }
    void ReadState(ChunkReader& reader) override {
        FieldEffect::ReadState(reader);
        Shape();
    }
};

FieldEffect* CreateSquare(int32_t tag) {
    return tag == static_cast<int32_t>(FieldTag("sqre")) ? new SquareField : nullptr;
}

class FieldManagerTest : public LevelFieldsTest {
protected:
    FieldEffectManager& fields = *location.damageFields;
    // Gathers exactly one interval on the next update of a field.
    static void Ready(FieldEffect* field) { field->elapsed = field->interval; }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (FieldEffect* field : fields.items) names.push_back(field->name.value_or("-"));
        return names;
    }
};

TEST_F(FieldManagerTest, LifeAtZeroTicksBelowZeroStopsAndAnUnseenFieldGoesAtOnce) {
    FakeActor* actor = Place(0.0f, 0.0f);
    auto* field = new SquareField;
    field->life = 0.0f;
    fields.Add(field);
    ASSERT_EQ(field->phase, FieldEffect::kRunning);  // no pieces: running at once
    Ready(field);
    fields.Update(0.0f);
    EXPECT_EQ(actor->damageTaken.size(), 1u);
    fields.Update(0.01f);  // below 0: the stop begins, no tick
    EXPECT_EQ(field->phase, FieldEffect::kStopping);
    EXPECT_EQ(actor->damageTaken.size(), 1u);
    ASSERT_EQ(fields.items.size(), 1u);
    fields.Update(0.01f);  // not visible: removed as soon as it stops
    EXPECT_TRUE(fields.items.empty());
}

TEST_F(FieldManagerTest, ImmortalFieldStopsOnTheUpdateAfterStopByName) {
    auto* field = new SquareField;
    field->immortal = 1;
    field->life = 0.0f;
    field->name = "wall";
    fields.Add(field);
    for (int i = 0; i < 20; ++i) fields.Update(0.5f);
    ASSERT_EQ(fields.items.size(), 1u);
    EXPECT_EQ(field->phase, FieldEffect::kRunning);
    fields.StopByName("wall");
    EXPECT_EQ(field->life, -1.0f);
    fields.RemoveByName("wall");  // the name is gone: nothing is removed
    ASSERT_EQ(fields.items.size(), 1u);
    fields.Update(0.01f);
    EXPECT_EQ(field->phase, FieldEffect::kStopping);
    fields.Update(0.01f);
    EXPECT_TRUE(fields.items.empty());
}

TEST_F(FieldManagerTest, ATickActsForTheWholeIntervalsAndKeepsTheRest) {
    FakeActor* actor = Place(0.0f, 0.0f);
    auto* field = new SquareField;
    field->damageKind = 2;
    fields.Add(field);
    fields.Update(0.35f);  // three intervals of 0.1
    ASSERT_EQ(actor->damageTaken.size(), 1u);
    EXPECT_NEAR(actor->damageTaken[0], 3.0f, 1e-4f);
    EXPECT_NEAR(field->elapsed, 0.05f, 1e-4f);
    EXPECT_EQ(actor->lastKindBits, 256u);
}

// Of overlapping fields the stronger acts where both reach; of equal ones the newer; outside the
// newer's shape the older one acts.
TEST_F(FieldManagerTest, OverlappingFieldsActByPrecedence) {
    struct Case {
        float olderDamage, newerDamage;
        bool newerActsInShared;
    };
    for (const Case& c : {Case{10.0f, 10.0f, true}, Case{20.0f, 10.0f, false}, Case{10.0f, 10.00005f, true},
                          Case{10.0f, 20.0f, true}}) {
        SCOPED_TRACE(c.olderDamage);
        fields.Destroy();
        FakeActor* shared = Place(60.0f, 0.0f);
        FakeActor* olderOnly = Place(-40.0f, 0.0f);
        auto* older = new SquareField({0.0f, 0.0f, 0.0f}, 100.0f, c.olderDamage);
        auto* newer = new SquareField({120.0f, 0.0f, 0.0f}, 100.0f, c.newerDamage);
        fields.Add(older);
        fields.Add(newer);
        ASSERT_EQ(older->overlaps, std::vector<FieldEffect*>{newer});
        fields.Update(0.1f);
        ASSERT_EQ(shared->damageTaken.size(), 1u);
        EXPECT_NEAR(shared->damageTaken[0], (c.newerActsInShared ? c.newerDamage : c.olderDamage) * 0.1f, 1e-4f);
        ASSERT_EQ(olderOnly->damageTaken.size(), 1u);
        EXPECT_NEAR(olderOnly->damageTaken[0], c.olderDamage * 0.1f, 1e-4f);
        location.dynamicObjects->Remove(shared, true);
        location.dynamicObjects->Remove(olderOnly, true);
    }
}

// A tick of 0.1 s at 50% hit points and 20% belief a second: 5% of the maximum hit points and 2% of
// the maximum belief (25) for each object the field finds.
TEST_F(FieldManagerTest, HealingWithoutAffectAllHealsTheLivingHeroOncePerObjectFound) {
    FakeActor* hero = Place(400.0f, 400.0f);
    location.hero = hero;
    std::vector<FakeActor*> found = {Place(0.0f, 0.0f), Place(10.0f, 0.0f), Place(0.0f, 10.0f)};
    for (FakeActor* actor : {hero, found[0], found[1], found[2]}) {
        actor->hitPoints = 10.0f;
        actor->belief = 0.0f;
    }
    auto* field = new SquareField({0.0f, 0.0f, 0.0f}, 50.0f, 0.0f);
    field->healPercent = 50.0f;
    field->beliefPercent = 20.0f;
    fields.Add(field);
    fields.Update(0.1f);
    EXPECT_NEAR(hero->hitPoints, 25.0f, 1e-4f);
    EXPECT_NEAR(hero->belief, 1.5f, 1e-4f);
    for (FakeActor* actor : found) {
        EXPECT_EQ(actor->hitPoints, 10.0f);
        EXPECT_EQ(actor->belief, 0.0f);
        EXPECT_TRUE(actor->damageTaken.empty());
    }
    hero->dead = true;
    field->affectAll = 1;
    fields.Update(0.1f);
    EXPECT_NEAR(hero->hitPoints, 25.0f, 1e-4f);
    EXPECT_NEAR(hero->belief, 1.5f, 1e-4f);
    for (FakeActor* actor : found) {
        EXPECT_NEAR(actor->hitPoints, 15.0f, 1e-4f);
        EXPECT_NEAR(actor->belief, 0.5f, 1e-4f);
    }
    // Belief stays within its maximum; an actor without one gains none.
    found[0]->belief = 24.9f;
    found[1]->maxBelief = found[1]->belief = 0.0f;
    fields.Update(0.1f);
    EXPECT_EQ(found[0]->belief, found[0]->maxBelief);
    EXPECT_EQ(found[1]->belief, 0.0f);
}

TEST_F(FieldManagerTest, StatusMarksTheActorForTheNextTicksUnlessImmune) {
    FakeActor* actor = Place(0.0f, 0.0f);
    auto* field = new SquareField;
    field->moti = 0.5f;
    field->effectTime = 3.0f;
    fields.Add(field);
    fields.Update(0.1f);
    EXPECT_FLOAT_EQ(actor->statusTime, 0.4f);
    EXPECT_FLOAT_EQ(actor->timeScale, 0.5f);
    EXPECT_FLOAT_EQ(actor->timeScaleHold, 3.0f);
    // A slower actor is left as it is, with no status.
    actor->statusTime = 0.0f;
    actor->timeScale = 0.25f;
    fields.Update(0.1f);
    EXPECT_EQ(actor->statusTime, 0.0f);
    EXPECT_EQ(actor->damageTaken.size(), 2u);
}

// A tick's victim whose death events remove the field that hurts it, stop another and add a new
// one: the walk ends on the array it began with, and the changes hold afterwards.
TEST_F(FieldManagerTest, ChangesMadeDuringATickApplyAfterTheWalk) {
    FakeActor* actor = Place(0.0f, 0.0f);
    auto* older = new SquareField({0.0f, 0.0f, 0.0f}, 50.0f, 20.0f);
    older->name = "older";
    auto* newer = new SquareField({30.0f, 0.0f, 0.0f}, 50.0f, 10.0f);
    newer->name = "newer";
    fields.Add(older);
    fields.Add(newer);
    FakeActor* distant = Place(300.0f, 300.0f);
    actor->onDamage = [&] {
        fields.RemoveByName("older");
        fields.RemoveByName("newer");
        auto* added = new SquareField({300.0f, 0.0f, 300.0f});
        added->name = "added";
        fields.Add(added);
        EXPECT_FALSE(fields.AllowsAll({300.0f, 0.0f, 300.0f}));  // found before the walk ends
        actor->onDamage = nullptr;
    };
    fields.Update(0.1f);
    EXPECT_EQ(actor->damageTaken.size(), 1u);  // the removed newer field no longer ticks
    EXPECT_EQ(Names(), std::vector<std::string>{"added"});
    EXPECT_TRUE(fields.items[0]->overlaps.empty());
    EXPECT_EQ(fields.items[0]->id, 3);
    fields.Update(0.1f);
    EXPECT_EQ(distant->damageTaken.size(), 1u);
}

TEST_F(FieldManagerTest, RemovalsByNameAndByTheRestartKeepTheOthersInOrder) {
    const char* names[] = {"a", "b", "a", "c"};
    for (int i = 0; i < 4; ++i) {
        auto* field = new SquareField({100.0f * static_cast<float>(i), 0.0f, 0.0f});
        field->name = names[i];
        field->fromAction = i == 3 ? 1 : 0;
        fields.Add(field);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"c", "a", "b", "a"}));
    fields.RemoveByName("a");
    fields.RemoveByName("zzz");
    EXPECT_EQ(Names(), (std::vector<std::string>{"c", "b"}));
    EXPECT_TRUE(fields.items[0]->overlaps.empty() && fields.items[1]->overlaps.empty());
    fields.RemoveActionMade();
    EXPECT_EQ(Names(), (std::vector<std::string>{"b"}));
    EXPECT_FALSE(fields.AllowsAll({100.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(fields.AllowsAll({300.0f, 0.0f, 0.0f}));
}

// The view test on a Null device looking down -z from z = 600: a field in front puts its pieces on
// the frame's visible list, one behind the camera does not; a field removed in the frame takes its
// pieces off the list.
TEST_F(FieldManagerTest, ViewTestListsThePiecesOfFieldsInViewUntilTheyGo) {
    NullDevice device;
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, device.device.get()};
    ApplyPerspective(*device.device, {0.0f, 10.0f, 600.0f}, {0.0f, 0.0f, -1.0f}, 60.0f, 0.75f, 1.0f, 3000.0f);
    auto fieldAt = [&](float z, const char* name) {
        auto* field = new SquareField({0.0f, 0.0f, z});
        field->name = name;
        for (float x : {-20.0f, 20.0f}) field->AppendVisual({x, 0.0f, z}, std::make_unique<TestLevelObject>());
        fields.Add(field);
        return field;
    };
    FieldEffect* front = fieldAt(0.0f, "front");
    FieldEffect* behind = fieldAt(2000.0f, "behind");
    EXPECT_EQ(front->visible, 2);
    EXPECT_EQ(behind->visible, 0);
    fields.FlushPending();
    ASSERT_EQ(fields.drawables.size(), 2u);
    EXPECT_EQ(fields.drawables[0], front->pieces[0].get());
    EXPECT_EQ(front->pieces[0]->location, &location);
    fields.RemoveByName("front");
    EXPECT_TRUE(fields.drawables.empty());
}

// What the behaviour manager ends when an event call stops (by the names its actions gave) and
// when it restarts on entering the location (what actions made).
TEST_F(FieldManagerTest, TheBehaviourManagerStopsRemovesAndClears) {
    ActionDescriptor wall{"SetDamageField", nullptr, {}, {}};
    ActionDescriptor gate{"SetMissileGenerator", nullptr, {}, {}};
    BehaviourEvent event;
    for (auto [descriptor, index, name] : {std::tuple{&wall, 7, "wall"}, std::tuple{&gate, 8, "gate"}}) {
        auto* action = new BehaviourAction;
        action->descriptor = descriptor;
        action->in.resize(9);
        action->in[static_cast<size_t>(index)] = ActionParam(kParamString, nullptr, nullptr);
        action->in[static_cast<size_t>(index)].SetString(name);
        event.actions.push_back(action);
    }
    MissileGeneratorList& generators = *location.missileGenerators;
    auto addAll = [&] {
        auto* field = new SquareField;
        field->name = "wall";
        fields.Add(field);
        auto* made = new SquareField;
        made->fromAction = 1;
        fields.Add(made);
        auto* generator = new MissileGenerator;
        generator->name = "gate";
        generators.Add(generator);
        return field;
    };
    FieldEffect* named = addAll();
    location.behaviours->StopEventEffects(&event, true);
    EXPECT_EQ(named->life, -1.0f);  // stops through its phases
    EXPECT_EQ(fields.items.size(), 2u);
    EXPECT_TRUE(generators.items.empty());
    fields.Destroy();
    addAll();
    location.behaviours->StopEventEffects(&event, false);
    EXPECT_EQ(fields.items.size(), 1u);
    location.behaviours->Start();
    EXPECT_TRUE(fields.items.empty());
}

// Fields keep links into the walk network, which a cleared location rebuilds: they go with it.
TEST_F(FieldManagerTest, ClearingTheLocationDropsItsFieldsAndGenerators) {
    fields.Add(new SquareField);
    location.missileGenerators->Add(new MissileGenerator);
    location.Clear();
    EXPECT_TRUE(fields.items.empty());
    EXPECT_TRUE(location.missileGenerators->items.empty());
}

// --- saved state ---

class FieldSaveTest : public FieldManagerTest {
protected:
    void SetUp() override {
        FieldManagerTest::SetUp();
        fields.create = CreateSquare;
    }
    static ChunkTree Write(FieldEffectManager& manager) {
        TestChunkWriter writer;
        writer.BeginList("root", 0);
        manager.WriteSave(writer, "damF");
        writer.EndList(false);
        return writer.Take();
    }
};

TEST_F(FieldSaveTest, EmptyStoppingAndUnsavedFieldsWriteNothing) {
    EXPECT_EQ(Write(fields)->Count(), 0u);
    auto* stopping = new SquareField;
    fields.Add(stopping);
    stopping->BeginStop();
    auto* unsaved = new FieldEffect;  // TypeTag 0, as the growing area field
    fields.Add(unsaved);
    EXPECT_EQ(Write(fields)->Count(), 0u);  // "damF" left with no "fiel" is dropped
}

TEST_F(FieldSaveTest, RoundTripKeepsTimesAndKeysAndGivesNewIds) {
    auto* field = new SquareField({10.0f, 2.0f, -30.0f}, 40.0f, 12.5f);
    field->life = 3.25f;
    field->elapsed = 0.05f;
    field->interval = 0.2f;
    field->effectTime = 1.5f;
    field->healPercent = 4.0f;
    field->beliefPercent = 2.0f;
    field->affectAll = 1;
    field->moti = 0.5f;
    field->fxScale = 2.0f;
    field->layer = "frozen";
    field->fromAction = 1;
    field->name = "wall";
    field->immortal = 1;
    field->soundFile = "data\\sounds\\hum.wav";
    field->soundVolume = 0.3f;
    field->soundReach = 450.0f;
    field->soundPriority = 7;
    field->damageKind = 4;
    field->immunityBits = 2;
    field->ownerId = 9;
    field->targetMask = 0x0FF00000;
    fields.Add(new SquareField({500.0f, 0.0f, 0.0f}));
    fields.Add(field);
    ChunkTree first = Write(fields);

    FieldEffectManager copy(&location);
    copy.create = CreateSquare;
    copy.nextId = 10;
    ChunkReader reader(first.get());
    copy.ReadSave(reader.Current());
    ASSERT_EQ(copy.items.size(), 2u);
    FieldEffect* read = copy.items[1];  // read in array order, each put first
    EXPECT_EQ(read->id, 11);
    EXPECT_EQ(read->life, 3.25f);
    EXPECT_EQ(read->elapsed, 0.05f);
    EXPECT_EQ(read->interval, 0.2f);
    EXPECT_EQ(read->phase, FieldEffect::kRunning);  // started again
    // Each reading puts the fields in the opposite order: a second round gives the first tree back.
    FieldEffectManager again(&location);
    again.create = CreateSquare;
    ChunkTree second = Write(copy);
    ChunkReader secondReader(second.get());
    again.ReadSave(secondReader.Current());
    EXPECT_EQ(Dump(Write(again).get()), Dump(first.get()));
}

TEST_F(FieldSaveTest, BadIntervalsAndUnsafeNamesFromASaveAreRefused) {
    TestChunkWriter writer;
    writer.BeginList("damF", 0);
    for (float interval : {0.0f, -1.0f, std::nanf(""), 0.25f}) {
        writer.BeginList("fiel", 0);
        writer.AddInt("type", static_cast<int32_t>(FieldTag("sqre")));
        writer.AddFloats(4, "time", interval, 1.0f, 0.0f, 0.0f);
        writer.AddString("sndF", "/etc/passwd");
        writer.EndList(false);
    }
    writer.BeginList("fiel", 0);
    writer.AddInt("type", static_cast<int32_t>(FieldTag("none")));
    writer.EndList(false);
    writer.EndList(false);
    ChunkTree tree = writer.Take();
    fields.ReadSave(tree.get());
    ASSERT_EQ(fields.items.size(), 1u);
    EXPECT_EQ(fields.items[0]->interval, 0.25f);
    EXPECT_FALSE(fields.items[0]->soundFile.has_value());
}

}  // namespace
}  // namespace level_fields
