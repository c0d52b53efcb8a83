// datatool [--root DIR] missile [--config PATH] [--lang LANG] [--seed N] PATH: a missile definition as
// the game creates it (kind word "MISSILE", outside any location, on the Null render device), as one
// line of JSON:
//   {"speed":[min,max],"angles":[launch,far],"maxDist","maxLife","damage","damageRange",
//    "layer":S|null,"layerTime","puncture","visOnWeapon","targetMask","launchFlags",
//    "streak":[length,radius,stops 0/1],"fx":[fly,hit,miss,ground,stop]}
// "fx" counts the effects of each list. Exit 64 for a usage error, 2 when PATH or the config cannot
// be read or PATH gives no missile.

#include <memory>
#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "game/session/game_session.h"
#include "game_options.h"
#include "level/dynamic_object_manager.h"
#include "magic/missiles/missile.h"
#include "model_scope.h"
#include "null_render_scope.h"

namespace {

// Creates one missile from its definition file and prints its fields as a line of JSON. The
// command takes the game options out of the arguments, sets up data roots, math tables, object
// kinds and a null renderer, applies the options and asks the object manager for a missile by
// name. The object lives only long enough to be printed, and is freed before the session's
// template setting, the game options and the scopes it was made under are undone. Failures after
// the options have been applied set an exit code rather than return, so this clean-up is shared.
constexpr const char* kUsage = "usage: datatool missile [--config PATH] [--lang LANG] [--seed N] PATH\n";

// Writes the fields straight from the created object in a fixed order; effect lists are reduced to
// their sizes.
std::string MissileJson(const Missile& missile) {
    std::string json = "{\"speed\":";
    AppendJsonFloats(json, {missile.speedMin, missile.speedMax});
    json += ",\"angles\":";
    AppendJsonFloats(json, {missile.launchAngle, missile.farLaunchAngle});
    // Puts the comma in front of the key, so it can only follow a field already written.
    const auto number = [&json](const char* key, float value) {
        json += std::string(",\"") + key + "\":";
        AppendJsonFloat(json, value);
    };
    number("maxDist", missile.maxDist);
    number("maxLife", missile.maxLife);
    number("damage", missile.damage);
    number("damageRange", missile.damageRange);
    // An empty layer name is written as null, not as an empty string.
    json += ",\"layer\":" + (missile.layerName.empty() ? std::string("null") : JsonQuoted(missile.layerName));
    number("layerTime", missile.layerTime);
    json += ",\"puncture\":" + std::to_string(missile.puncture);
    json += ",\"visOnWeapon\":" + std::to_string(missile.visOnWeapon);
    json += ",\"targetMask\":" + std::to_string(missile.targetMask);
    json += ",\"launchFlags\":" + std::to_string(missile.launchFlags);
    json += ",\"streak\":[";
    AppendJsonFloat(json, missile.streakLength);
    json += ",";
    AppendJsonFloat(json, missile.streakRadius);
    // The std::string is needed because two character literals cannot be joined with +.
    json += std::string(",") + (missile.streakStops ? "1" : "0") + "]";
    json += ",\"fx\":[" + std::to_string(missile.fxFly.size()) + "," + std::to_string(missile.fxHit.size()) + "," +
            std::to_string(missile.fxMiss.size()) + "," + std::to_string(missile.fxGround.size()) + "," +
            std::to_string(missile.fxStop.size()) + "]}";
    return json;
}

int MissileCommand(DatatoolContext& context) {
    std::vector<std::string> args = context.args;
    GameOptions options;
    std::string error;
    if (!TakeGameOptions(args, options, error)) {
        context.err << "datatool missile: " << error << "\n";
        return kDatatoolUsageError;
    }
    // Exactly one argument must remain. One that starts with "--" is an option nobody took, such
    // as a misspelt one, and is not tried as a path.
    if (args.size() != 1 || args[0].rfind("--", 0) == 0) {
        context.err << kUsage;
        return kDatatoolUsageError;
    }
    std::string path = args[0];
    // Turns "dir/a" into "dir\a", so a path typed with either separator reaches the object manager
    // in the same form.
    for (char& c : path)
        if (c == '/') c = '\\';
    ApplyDataRoots(context);
    InitMathTables();
    RegisterMagicKinds();
    NullRenderScope render;
    ModelScope models;
    int code = 0;
    std::string notes;
    // Options are applied after the kinds are registered and both scopes are open, and before the
    // missile is created, so that it is made under them.
    const bool applied = ApplyGameOptions(options, error, &notes);
    WriteGameOptionNotes(context.err, "datatool missile: ", notes);
    if (!applied) {
        context.err << error << "\n";
        code = kDatatoolUnreadable;
    } else {
        // Kept so that the session gets its own value back, whatever it was.
        const int32_t savedTemplates = gameSession.useDynTemplates;
        gameSession.useDynTemplates = 0;  // made from its file, not a kept prototype
        std::unique_ptr<DynamicObject> object;
        try {
            // The owner is declared outside the try, so it is still there, and empty, if creation
            // throws.
            object.reset(DynamicObjectManager::CreateByName(path.c_str(), kKindMissileBit, "MISSILE"));
        } catch (const Exception& e) {
            context.err << e.text << "\n";
            code = kDatatoolUnreadable;
        }
        const Missile* missile = AsMissile(object.get());
        // The code test stops a second message after an exception has been reported. Without one,
        // no object and an object of another kind end up here together.
        if (!code && !missile) {
            context.err << "\"" << path << "\": cannot be read or is no missile\n";
            code = kDatatoolUnreadable;
        }
        // A zero code means the check above found a missile, so the dereference is valid.
        if (!code) context.out << MissileJson(*missile) << "\n";
        // Frees the object by hand, before the setting it was created under is restored and the
        // options are reset.
        object.reset();
        gameSession.useDynTemplates = savedTemplates;
    }
    ResetGameOptions();
    return code;
}

}  // namespace

DATATOOL_COMMAND("missile", "[--config PATH] [--lang LANG] [--seed N] PATH", MissileCommand);
