// The effect base: kinds by extension, the keys every effect file may carry, sounds and camera
// shake at the start, modifiers and the saved record, and what a clone takes from its prototype.

#include <cstring>
#include <typeinfo>

#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/logging/exception.h"
#include "foundation/math/random.h"
#include "fx/core/create_effect.h"
#include "fx/fx_fixture.h"
#include "fx/kinds/glow_effect.h"
#include "fx/kinds/shot2_effect.h"
#include "fx/kinds/tube_effect.h"
#include "sound/positional_sound.h"
#include "world/sky/time_of_day.h"

namespace {

using EffectTest = FxTest;

// A writer that frees its tree when the test ends.
struct Writer : ChunkWriter {
    // The destructor runs at scope end, so a tree reached through openLists has to be read while
    // its writer is still in scope.
    ~Writer() { Destroy(); }
};

// The base class with its modifier calls recorded.
class ModifierProbe : public Effect {
public:
    // Logs before forwarding, so a call that ReadState makes through the virtual is both recorded
    // and carried out. std::to_string prints six decimals, which is why the expected strings look
    // like "2:2.000000".
    void SetModifier(int bit, float value) override {
        calls.push_back(std::to_string(bit) + ":" + std::to_string(value));
        Effect::SetModifier(bit, value);
    }
    std::vector<std::string> calls;
};

// Checks two levels for each path: the row FindEffectKind returns, and the class CreateEffect
// builds. The row's word is upper case whatever the case of the path, and only the text after the
// last dot counts, so "data\\a.b.Glow" finds GLOW.
TEST(EffectKinds, ExtensionChoosesTheKind) {
    const struct {
        const char* path;
        const char* word;   // the table row found, or null
        const char* made;   // "glow", "tube", "shot2", "fx" or null (nothing created)
    } cases[] = {
        {"fire.glow", "GLOW", "glow"},
        {"FIRE.GLOW", "GLOW", "glow"},
        {"data\\a.b.Glow", "GLOW", "glow"},
        {"x.fx", "FX", "fx"},
        {"x.shot2", "SHOT2", "shot2"},  // its own row, not SHOT's
        {"x.Tube", "TUBE", "tube"},
        {"noextension", nullptr, nullptr},
        {"x.abc", nullptr, nullptr},
        {"x.", nullptr, nullptr},
        {"x.GLOWGLOWGLOWGLOWGLOWGLOWGLOWGLOWGLOW", nullptr, nullptr},  // longer than 31
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const EffectKind* kind = FindEffectKind(c.path);
        if (c.word) {
            // An ASSERT, because the next check reads through the pointer.
            ASSERT_NE(kind, nullptr);
            EXPECT_STREQ(kind->word, c.word);
        } else {
            EXPECT_EQ(kind, nullptr);
        }
        std::unique_ptr<Effect> effect = CreateEffect(c.path);
        if (!c.made) {
            EXPECT_EQ(effect, nullptr);
        } else if (std::strcmp(c.made, "glow") == 0) {
            EXPECT_NE(dynamic_cast<GlowEffect*>(effect.get()), nullptr);
        } else if (std::strcmp(c.made, "tube") == 0) {
            EXPECT_NE(dynamic_cast<TubeEffect*>(effect.get()), nullptr);
        } else if (std::strcmp(c.made, "shot2") == 0) {
            ASSERT_NE(effect, nullptr);
            const Effect& made = *effect;
            // The exact type is compared, as a dynamic_cast would also accept a class derived from
            // Shot2Effect.
            EXPECT_EQ(typeid(made), typeid(Shot2Effect));
        } else {
            ASSERT_NE(effect, nullptr);
            const Effect& made = *effect;
            // Every kind is an Effect, so only typeid can tell a plain Effect from one of the
            // derived kinds.
            EXPECT_EQ(typeid(made), typeid(Effect));
        }
    }
    // All sixteen kinds are built.
    for (const char* word : {"GLOW", "PART", "LIGHT", "TRAIL", "CROSS", "TUBE", "BUNCH", "SWAVE", "RECT", "GEN", "FX",
                             "SHOT", "SHOT2", "RGEN", "FLASH", "CONT"})
        EXPECT_NE(CreateEffect((std::string("x.") + word).c_str()), nullptr) << word;
}

// One file carries all the simple base keys, along with an unknown key and a loose word that must
// not stop the load.
TEST_F(EffectTest, BaseKeysOfAFile) {
    Effect e;
    ASSERT_TRUE(Load(e, "all.fx",
                     "(addY 20)\n(fitToTrn 1)\n(streight 0)\n(immortal 7)\n(time DAY NIGHT)\n"
                     "(sounds [data\\sounds\\a.wav 3 800] skipped (named data\\sounds\\b.wav))\n"
                     "(sounds [data\\sounds\\c.wav])\n(soundsStart [data\\sounds\\s.wav 1])\n"
                     "(unknown 5)\nloose\n"));
    EXPECT_EQ(e.fileName, "data\\fx\\all.fx");
    EXPECT_FLOAT_EQ(e.addY, 20.0f);
    EXPECT_EQ(e.fitToTrn, 1);
    EXPECT_EQ(e.streight, 0);
    // The file says 7, but the field holds 1: a nonzero value is reduced to a flag.
    EXPECT_EQ(e.immortal, 1);
    // DAY and NIGHT are combined in one mask: 2 + 8 = 10.
    EXPECT_EQ(e.dayTimes, 10);
    // Two sounds come from the first key and one from the second. The bare word "skipped" is not a
    // list and adds nothing, while the list that starts with "named" counts by its path.
    ASSERT_EQ(e.loopSounds.size(), 3u) << "repeated keys add up";
    EXPECT_EQ(e.loopSounds[0]->fileName, "data\\sounds\\a.wav");
    EXPECT_EQ(e.loopSounds[0]->priority, 3);
    EXPECT_EQ(e.loopSounds[0]->radius, 800);
    EXPECT_EQ(e.loopSounds[1]->fileName, "data\\sounds\\b.wav");
    // c.wav gives only its path, so it gets priority 0 and radius 500.
    EXPECT_EQ(e.loopSounds[2]->priority, 0);
    EXPECT_EQ(e.loopSounds[2]->radius, 500);
    ASSERT_EQ(e.startSounds.size(), 1u);
    EXPECT_EQ(e.startSounds[0]->priority, 1);
    EXPECT_EQ(e.shake, nullptr);
    EXPECT_EQ(e.renderGroups, 0);

    // A file that is not there changes nothing.
    EXPECT_FALSE(e.LoadFile("data\\fx\\missing.fx"));
    EXPECT_EQ(e.fileName, "data\\fx\\all.fx");
}

TEST_F(EffectTest, ShakeAndTimeKeys) {
    const struct {
        const char* keys;
        float strength, duration, range;
    } shakes[] = {
        {"(shakeCam 40)", 40, 0.4f, 0},
        {"(shakeCam 40 1 300)", 40, 1, 300},
        {"(shakeCam 40 1 300)(shakeCam 50)", 50, 1, 300},  // what the second omits is kept
        {"(shakeCam 40 2 300)(shakeCam 50 3)", 50, 3, 300},
        {"(shakeCam 40 [x] 300)", 40, 0, 300},  // a list reads as 0
    };
    for (const auto& s : shakes) {
        SCOPED_TRACE(s.keys);
        // A new effect for each row: a later shakeCam keeps the values it omits, so a shared
        // effect would carry duration and range over from the row before.
        Effect e;
        ASSERT_TRUE(Load(e, "shake.fx", s.keys));
        ASSERT_NE(e.shake, nullptr);
        EXPECT_FLOAT_EQ(e.shake->strength, s.strength);
        EXPECT_FLOAT_EQ(e.shake->duration, s.duration);
        EXPECT_FLOAT_EQ(e.shake->range, s.range);
    }
    const struct {
        const char* keys;
        int mask;
    } times[] = {{"(time DAY NIGHT)", 10}, {"(time NOON)", 0}, {"(time day)", 0}, {"(time ANY)", 15},
                 {"(time SUNRISE)(time SUNSET)", 4}};
    // A later time key replaces the mask instead of adding to it, unlike the sounds keys: SUNRISE
    // followed by SUNSET leaves 4. Words are matched by case, so "day" sets no bit, and neither
    // does the unknown NOON.
    for (const auto& t : times) {
        Effect e;
        ASSERT_TRUE(Load(e, "time.fx", t.keys));
        EXPECT_EQ(e.dayTimes, t.mask) << t.keys;
    }
}

// Each of these keys lacks a value it cannot do without. Load then throws an Exception whose text
// contains the full path, so that the faulty data file can be found.
TEST_F(EffectTest, MissingRequiredValueNamesTheFile) {
    for (const char* keys : {"(addY)", "(shakeCam)", "(sounds [])", "(immortal)"}) {
        Effect e;
        try {
            Load(e, "bad.fx", keys);
            // Reached only when Load did not throw. It records the failure and lets the loop go on
            // to the remaining keys.
            ADD_FAILURE() << keys << " loaded";
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.text).find("data\\fx\\bad.fx"), std::string::npos) << error.text;
        }
    }
}

TEST_F(EffectTest, DynKeysGoOnlyToAnEffectInstanceOwner) {
    const char* text = "(dyn (life 2) word (free 1))";
    Effect e;
    // The owner has to be set before Load, because the dyn entries are handed over while the file
    // is being read.
    e.owner = &host;
    host.classFlags = kDynamicObjectClass;
    ASSERT_TRUE(Load(e, "dyn.fx", text));
    // With the other class flag the file still loads, but nothing is passed on.
    EXPECT_TRUE(host.instanceKeys.empty());
    host.classFlags = kEffectInstanceClass;
    ASSERT_TRUE(Load(e, "dyn.fx", text));
    // Each inner list arrives as its name and value in one string, in file order. The bare "word"
    // between them is skipped.
    EXPECT_EQ(host.instanceKeys, (std::vector<std::string>{"life 2", "free 1"}));
    Effect alone;
    EXPECT_TRUE(Load(alone, "dyn.fx", text));
}

// A refused name is dropped by itself: the load succeeds and the other sounds of the same key are
// kept. A name that starts with data but climbs out again through ".." is refused as well.
TEST_F(EffectTest, SoundNamesOutsideTheDataFoldersAreRefused) {
    Effect e;
    ASSERT_TRUE(Load(e, "far.fx",
                     "(sounds [/etc/passwd] [C:\\x.wav] [data\\..\\..\\x.wav] [data\\sounds\\ok.wav])\n"
                     "(soundsStart [\\\\..\\..\\y.wav])"));
    ASSERT_EQ(e.loopSounds.size(), 1u);
    EXPECT_EQ(e.loopSounds[0]->fileName, "data\\sounds\\ok.wav");
    EXPECT_TRUE(e.startSounds.empty());
}

TEST_F(EffectTest, SoundsAreChosenAtTheFirstStartOnly) {
    PositionalSound sound;
    ASSERT_TRUE(sound3D.initialised);
    // The wave files have to exist before Start, which decodes the sounds it plays.
    for (const char* name : {"a", "b", "s"}) data.Write(std::string("data\\sounds\\") + name + ".wav", PositionalSound::Wav());
    auto e = std::make_unique<Effect>();
    ASSERT_TRUE(Load(*e, "hum.fx",
                     "(sounds [data\\sounds\\a.wav 2 700] [data\\sounds\\b.wav 2 700])\n"
                     "(soundsStart [data\\sounds\\s.wav])"));
    e->SetPosition(Vec3{1, 2, 3});
    // Which of the two looped sounds is taken depends on the random generator. The seed makes the
    // run repeatable, and the checks below read loopSoundIndex instead of assuming a result.
    CrtSeed(7);
    e->Start();
    // One start sound and one looped sound play, although the file lists two looped ones.
    ASSERT_EQ(sound.list.sources.count, 2);
    // Handle 1 belongs to the start sound and handle 2 to the looped one, so Start plays them in
    // that order.
    EXPECT_EQ(sound.Describe(1), "data\\sounds\\s.wav loop 0 at 1 2 3 radius 500 gain 1 priority 0");
    ASSERT_GE(e->loopSoundIndex, 0);
    const EffectSound& loop = *e->loopSounds[static_cast<size_t>(e->loopSoundIndex)];
    EXPECT_EQ(loop.handle, 2);
    EXPECT_EQ(sound.Describe(loop.handle), loop.fileName + " loop 1 at 1 2 3 radius 700 gain 1 priority 2");
    EXPECT_EQ(sound.list.cache.count, 2) << "each file is decoded once for the location";
    // The sound holds a pointer to the effect's own position member. That is how it follows
    // without being told, and why it must be silenced before the effect is deleted.
    EXPECT_EQ(loop.followPosition, &e->position);
    EXPECT_TRUE(e->IsRunning());

    e->SetPosition(Vec3{4, 5, 6});  // the looped sound follows
    EXPECT_EQ(sound.Describe(loop.handle), loop.fileName + " loop 1 at 4 5 6 radius 700 gain 1 priority 2");

    // Copied before Stop, so that the lookup below uses the number the source had while playing,
    // whatever Stop leaves in the field.
    const int handle = loop.handle;
    e->Stop();
    EXPECT_EQ(sound.Source(handle), nullptr);
    EXPECT_EQ(sound.list.sources.count, 1) << "the start sound plays out";
    EXPECT_FALSE(e->IsRunning());
    e->Start();
    EXPECT_EQ(sound.list.sources.count, 1) << "a chosen sound is not played again";

    // A clone chooses afresh; deleting it silences its looped sound, not the start sound.
    std::unique_ptr<Effect> clone = e->Clone();
    clone->Start();
    // The start sound still playing from before, plus the clone's own start sound and looped
    // sound: 1 + 2 = 3.
    ASSERT_EQ(sound.list.sources.count, 3);
    const int cloneHandle = clone->loopSounds[static_cast<size_t>(clone->loopSoundIndex)]->handle;
    ASSERT_NE(sound.Source(cloneHandle), nullptr);
    clone.reset();
    EXPECT_EQ(sound.Source(cloneHandle), nullptr);
    // The two start sounds, one from the original and one from the clone, are left.
    EXPECT_EQ(sound.list.sources.count, 2);
}

TEST_F(EffectTest, StartShakesTheOwnersCamera) {
    Camera& camera = location.camera;
    Effect e;
    ASSERT_TRUE(Load(e, "boom.fx", "(shakeCam 40)"));
    e.Start();
    EXPECT_EQ(camera.shakeStrength, 0.0f) << "no owner, no shake";
    e.owner = &host;
    e.Start();
    EXPECT_FLOAT_EQ(camera.shakeStrength, 40.0f);
    // Strength divided by duration: 40 over the default 0.4 gives a decay of 100.
    EXPECT_FLOAT_EQ(camera.shakeDecay, 40.0f / 0.4f);

    // With a range: weaker with the distance of the camera's target, nothing beyond it.
    const struct {
        // The strength falls in a straight line to zero at the range: at 150 of 300 it is 40 * (1
        // - 150 / 300) = 20.
        float targetX, strength;
    } ranged[] = {{150, 20}, {0, 40}, {300, 0}, {400, 0}};
    for (const auto& r : ranged) {
        // Each row has its own location, so the camera starts without a shake left by the row
        // before. Both it and the owner are declared before the effect and so outlive it.
        Location other;
        FxHost owner;
        owner.location = &other;
        other.camera.target = {r.targetX, 0, 0};
        Effect f;
        ASSERT_TRUE(Load(f, "near.fx", "(shakeCam 40 1 300)"));
        f.owner = &owner;
        f.Start();
        EXPECT_FLOAT_EQ(other.camera.shakeStrength, r.strength) << r.targetX;
    }
}

TEST_F(EffectTest, ModifiersKeepTheUpperHalfOfTheFloat) {
    Effect e;
    // 6 is binary 110, which names entries 1 and 2. Only the lowest set bit is used, so entry 1
    // gets the value.
    e.SetModifier(6, 2.0f);
    EXPECT_EQ(e.modifiers[0], 0);
    EXPECT_EQ(e.modifiers[1], HalfFloatBits(2.0f));
    EXPECT_EQ(e.modifiers[2], 0) << "later bits of one call are ignored";
    // There are four entries, for bits 1, 2, 4 and 8. Bit 16 names none of them, and the call
    // changes nothing.
    e.SetModifier(16, 5.0f);
    EXPECT_EQ(e.modifiers[0] | e.modifiers[2] | e.modifiers[3], 0);

    // Keeping only the upper 16 bits of a float leaves seven bits of fraction: 1.3 becomes 1 +
    // 38/128 = 1.296875. A value such as 2.0 survives exactly.
    e.SetModifier(8, 1.3f);
    e.SetPosition(Vec3{1, -2, 3.5f});
    Writer w;
    // WriteState adds its chunks to the list that is open, so the caller opens and closes one
    // around it.
    w.BeginList("fx", 0);
    e.WriteState(w);
    w.EndList();

    ModifierProbe back;
    back.ReadState(w.openLists[0]);
    EXPECT_FLOAT_EQ(back.position.x, 1.0f);
    EXPECT_FLOAT_EQ(back.position.y, -2.0f);
    EXPECT_FLOAT_EQ(back.position.z, 3.5f);
    EXPECT_EQ(back.ModifierValue(3), 1.296875f);
    // Entries 0 and 2 are 0 and are not applied again.
    EXPECT_EQ(back.calls, (std::vector<std::string>{"2:2.000000", "8:1.296875"}));
}

TEST_F(EffectTest, ShortStateChunksAreIgnored) {
    ModifierProbe e;
    e.SetModifier(1, 3.0f);
    e.SetPosition(Vec3{7, 8, 9});
    // Drops the entry logged by the set-up call, so that what is checked later comes from
    // ReadState alone.
    e.calls.clear();
    Writer shortChunks;
    shortChunks.BeginList("fx", 0);
    shortChunks.AddHalfFloats(1, "mods", 1.0f);  // 2 bytes, not 8
    // Two floats are 8 bytes where a position needs three, so the whole position is kept, not just
    // z.
    shortChunks.AddFloats(2, "pos", 1.0f, 2.0f);
    shortChunks.AddInt("what", 5);
    shortChunks.EndList();
    e.ReadState(shortChunks.openLists[0]);
    EXPECT_FLOAT_EQ(e.position.x, 7.0f);
    EXPECT_FLOAT_EQ(e.position.z, 9.0f);
    EXPECT_EQ(e.modifiers[0], HalfFloatBits(3.0f));
    EXPECT_EQ(e.calls, std::vector<std::string>{"1:3.000000"}) << "the kept entry is applied again";

    // The size decides, not the type: eight bytes of another type fill the entries as stored.
    Writer whole;
    whole.BeginList("fx", 0);
    // Two ints fill all four 16-bit entries with zero, which clears the 3.0 kept so far.
    whole.AddInts(2, "mods", 0, 0);
    whole.EndList();
    e.ReadState(whole.openLists[0]);
    EXPECT_EQ(e.modifiers[0], 0);
}

TEST_F(EffectTest, CloneTakesTheDefinitionNotTheRunState) {
    Effect prototype;
    ASSERT_TRUE(Load(prototype, "proto.fx",
                     "(sounds [data\\sounds\\a.wav 4 900])(soundsStart [data\\sounds\\s.wav])"
                     "(shakeCam 30 2 100)(addY 5)(time DAY)(immortal 1)"));
    prototype.owner = &host;
    // With addY 5 the stored height is 1 + 5 = 6.
    prototype.SetPosition(Vec3{1, 1, 1});
    prototype.SetModifier(2, 4.0f);
    prototype.renderGroups = 8;
    prototype.ownerAlpha = 7;
    // Started so that the prototype has a run state that the clone must not take over.
    prototype.Start();

    std::unique_ptr<Effect> clone = prototype.Clone();
    EXPECT_EQ(clone->fileName, "data\\fx\\proto.fx");
    ASSERT_EQ(clone->loopSounds.size(), 1u);
    EXPECT_EQ(clone->loopSounds[0]->radius, 900);
    EXPECT_EQ(clone->loopSounds[0]->priority, 4);
    EXPECT_EQ(clone->loopSounds[0]->handle, 0);
    EXPECT_EQ(clone->startSounds.size(), 1u);
    EXPECT_EQ(clone->loopSoundIndex, -1);
    EXPECT_EQ(clone->startSoundIndex, -1);
    ASSERT_NE(clone->shake, nullptr);
    // The clone owns a separate shake record with the same values, so changing or deleting one
    // effect leaves the other alone.
    EXPECT_NE(clone->shake.get(), prototype.shake.get());
    EXPECT_FLOAT_EQ(clone->shake->range, 100.0f);
    // The raised height is copied as it is. Sending it through SetPosition again would add addY
    // twice and give 11.
    EXPECT_FLOAT_EQ(clone->position.y, 6.0f);
    EXPECT_FLOAT_EQ(clone->addY, 5.0f);
    EXPECT_EQ(clone->dayTimes, kDay);
    EXPECT_EQ(clone->immortal, 1);
    EXPECT_EQ(clone->renderGroups, 8);
    EXPECT_EQ(clone->modifiers[1], HalfFloatBits(4.0f));
    EXPECT_EQ(clone->stateFlags, 0);
    EXPECT_EQ(clone->owner, nullptr);
    EXPECT_EQ(clone->ownerAlpha, 255);

    // An other without sounds or shake leaves the copy's own.
    Effect bare;
    // Sounds and shake are replaced only when the other effect has some, but plain fields such as
    // fileName are overwritten even with an empty value.
    clone->CopyFrom(bare);
    EXPECT_EQ(clone->loopSounds.size(), 1u);
    EXPECT_NE(clone->shake, nullptr);
    EXPECT_TRUE(clone->fileName.empty());
}

TEST_F(EffectTest, AddYRaisesBothPointsAndTheBaseDrawsNothing) {
    Effect e;
    ASSERT_TRUE(Load(e, "up.fx", "(addY 20)"));
    e.SetPosition(Vec3{1, 2, 3});
    EXPECT_FLOAT_EQ(e.position.y, 22.0f);
    // The base has a single point, so the end position overwrites the position and is raised in
    // the same way: 5 + 20 = 25.
    e.SetEndPosition(Vec3{4, 5, 6});
    EXPECT_FLOAT_EQ(e.position.x, 4.0f);
    EXPECT_FLOAT_EQ(e.position.y, 25.0f);

    EXPECT_FALSE(e.Update()) << "a plain effect is finished at once";
    int vertices = 0, triangles = 0;
    e.CountGeometry(vertices, triangles);
    EXPECT_EQ(vertices + triangles, 0);

    // Visible in a pass when its owner is.
    EXPECT_FALSE(e.IsVisibleThisFrame());
    e.owner = &host;
    host.SetVisibleInPass(true);
    EXPECT_TRUE(e.IsVisibleThisFrame());
    // Visibility set under one value of renderState[0] does not carry over to another.
    renderState[0] = 1;
    EXPECT_FALSE(e.IsVisibleThisFrame());
}

}  // namespace
