#include "game/bindings/script_camera.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/camera/camera.h"
#include "app/shell/console.h"
#include "app/view/background.h"
#include "events/camera/script_camera_path.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/math/quaternion.h"
#include "foundation/math/vector.h"
#include "game/session/game_session.h"
#include "game/bindings/script_args.h"
#include "game/bindings/script_paths.h"
#include "platform/lua/script_compat.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"
#include "world/location/location.h"
#include "world/location/location_path_rules.h"

namespace {

Camera& ScriptCamera() { return gameSession.currentLocation->camera; }

// A required strict vector; an argument error at its position otherwise.
Vec3 RequiredPathVector(lua_State* L, const char* function, int index) {
    Vec3 v{};
    if (!ArgVector(L, index, v)) ScriptArgError(L, function, index);
    return v;
}

// A rotation argument: the vector's three components and a fourth of 0.
Quat RequiredPathRotation(lua_State* L, const char* function, int index) {
    const Vec3 v = RequiredPathVector(L, function, index);
    return Quat{v.x, v.y, v.z, 0.0f};
}

int PushEyeAndDirection(lua_State* L, const Vec3& a, const Vec3& b) {
    PushVec3(L, a);
    PushVec3(L, b);
    return 2;
}

}  // namespace

// CameraPos ([vector]): with a vector the eye moves there and the fixed view is applied; the eye.
int ScriptCameraPos(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    Camera& camera = ScriptCamera();
    if (Vec3 eye{}; ArgVector(L, 1, eye)) {
        camera.Eye() = eye;
        Vec3 applied;
        camera.ApplyFixedView(applied, true);
    }
    PushVec3(L, camera.Eye());
    return 1;
}

// CameraDir ([vector]): with a vector, the direction and the angles from it; the direction.
int ScriptCameraDir(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    Camera& camera = ScriptCamera();
    if (Vec3 direction{}; ArgVector(L, 1, direction)) camera.SetDirection(direction);
    PushVec3(L, camera.Direction());
    return 1;
}

// CameraPosDir (eye, direction): with both vectors the camera looks from the eye along the
// direction; anything else sets nothing. The eye and the direction.
int ScriptCameraPosDir(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    Camera& camera = ScriptCamera();
    Vec3 eye{}, direction{};
    if (ArgVector(L, 1, eye) && ArgVector(L, 2, direction)) camera.LookAt(eye, direction);
    return PushEyeAndDirection(L, camera.Eye(), camera.Direction());
}

// CameraRx (), CameraRy (): the pitch and the heading.
int ScriptCameraRx(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    lua_pushnumber(L, ScriptCamera().pitch);
    return 1;
}
int ScriptCameraRy(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    lua_pushnumber(L, ScriptCamera().yaw);
    return 1;
}

// CameraEnable ([flag]): sets the camera's switch; 1 while it is on, else none.
int ScriptCameraEnable(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    Camera& camera = ScriptCamera();
    if (lua_type(L, 1) == LUA_TNUMBER) camera.enabled = ArgFlag(L, 1) ? 1 : 0;
    if (!camera.enabled) return ScriptNoResults();
    lua_pushnumber(L, 1);
    return 1;
}

// CameraStandard (): the standard pitch and distance again.
int ScriptCameraStandard(lua_State*) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    ScriptCamera().ResetAngles();
    return ScriptNoResults();
}

// CameraSaveNewStandardToFile (file), CameraLoadStandardFromFile (file): the standard pitch and
// distance to and from a settings file.
int ScriptCameraSaveNewStandardToFile(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    const char* file = ArgString(L, "CameraSaveNewStandardToFile", 1);
    // A file that cannot be made is told: the person who asked would think the settings kept.
    if (ScriptMayKeep("CameraSaveNewStandardToFile", file) && !ScriptCamera().WriteStandard(file))
        WarnOnConsole("", file, 0, "CameraSaveNewStandardToFile: \"%s\" cannot be written; the file stays as it was",
                      file);
    return ScriptNoResults();
}
int ScriptCameraLoadStandardFromFile(lua_State* L) {
    if (!ScriptHasLocation()) return ScriptNoResults();
    const char* file = ArgString(L, "CameraLoadStandardFromFile", 1);
    if (!ScriptMayKeep("CameraLoadStandardFromFile", file)) return ScriptNoResults();
    // The reader stops at a missing or damaged file with its error, as every data reader does; asked
    // for here by a person or a script, the file is refused instead, the camera keeps its values and
    // the game (and an editor's unsaved work) goes on.
    try {
        ScriptCamera().ReadStandard(file);
    } catch (const Exception& e) {
        if (!RefusedAsDamaged(e, "CameraLoadStandardFromFile", file, "the camera's standard settings stay")) throw;
    }
    return ScriptNoResults();
}

// Margin3D (side, [pixels]): side "L", "R", "T" or "B" exactly; a value of 0 or more sets that
// margin and re-applies the viewport and the view (also for an unknown side). The side's margin,
// none for any other side.
int ScriptMargin3D(lua_State* L) {
    const char* side = ArgString(L, "Margin3D", 1);
    const int pixels = OptInt(L, 2, -1);
    int32_t* margin = nullptr;
    void (Background::*set)(int, bool) = nullptr;
    if (std::strcmp(side, "L") == 0) {
        margin = &background.leftMargin;
        set = &Background::SetLeftMargin;
    } else if (std::strcmp(side, "R") == 0) {
        margin = &background.rightMargin;
        set = &Background::SetRightMargin;
    } else if (std::strcmp(side, "T") == 0) {
        margin = &background.topMargin;
        set = &Background::SetTopMargin;
    } else if (std::strcmp(side, "B") == 0) {
        margin = &background.bottomMargin;
        set = &Background::SetBottomMargin;
    }
    if (pixels >= 0) {
        if (set) (background.*set)(pixels, true);
        background.ApplyViewport();
        background.FitViewToViewport();
        if (renderDevice) background.view.Apply(*renderDevice);
    }
    if (!margin) return ScriptNoResults();
    lua_pushnumber(L, *margin);
    return 1;
}

// DirToAngle (vector) or (point, point): the heading in degrees of the vector, or of the second
// point minus the first.
int ScriptDirToAngle(lua_State* L) {
    Vec3 direction = ArgPosition(L, "DirToAngle", 1);
    if (lua_gettop(L) >= 2) {
        const Vec3 to = ArgPosition(L, "DirToAngle", 2);
        direction = Vec3{to.x - direction.x, to.y - direction.y, to.z - direction.z};
    }
    lua_pushnumber(L, HeadingDegrees(direction));
    return 1;
}

// AngleDist (a, b): the signed shortest turn from a to b in degrees.
int ScriptAngleDist(lua_State* L) {
    const double a = ArgNumber(L, "AngleDist", 1);
    const double b = ArgNumber(L, "AngleDist", 2);
    lua_pushnumber(L, AngleDifferenceDeg(static_cast<float>(a), static_cast<float>(b)));
    return 1;
}

// The script camera path: it lives for the whole run, with or without a location.

int ScriptCamPathInit(lua_State*) {
    scriptCameraPath.Clear();
    return ScriptNoResults();
}

// CamPathAddPoint (position, rotation): ignored while the path plays.
int ScriptCamPathAddPoint(lua_State* L) {
    const Vec3 position = RequiredPathVector(L, "CamPathAddPoint", 1);
    const Quat rotation = RequiredPathRotation(L, "CamPathAddPoint", 2);
    scriptCameraPath.AddPoint(position, rotation);
    return ScriptNoResults();
}

// CamPathSelectPoint (position): the nearest key becomes the selected one.
int ScriptCamPathSelectPoint(lua_State* L) {
    const Vec3 position = RequiredPathVector(L, "CamPathSelectPoint", 1);
    scriptCameraPath.SelectPoint(position.x, position.y, position.z);
    return ScriptNoResults();
}

int ScriptCamPathDelPoint(lua_State*) {
    scriptCameraPath.DeletePoint(true);
    return ScriptNoResults();
}

// CamPathChangePoint (position, rotation): the selected key's new position and rotation.
int ScriptCamPathChangePoint(lua_State* L) {
    const Vec3 position = RequiredPathVector(L, "CamPathChangePoint", 1);
    const Quat rotation = RequiredPathRotation(L, "CamPathChangePoint", 2);
    scriptCameraPath.ChangePoint(position, rotation);
    return ScriptNoResults();
}

// CamPathDistToCurrentPoint (position): its distance to the selected key, with the fast square
// root's precision; none while no key is selected.
int ScriptCamPathDistToCurrentPoint(lua_State* L) {
    const Vec3 position = RequiredPathVector(L, "CamPathDistToCurrentPoint", 1);
    Vec3 key;
    if (!scriptCameraPath.CurrentPoint(&key, nullptr)) return ScriptNoResults();
    const float dx = key.x - position.x, dy = key.y - position.y, dz = key.z - position.z;
    const float squared = dx * dx + dy * dy + dz * dz;
    lua_pushnumber(L, squared == 0.0f ? 0.0f : FastSqrt(squared));
    return 1;
}

int ScriptCamPathCompile(lua_State*) {
    scriptCameraPath.Compile();
    return ScriptNoResults();
}

int ScriptCamPathDraw(lua_State*) {
    scriptCameraPath.Draw();
    return ScriptNoResults();
}

// CamPathStart (start time): 1 when the path has keys enough to play, else nil.
int ScriptCamPathStart(lua_State* L) {
    return ScriptPushTruth(L, scriptCameraPath.Start(ArgNumber(L, "CamPathStart", 1)));
}

int ScriptCamPathStop(lua_State*) {
    scriptCameraPath.Stop();
    return ScriptNoResults();
}

// CamPathGetPos (time): the position then; none while the path does not play.
int ScriptCamPathGetPos(lua_State* L) {
    Vec3 position;
    if (!scriptCameraPath.GetPos(ArgNumber(L, "CamPathGetPos", 1), &position)) return ScriptNoResults();
    PushVec3(L, position);
    return 1;
}

// CamPathGetDir (time): the rotation then, its first three components as a vector and the fourth
// as a number; none while the path does not play.
int ScriptCamPathGetDir(lua_State* L) {
    Quat rotation;
    if (!scriptCameraPath.GetDir(ArgNumber(L, "CamPathGetDir", 1), &rotation)) return ScriptNoResults();
    PushVec3(L, Vec3{rotation.x, rotation.y, rotation.z});
    lua_pushnumber(L, rotation.w);
    return 2;
}

// CamPathSave (file), CamPathLoad (file): the key file, kept where scripts may write, never in place of
// a file of the program's own (a location's, a save's, the settings) and never over any file but a key
// file CamPathSave wrote (a script, a picture, the log and a person's files stay). A person who asks
// for either hears on the console why nothing was written or read: the path being made, and the
// file, stay as they were.
int ScriptCamPathSave(lua_State* L) {
    const char* file = ArgString(L, "CamPathSave", 1);
    if (!ScriptMayKeepApart("CamPathSave", file)) return ScriptNoResults();
    // A folder in the way is the writer's to tell.
    std::string host;
    struct stat info;
    if (ResolvePath(file, host) && ::lstat(host.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
        !ScriptCameraPath::IsSavedKeyFile(host)) {
        TellFileRefused("CamPathSave", file,
                        "is refused: it is there, and CamPathSave replaces only a camera path file it wrote",
                        host.c_str());
        return ScriptNoResults();
    }
    errno = 0;
    if (scriptCameraPath.Save(file)) return ScriptNoResults();
    const int error = errno;
    const std::string why = scriptCameraPath.count <= 4
                                ? "the path has " + std::to_string(scriptCameraPath.count) +
                                      " keys, and one of 4 keys or fewer is not saved"
                            : !scriptCameraPath.HasFiniteKeys() ? std::string("a key holds a value that is no finite number")
                                                                : std::string(std::strerror(error != 0 ? error : EIO));
    TellFileRefused("CamPathSave", file, "is not written: " + why + "; the file stays as it was");
    return ScriptNoResults();
}
int ScriptCamPathLoad(lua_State* L) {
    const char* file = ArgString(L, "CamPathLoad", 1);
    if (!ScriptMayKeep("CamPathLoad", file)) return ScriptNoResults();
    // The path reader stops at a file it cannot read or use, as every data reader does; asked for here,
    // the file is refused instead and the path being made stays.
    try {
        scriptCameraPath.Load(file);
    } catch (const Exception& e) {
        if (!RefusedAsDamaged(e, "CamPathLoad", file, "the camera path stays as it was")) throw;
    }
    return ScriptNoResults();
}
