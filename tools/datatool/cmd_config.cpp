// datatool config PATH: the game's configuration file as the session reads it, with the keys that
// hand another file to its loader only storing what they name, as one line of JSON:
//   {"start":[K,S|null],"beginGame":[K,S|null],"quit":[K,S|null],"beginTrn":S|null,"base":[S,S]|null,
//    "portalTime":F,"saveDir":S|null,"readMin":F,"readSpeed":F,"dayTime":[N,F],"version":N,
//    "maxLights":[N,N],"stunTime":F,"balance":{...}}
// with each action's kind number and argument, the start time of day as its index and fraction, the
// program version packed (major in the top byte) as a signed number (from 0.0.0.0, the tool having no
// version of its own), the light limits from 0 (no device), and every balance value by its
// sub-key ("experience" [base, ratio], "correctEnemy" five numbers, "expMod" and "levelMod" nine
// each, by drop class from none). What the reader logs goes to standard error. Exit 2 when the file
// cannot be opened or a required value is missing.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "app/draw/light_manager.h"
#include "app/shell/startup.h"
#include "characters/ai/balance.h"
#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "foundation/files/pak_stream.h"
#include "game/session/game_config.h"
#include "game/session/game_session.h"
#include "problem_capture.h"
#include "world/sky/time_environment_table.h"

namespace {

std::string OptionalJson(const std::optional<std::string>& text) { return text ? JsonQuoted(*text) : "null"; }

std::string ActionJson(const GameAction& action) {
    return "[" + std::to_string(action.kind) + "," + OptionalJson(action.argument) + "]";
}

void AppendField(std::string& out, const char* key, double value) {
    out += ",\"";
    out += key;
    out += "\":";
    AppendJsonFloat(out, value);
}

std::string BalanceJson(const Balance& b) {
    std::string out = "{\"experience\":";
    AppendJsonFloats(out, {b.experienceBase, b.experienceRatio});
    const std::pair<const char*, float> singles[] = {
        {"armour", b.armour},
        {"levelForceFactor", b.levelForceFactor},
        {"enemyForceAdd", b.enemyForceAdd},
        {"enemyForcePow", b.enemyForcePow},
        {"enemyHpProgress", b.enemyHpProgress},
        {"enemyDamProgress", b.enemyDamProgress},
        {"farFactor", b.farFactor},
        {"fightDistFactor", b.fightDistFactor},
        {"fightDistFactor2", b.fightDistFactor2},
        {"fightSpellDistFactor2", b.fightSpellDistFactor2},
        {"expLevelBonus", b.expLevelBonus},
        {"expHpBonus", b.expHpBonus},
        {"expHpFactor", b.expHpFactor},
        {"expDamBonus", b.expDamBonus},
        {"expDamFactor", b.expDamFactor},
    };
    for (const auto& [key, value] : singles) AppendField(out, key, value);
    out += ",\"correctEnemy\":";
    AppendJsonFloats(out, b.correctEnemy, 5);
    out += ",\"expMod\":";
    AppendJsonFloats(out, b.expMod, kDropClassCount);
    out += ",\"levelMod\":[";
    for (int i = 0; i < kDropClassCount; ++i) out += (i ? "," : "") + std::to_string(b.levelMod[i]);
    return out + "]}";
}

std::string ConfigJson(const GameSession& session) {
    std::string out = "{\"start\":" + ActionJson(session.startAction) + ",\"beginGame\":" + ActionJson(session.beginGameAction) +
                      ",\"quit\":" + ActionJson(session.quitAction) + ",\"beginTrn\":" + OptionalJson(session.beginLocation) +
                      ",\"base\":";
    out += session.baseLocation ? "[" + JsonQuoted(*session.baseLocation) + "," + JsonQuoted(session.baseEntry) + "]" : "null";
    AppendField(out, "portalTime", session.portalTime);
    out += ",\"saveDir\":" + OptionalJson(session.saveFolder);
    AppendField(out, "readMin", readMin);
    AppendField(out, "readSpeed", readSpeed);
    out += ",\"dayTime\":[" + std::to_string(dayClock.startPhase) + ",";
    AppendJsonFloat(out, dayClock.startFraction);
    const uint32_t version = static_cast<uint32_t>(programVersion[3]) << 24 | static_cast<uint32_t>(programVersion[2]) << 16 |
                             static_cast<uint32_t>(programVersion[1]) << 8 | programVersion[0];
    out += "],\"version\":" + std::to_string(static_cast<int32_t>(version));
    out += ",\"maxLights\":[" + std::to_string(lightManager.hardwareLimit) + "," + std::to_string(lightManager.softwareLimit) + "]";
    AppendField(out, "stunTime", session.stunTime);
    return out + ",\"balance\":" + BalanceJson(gameBalance) + "}";
}

int ConfigCommand(DatatoolContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: datatool [--root DIR] [--cd DIR] config PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    std::string path = context.args[0];
    for (char& c : path)
        if (c == '/') c = '\\';
    {
        PakStream stream;
        if (stream.Open(path.c_str(), 'r') != 0) {
            context.err << "datatool config: cannot open \"" << path << "\"\n";
            return kDatatoolUnreadable;
        }
    }
    // The values a fresh start has, so that each run reads as the game's first start does.
    ResetConfigValues();
    for (uint8_t& part : programVersion) part = 0;
    GameSession session;
    session.configLoadsFiles = false;
    std::string problems;
    try {
        ProblemCapture capture(problems);
        session.ReadConfig(path.c_str());
    } catch (const Exception& e) {
        context.err << problems << "datatool config: " << e.text << "\n";
        return kDatatoolUnreadable;
    }
    context.err << problems;
    context.out << ConfigJson(session) << "\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("config", "PATH", ConfigCommand);
