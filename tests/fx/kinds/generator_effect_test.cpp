// The generator: when its entries spawn, the walk that stops at a spent or unloadable entry, where
// the spawned instances are placed and set down, the modifiers they take, and how the generator
// finishes, draws and lets go of its library entries.

#include <cmath>

#include "fx/fx_instance_fixture.h"
#include "fx/kinds/generator_effect.h"
#include "fx/kinds/glow_effect.h"
#include "support/log_capture.h"
#include "game/session/game_session.h"
#include "level/navigation_map.h"
#include "support/nav_quads.h"
#include "support/terrain_shape.h"

namespace {

// Make() builds and starts a generator, SpawningUpdates() runs it and tells in which updates it
// spawned, and PositionOf() reads where an instance landed. The counts rest on spawned.serial,
// which rises with each spawn and keeps its value when instances end, while tracked holds the
// instances themselves.
class GeneratorTest : public FxListTest {
protected:
    void SetUp() override {
        FxListTest::SetUp();
        gameSession.currentLocation = &location;
        // A life of 10 s outlasts the longest run here, 40 updates of 0.125 s or 5 s, so these
        // instances do not end by themselves. The file asks to be fitted to the terrain, which
        // lets a test see that the generator switches this off on what it spawns.
        File("long.fx", "(dyn (life 10))(fitToTrn 1)");
        File("f.flash", "(move 10 0.25)");  // runs three updates of 0.125 s, ends on the fourth
    }
    void TearDown() override {
        // The generator goes first, since its instances stand in the location that is withdrawn
        // next.
        gen.reset();
        gameSession.currentLocation = nullptr;
        FxListTest::TearDown();
    }

    // A started generator of the keys, hosted by the fixture's object.
    GeneratorEffect& Make(const std::string& keys) {
        // The old generator is destroyed before the new one is made, so that its instances and its
        // uses of the library do not overlap with those of its successor.
        gen.reset();
        gen = std::make_unique<GeneratorEffect>();
        gen->owner = &host;
        EXPECT_TRUE(Load(*gen, "g.gen", keys));
        gen->Start();
        // 0.125 is an exact binary fraction, so sums of steps compare exactly with intervals such
        // as 0.5.
        frameTime = 0.125;
        return *gen;
    }
    // The updates (from 1) in which something was spawned.
    std::vector<int> SpawningUpdates(int updates) {
        std::vector<int> at;
        for (int u = 1; u <= updates; ++u) {
            const int before = gen->spawned.serial;
            gen->Update();
            if (gen->spawned.serial > before) at.push_back(u);
        }
        return at;
    }
    Vec3 PositionOf(size_t record) {
        Vec3 at;
        gen->tracked[record].instance->GetPosition(at);
        return at;
    }

    std::unique_ptr<GeneratorEffect> gen;
};

TEST_F(GeneratorTest, EntriesSpawnWhenTheirIntervalHasPassedWhileTheLifeLasts) {
    // An entry spawns at once and then waits until more than its interval has passed. With 0.5 s
    // four steps only equal it and the fifth exceeds it, so 1 is followed by 6. The default of 1 s
    // needs nine steps. With 0.125 s it is every second update, and the one due at 5 is missing
    // because the life of 0.5 s is used up by then.
    const struct {
        const char* keys;
        std::vector<int> spawns;
    } cases[] = {
        {"(immortal 1)(fx (FileName data\\fx\\long.fx)(interval 0.5))", {1, 6, 11}},
        {"(immortal 1)(fx (FileName data\\fx\\long.fx))", {1, 10}},  // 1 s without "interval"
        {"(life 0.5)(fx (FileName data\\fx\\long.fx)(interval 0.125))", {1, 3}},
        {"(life 0)(immortal 0)(fx (FileName data\\fx\\long.fx))", {}},
    };
    for (const auto& c : cases) {
        Make(c.keys);
        EXPECT_EQ(SpawningUpdates(12), c.spawns) << c.keys;
    }
    Make("(life 0)(immortal 0)(fx (FileName data\\fx\\long.fx))");
    EXPECT_FALSE(gen->Update()) << "nothing spawned: finished at its first update";

    Make("(immortal 1)(fx (FileName data\\fx\\long.fx))");
    gen->owner = nullptr;
    EXPECT_FALSE(gen->Update()) << "no owner location: finished at once";
    EXPECT_EQ(gen->spawned.serial, 0);
}

TEST_F(GeneratorTest, FinishesWhenNoSpawnedInstanceIsLeft) {
    Make("(immortal 1)(fx (FileName data\\fx\\f.flash)(interval 0.5))");
    // The flash is spawned in the first update and first moves in the second. It runs in updates 2
    // to 4 and ends in the fifth, one before the next spawn would be due at the sixth.
    EXPECT_TRUE(gen->Update());
    EXPECT_TRUE(gen->Update());
    EXPECT_TRUE(gen->Update());
    EXPECT_TRUE(gen->Update());
    EXPECT_FALSE(gen->Update()) << "the flash has ended, before the next spawn";
    EXPECT_EQ(gen->spawned.serial, 1);

    // An interval shorter than the step lets the entry spawn in each update.
    Make("(immortal 1)(fx (FileName data\\fx\\f.flash)(interval 0.1))");
    gen->Update();
    gen->Update();
    ASSERT_EQ(gen->tracked.size(), 2u);
    // Stop reaches the instances but does not cut a flash short. The second one has not been
    // updated yet, so it takes three more updates that return true, and the fourth ends the
    // generator.
    gen->Stop();
    for (const auto& record : gen->tracked) EXPECT_FALSE(record.instance->effect->IsRunning());
    int updates = 0;
    while (gen->Update()) ++updates;
    EXPECT_EQ(updates, 3) << "finished with the last instance; nothing spawned after Stop";
    EXPECT_EQ(gen->spawned.serial, 2);
    EXPECT_TRUE(gen->spawned.instances.empty());
}

TEST_F(GeneratorTest, TheWalkStopsAtASpentOrUnloadableEntry) {
    // The entries are visited from the last to the first. In update 1 both spawn. From update 2 on
    // the walk meets the spent last entry and ends there, before it gets to the first.
    Make("(immortal 1)(fx (FileName data\\fx\\long.fx)(interval 0.1))"
         "(fx (FileName data\\fx\\long.fx)(generateOnce 1))");
    EXPECT_EQ(SpawningUpdates(4), (std::vector<int>{1})) << "the spent later entry stops the earlier one";
    EXPECT_EQ(gen->spawned.serial, 2);

    LogCapture log;
    Make("(immortal 1)(fx (FileName data\\fx\\long.fx)(interval 0.1))(fx (FileName data\\fx\\none.fx))"
         "(fx (FileName /tmp/long.fx))(fx (FileName data\\fx\\long.fx)(interval 0.1))");
    SpawningUpdates(3);
    // The last entry spawns in each of the three updates. The walk then meets the third entry,
    // which has no effect, so the loadable first entry is not reached at all.
    EXPECT_EQ(gen->spawned.serial, 3) << "only the last entry, before the walk meets one without an effect";
    EXPECT_NE(log.Text().find("data\\fx\\g.gen: effect \"data\\fx\\none.fx\" does not load"), std::string::npos)
        << log.Text();
    EXPECT_NE(log.Text().find("\"/tmp/long.fx\" lies outside the data folders"), std::string::npos) << log.Text();
}

TEST_F(GeneratorTest, RandomPlacesAreWholeOffsetsSetDownOnALevelOrTheTerrain) {
    // A grid over -300 .. 300 whose navigation cell from (100, 200) to (125, 225) holds a walkable
    // level at 45.
    ASSERT_TRUE(ShapeTerrain(location, 12, 12, [](float, float) { return 7.0f; }));
    ASSERT_NE(PlaceNavQuad(location, Vec3{112.5f, 45, 212.5f}), nullptr);
    // The range of 20.5 is cut to whole offsets of at most 20, and the interval is below the step,
    // which gives one instance in each of the 40 updates.
    Make("(immortal 1)(fx (FileName data\\fx\\long.fx)(interval 0.01)(randomPos 20.5)(fitToTrn 1))");
    gen->SetPosition(Vec3{112.5f, 50, 212.5f});
    SpawningUpdates(40);
    ASSERT_EQ(gen->tracked.size(), 40u);
    int onLevel = 0, offCentre = 0;
    for (size_t i = 0; i < gen->tracked.size(); ++i) {
        const Vec3 at = PositionOf(i);
        const float dx = at.x - 112.5f, dz = at.z - 212.5f;
        EXPECT_EQ(dx, std::trunc(dx));
        EXPECT_EQ(dz, std::trunc(dz));
        EXPECT_LE(std::fabs(dx), 20.0f);
        EXPECT_LE(std::fabs(dz), 20.0f);
        // The cell is 25 wide and the generator stands in its middle, 12.5 from each edge. A whole
        // offset of 12 is still inside and 13 is outside.
        const bool inCell = std::fabs(dx) <= 12.0f && std::fabs(dz) <= 12.0f;
        EXPECT_EQ(at.y, inCell ? 45.0f : 7.0f) << "the walkable level in its cell, else the terrain";
        onLevel += inCell;
        offCentre += dx != 0 || dz != 0;
    }
    EXPECT_GT(onLevel, 0);
    // The places are random, so the bound is loose: an offset of 0 on both axes is rare, and 30 of
    // 40 leaves ample room.
    EXPECT_GT(offCentre, 30);
    const Vec3 before = PositionOf(0);
    gen->SetPosition(Vec3{0, 0, 0});
    EXPECT_TRUE(Near(PositionOf(0), before)) << "randomly placed instances stay where they are";
}

TEST_F(GeneratorTest, TheSecondPointMovesByOneDrawAlongEveryAxis) {
    Make("(immortal 1)(fx (FileName data\\fx\\long.fx)(interval 0.01)(randomPos2 5))");
    gen->SetPosition(Vec3{100, 50, 200});
    SpawningUpdates(20);
    ASSERT_EQ(gen->tracked.size(), 20u);
    int moved = 0;
    for (size_t i = 0; i < gen->tracked.size(); ++i) {
        const Vec3 end = PositionOf(i);  // the end point is where the plain effect stands
        // The draw is taken from x and then compared with the other two axes, so three separate
        // draws would fail almost at once.
        const float d = end.x - 100;
        EXPECT_EQ(d, std::trunc(d));
        EXPECT_LE(std::fabs(d), 5.0f);
        EXPECT_EQ(end.z - 200, d) << "z takes the same draw as x";
        EXPECT_EQ(end.y - 50, d) << "y takes the same draw as x";
        moved += d != 0;
    }
    EXPECT_GT(moved, 10);
}

TEST_F(GeneratorTest, StreightKeepsTheHeightAndOwnPlacesFollowTheGenerator) {
    ASSERT_TRUE(ShapeTerrain(location, 2, 2, [](float, float) { return 7.0f; }));
    // The first entry moves the whole instance and the second only its end point. Both ask to be
    // set down, and only the first is held at the generator's height by "streight".
    Make("(streight 1)(immortal 1)(fx (FileName data\\fx\\long.fx)(randomPos 20)(fitToTrn 1))"
         "(fx (FileName data\\fx\\long.fx)(randomPos2 5)(fitToTrn 1))");
    gen->SetPosition(Vec3{100, 50, 200});
    gen->Update();
    ASSERT_EQ(gen->tracked.size(), 2u);
    // The walk runs from the last entry: its instance is first.
    const Vec3 end = PositionOf(0);
    EXPECT_LE(std::fabs(end.x - 100), 5.0f);
    EXPECT_EQ(end.y, 7.0f) << "a second point is set down whatever streight says";
    EXPECT_EQ(PositionOf(1).y, 50.0f) << "streight keeps the generator's height";
    // The effect's own file sets this to 1. It has to be off in the instance, or the height chosen
    // by the generator could be changed again.
    for (const auto& record : gen->tracked) EXPECT_EQ(record.instance->effect->fitToTrn, 0);

    gen->SetPosition(Vec3{1, 2, 3});
    EXPECT_TRUE(Near(PositionOf(0), Vec3{1, 2, 3})) << "an instance at the generator's own place follows it";
    EXPECT_FALSE(Near(PositionOf(1), Vec3{1, 2, 3}));
}

TEST_F(GeneratorTest, ModifiersGivenBeforeSpawningReachLaterEffects) {
    Make("(immortal 1)(fx (FileName data\\fx\\long.fx)(interval 0.2))");
    // Modifiers are set by bit and read by index: bit 2 is index 1 and bit 1 is index 0.
    gen->SetModifier(2, 1.5f);
    gen->SetModifier(1, 3.0f);
    gen->Update();
    // The reference is to the effect, not to the record, so it stays valid when tracked grows with
    // the next spawn.
    const Effect& first = *gen->tracked[0].instance->effect;
    EXPECT_EQ(first.ModifierValue(1), 1.5f);
    EXPECT_EQ(first.ModifierValue(0), 3.0f);
    EXPECT_EQ(gen->ModifierValue(1), 1.5f) << "the generator keeps its own too";
    gen->SetModifier(2, 0.5f);
    // The interval of 0.2 s lies between one step and two, so the second of these updates brings
    // the next spawn.
    SpawningUpdates(2);
    ASSERT_EQ(gen->tracked.size(), 2u);
    EXPECT_EQ(gen->tracked[1].instance->effect->ModifierValue(1), 0.5f);
    EXPECT_EQ(first.ModifierValue(1), 1.5f) << "what was spawned before keeps its value";
}

TEST_F(GeneratorTest, DrawsItsInstancesInTheirGroupsAndLetsGoOfItsEntries) {
    File("s.glow", "(size 10)");
    // The long interval keeps the second update from spawning again, so exactly one instance is
    // there to look at.
    Make("(immortal 1)(fx (FileName data\\fx\\s.glow)(interval 5))");
    EXPECT_EQ(gen->renderGroups, GlowEffect::kRenderGroups) << "the groups of the entries' effects";
    EffectLibraryEntry* entry = gen->generators[0]->effect;
    ASSERT_NE(entry, nullptr);
    gen->Update();
    gen->Update();
    ASSERT_EQ(gen->tracked.size(), 1u);
    EffectInstance* instance = gen->tracked[0].instance;
    EXPECT_EQ(instance->location, &location) << "the current location";
    EXPECT_EQ(instance->listener, gen.get());
    auto* glow = static_cast<GlowEffect*>(instance->effect.get());
    frameTime = 0.1;
    // As the sign of a draw, fadeInPass[0] must still be 0 after a render for a group the glow is
    // not in.
    gen->Render(8, 0);
    EXPECT_EQ(glow->fadeInPass[0], 0.0f);
    gen->Render(GlowEffect::kRenderGroups, 0);
    EXPECT_GT(glow->fadeInPass[0], 0.0f);

    // A clone counts as a further user of the same entry and does not load the effect anew.
    const int uses = entry->uses;
    std::unique_ptr<Effect> clone = gen->Clone();
    EXPECT_EQ(entry->uses, uses + 1);
    EXPECT_TRUE(static_cast<GeneratorEffect*>(clone.get())->tracked.empty()) << "nothing spawned is copied";
    clone.reset();
    // With the last user gone the library drops the entry, so the pointer entry must not be used
    // after this.
    gen.reset();
    EXPECT_TRUE(effectLibrary.entries.empty()) << "the instances and the entries' uses are gone";
}

}  // namespace
