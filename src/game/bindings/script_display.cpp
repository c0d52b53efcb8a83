#include "game/bindings/script_display.h"

#include <optional>

#include "app/draw/light_manager.h"
#include "app/shell/console.h"
#include "app/shell/display_mode.h"
#include "app/shell/frame_loop.h"
#include "app/shell/shell_state.h"
#include "app/shell/startup.h"
#include "app/view/background.h"
#include "game/session/game_session.h"
#include "game/script/script_host.h"
#include "game/script/script_tasks.h"
#include "game/bindings/script_args.h"
#include "platform/lua/script_compat.h"
#include "platform/render/render_device.h"
#include "sound/sound3d.h"

namespace {

// The current driver's mode list, or null without a device or list.
const RenderDriver* DisplayModeDriver() {
    if (!renderDevice || !renderDevice->driver || !renderDevice->driver->modes) return nullptr;
    return renderDevice->driver;
}

// At most max bytes of name, never ending inside a UTF-8 character.
std::string CutScreenshotName(const char* name, size_t max) {
    std::string text(name);
    if (text.size() <= max) return text;
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

}  // namespace

// GetDisplayModes ([minimum width], [minimum height]): the device's modes that reach both, as
// tables {w, h, b, id}, and the table position of the current mode (nil when left out).
int ScriptGetDisplayModes(lua_State* L) {
    const RenderDriver* driver = DisplayModeDriver();
    if (!driver) return 0;
    const int minWidth = OptInt(L, 1, 0);
    const int minHeight = OptInt(L, 2, 0);
    lua_newtable(L);
    int position = 1;
    int found = 0;
    for (int i = 0; i < driver->modeCount; ++i) {
        const DisplayMode& mode = driver->modes[i];
        if (mode.width < minWidth || mode.height < minHeight) continue;
        lua_newtable(L);
        lua_pushnumber(L, mode.width);
        lua_setfield(L, -2, "w");
        lua_pushnumber(L, mode.height);
        lua_setfield(L, -2, "h");
        lua_pushnumber(L, mode.bits);
        lua_setfield(L, -2, "b");
        lua_pushnumber(L, i);
        lua_setfield(L, -2, "id");
        lua_rawseti(L, -2, position);
        if (i == renderDevice->modeIndex) found = position;
        ++position;
    }
    if (found) {
        lua_pushnumber(L, found);
    } else {
        lua_pushnil(L);
    }
    return 2;
}

// GetDisplayMode (): the current mode index; none while windowed or without a device.
int ScriptGetDisplayMode(lua_State* L) {
    if (!renderDevice || renderDevice->modeIndex < 0) return 0;
    lua_pushnumber(L, renderDevice->modeIndex);
    return 1;
}

namespace {

// A change of mode this file started is under way.
bool changingMode = false;

void ChangeMode(std::optional<int> modeIndex, std::optional<bool> antialias) {
    if (!DisplayModeDriver()) return;
    ChangeDisplayMode(modeIndex.value_or(renderDevice->modeIndex), antialias.value_or(fsaaEnabled), true, nullptr);
}

// A change of mode remakes the device's objects and the frame's: inside an open scene (the script's
// Render) or a held script call it is made at the frame step, in the order asked, where nothing is
// drawing and nothing holds. What the call leaves out is taken as it is then. One asked by a script
// the change itself calls (the loading screen's drawing function) goes to the change, which refuses
// it and says so: left for the step, it would start the change again at every step.
void ChangeDisplayModeAtStep(std::optional<int> modeIndex, std::optional<bool> antialias) {
    if (changingMode) {
        ChangeMode(modeIndex, antialias);
        return;
    }
    gameSession.CallNowOrAtStep(
        [modeIndex, antialias] {
            struct Changing {
                Changing() { changingMode = true; }
                ~Changing() { changingMode = false; }
            } changing;
            ChangeMode(modeIndex, antialias);
        },
        renderDevice->InScene());
}

}  // namespace

// SetDisplayMode (mode index).
int ScriptSetDisplayMode(lua_State* L) {
    if (!DisplayModeDriver()) return 0;
    ChangeDisplayModeAtStep(ArgInt(L, "SetDisplayMode", 1), std::nullopt);
    return 0;
}

// Fsaa ([flag]): with a number, the current mode again with anti-aliasing on or off; 1 while on (a
// change left for the frame step is not on yet).
int ScriptFsaa(lua_State* L) {
    if (!DisplayModeDriver()) return 0;
    if (lua_type(L, 1) == LUA_TNUMBER) ChangeDisplayModeAtStep(std::nullopt, ArgFlag(L, 1));
    return ScriptPushTruth(L, fsaaEnabled);
}

// Gamma ([level 0], [level 1]): sets the given levels (a missing one keeps its value); returns both.
int ScriptGamma(lua_State* L) {
    const float* levels = background.gamma.current;
    if (IsScriptNumber(L, 1) || IsScriptNumber(L, 2)) {
        background.SetGammaLevels(static_cast<float>(OptNumber(L, 1, levels[0])),
                                  static_cast<float>(OptNumber(L, 2, levels[1])));
    }
    lua_pushnumber(L, levels[0]);
    lua_pushnumber(L, levels[1]);
    return 2;
}

// DynamicLights ([flag]): switches dynamic lights when the flag differs; 1 while they are on. A
// switch clears the light selection, so an unchanged state is left alone.
int ScriptDynamicLights(lua_State* L) {
    const bool on = lightManager.softwareLighting == 0;
    if (lua_type(L, 1) == LUA_TNUMBER && ArgFlag(L, 1) != on) lightManager.SetSoftwareLighting(!on);
    return ScriptPushTruth(L, lightManager.softwareLighting == 0);
}

// GameRender ([present = 1]): one whole frame now. Refused, and told on the console, inside a held
// script call (a window's callback: the frame would be drawn inside the location's update, the GUI's
// input pass or a change of location) and inside the frame's own drawing; the frame that ends this
// step is drawn anyway.
int ScriptGameRender(lua_State* L) {
    const bool present = ArgFlag(L, 1, true);
    if (InHeldScriptCall() || (renderDevice && renderDevice->InScene())) {
        WarnOnConsole("", nullptr, 0,
                      "GameRender inside a window's callback or the frame's drawing is refused: the frame is drawn "
                      "when this step ends");
        return 0;
    }
    FrameRender(present);
    return 0;
}

// Flip (): presents as the frame render does.
int ScriptFlip(lua_State*) {
    PresentFrame(!vsyncSwitch);
    return 0;
}

// ScreenShot ([base name]): the next drawn frame is written as a screenshot; a non-empty name
// replaces the base name (kept inside the user's folder by the writer). Without one the picture goes
// under the previous base name, unless a picture is there: it is not replaced, the series' next free
// name is taken (one call after another would each replace "scr.tga" otherwise).
int ScriptScreenShot(lua_State* L) {
    const char* name = OptString(L, 1);
    const bool named = name && *name;
    if (named) screenshotName = CutScreenshotName(name, kScreenshotNameMax);
    screenshotRequested = true;
    screenshotInSeries = !named;
    return 0;
}

// ActFrameTime (): this frame's game time step in seconds.
int ScriptActFrameTime(lua_State* L) {
    lua_pushnumber(L, frameTime);
    return 1;
}

// TasksEnabled (): 1 while the script tasks run each frame, else none.
int ScriptTasksEnabled(lua_State* L) {
    if (!tasksEnabled) return 0;
    lua_pushnumber(L, 1);
    return 1;
}

// lua_setgcthreshold (): the collector runs now.
int ScriptSetGcThreshold(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

// SoundsClear (): every positional sound stops and is freed.
int ScriptSoundsClear(lua_State*) {
    sound3D.StopAll();
    return 0;
}

// OpenALVolume ([volume]): sets the positional sound volume; returns it.
int ScriptOpenALVolume(lua_State* L) {
    if (IsScriptNumber(L, 1)) sound3D.SetVolume(static_cast<float>(lua_tonumber(L, 1)));
    lua_pushnumber(L, sound3D.GetVolume());
    return 1;
}
