// datatool [--root DIR] actors PATH: the actor balance table as the game loads it with the default
// balance values (config.txt is not read), as one line of JSON in table (name) order:
//   {"profiles":[{"name","type","code","hp":[min,max],"speed":[walk,run,back],"immune",
//    "resist":[fire,water,ether],"recoil","dam":[[min,max]x3],"range":[[A,B,C]x3],"update",
//    "break":[break,giveUp],"leave":[time,distance],"hear","minDist","minDistAngles","walk","back",
//    "lurk":[time,radius],"com":[sides,distance],"sensitive","stay":[chance,distance],
//    "defence":[distance,onCommand]}...]}
// "code" is the unsigned 32-bit code. Exit 64 for a usage error, 2 when the table cannot be loaded (a
// missing file or a required column absent).

#include <ostream>
#include <string>

#include "characters/ai/ai_profile_table.h"
#include "characters/ai/balance.h"
#include "data_roots.h"
#include "datatool.h"
#include "problem_capture.h"

namespace {

// Builds one profile's object by appending to a single string. Only "name" is written without a
// leading comma, so it has to stay first; the fields after it bring their own comma, whether
// through the two helpers or by hand.
std::string ProfileJson(const AiProfile& p) {
    std::string json = "{\"name\":" + JsonQuoted(p.name);
    // Captures the string by reference, so a call appends in place, and the order of the calls is
    // the order of the keys in the output.
    auto number = [&json](const char* key, double value) {
        json += std::string(",\"") + key + "\":";
        AppendJsonFloat(json, value);
    };
    auto floats = [&json](const char* key, std::initializer_list<float> values) {
        json += std::string(",\"") + key + "\":";
        AppendJsonFloats(json, values);
    };
    json += ",\"type\":" + std::to_string(p.strengthClass);
    json += ",\"code\":" + std::to_string(p.code);
    floats("hp", {p.hitPoints[0], p.hitPoints[1]});
    floats("speed", {p.speeds[0], p.speeds[1], p.speeds[2]});
    json += ",\"immune\":" + std::to_string(p.immunities);
    json += ",\"resist\":[" + std::to_string(p.resistances[0]) + "," + std::to_string(p.resistances[1]) + "," +
            std::to_string(p.resistances[2]) + "]";
    // Any nonzero recoil prints as 1, so a stored 3 and a stored 1 look the same in the output.
    json += ",\"recoil\":" + std::to_string(p.recoil != 0 ? 1 : 0);
    json += ",\"dam\":[";
    // The damage and range arrays run in parallel: index i means the same attack in each of them.
    for (int i = 0; i < AiProfile::kAttacks; ++i) {
        if (i) json += ",";
        AppendJsonFloats(json, {p.damageMin[i], p.damageMax[i]});
    }
    json += "],\"range\":[";
    for (int i = 0; i < AiProfile::kAttacks; ++i) {
        if (i) json += ",";
        AppendJsonFloats(json, {p.rangeA[i], p.rangeB[i], p.rangeC[i]});
    }
    json += "]";
    number("update", p.updateInterval);
    floats("break", {p.breakTime, p.giveUpBreakTime});
    floats("leave", {p.leaveTime, p.leaveDistance});
    number("hear", p.hearRadius);
    number("minDist", p.minDistance);
    json += ",\"minDistAngles\":" + std::to_string(p.minDistanceAngles);
    number("walk", p.wanderChance);
    json += ",\"back\":" + std::to_string(p.backEvents);
    floats("lurk", {p.lurkTime, p.lurkRadius});
    // Written by hand because the pair mixes an integer with a float, and the floats helper would
    // turn both into floats. "stay" below is split for the same reason.
    json += ",\"com\":[" + std::to_string(p.commanderSides) + ",";
    AppendJsonFloat(json, p.commanderDistance);
    json += "]";
    number("sensitive", p.sensitivity);
    json += ",\"stay\":[" + std::to_string(p.stayChance) + ",";
    AppendJsonFloat(json, p.stayDistance);
    json += "]";
    floats("defence", {p.defenceDistance, p.defenceOnCommandDistance});
    return json + "}";
}

int ActorsCommand(DatatoolContext& context) {
    // The order of the tests matters: the count is checked before args[0] is read, and emptiness
    // before its first character. A leading '-' is taken for a misplaced option, not a path.
    if (context.args.size() != 1 || context.args[0].empty() || context.args[0][0] == '-') {
        context.err << "usage: datatool actors PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    std::string path = context.args[0];
    // Game paths use backslashes, so "a/b.txt" is loaded, and named in the error message, as
    // "a\b.txt".
    for (char& c : path)
        if (c == '/') c = '\\';
    // The class adjustment reads the balance; the defaults stand for an unread config.txt.
    const Balance kept = gameBalance;
    // The balance is a global, so the copy taken above is put back once Load returns, whether it
    // succeeded or not.
    gameBalance = Balance();
    std::string problems;
    bool loaded = false;
    {
        // The inner block ends the capture before the collected text is used below.
        ProblemCapture capture(problems);
        loaded = aiProfileTable.Load(path.c_str());
    }
    gameBalance = kept;
    if (!loaded) {
        context.err << problems << "datatool actors: \"" << path << "\" cannot be loaded\n";
        return kDatatoolUnreadable;
    }
    std::string json = "{\"profiles\":[";
    // This is a reference into the global table, so the table may be cleared only after the loop
    // has built the text. An empty table gives {"profiles":[]}.
    const auto& profiles = aiProfileTable.Profiles();
    for (size_t i = 0; i < profiles.size(); ++i) {
        if (i) json += ",";
        json += ProfileJson(*profiles[i]);
    }
    context.out << json << "]}\n";
    aiProfileTable.Clear();
    return 0;
}

}  // namespace

DATATOOL_COMMAND("actors", "PATH", ActorsCommand);
