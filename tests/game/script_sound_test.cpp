// The scripts' sound, console, particle and weather functions against the call records of the sound
// interface, particle system and snow stand-ins: unit conversions, defaults, the argument errors
// and the names that do nothing.

#include <string>
#include <vector>

#include "fx/particle_system_placeholder.h"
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
        particleSystemCalls.clear();
        snowCalls.clear();
        Start();
    }
    void TearDown() override {
        ScriptTest::TearDown();
        ResetSoundPlaceholder();
        particleSystemCalls.clear();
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
    EXPECT_TRUE(particleSystemCalls.empty());
    console->Print("one\ntwo");
    ASSERT_EQ(Eval(L, "Clear()"), "none");
    EXPECT_EQ(console->output.lineCount, 0);
}

TEST_F(ScriptSoundTest, ParticleSystemsFollowTheScript) {
    data.Write("data\\fx\\smoke.par", "(emitter)");
    ASSERT_EQ(Run("p = CreateParticle('data\\\\fx\\\\smoke.par', 7)\n"
                  "ParStart(p, 2.9)\n"
                  "ParUpdate(p, {x = 1, y = 2, z = 3})\n"
                  "ParUpdate(p, {x = 0, y = 0, z = 0}, {x = 0, y = 0, z = 1}, {x = 0, y = 1, z = 0})\n"
                  "ParSetOpacity(p, 0.25)\n"
                  "ParFillBuffer(p)\n"
                  "ParRender(p)\n"
                  "ParEnable(p, 2)\n"
                  "ParEnable(p, 1)\n"
                  "p = nil\n"
                  "collectgarbage(0)"),
              0)
        << ConsoleText();
    const std::vector<std::string> expected = {
        "Destroy()",
        "Load(data\\fx\\smoke.par, 1)",
        "Start(2)",
        "Update(1 2 3, 0 1 0, 1 0 0, 0.05)",
        "Update(0 0 0, 0 0 1, 0 1 0, 0.05)",
        "FillBuffer()",
        "Render(0, 255, 1, opacity 0.25)",
        "Enable(0)",
        "Enable(1)",
        "Destroy()",  // collected
    };
    EXPECT_EQ(particleSystemCalls, expected);

    // A file that cannot be read (or lies outside the data root) still gives an object.
    particleSystemCalls.clear();
    EXPECT_EQ(Eval(L, "type(CreateParticle('/etc/hosts'))"), "'userdata'");
    EXPECT_EQ(particleSystemCalls.at(1), "Load(/etc/hosts, 0)");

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
