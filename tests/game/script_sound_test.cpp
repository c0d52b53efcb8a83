// The scripts' sound, console, particle and weather functions: the sound interface's and the snow
// stand-in's call records, and the particle systems' own state with their draws on a Null device;
// unit conversions, defaults, the argument errors and the names that do nothing.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/fast_math.h"
#include "foundation/random.h"
#include "fx/fx_draw_scope.h"
#include "fx/particle_system.h"
#include "platform/render/render_types.h"
#include "script_eval.h"
#include "script_fixture.h"
#include "sound/sound_interface_placeholder.h"
#include "world/snow_placeholder.h"

namespace {

class ScriptSoundTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        ResetSoundPlaceholder();
        snowCalls.clear();
        Start();
    }
    void TearDown() override {
        ScriptTest::TearDown();
        ResetSoundPlaceholder();
        snowCalls.clear();
    }
    // The calls one expression made, joined by "; ".
    static std::string Calls(std::vector<std::string>& record) {
        std::string text;
        for (const std::string& call : record) text += (text.empty() ? "" : "; ") + call;
        record.clear();
        return text;
    }
};

struct CallCase {
    const char* expression;
    const char* results;
    const char* calls;
};

TEST_F(ScriptSoundTest, SamplesTakeConvertedVolumesPansAndPositions) {
    const CallCase cases[] = {
        {"PlaySound()", "-1", ""},
        {"PlaySound('a.wav', 2, 100)", "1", "SoundPlay(a.wav, 0, 2, 0, 0, 0)"},
        {"PlaySound('a.wav', 0, 0)", "2", "SoundPlay(a.wav, 0, 0, -3000, 0, 0)"},
        {"PlaySound('a.wav', 0, 50.9)", "3", "SoundPlay(a.wav, 0, 0, -1500, 0, 0)"},
        {"PlaySound('a.wav')", "4", "SoundPlay(a.wav, 0, 0, 0, 0, 0)"},
        // The flag goes on as one byte.
        {"PlaySoundLooped('b', 257, '20')", "5", "SoundPlay(b, 1, 1, -2400, 0, 0)"},
        {"PlaySound('c', 0, {x = 1, y = 2, z = 3})", "6", "SoundPlayAt(c, 0, 0, 1 2 3, 0)"},
        {"PlaySound('c', 0, {x = 1, y = 2})", "7", "SoundPlayAt(c, 0, 0, 0 0 0, 0)"},
        {"PlaySoundLooped('c', 0, {})", "bad argument #3 to \"PlaySoundLooped\"", ""},
        {"PlaySound('c', 0, nil)", "bad argument #3 to \"PlaySound\"", ""},
        {"SetVolume(3)", "none", ""},
        {"SetVolume(3, 10)", "none", "SoundSetVolume(3, -2700)"},
        {"SetPan(3, -1.5)", "none", "SoundSetPan(3, -100)"},
        {"SetVolume(3, 1e30)", "none", "SoundSetVolume(3, 2147483647)"},
        {"IsPlaying('x')", "none", ""},
        {"IsPlaying(1)", "1", "SoundIsPlaying(1)"},
        {"StopSound(1)", "none", "SoundStop(1)"},
        {"IsPlaying(1)", "nil", "SoundIsPlaying(1)"},
        {"StopSound()", "none", "SoundStop(-1)"},
        {"SetGlobalVolume(500)", "0", "SoundSetGlobalVolume(0)"},
        {"SetGlobalVolume(-700.5)", "-700", "SoundSetGlobalVolume(-700)"},
        {"SetGlobalVolume()", "-700", "SoundSetGlobalVolume(1)"},
        {"SetGlobalMusicVolume(3)", "0", "SoundSetGlobalMusicVolume(0)"},
        {"SwapSoundChannels()", "0", ""},
        {"SwapSoundChannels(2)", "1", ""},
        {"SwapSoundChannels(0)", "0", ""},
    };
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.expression);
        const std::string results = Eval(L, c.expression);
        EXPECT_EQ(results.substr(0, std::string(c.results).size()), c.results);
        EXPECT_EQ(Calls(soundCalls), c.calls);
    }
    // Names are cut to 127 characters.
    Eval(L, "PlaySound(strrep('n', 300), 0, 100)");
    EXPECT_EQ(soundCalls.at(0), "SoundPlay(" + std::string(127, 'n') + ", 0, 0, 0, 0, 0)");
}

TEST_F(ScriptSoundTest, MusicSpeechAndSwitchingSoundOff) {
    const CallCase cases[] = {
        {"PlayMusic('m.ogg')", "none", "SoundPlayMusic(m.ogg, -1, 0)"},
        {"IsMusicPlaying()", "1", ""},
        {"PlayMusic('m.ogg', 2, 100)", "none", "SoundPlayMusic(m.ogg, 2, 0)"},
        {"SetMusicVolume()", "none", ""},
        {"SetMusicVolume(0)", "none", "SoundSetMusicStreamVolume(-3000)"},
        {"FadeOutMusic()", "none", "SoundFadeOutMusic(-300)"},
        {"FadeOutMusic(-50.5)", "none", "SoundFadeOutMusic(-50)"},
        {"OutFadeMusic(-400)", "-400", "SoundOutFadeMusic(-400)"},
        {"OutFadeMusic('x')", "-400", ""},
        {"SetGlobalMusicFade(2)", "none", "SoundSetGlobalMusicFade(1)"},
        {"SetGlobalMusicFade(0)", "none", "SoundSetGlobalMusicFade(0)"},
        {"SaveLastMusic()", "none", "SoundSaveLastMusic()"},
        {"PlaySpeak()", "none", ""},
        {"PlaySpeak('s.ogg')", "none", "SoundPlaySpeech(s.ogg, 0)"},
        {"IsSpeakPlaying()", "1", ""},
        {"StopSpeak()", "none", "SoundStopSpeech()"},
        {"IsSpeakPlaying()", "nil", ""},
        // Off: every sample and the music stop, and nothing new plays.
        {"SoundOff()", "none", "SoundStop(-1); SoundStopMusic()"},
        {"IsMusicPlaying()", "nil", ""},
        {"PlayMusic('m.ogg')", "none", "SoundPlayMusic(m.ogg, -1, 0)"},
        {"IsMusicPlaying()", "nil", ""},
        {"PlaySound('a')", "-1", "SoundPlay(a, 0, 0, 0, 0, 0)"},
        {"SetGlobalVolume()", "-10000", "SoundSetGlobalVolume(1)"},
        {"SoundOn()", "none", ""},
        {"RestoreLastMusic()", "none", "SoundRestoreLastMusic()"},
        {"IsMusicPlaying()", "1", ""},
        {"StopMusic()", "none", "SoundStopMusic()"},
        {"IsMusicPlaying()", "nil", ""},
    };
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Eval(L, c.expression), c.results);
        EXPECT_EQ(Calls(soundCalls), c.calls);
    }
}

TEST_F(ScriptSoundTest, NamesThatDoNothingAndClear) {
    for (const char* name : {"EnableWater", "SetWaterFollow", "DisableWater", "WaterToZBuffer", "AddStaticParticle",
                             "RemoveAllStaticParticles", "CreatePartEffect", "RemovePartEffect", "CreateRain"}) {
        EXPECT_EQ(Eval(L, std::string(name) + "(1, 'a', {})"), "none") << name;
    }
    EXPECT_TRUE(soundCalls.empty());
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
                  "SnowStart(s, 10, 200, 0, 1, 2, 3)\n"
                  "SnowSetFrequency(s, 4)\n"
                  "SnowUpdate(s)\n"
                  "SnowRender(s)\n"
                  "s = nil\n"
                  "collectgarbage(0)"),
              0)
        << ConsoleText();
    const std::vector<std::string> expected = {
        "Init()", "Start(10, 200, 0, 1, 2, 0.5)", "Start(10, 200, 0, 1, 2, 3)", "Update(frequency 4)", "Render()",
        "Release()",
    };
    EXPECT_EQ(snowCalls, expected);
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
