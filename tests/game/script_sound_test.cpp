// The scripts' sound functions on the sound manager (a manual-clock device, the sound thread's work
// done after each expression), and the console, particle and weather functions against the call
// records of the particle system and snow stand-ins: unit conversions, defaults, the argument
// errors and the names that do nothing.

#include <cstdio>
#include <string>
#include <vector>

#include "fx/particle_system_placeholder.h"
#include "script_eval.h"
#include "script_fixture.h"
#include "sound/manual_sound.h"
#include "sound/music_stream.h"
#include "sound/ogg_test_util.h"
#include "sound/sound_channel.h"
#include "sound/wav_test_util.h"
#include "world/snow_placeholder.h"

namespace {

// Adds sound files, a sound device stepped by hand and empty call records to the script host of
// ScriptTest. The tests run script text through Eval or Run and then read the outcome from the
// sound channels, the streams or the recorded calls.
class ScriptSoundTest : public ScriptTest {
protected:
    // The base part comes first because it prepares the environment, the console and the log that
    // the rest runs in. The files and the sound device are ready before scripting starts.
    void SetUp() override {
        ScriptTest::SetUp();
        // The call records are globals shared by the tests of this program, so each test has to
        // start with empty ones for its exact comparisons to hold.
        particleSystemCalls.clear();
        snowCalls.clear();
        const std::string wav = MakeWav(WavFields().Data(Ramp16(20000, 0, 1)));
        // The names are used as given, two of them without an extension. The one of 127 characters
        // is what a longer name becomes once it is cut, and the samples test plays it that way.
        for (const std::string& name : {std::string("a.wav"), std::string("b"), std::string("c"), std::string(127, 'n')})
            data.Write("data\\sounds\\" + name, wav);
        data.Write("m.ogg", OggTone(1, 11025, 33075));
        // Much shorter than m.ogg, which the speech cases depend on: they expect its single pass
        // to be buffered whole after one dispatch.
        data.Write("s.ogg", OggTone(1, 11025, 5000));
        // A failure here leaves SetUp at once, so scripting isn't started and L stays null.
        // GoogleTest then skips the test body but still runs TearDown.
        ASSERT_TRUE(sound.Create(8));
        Start();
    }
    // Scripting closes while the sound device still exists. The records are emptied last, because
    // particle and snow objects that are finalised when the state closes add calls of their own.
    void TearDown() override {
        ScriptTest::TearDown();
        sound.Destroy();
        particleSystemCalls.clear();
        snowCalls.clear();
    }
    // Uses %g so that whole numbers read as "1" and not as "1.000000", which std::to_string would
    // give. The longest result for a float, such as "-3.40282e+38", fits the buffer easily.
    static std::string Number(float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    // The sound with the id: "name once|looped, priority p, volume v, pan p[, at x y z]", "none" when
    // it neither plays nor waits.
    static std::string Sample(int32_t id) {
        // Looks through the manager's channels and describes the first one that matches.
        for (int i = 0; i < soundManager->channelCount; ++i) {
            SoundChannel& c = *soundChannels[i];
            // The id alone isn't enough: a channel can still carry the id of a sound that has
            // stopped, and that one must read as "none".
            if (c.id != id || !c.IsPlaying()) continue;
            std::string text = c.name + (c.loop ? " looped" : " once") + ", priority " + std::to_string(c.priority) +
                               ", volume " + std::to_string(c.volume) + ", pan " + std::to_string(c.pan);
            // Only a sound started with a position has one, so the missing ", at" part in an
            // expected text also asserts that the sound is not placed in the world.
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
        // The optional parts appear only when they are set, so an expected text without them
        // asserts a step of zero, no out-fade and no ducking.
        if (s.fading) text += ", fading " + std::to_string(s.fadeStep);
        if (s.outFade) text += ", out-fade " + std::to_string(s.outFade);
        if (s.ducked) text += ", ducked";
        return text;
    }

    ManualSound sound;
};

// One row of the samples test: the script text, the start of the text that Eval must give, and the
// sound to look at once the sound thread's work is done.
struct SampleCase {
    const char* expression;
    const char* results;
    int32_t id;         // the sound described afterwards; 0: none
    const char* sound;
};

// Script volumes run from 0 to 100 and become -3000 to 0: the whole part times 30, less 3000. So
// 50.9 is cut to 50 and gives 50 * 30 - 3000 = -1500, not -1473, and the string '20' gives -2400.
// SetVolume without a volume expects -1500, the value for 50.
TEST_F(ScriptSoundTest, SamplesTakeConvertedVolumesPansAndPositions) {
    // The rows form one session and their order matters. Ids count up from 1 with each sound that
    // starts; the failed calls use none up, so a row put in between shifts the later ids.
    // SetVolume(3) acts on the sound that the fourth row started.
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
        // Does the sound thread's work by hand, so the channels show the effect of this row before
        // they are read and before the next row runs.
        sound.Dispatch();
        // Compares only the beginning, as long as the expected text, because an argument error
        // goes on after the quoted function name. Numbers are matched in the same way.
        EXPECT_EQ(results.substr(0, std::string(c.results).size()), c.results);
        if (c.id) {
            EXPECT_EQ(Sample(c.id), c.sound);
        }
    }
    // SetGlobalVolume() without an argument reported the offset and left it as it was.
    EXPECT_EQ(soundVolumeOffset, -700);
    // StopSound() without an id stops all sounds, while its row looked at sound 5 alone. The sound
    // played next reports volume 0 although the offset is -700, so the offset is kept apart from a
    // channel's own volume.
    for (int32_t id = 2; id <= 7; ++id) EXPECT_FALSE(SoundIsPlaying(id)) << id;
    // Names are cut to 127 characters.
    EXPECT_EQ(Sample(std::stoi(Eval(L, "PlaySound(strrep('n', 300), 0, 100)"))),
              std::string(127, 'n') + " once, priority 0, volume 0, pan 0");
}

// One row of the streams test. Unlike in the samples test, the results must match in full.
struct StreamCase {
    const char* expression;
    const char* results;
    char stream;  // described afterwards: 'm' the music, 's' the speech, 0 none
    const char* state;
};

// Follows one music stream through a whole session, so each row's state builds on the rows before
// it. The loops 2 and volume -3000 set early on must still be there after sound is switched off
// and on again, while the fade step is gone once the music has stopped.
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
        // Must come before the stream is read, and it also prepares the next row: the
        // IsMusicPlaying and IsSpeakPlaying rows ask about the state this leaves.
        sound.Dispatch();
        if (c.stream) {
            EXPECT_EQ(Stream(c.stream == 'm' ? *musicStream : *speechStream), c.state);
        }
    }
    // RestoreLastMusic played the saved name without clearing it.
    EXPECT_EQ(savedMusicName, "m.ogg");
}

// Passing a number, a string and a table shows that these functions check no arguments. The result
// "none" also proves that the names exist, since calling a missing global would give an error
// text.
TEST_F(ScriptSoundTest, NamesThatDoNothingAndClear) {
    for (const char* name : {"EnableWater", "SetWaterFollow", "DisableWater", "WaterToZBuffer", "AddStaticParticle",
                             "RemoveAllStaticParticles", "CreatePartEffect", "RemovePartEffect", "CreateRain"}) {
        EXPECT_EQ(Eval(L, std::string(name) + "(1, 'a', {})"), "none") << name;
    }
    // The counter still has its starting value, so none of the calls asked the manager for a
    // sound.
    EXPECT_EQ(soundManager->nextSequence, 0);
    EXPECT_FALSE(SoundIsMusicPlaying());
    EXPECT_TRUE(particleSystemCalls.empty());
    // Gives Clear something to remove.
    console->Print("one\ntwo");
    ASSERT_EQ(Eval(L, "Clear()"), "none");
    EXPECT_EQ(console->output.lineCount, 0);
}

// Runs one object through its whole life and compares the complete call record, so an extra or
// missing call fails as well. The opacity makes no call of its own and shows only in Render;
// ParStart cuts 2.9 to 2, and ParEnable passes 2 on as 0.
TEST_F(ScriptSoundTest, ParticleSystemsFollowTheScript) {
    data.Write("data\\fx\\smoke.par", "(emitter)");
    // Backslashes are unescaped twice, by C++ and then by Lua, so four of them here stand for one
    // in the path. p is a global and the only reference to the object, so setting it to nil lets
    // the forced collection finalise it, which gives the last "Destroy()".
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
    // Entry 0 is the "Destroy()" that creation makes before it loads, so the load is entry 1. Its
    // second value is 0 here and was 1 for the file that could be read.
    EXPECT_EQ(particleSystemCalls.at(1), "Load(/etc/hosts, 0)");

    // The two directions of ParUpdate go together: leaving out both gives defaults, but giving
    // only the first is an error for argument 4. ParRender refuses a snow object, so being
    // userdata is not enough.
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
        // Searches within the result, so text before or after the quoted part doesn't matter.
        EXPECT_NE(result.find(c.expected), std::string::npos) << c.expression << ": " << result;
    }
}

// The first SnowStart leaves out its last argument and expects 0.5 in its place; the second gives
// 3. SnowSetFrequency leaves no record of its own, and its 4 appears in the next Update.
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
    // The snow object is argument 1 and the numbers fill 2 to 5, so the sixth is the first one
    // missing.
    EXPECT_NE(Eval(L, "SnowStart(CreateSnow(), 1, 2, 3, 4)").find("bad argument #6 to \"SnowStart\""),
              std::string::npos);

    // No rain object can be made, so every rain function refuses its first argument.
    for (const char* call : {"RainStart(CreateSnow(), 1, 2, 3, 4, 5, 6, 7, {x = 0, y = 0, z = 0})",
                             "RainSetFrequency(nil, 1)", "RainSetColor(1, 1, 1, 1, 1)", "RainUpdate()",
                             "RainRender(CreateRain())"}) {
        const std::string result = Eval(L, call);
        // Takes the function's name from the text before the first parenthesis, "RainRender" from
        // "RainRender(CreateRain())". CreateRain returns nothing, so that call arrives without a
        // first argument.
        const std::string name = std::string(call).substr(0, std::string(call).find('('));
        EXPECT_NE(result.find("bad argument #1 to \"" + name + "\""), std::string::npos) << call << ": " << result;
    }
}

}  // namespace
