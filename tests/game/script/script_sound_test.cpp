// The scripts' sound functions on the sound manager (a manual-clock device, the sound thread's work
// done after each expression), the console, particle and weather functions against the particle
// systems' own state with their draws on a Null device and the snow stand-in's call record: unit
// conversions, defaults, the argument errors and the names that do nothing.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/math/fast_math.h"
#include "foundation/math/random.h"
#include "fx/fx_draw_scope.h"
#include "fx/particles/particle_system.h"
#include "platform/render/render_types.h"
#include "game/script_eval.h"
#include "game/script_fixture.h"
#include "sound/manual_sound.h"
#include "sound/music_stream.h"
#include "sound/ogg_test_util.h"
#include "sound/sound_channel.h"
#include "sound/wav_test_util.h"
#include "world/sky/snow.h"

namespace {

class ScriptSoundTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        const std::string wav = MakeWav(WavFields().Data(Ramp16(20000, 0, 1)));
        for (const std::string& name : {std::string("a.wav"), std::string("b"), std::string("c"), std::string(127, 'n')})
            data.Write("data\\sounds\\" + name, wav);
        data.Write("m.ogg", OggTone(1, 11025, 33075));
        data.Write("s.ogg", OggTone(1, 11025, 5000));
        ASSERT_TRUE(sound.Create(8));
        Start();
    }
    void TearDown() override {
        ScriptTest::TearDown();
        sound.Destroy();
    }
    static std::string Number(float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    // The sound with the id: "name once|looped, priority p, volume v, pan p[, at x y z]", "none" when
    // it neither plays nor waits.
    static std::string Sample(int32_t id) {
        for (int i = 0; i < soundManager->channelCount; ++i) {
            SoundChannel& c = *soundChannels[i];
            if (c.id != id || !c.IsPlaying()) continue;
            std::string text = c.name + (c.loop ? " looped" : " once") + ", priority " + std::to_string(c.priority) +
                               ", volume " + std::to_string(c.volume) + ", pan " + std::to_string(c.pan);
            if (c.position)
                text += ", at " + Number(c.position->x) + " " + Number(c.position->y) + " " + Number(c.position->z);
            return text;
        }
        return "none";
    }
    // A stream: "name, loops n, volume v, playing|stopped[, fading step][, out-fade v][, ducked]".
    static std::string Stream(MusicStream& s) {
        std::string text = s.currentName + ", loops " + std::to_string(s.loopsLeft) + ", volume " +
                           std::to_string(s.volume) + (s.IsPlaying() ? ", playing" : ", stopped");
        if (s.fading) text += ", fading " + std::to_string(s.fadeStep);
        if (s.outFade) text += ", out-fade " + std::to_string(s.outFade);
        if (s.ducked) text += ", ducked";
        return text;
    }

    ManualSound sound;
};

struct SampleCase {
    const char* expression;
    const char* results;
    int32_t id;         // the sound described afterwards; 0: none
    const char* sound;
};

TEST_F(ScriptSoundTest, SamplesTakeConvertedVolumesPansAndPositions) {
    const SampleCase cases[] = {
        {"PlaySound()", "-1", 0, ""},
        {"PlaySound('a.wav', 2, 100)", "1", 1, "a.wav once, priority 2, volume 0, pan 0"},
        {"PlaySound('a.wav', 0, 0)", "2", 2, "a.wav once, priority 0, volume -3000, pan 0"},
        {"PlaySound('a.wav', 0, 50.9)", "3", 3, "a.wav once, priority 0, volume -1500, pan 0"},
        {"PlaySound('a.wav')", "4", 4, "a.wav once, priority 0, volume 0, pan 0"},
        // The flag goes on as one byte.
        {"PlaySoundLooped('b', 257, '20')", "5", 5, "b looped, priority 1, volume -2400, pan 0"},
        {"PlaySound('c', 0, {x = 1, y = 2, z = 3})", "6", 6, "c once, priority 0, volume 0, pan 0, at 1 2 3"},
        {"PlaySound('c', 0, {x = 1, y = 2})", "7", 7, "c once, priority 0, volume 0, pan 0, at 0 0 0"},
        {"PlaySoundLooped('c', 0, {})", "bad argument #3 to \"PlaySoundLooped\"", 0, ""},
        {"PlaySound('c', 0, nil)", "bad argument #3 to \"PlaySound\"", 0, ""},
        {"SetVolume(3)", "none", 3, "a.wav once, priority 0, volume -1500, pan 0"},
        {"SetVolume(3, 10)", "none", 3, "a.wav once, priority 0, volume -2700, pan 0"},
        {"SetPan(3, -1.5)", "none", 3, "a.wav once, priority 0, volume -2700, pan -100"},
        // Clamped to the largest volume, which is above full and ignored.
        {"SetVolume(3, 1e30)", "none", 3, "a.wav once, priority 0, volume -2700, pan -100"},
        {"IsPlaying('x')", "none", 0, ""},
        {"IsPlaying(1)", "1", 0, ""},
        {"StopSound(1)", "none", 1, "none"},
        {"IsPlaying(1)", "nil", 0, ""},
        {"StopSound()", "none", 5, "none"},
        {"SetGlobalVolume(500)", "0", 0, ""},
        {"SetGlobalVolume(-700.5)", "-700", 0, ""},
        {"SetGlobalVolume()", "-700", 0, ""},
        {"SetGlobalMusicVolume(3)", "0", 0, ""},
        {"SwapSoundChannels()", "0", 0, ""},
        {"SwapSoundChannels(2)", "1", 0, ""},
        {"SwapSoundChannels(0)", "0", 0, ""},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.expression);
        const std::string results = Eval(L, c.expression);
        sound.Dispatch();
        EXPECT_EQ(results.substr(0, std::string(c.results).size()), c.results);
        if (c.id) {
            EXPECT_EQ(Sample(c.id), c.sound);
        }
    }
    EXPECT_EQ(soundVolumeOffset, -700);
    for (int32_t id = 2; id <= 7; ++id) EXPECT_FALSE(SoundIsPlaying(id)) << id;
    // Names are cut to 127 characters.
    EXPECT_EQ(Sample(std::stoi(Eval(L, "PlaySound(strrep('n', 300), 0, 100)"))),
              std::string(127, 'n') + " once, priority 0, volume 0, pan 0");
}

struct StreamCase {
    const char* expression;
    const char* results;
    char stream;  // described afterwards: 'm' the music, 's' the speech, 0 none
    const char* state;
};

TEST_F(ScriptSoundTest, MusicSpeechAndSwitchingSoundOff) {
    const StreamCase cases[] = {
        {"PlayMusic('m.ogg')", "none", 'm', "m.ogg, loops -1, volume 0, playing"},
        {"IsMusicPlaying()", "1", 0, ""},
        // The running music ends at once and the same name follows it.
        {"PlayMusic('m.ogg', 2, 100)", "none", 'm', "m.ogg, loops 2, volume 0, playing"},
        {"SetMusicVolume()", "none", 'm', "m.ogg, loops 2, volume 0, playing"},
        {"SetMusicVolume(0)", "none", 'm', "m.ogg, loops 2, volume -3000, playing"},
        {"FadeOutMusic()", "none", 'm', "m.ogg, loops 2, volume -3000, playing, fading -300"},
        {"FadeOutMusic(-50.5)", "none", 'm', "m.ogg, loops 2, volume -3000, playing, fading -50"},
        {"OutFadeMusic(-400)", "-400", 'm', "m.ogg, loops 2, volume -3000, playing, fading -50, out-fade -400"},
        {"OutFadeMusic('x')", "-400", 'm', "m.ogg, loops 2, volume -3000, playing, fading -50, out-fade -400"},
        {"SetGlobalMusicFade(2)", "none", 'm', "m.ogg, loops 2, volume -3000, playing, fading -50, out-fade -400, ducked"},
        {"SetGlobalMusicFade(0)", "none", 'm', "m.ogg, loops 2, volume -3000, playing, fading -50, out-fade -400"},
        {"SaveLastMusic()", "none", 0, ""},
        {"PlaySpeak()", "none", 's', ", loops -1, volume 0, stopped"},
        // Played once: the short file is in the buffer whole, its last pass playing.
        {"PlaySpeak('s.ogg')", "none", 's', "s.ogg, loops 0, volume 0, playing"},
        {"IsSpeakPlaying()", "1", 0, ""},
        {"StopSpeak()", "none", 's', "s.ogg, loops 0, volume 0, stopped"},
        {"IsSpeakPlaying()", "nil", 0, ""},
        // Off: every sample and the music stop, and nothing new plays.
        {"SoundOff()", "none", 'm', "m.ogg, loops 2, volume -3000, stopped, out-fade -400"},
        {"IsMusicPlaying()", "nil", 0, ""},
        {"PlayMusic('m.ogg')", "none", 'm', "m.ogg, loops 2, volume -3000, stopped, out-fade -400"},
        {"IsMusicPlaying()", "nil", 0, ""},
        {"PlaySound('a')", "-1", 0, ""},
        {"SetGlobalVolume()", "-10000", 0, ""},
        {"SoundOn()", "none", 0, ""},
        {"RestoreLastMusic()", "none", 'm', "m.ogg, loops 2, volume -3000, playing, out-fade -400"},
        {"IsMusicPlaying()", "1", 0, ""},
        {"StopMusic()", "none", 'm', "m.ogg, loops 2, volume -3000, stopped, out-fade -400"},
        {"IsMusicPlaying()", "nil", 0, ""},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Eval(L, c.expression), c.results);
        sound.Dispatch();
        if (c.stream) {
            EXPECT_EQ(Stream(c.stream == 'm' ? *musicStream : *speechStream), c.state);
        }
    }
    EXPECT_EQ(savedMusicName, "m.ogg");
}

TEST_F(ScriptSoundTest, NamesThatDoNothingAndClear) {
    for (const char* name : {"EnableWater", "SetWaterFollow", "DisableWater", "WaterToZBuffer", "AddStaticParticle",
                             "RemoveAllStaticParticles", "CreatePartEffect", "RemovePartEffect", "CreateRain"}) {
        EXPECT_EQ(Eval(L, std::string(name) + "(1, 'a', {})"), "none") << name;
    }
    EXPECT_EQ(soundManager->nextSequence, 0);
    EXPECT_FALSE(SoundIsMusicPlaying());
    console->Print("one\ntwo");
    ASSERT_EQ(Eval(L, "Clear()"), "none");
    EXPECT_EQ(console->output.lineCount, 0);
}

// Particle systems drawn on a Null device whose camera looks down -z (right +x, up +y).
class ScriptParticleTest : public ScriptSoundTest {
protected:
    void SetUp() override {
        ScriptSoundTest::SetUp();
        InitMathTables();
        CrtSeed(1);
        nd.backend->trace.clear();
    }
    // The system behind a script global.
    ParticleSystem* System(const char* global) {
        lua_getglobal(L, global);
        auto* system = static_cast<ParticleSystem*>(ToScriptObject(L, -1, particleTag));
        lua_pop(L, 1);
        return system;
    }
    // The live particles from the newest back.
    static std::vector<ParticleRecord> Live(const ParticleSystem& system) {
        std::vector<ParticleRecord> live;
        const int n = static_cast<int>(system.ring.size());
        for (int k = 1; k <= n; ++k) {
            const ParticleRecord& p = system.ring[static_cast<size_t>((system.ringIndex - k + n) % n)];
            if (p.alive) live.push_back(p);
        }
        return live;
    }
    static void ExpectNear(const Vec3& v, float x, float y, float z) {
        EXPECT_NEAR(v.x, x, 1e-4f);
        EXPECT_NEAR(v.y, y, 1e-4f);
        EXPECT_NEAR(v.z, z, 1e-4f);
    }

    FxDrawScope draw;
    NullDevice& nd = draw.nd;
};

// 25 particles a second at 10 units a second straight along the cone's axis, radius 2, for a second.
constexpr char kSmoke[] =
    "generator\n"
    "alpha t 0 f 0 a 255\n"
    "color t 0 f 0 c 204060\n"
    "radius t 0 f 0 r 2\n"
    "flow t 0 f 0 n 25\n"
    "angle t 0 f 0 lo 0 hi 0\n"
    "initvel t 0 f 0 lo 10 hi 10\n";

TEST_F(ScriptParticleTest, SystemsFollowTheScript) {
    data.Write("data\\fx\\smoke.par", kSmoke);
    ASSERT_EQ(Run("p = CreateParticle('data\\\\fx\\\\smoke.par', 7)\n"
                  "ParStart(p, 2.9)\n"),
              0)
        << ConsoleText();
    ParticleSystem* p = System("p");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->definition, nullptr);
    EXPECT_EQ(p->definition->capacity, 28);  // ceil(1000 ms x 25 x 0.0011)
    EXPECT_EQ(p->ring.size(), 28u) << "started";
    EXPECT_EQ(p->emitSwitch, 2);
    EXPECT_EQ(p->liveCount, 0);

    // Two arguments: around +y. Due at 0 and 0.04 s, each has flown since; velocities per step.
    ASSERT_EQ(Run("ParUpdate(p, {x = 1, y = 2, z = 3})"), 0) << ConsoleText();
    std::vector<ParticleRecord> live = Live(*p);
    ASSERT_EQ(live.size(), 2u);
    ExpectNear(live[0].position, 1, 2.1f, 3);
    ExpectNear(live[1].position, 1, 2.5f, 3);
    ExpectNear(live[1].velocity, 0, 0.5f, 0);
    EXPECT_NEAR(p->age, 0.05, 1e-6) << "by the reference frame time";

    // Four arguments: around the given direction; the older particles step on along +y.
    ASSERT_EQ(Run("ParUpdate(p, {x = 0, y = 0, z = 0}, {x = 0, y = 0, z = 1}, {x = 0, y = 1, z = 0})"), 0)
        << ConsoleText();
    live = Live(*p);
    ASSERT_EQ(live.size(), 3u);
    ExpectNear(live[0].position, 0, 0, 0.2f);
    ExpectNear(live[0].velocity, 0, 0, 0.5f);
    ExpectNear(live[2].position, 1, 3, 3);

    ASSERT_EQ(Run("ParSetOpacity(p, 0.25)\nParFillBuffer(p)"), 0) << ConsoleText();
    EXPECT_TRUE(nd.backend->trace.empty()) << "filling draws nothing";
    EXPECT_FLOAT_EQ(p->opacity, 0.25f);

    ASSERT_EQ(Run("ParRender(p)"), 0) << ConsoleText();
    char strip[96];
    std::snprintf(strip, sizeof strip, "draw type=%d fvf=0x152 vertices=18 indices=0 texture0=0", D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(nd.backend->trace, std::vector<std::string>{strip});
    const SharedVertex* v = draw.LastVertices();
    EXPECT_EQ(v[0].colour, 0x3F204060u) << "alpha 255 x 0.25, full size";
    EXPECT_FLOAT_EQ(v[0].x, -2.0f);
    EXPECT_FLOAT_EQ(v[0].y, 2.0f);

    // ParEnable switches on only with 1; switching on restarts the flow and keeps the particles.
    ASSERT_EQ(Run("ParEnable(p, 2)"), 0) << ConsoleText();
    EXPECT_EQ(p->enabled, 0);
    ASSERT_EQ(Run("ParEnable(p, 1)"), 0) << ConsoleText();
    EXPECT_EQ(p->enabled, 1);
    EXPECT_EQ(p->age, 0.0);
    EXPECT_EQ(p->liveCount, 3);
    // Collected: the system is destroyed and freed (the sanitizer sees any leak).
    ASSERT_EQ(Run("p = nil\ncollectgarbage(0)"), 0) << ConsoleText();

    // A file that cannot be read (or lies outside the data root) still gives an object, which
    // never shows a particle.
    ASSERT_EQ(Run("q = CreateParticle('/etc/hosts')\nParStart(q, 1)\nParUpdate(q, {x = 0, y = 0, z = 0})\nParRender(q)"),
              0)
        << ConsoleText();
    ParticleSystem* q = System("q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->definition->capacity, 0);
    EXPECT_TRUE(q->ring.empty());
    EXPECT_EQ(nd.backend->trace.size(), 1u) << "no draw";

    const EvalCase errors[] = {
        {"ParUpdate(CreateParticle('x'), {x = 1, y = 2, z = 3}, {x = 0, y = 1, z = 0})",
         "bad argument #4 to \"ParUpdate\""},
        {"ParUpdate(CreateParticle('x'), 1)", "bad argument #2 to \"ParUpdate\""},
        {"ParStart(CreateParticle('x'))", "bad argument #2 to \"ParStart\""},
        {"ParEnable(CreateParticle('x'), 'on')", "bad argument #2 to \"ParEnable\""},
        {"ParRender(CreateSnow())", "bad argument #1 to \"ParRender\""},
        {"CreateParticle()", "bad argument #1 to \"CreateParticle\""},
    };
    for (const EvalCase& c : errors) {
        const std::string result = Eval(L, c.expression);
        EXPECT_NE(result.find(c.expected), std::string::npos) << c.expression << ": " << result;
    }
}

// ParSetOpacity reaches the first emitter only.
TEST_F(ScriptParticleTest, OpacityOfTheFirstEmitterOnly) {
    data.Write("data\\fx\\two.par", std::string(kSmoke) + kSmoke);
    ASSERT_EQ(Run("p = CreateParticle('data\\\\fx\\\\two.par')\nParStart(p, 1)\nParSetOpacity(p, 0.5)\n"
                  "ParUpdate(p, {x = 0, y = 0, z = 0})\nParRender(p)"),
              0)
        << ConsoleText();
    ParticleSystem* p = System("p");
    ASSERT_NE(p->next, nullptr);
    EXPECT_FLOAT_EQ(p->opacity, 0.5f);
    EXPECT_FLOAT_EQ(p->next->opacity, 1.0f);
    ASSERT_EQ(nd.backend->trace.size(), 2u) << "one strip per emitter";
    EXPECT_EQ(draw.LastVertices()[0].colour >> 24, 255u) << "the second emitter's strip is drawn last";
}

TEST_F(ScriptSoundTest, SnowAndRain) {
    ASSERT_EQ(Run("s = CreateSnow()\n"
                  "SnowStart(s, 10, 200, 0, 1, 2)\n"
                  "SnowSetFrequency(s, 4)\n"
                  "SnowUpdate(s)\n"
                  "SnowRender(s)"),
              0)
        << ConsoleText();
    lua_getglobal(L, "s");
    const auto* snow = static_cast<const Snow*>(ToScriptObject(L, -1, snowTag));
    lua_pop(L, 1);
    ASSERT_NE(snow, nullptr);
    EXPECT_FLOAT_EQ(snow->frequency, 4.0f);
    EXPECT_FLOAT_EQ(snow->height, 200.0f);
    EXPECT_FLOAT_EQ(snow->speedMax, 2.0f);
    EXPECT_FLOAT_EQ(snow->size, 0.5f) << "the size defaults when left out";
    ASSERT_EQ(Run("SnowStart(s, 10, 200, 0, 1, 2, 3)"), 0) << ConsoleText();
    EXPECT_FLOAT_EQ(snow->size, 3.0f);
    EXPECT_FLOAT_EQ(snow->frequency, 10.0f);
    // Collecting the value frees the snow and its texture reference (the leak check would see it).
    ASSERT_EQ(Run("s = nil\ncollectgarbage(0)"), 0) << ConsoleText();
    EXPECT_NE(Eval(L, "SnowStart(CreateSnow(), 1, 2, 3, 4)").find("bad argument #6 to \"SnowStart\""),
              std::string::npos);

    // No rain object can be made, so every rain function refuses its first argument.
    for (const char* call : {"RainStart(CreateSnow(), 1, 2, 3, 4, 5, 6, 7, {x = 0, y = 0, z = 0})",
                             "RainSetFrequency(nil, 1)", "RainSetColor(1, 1, 1, 1, 1)", "RainUpdate()",
                             "RainRender(CreateRain())"}) {
        const std::string result = Eval(L, call);
        const std::string name = std::string(call).substr(0, std::string(call).find('('));
        EXPECT_NE(result.find("bad argument #1 to \"" + name + "\""), std::string::npos) << call << ": " << result;
    }
}

}  // namespace
