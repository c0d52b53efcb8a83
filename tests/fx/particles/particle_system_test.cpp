// Particle definitions as files give them: the key-frame tracks, the key lines and what is derived
// from them, emitter chains, copies that share their definitions, and the manager that shares one
// loaded prototype per file.

#include <gtest/gtest.h>

#include <string>

#include "support/data_folder.h"
#include "support/log_capture.h"
#include "fx/particles/particle_manager.h"
#include "fx/particles/particle_system.h"

namespace {

// Checks how the text of a particle file becomes tracks and derived numbers, and who shares the
// result afterwards. ParticleTrack is tested alone first, because the loader's key times, periods
// and lives rest on its rules. The fixture's tests then write a file, load it and follow the
// emitter chain through next to compare what each emitter got. The last tests follow one
// definition through Clone, Destroy and the manager by its reference and use counts. The manager
// is global state, so the fixture empties it after each test.
Vec3 V(float x, float y = 0.0f, float z = 0.0f) { return {x, y, z}; }

TEST(ParticleTrack, KeysAndInterpolation) {
    ParticleTrack empty;
    EXPECT_EQ(empty.Evaluate(100).x, 0.0f);

    ParticleTrack one;
    one.AddKey(200, V(7, 8, 9));
    // A single key holds at every time, before it as well as after it.
    for (int t : {-5, 0, 200, 5000}) EXPECT_EQ(one.Evaluate(t).y, 8.0f) << t;

    ParticleTrack track;
    track.AddKey(0, V(0, 10));
    track.AddKey(100, V(100, 20));
    track.AddKey(300, V(-100, 0));
    // Times outside the keys take the nearest key's value, and x and y are interpolated separately
    // between keys. At 299 the time is 199/200 of the way from 100 to 300, so x = 100 - 200 x
    // 0.995 = -99 and y = 20 - 20 x 0.995 = 0.1.
    const struct {
        int time;
        float x, y;
    } cases[] = {{-1, 0, 10}, {0, 0, 10}, {25, 25, 12.5f}, {100, 100, 20}, {200, 0, 10}, {299, -99, 0.1f}, {400, -100, 0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(track.Evaluate(c.time).x, c.x, 1e-5f) << c.time;
        EXPECT_NEAR(track.Evaluate(c.time).y, c.y, 1e-5f) << c.time;
    }

    // A time not after the last key's moves one millisecond behind it; twelve keys at most.
    ParticleTrack raised;
    raised.AddKey(0, V(1));
    raised.AddKey(0, V(2));
    // The raise goes by the last stored time, not the one asked for: 0 is stored, the second 0
    // becomes 1, and -50 becomes 2. Key times therefore strictly increase and no interval between
    // two keys has zero length.
    raised.AddKey(-50, V(3));
    EXPECT_EQ(raised.keys[1].time, 1);
    EXPECT_EQ(raised.keys[2].time, 2);
    // Nine more keys, at 30 to 110 ms, fill the track to twelve. The refused thirteenth must leave
    // both numNodes and lastIndex as they were.
    for (int i = 3; i < 12; ++i) EXPECT_TRUE(raised.AddKey(i * 10, V(0)));
    EXPECT_FALSE(raised.AddKey(1000, V(0)));
    EXPECT_EQ(raised.numNodes, 12);
    EXPECT_EQ(raised.lastIndex, 11);
    ParticleTrack top;
    // One millisecond behind this key would overflow a 32-bit time, so the key is refused although
    // the track has room.
    top.AddKey(INT32_MAX, V(1));
    EXPECT_FALSE(top.AddKey(0, V(2))) << "no later time exists";
}

class ParticleLoadTest : public testing::Test {
protected:
    // An entry left behind would answer a later Get for the same path with the old prototype
    // instead of the newly written file.
    void TearDown() override { particleManager.Clear(); }

    // Loads text written as data\fx\<name>.
    bool Load(ParticleSystem& system, const std::string& text, const std::string& name = "p.par") {
        data.Write("data\\fx\\" + name, text);
        return system.Load(("data\\fx\\" + name).c_str());
    }
    // Counts the system itself as well as those behind it, so the result is at least 1.
    static int Emitters(const ParticleSystem& system) {
        int n = 0;
        for (const ParticleSystem* e = &system; e; e = e->next.get()) ++n;
        return n;
    }

    DataFolder data;
};

TEST_F(ParticleLoadTest, KeyLinesFillTheirEmitter) {
    ParticleSystem system;
    ASSERT_TRUE(Load(system,
                     "// two emitters\r\n"
                     "generator the rest is ignored\r\n"
                     "genblend s 302 d 1\r\n"
                     "genaccel x 1.5 z -2 y -9.8\r\n"
                     "alpha t 0 f 0 a 255\n"
                     "alpha t 0 f 1F a 300\n"  // the same time again: stored at 1 ms
                     "# a note\n"
                     "\n"
                     "color t 200 f 0 c FF8040   // orange\n"
                     "radius \"a label\" 500 f 0 r 2.5\n"
                     "flow t 0 f 0 n 20\n"
                     "angle t 0 f 0 lo 5 hi 30.5\n"
                     "initvel t 1500 f 0 lo 100 hi x\n"  // a value that does not parse is 0
                     "unknown 1 2 3\n"
                     "Alpha t 900 f 0 a 1\n"  // keys are compared with their case
                     "generator\n"
                     "genblend s 306 d 0\n"
                     "generator\n"));
    // The first "generator" opens the first emitter and the second one starts the next. The third
    // has no key lines after it, so the chain stays at two.
    ASSERT_EQ(Emitters(system), 2) << "a closing generator adds no emitter";
    const ParticleDefinition& d = *system.definition;
    EXPECT_EQ(d.blendKey, 0x80520002u) << "blending, source alpha, one, no culling";
    EXPECT_EQ(d.hasAcceleration, 1);
    EXPECT_FLOAT_EQ(d.acceleration.x, 1.5f);
    EXPECT_FLOAT_EQ(d.acceleration.y, -9.8f) << "the third number is the height";
    EXPECT_FLOAT_EQ(d.acceleration.z, -2.0f);
    // Two nodes also show that the capitalised "Alpha" line was not taken as a key; it would have
    // raised the life to 900 ms and the capacity with it.
    ASSERT_EQ(d.alpha.numNodes, 2);
    EXPECT_EQ(d.alpha.keys[1].time, 1);
    // Alpha is stored as written, not limited to 255.
    EXPECT_FLOAT_EQ(d.alpha.keys[1].value.y, 300.0f);
    EXPECT_FLOAT_EQ(d.colour.Evaluate(200).x, 255.0f);
    EXPECT_FLOAT_EQ(d.colour.Evaluate(200).y, 128.0f);
    EXPECT_FLOAT_EQ(d.colour.Evaluate(200).z, 64.0f);
    // The only radius key is at 500 ms, and its value already holds at 0.
    EXPECT_FLOAT_EQ(d.radius.Evaluate(0).x, 2.5f) << "a quoted label is one token";
    EXPECT_FLOAT_EQ(d.angle.Evaluate(0).y, 30.5f);
    EXPECT_FLOAT_EQ(d.initvel.Evaluate(0).x, 100.0f);
    EXPECT_FLOAT_EQ(d.initvel.Evaluate(0).y, 0.0f);
    EXPECT_EQ(d.generatorPeriod, 1500) << "the latest of flow, angle and start speed";
    EXPECT_EQ(d.particleLife, 500) << "the latest of alpha, colour and radius";
    // The capacity goes by the particle life of 500 ms, not by the generator period of 1500 ms.
    EXPECT_EQ(d.capacity, 11);  // ceil(500 x 20 x 0.0011)

    const ParticleDefinition& second = *system.next->definition;
    EXPECT_EQ(second.blendKey, 0x80910002u) << "destination colour, zero";
    EXPECT_EQ(second.hasAcceleration, 0);
    // An emitter without any keys gets 1000 ms for both period and life, and with no flow its
    // capacity is the minimum of 10.
    EXPECT_EQ(second.generatorPeriod, 1000);
    EXPECT_EQ(second.particleLife, 1000);
    EXPECT_EQ(second.capacity, 10);

    // Key lines before any "generator", or without one, make the first emitter; an empty file
    // makes one that emits nothing.
    ASSERT_TRUE(Load(system, "flow t 0 f 0 n 20\ngenerator\nflow t 0 f 0 n 30\n"));
    EXPECT_EQ(Emitters(system), 2);
    EXPECT_EQ(system.definition->capacity, 22);
    EXPECT_EQ(system.next->definition->capacity, 33);
    // Loading into a system that already has two emitters replaces the whole chain, so nothing of
    // the earlier file remains.
    ASSERT_TRUE(Load(system, ""));
    EXPECT_EQ(Emitters(system), 1);
    EXPECT_EQ(system.definition->blendKey, 0x80520002u) << "additive unless told";
    EXPECT_EQ(system.definition->capacity, 10);
    // Each later "generator" ends an emitter, even an empty one.
    ASSERT_TRUE(Load(system, "generator\ngenerator\ngenerator\nflow t 0 f 0 n 5\n"));
    EXPECT_EQ(Emitters(system), 3);
}

TEST_F(ParticleLoadTest, CapacityFollowsTheMeanFlow) {
    // The capacity is the mean flow over the generator period x the particle life x 0.0011,
    // rounded up and kept within 10 to 200. In the third row the rate is 100 for 500 ms and then
    // averages 50, so the mean is 75 and 75 x 1000 x 0.0011 = 82.5 gives 83. A longer period alone
    // changes only the mean, while a longer life scales the result: 40 x 3000 x 0.0011 = 132.
    const struct {
        const char* keys;
        int capacity;
    } cases[] = {
        {"flow t 0 f 0 n 20", 22},
        {"flow t 0 f 0 n 0\nflow t 1000 f 0 n 100", 55},           // linear: mean 50
        {"flow t 500 f 0 n 100\nflow t 1000 f 0 n 0", 83},         // 100 until 500 ms, then down: mean 75
        {"flow t 0 f 0 n 40\nangle t 2000 f 0 lo 0 hi 0", 44},     // a longer period at the last rate
        {"flow t 0 f 0 n 40\nalpha t 3000 f 0 a 0", 132},          // a longer life
        {"flow t 0 f 0 n 1000", 200},                              // at most 200
        {"flow t 0 f 0 n -50", 10},                                // at least 10
        {"flow t 0 f 0 n 1e39", 10},                               // beyond a float: not a number, 0
        {"flow t -100 f 0 n 20\nalpha t -5 f 0 a 1", 22},          // negative times give no negative period or life
    };
    for (const auto& c : cases) {
        ParticleSystem system;
        ASSERT_TRUE(Load(system, std::string("generator\n") + c.keys + "\n"));
        EXPECT_EQ(system.definition->capacity, c.capacity) << c.keys;
    }
}

TEST_F(ParticleLoadTest, WhatTheLoaderLeavesOutIsLogged) {
    LogCapture log;
    std::string text = "generator\ngenblend s 302 d 10\ngenblend s 5 d 6\n";
    for (int i = 0; i < 13; ++i) text += "radius t " + std::to_string(i * 10) + " f 0 r 1\n";
    ParticleSystem system;
    ASSERT_TRUE(Load(system, text, "long.par"));
    // The default key is 0x80520002, so this value shows that the valid third line still took
    // effect after the second was left out.
    EXPECT_EQ(system.definition->blendKey, 0x80560002u) << "a factor above 15 leaves the line out";
    EXPECT_EQ(system.definition->radius.numNodes, 12);
    EXPECT_EQ(system.definition->particleLife, 110) << "the 13th key is not stored";
    EXPECT_NE(LogCapture::Text().find("data\\fx\\long.par, line 2: \"genblend\""), std::string::npos) << LogCapture::Text();
    EXPECT_NE(LogCapture::Text().find("data\\fx\\long.par, line 16: more than 12 \"radius\" keys"), std::string::npos)
        << LogCapture::Text();
}

TEST_F(ParticleLoadTest, AFileThatCannotBeOpenedShowsNothing) {
    data.Write("data\\fx\\p.par", "flow t 0 f 0 n 20\n");
    for (const char* path : {"data\\fx\\none.par", "..\\p.par", "/etc/hosts"}) {
        ParticleSystem system;
        EXPECT_FALSE(system.Load(path)) << path;
        ASSERT_NE(system.definition, nullptr);
        // A failed load still leaves a definition, but with capacity 0, unlike an empty file,
        // which gets 10. Start and Update can then run on it and just return 0.
        EXPECT_EQ(system.definition->capacity, 0);
        EXPECT_EQ(system.next, nullptr);
        EXPECT_EQ(system.Start(1), 0) << "no ring can be made";
        EXPECT_EQ(system.Update(V(0), V(0, 1), V(1), 0.1f), 0);
        EXPECT_EQ(system.liveCount, 0);
    }
    EXPECT_EQ(particleManager.Get("data\\fx\\none.par"), nullptr);
    EXPECT_TRUE(particleManager.entries.empty()) << "no entry is kept";
}

TEST_F(ParticleLoadTest, CopiesShareDefinitionsAndDestroyResets) {
    ParticleSystem system;
    ASSERT_TRUE(Load(system, "generator\nflow t 0 f 0 n 20\ngenerator\nflow t 0 f 0 n 40\n"));
    // The setters are called on the first emitter only; the checks on copy->next below rely on
    // them reaching the whole chain.
    system.SetGravity(9.0f);
    system.SetFloor(5.0f, 0.5f, 0.9f);
    system.SetBounce(0.3f);
    system.opacity = 0.5f;
    system.speedScale = 2.0f;
    ASSERT_EQ(system.Start(3), 1);
    // The half-second step gives the system an age and live particles, so the copy can be seen to
    // take over the first and not the second.
    system.Update(V(0), V(0, 1), V(1), 0.5f);
    ASSERT_GT(system.liveCount, 0);

    std::unique_ptr<ParticleSystem> copy = system.Clone();
    EXPECT_EQ(copy->definition, system.definition);
    EXPECT_EQ(system.definition.use_count(), 2);
    EXPECT_EQ(copy->next->definition, system.next->definition);
    EXPECT_TRUE(copy->ring.empty()) << "no ring and no particles";
    EXPECT_EQ(copy->liveCount, 0);
    EXPECT_EQ(copy->emitSwitch, 3);
    EXPECT_DOUBLE_EQ(copy->age, system.age);
    EXPECT_FLOAT_EQ(copy->next->floorHeight, 5.0f);
    EXPECT_FLOAT_EQ(copy->next->floorFriction, 0.9f);
    EXPECT_FLOAT_EQ(copy->next->bounce, 0.3f);
    EXPECT_FLOAT_EQ(copy->speedScale, 2.0f);
    EXPECT_FLOAT_EQ(copy->opacity, 0.5f);
    EXPECT_EQ(copy->managerEntry, nullptr);

    // Destroy gives up the copy's share of the definition, which brings the count back to 1, and
    // returns the settings to their defaults while the original keeps its own.
    copy->Destroy();
    EXPECT_EQ(system.definition.use_count(), 1);
    EXPECT_EQ(copy->next, nullptr);
    EXPECT_EQ(copy->definition, nullptr);
    EXPECT_EQ(copy->emitSwitch, -1);
    EXPECT_EQ(copy->floorHeight, ParticleSystem::kNoFloor);
    EXPECT_EQ(copy->floorFriction, 1.0f);
    EXPECT_EQ(copy->opacity, 1.0f);
}

TEST_F(ParticleLoadTest, TheManagerSharesOnePrototypePerFile) {
    data.Write("data\\fx\\Smoke.par", "flow t 0 f 0 n 20\n");
    data.Write("data\\fx\\fire.par", "flow t 0 f 0 n 20\n");
    std::unique_ptr<ParticleSystem> a = particleManager.Get("DATA\\FX\\Smoke.par");
    // Paths are compared without regard to case: both spellings lead to the one entry, whose name
    // is stored in lower case.
    std::unique_ptr<ParticleSystem> b = particleManager.Get("data\\fx\\smoke.PAR");
    std::unique_ptr<ParticleSystem> c = particleManager.Get("data\\fx\\fire.par");
    ASSERT_TRUE(a && b && c);
    ASSERT_EQ(particleManager.entries.size(), 2u);
    // Entries are kept in name order, not load order: smoke was loaded first but comes second.
    EXPECT_EQ(particleManager.entries[0]->name, "data\\fx\\fire.par");
    EXPECT_EQ(particleManager.entries[1]->name, "data\\fx\\smoke.par");
    ParticleManagerEntry* smoke = particleManager.entries[1].get();
    EXPECT_EQ(a->managerEntry, smoke);
    EXPECT_EQ(a->definition, b->definition) << "one definition for every copy";
    // Only the copies handed out count as uses; the prototype held by the entry does not.
    EXPECT_EQ(smoke->uses, 2);

    std::unique_ptr<ParticleSystem> d = a->Clone();
    EXPECT_EQ(d->managerEntry, smoke);
    EXPECT_EQ(smoke->uses, 3) << "a copy of a copy takes a use too";

    // Release takes one use per call, 3 to 2 to 1 to 0, and returns true only for the call that
    // removes the entry.
    EXPECT_FALSE(particleManager.Release(a->managerEntry));
    EXPECT_FALSE(particleManager.Release(b->managerEntry));
    EXPECT_TRUE(particleManager.Release(d->managerEntry));
    EXPECT_EQ(particleManager.entries.size(), 1u) << "the last use takes the entry";
    // The three left are a, b and d; the prototype's own reference went with the entry.
    EXPECT_EQ(d->definition.use_count(), 3) << "the copies keep their definitions";
    // The pointer has outlived its entry, so Release must look for its address among the entries
    // before reading anything through it.
    EXPECT_FALSE(particleManager.Release(smoke)) << "an entry that went is left alone";
}

}  // namespace
