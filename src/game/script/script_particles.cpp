// Particle systems, snow and rain for scripts: CreateParticle .. ParEnable, the particle names that
// do nothing, CreateSnow .. SnowRender, and the rain functions.

#include <memory>
#include <string>

#include "app/shell/frame_loop.h"
#include "foundation/math/vector.h"
#include "fx/particles/particle_system.h"
#include "game/script/script_drawing.h"
#include "game/script/script_host.h"
#include "game/script/script_scene.h"
#include "platform/lua/script_compat.h"
#include "world/sky/snow.h"

namespace {

// The particle system is the first argument of each Par function, so a bad one is reported as
// argument 1 under the caller's name.
ParticleSystem* CheckParticle(lua_State* L, const char* function) {
    return static_cast<ParticleSystem*>(CheckScriptObject(L, 1, particleTag, function));
}

Snow* CheckSnow(lua_State* L, const char* function) {
    return static_cast<Snow*>(CheckScriptObject(L, 1, snowTag, function));
}

// --- Particle systems ---

int CreateParticle(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING) ScriptArgError(L, "CreateParticle", 1);
    const std::string path = lua_tostring(L, 1);
    // Holds the system until a box owns it: if Load or PushScriptObject throws, the deleter cleans
    // up just as ReleaseParticle would.
    std::unique_ptr<ParticleSystem, void (*)(ParticleSystem*)> system(new ParticleSystem(), [](ParticleSystem* p) {
        p->Destroy();
        delete p;
    });
    system->Load(path.c_str());  // a file that cannot be read still gives an object, which shows nothing
    PushScriptObject(L, system.get(), particleTag);
    // From here the box is the owner. Letting go before the push could leak the system, and
    // keeping hold after it would destroy the system twice.
    system.release();
    return 1;
}

// Set as the release function of particleTag, for boxes whose object is given up, including those
// still alive when the state closes. Keep it in step with the deleter in CreateParticle.
void ReleaseParticle(void* object) {
    auto* system = static_cast<ParticleSystem*>(object);
    system->Destroy();
    delete system;
}

int ParStart(lua_State* L) {
    ParticleSystem* system = CheckParticle(L, "ParStart");
    system->Start(ScriptInteger(ScriptCheckNumber(L, "ParStart", 2, lua_gettop(L))));
    return 0;
}

// At a position, with the emission direction and up vector (0, 1, 0) and (1, 0, 0) unless both
// are given; always by the reference frame time.
int ParUpdate(lua_State* L) {
    ParticleSystem* system = CheckParticle(L, "ParUpdate");
    const int count = lua_gettop(L);
    const Vec3 position = CheckScriptVectorTable(L, 2, "ParUpdate");
    Vec3 direction = {0.0f, 1.0f, 0.0f};
    Vec3 up = {1.0f, 0.0f, 0.0f};
    // A direction without an up vector is refused, and the error names argument 4, the missing
    // one. An explicit nil counts as an argument, so passing nil for both fails in the vector
    // check instead of giving the defaults.
    if (count == 3) ScriptArgError(L, "ParUpdate", 4);
    if (count >= 4) {
        direction = CheckScriptVectorTable(L, 3, "ParUpdate");
        up = CheckScriptVectorTable(L, 4, "ParUpdate");
    }
    system->Update(position, direction, up, referenceFrameTime);
    return 0;
}

int ParFillBuffer(lua_State* L) {
    CheckParticle(L, "ParFillBuffer")->FillBuffer();
    return 0;
}

int ParRender(lua_State* L) {
    // The three render arguments are fixed here; scripts have no say in them and change the look
    // through ParSetOpacity.
    CheckParticle(L, "ParRender")->Render(0, 255, 1.0f);
    return 0;
}

int ParSetOpacity(lua_State* L) {
    ParticleSystem* system = CheckParticle(L, "ParSetOpacity");
    // The value is checked to be a number and stored as it is, with no range applied here.
    system->opacity = ScriptCheckFloat(L, "ParSetOpacity", 2);
    return 0;
}

int ParEnable(lua_State* L) {
    ParticleSystem* system = CheckParticle(L, "ParEnable");
    // Only exactly 1 enables; 0 or 2 disables. The argument must be a number, so nil, the scripts'
    // usual false, is an argument error here.
    system->Enable(ScriptCheckNumber(L, "ParEnable", 2, lua_gettop(L)) == 1);
    return 0;
}

// --- Snow ---

int CreateSnow(lua_State* L) {
    // The same hand-over as in CreateParticle: the pointer cleans up through Release until the box
    // has taken the snow.
    std::unique_ptr<Snow, void (*)(Snow*)> snow(new Snow(), [](Snow* s) {
        s->Release();
        delete s;
    });
    snow->Init();
    PushScriptObject(L, snow.get(), snowTag);
    snow.release();
    return 1;
}

// The release function of snowTag; it does the same as the deleter in CreateSnow, and the two must
// stay alike.
void ReleaseSnow(void* object) {
    auto* snow = static_cast<Snow*>(object);
    snow->Release();
    delete snow;
}

// Frequency, height, ground, slowest and fastest speed, and the flake size (0.5 when absent).
int SnowStart(lua_State* L) {
    Snow* snow = CheckSnow(L, "SnowStart");
    float values[6];
    // Argument 1 is the snow itself, so value 0 comes from argument 2 and value 4 from argument 6.
    // These five are required.
    for (int i = 0; i < 5; ++i) values[i] = ScriptCheckFloat(L, "SnowStart", i + 2);
    // An explicit nil counts as absent, but any other value that is no number raises instead of
    // falling back to 0.5.
    values[5] = lua_gettop(L) >= 7 && !lua_isnil(L, 7) ? ScriptCheckFloat(L, "SnowStart", 7) : 0.5f;
    snow->Start(values[0], values[1], values[2], values[3], values[4], values[5]);
    return 0;
}

int SnowSetFrequency(lua_State* L) {
    Snow* snow = CheckSnow(L, "SnowSetFrequency");
    snow->frequency = ScriptCheckFloat(L, "SnowSetFrequency", 2);
    return 0;
}

int SnowUpdate(lua_State* L) {
    CheckSnow(L, "SnowUpdate")->Update();
    return 0;
}

int SnowRender(lua_State* L) {
    CheckSnow(L, "SnowRender")->Render();
    return 0;
}

// --- Rain ---
// CreateRain makes no object, so every rain function stops at its first argument with the argument
// error; what they would do with a rain object never runs.

template <const char* Name>
int RainFunction(lua_State* L) {
    // Name is a template argument, so one body serves all rain functions while each error still
    // carries the name the script called.
    CheckScriptObject(L, 1, rainTag, Name);
    return 0;
}

// The names are arrays with static storage because a string literal cannot be a template argument.
constexpr char kRainStart[] = "RainStart";
constexpr char kRainSetFrequency[] = "RainSetFrequency";
constexpr char kRainSetColor[] = "RainSetColor";
constexpr char kRainUpdate[] = "RainUpdate";
constexpr char kRainRender[] = "RainRender";

}  // namespace

// Needs the particle, snow and rain tags, so it has to run after InitScripting has created them.
void RegisterParticleScriptFunctions(lua_State* L) {
    REGISTER_SCRIPT_FUNCTION(L, "CreateParticle", CreateParticle);
    // Ties the clean-up to the tag, so it covers every box made with it; CreateParticle does
    // nothing about it per object.
    SetScriptTagRelease(particleTag, ReleaseParticle);
    REGISTER_SCRIPT_FUNCTION(L, "ParStart", ParStart);
    REGISTER_SCRIPT_FUNCTION(L, "ParUpdate", ParUpdate);
    REGISTER_SCRIPT_FUNCTION(L, "ParFillBuffer", ParFillBuffer);
    REGISTER_SCRIPT_FUNCTION(L, "ParRender", ParRender);
    REGISTER_SCRIPT_FUNCTION(L, "ParSetOpacity", ParSetOpacity);
    REGISTER_SCRIPT_FUNCTION(L, "ParEnable", ParEnable);
    // These names stay bound so that a script calling them goes on instead of failing on a call to
    // nil.
    REGISTER_SCRIPT_FUNCTION(L, "AddStaticParticle", ScriptNoOp);
    REGISTER_SCRIPT_FUNCTION(L, "RemoveAllStaticParticles", ScriptNoOp);
    REGISTER_SCRIPT_FUNCTION(L, "CreatePartEffect", ScriptNoOp);
    REGISTER_SCRIPT_FUNCTION(L, "RemovePartEffect", ScriptNoOp);

    REGISTER_SCRIPT_FUNCTION(L, "CreateSnow", CreateSnow);
    SetScriptTagRelease(snowTag, ReleaseSnow);
    REGISTER_SCRIPT_FUNCTION(L, "SnowStart", SnowStart);
    REGISTER_SCRIPT_FUNCTION(L, "SnowSetFrequency", SnowSetFrequency);
    REGISTER_SCRIPT_FUNCTION(L, "SnowUpdate", SnowUpdate);
    REGISTER_SCRIPT_FUNCTION(L, "SnowRender", SnowRender);

    REGISTER_SCRIPT_FUNCTION(L, "CreateRain", ScriptNoOp);
    REGISTER_SCRIPT_FUNCTION(L, "RainStart", RainFunction<kRainStart>);
    REGISTER_SCRIPT_FUNCTION(L, "RainSetFrequency", RainFunction<kRainSetFrequency>);
    REGISTER_SCRIPT_FUNCTION(L, "RainSetColor", RainFunction<kRainSetColor>);
    REGISTER_SCRIPT_FUNCTION(L, "RainUpdate", RainFunction<kRainUpdate>);
    REGISTER_SCRIPT_FUNCTION(L, "RainRender", RainFunction<kRainRender>);
}
