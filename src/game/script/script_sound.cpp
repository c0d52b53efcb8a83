// Sound and console functions for scripts: SoundOff .. IsSpeakPlaying, the water names that do
// nothing, and Clear. Script numbers become the sound services' units here; apart from a bad
// position for PlaySound, a missing or non-numeric number reads as 0 and raises nothing.

#include <cstdint>
#include <limits>
#include <string>

#include "app/shell/console.h"
#include "foundation/math/vector.h"
#include "game/script/script_host.h"
#include "game/script/script_scene.h"
#include "platform/lua/script_compat.h"
#include "sound/sound_interface.h"

namespace {

// In bytes, and applied by PlaySample alone; music and speech names are passed on uncut.
constexpr size_t kMaxSampleName = 127;

// Takes 64 bits because callers scale first: a script volume of 2147483647 times 30 would overflow
// an int, and is held at the int32 maximum here instead.
int32_t Clamp32(int64_t value) {
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// lua_tonumber gives 0 for anything not numeric, which is why callers can use this without a check
// of their own; fractions are dropped, so -2.7 becomes -2.
int Integer(lua_State* L, int index) { return ScriptInteger(lua_tonumber(L, index)); }

// A script volume 0 .. 100 in hundredths of a decibel: 100 is full volume (0), 0 is -30 dB.
int32_t Volume(lua_State* L, int index) { return Clamp32(int64_t{Integer(L, index)} * 30 - 3000); }

// A script pan of -50 becomes -5000. Nothing narrower than the int32 range is enforced here.
int32_t Pan(lua_State* L, int index) { return Clamp32(int64_t{Integer(L, index)} * 100); }

// The text of a name argument (numbers read as their text); null for anything else.
const char* Name(lua_State* L, int index) { return lua_isstring(L, index) ? lua_tostring(L, index) : nullptr; }

int SoundOff(lua_State*) {
    // Stopped while still enabled: stopping the music is refused once sound is off.
    SoundStop(-1);
    SoundStopMusic();
    soundEnabled = 0;
    return 0;
}

int SoundOn(lua_State*) {
    // Only the flag is set; nothing SoundOff stopped is started again from here.
    soundEnabled = 1;
    return 0;
}

int PlayMusic(lua_State* L) {
    const int count = lua_gettop(L);
    const char* name = Name(L, 1);
    if (!name) return 0;
    // The defaults go by the argument count, not by nil: PlayMusic(name) gets loops -1 and volume
    // 0, but PlayMusic(name, nil, nil) gets loops 0 and volume -3000.
    const int32_t loops = count >= 2 ? Integer(L, 2) : -1;
    const int32_t volume = count >= 3 ? Volume(L, 3) : 0;
    SoundPlayMusic(name, loops, volume);
    return 0;
}

int StopMusic(lua_State*) {
    SoundStopMusic();
    return 0;
}

int IsMusicPlaying(lua_State* L) { return ScriptPushTruth(L, SoundIsMusicPlaying()); }

int FadeOutMusic(lua_State* L) {
    // Goes by type rather than count, so a nil or another non-numeric argument also gets -300.
    SoundFadeOutMusic(lua_isnumber(L, 1) ? Integer(L, 1) : -300);
    return 0;
}

int OutFadeMusic(lua_State* L) {
    // Sets the value only for a number, and returns the current one either way, so a call without
    // arguments is a plain query.
    if (lua_isnumber(L, 1)) SoundOutFadeMusic(Integer(L, 1));
    lua_pushnumber(L, SoundGetOutFadeMusic());
    return 1;
}

int SaveLastMusic(lua_State*) {
    SoundSaveLastMusic();
    return 0;
}

int RestoreLastMusic(lua_State*) {
    SoundRestoreLastMusic();
    return 0;
}

int SetMusicVolume(lua_State* L) {
    // Without an argument nothing changes, while a non-numeric one reads as 0 and sets -3000.
    if (lua_gettop(L) >= 1) SoundSetMusicStreamVolume(Volume(L, 1));
    return 0;
}

int SetVolume(lua_State* L) {
    if (lua_gettop(L) >= 2) SoundSetVolume(Integer(L, 1), Volume(L, 2));
    return 0;
}

int SetPan(lua_State* L) {
    if (lua_gettop(L) >= 2) SoundSetPan(Integer(L, 1), Pan(L, 2));
    return 0;
}

// name, flag number, then a volume or a position: a third argument that is not a number is a
// position, where the sample plays positionally.
template <int Loop>
int PlaySample(lua_State* L, const char* function) {
    const int count = lua_gettop(L);
    const char* name = Name(L, 1);
    // An unusable name is reported as id -1 instead of an error.
    if (count == 0 || !name) {
        lua_pushnumber(L, -1);
        return 1;
    }
    const std::string sample = std::string(name).substr(0, kMaxSampleName);
    // Passed on as one byte.
    const int priority = static_cast<int8_t>(static_cast<uint8_t>(count >= 2 ? Integer(L, 2) : 0));
    int32_t id;
    // A numeric string counts as a number, so "50" is a volume of -1500. An explicit nil is
    // counted by lua_gettop and is no number, so it is taken as a position; for the default volume
    // the argument must be left out.
    if (count >= 3 && !lua_isnumber(L, 3)) {
        Vec3 position;
        ReadPositionArg(L, position, 3, function);
        id = SoundPlayAt(sample.c_str(), Loop, priority, position, 0);
    } else {
        const int32_t volume = count >= 3 ? Volume(L, 3) : 0;
        id = SoundPlay(sample.c_str(), Loop, priority, volume, 0, 0);
    }
    lua_pushnumber(L, id);
    return 1;
}

int PlaySound(lua_State* L) { return PlaySample<0>(L, "PlaySound"); }
int PlaySoundLooped(lua_State* L) { return PlaySample<1>(L, "PlaySoundLooped"); }

int StopSound(lua_State* L) {
    SoundStop(lua_gettop(L) >= 1 ? Integer(L, 1) : -1);
    return 0;
}

int IsPlaying(lua_State* L) {
    // A non-numeric id returns no value at all, which a script reads as nil.
    if (!lua_isnumber(L, 1)) return 0;
    return ScriptPushTruth(L, SoundIsPlaying(Integer(L, 1)));
}

// No argument asks (1 or more asks); positive master volumes become 0 (full).
int32_t MasterVolumeArgument(lua_State* L) {
    if (lua_gettop(L) < 1) return 1;
    // Not scaled like Volume: -600 is passed on as -600. Holding positive values at 0 also keeps a
    // script's 50 from being taken as a query, which is what 1 or more means to the service. A
    // non-numeric argument reads as 0 and therefore sets full volume.
    const int value = Integer(L, 1);
    return value > 0 ? 0 : value;
}

int SetGlobalVolume(lua_State* L) {
    lua_pushnumber(L, SoundSetGlobalVolume(MasterVolumeArgument(L)));
    return 1;
}

int SetGlobalMusicVolume(lua_State* L) {
    lua_pushnumber(L, SoundSetGlobalMusicVolume(MasterVolumeArgument(L)));
    return 1;
}

int SetGlobalMusicFade(lua_State* L) {
    SoundSetGlobalMusicFade(lua_isnumber(L, 1) && lua_tonumber(L, 1) != 0);
    return 0;
}

int SwapSoundChannels(lua_State* L) {
    // An argument that is not numeric reads as 0 and clears the flag; without one the call only
    // reports it.
    if (lua_gettop(L) >= 1) swapSoundChannels = lua_tonumber(L, 1) != 0 ? 1 : 0;
    lua_pushnumber(L, swapSoundChannels ? 1 : 0);
    return 1;
}

int PlaySpeak(lua_State* L) {
    const char* name = Name(L, 1);
    if (!name) return 0;
    SoundPlaySpeech(name, lua_gettop(L) >= 2 ? Integer(L, 2) : 0);
    return 0;
}

int StopSpeak(lua_State*) {
    SoundStopSpeech();
    return 0;
}

int IsSpeakPlaying(lua_State* L) { return ScriptPushTruth(L, SoundIsSpeechPlaying()); }

int Clear(lua_State*) {
    console->ClearOutput();
    return 0;
}

}  // namespace

void RegisterSoundScriptFunctions(lua_State* L) {
    REGISTER_SCRIPT_FUNCTION(L, "SoundOff", SoundOff);
    REGISTER_SCRIPT_FUNCTION(L, "SoundOn", SoundOn);
    REGISTER_SCRIPT_FUNCTION(L, "PlayMusic", PlayMusic);
    REGISTER_SCRIPT_FUNCTION(L, "StopMusic", StopMusic);
    REGISTER_SCRIPT_FUNCTION(L, "IsMusicPlaying", IsMusicPlaying);
    REGISTER_SCRIPT_FUNCTION(L, "FadeOutMusic", FadeOutMusic);
    REGISTER_SCRIPT_FUNCTION(L, "OutFadeMusic", OutFadeMusic);
    REGISTER_SCRIPT_FUNCTION(L, "SaveLastMusic", SaveLastMusic);
    REGISTER_SCRIPT_FUNCTION(L, "RestoreLastMusic", RestoreLastMusic);
    REGISTER_SCRIPT_FUNCTION(L, "SetMusicVolume", SetMusicVolume);
    REGISTER_SCRIPT_FUNCTION(L, "SetVolume", SetVolume);
    REGISTER_SCRIPT_FUNCTION(L, "SetPan", SetPan);
    REGISTER_SCRIPT_FUNCTION(L, "PlaySound", PlaySound);
    REGISTER_SCRIPT_FUNCTION(L, "PlaySoundLooped", PlaySoundLooped);
    REGISTER_SCRIPT_FUNCTION(L, "StopSound", StopSound);
    REGISTER_SCRIPT_FUNCTION(L, "IsPlaying", IsPlaying);
    REGISTER_SCRIPT_FUNCTION(L, "SetGlobalVolume", SetGlobalVolume);
    REGISTER_SCRIPT_FUNCTION(L, "SetGlobalMusicVolume", SetGlobalMusicVolume);
    REGISTER_SCRIPT_FUNCTION(L, "SetGlobalMusicFade", SetGlobalMusicFade);
    REGISTER_SCRIPT_FUNCTION(L, "SwapSoundChannels", SwapSoundChannels);
    REGISTER_SCRIPT_FUNCTION(L, "PlaySpeak", PlaySpeak);
    REGISTER_SCRIPT_FUNCTION(L, "StopSpeak", StopSpeak);
    REGISTER_SCRIPT_FUNCTION(L, "IsSpeakPlaying", IsSpeakPlaying);
    // Bound to a function that does nothing so that scripts naming these keep running: calling an
    // undefined global would raise an error in Lua.
    REGISTER_SCRIPT_FUNCTION(L, "EnableWater", ScriptNoOp);
    REGISTER_SCRIPT_FUNCTION(L, "SetWaterFollow", ScriptNoOp);
    REGISTER_SCRIPT_FUNCTION(L, "DisableWater", ScriptNoOp);
    REGISTER_SCRIPT_FUNCTION(L, "WaterToZBuffer", ScriptNoOp);
    REGISTER_SCRIPT_FUNCTION(L, "Clear", Clear);
}
