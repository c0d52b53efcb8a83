#pragma once
// The scripts' background, bitmap and camera functions (script_background.cpp), particle and
// weather functions (script_particles.cpp), and sound and console functions (script_sound.cpp).

#include <memory>
#include <string>

struct Bitmap;
struct lua_State;

// Registers the background, bitmap, camera, particle and weather functions; InitScripting calls it
// after the drawing functions, once the userdata tags exist.
void RegisterSceneScriptFunctions(lua_State* L);
void RegisterBackgroundScriptFunctions(lua_State* L);
void RegisterParticleScriptFunctions(lua_State* L);
// The sound and console functions, the last group InitScripting registers.
void RegisterSoundScriptFunctions(lua_State* L);

// A bitmap object of the scripts: an image with the file it was read from (empty for screen
// captures and background animation frames).
struct ScriptBitmap {
    ScriptBitmap();
    ~ScriptBitmap();
    std::unique_ptr<Bitmap> image;
    std::string fileName;
};

// A script number the engine keeps as an integer: truncated towards zero, held at the ends of the
// int range (NaN gives 0).
int ScriptInteger(double value);
