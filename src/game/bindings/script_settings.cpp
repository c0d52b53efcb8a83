#include "game/bindings/script_settings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "app/shell/developer_mode.h"
#include "foundation/logging/debug_log.h"
#include "foundation/files/file_stream.h"
#include "foundation/text/localisation.h"
#include "game/bindings/script_args.h"
#include "game/bindings/script_paths.h"
#include "game/bindings/script_bindings.h"
#include "platform/lua/script_compat.h"
#include "platform/path_resolver.h"
#include "world/location/location_path_rules.h"

uint32_t repairMode = 0;
uint8_t gcEditor = 0;
uint8_t gcFullStart = 0;
uint8_t gcFullBalance = 0;

bool DeveloperUserEntryShown() { return developerMode && !gcFullStart && !gcFullBalance; }
int32_t scriptDifficulty = 2;
uint8_t scriptAutoSave = 1;
int32_t localIdentNumber = 1;

namespace {

constexpr size_t kIdentMax = 9;
constexpr int kScoreEntries = 3;
constexpr uint32_t kEmptyScore = 0xFFFFFFFFu;  // -1 as a signed entry
constexpr uint32_t kEmptyFloatScore = 0xBF800000u;  // -1.0f
constexpr int kMiniGames = 5;
constexpr const char kMiniGameFile[] = "mg_av";

using Scores = std::array<uint32_t, kScoreEntries>;

// The host path of a file a script keeps its records in: only where scripts may write, so that what
// they save loads again from the same place. Empty, told on the console and in the log, for any other
// place.
std::string RecordFilePath(const char* function, const char* path) {
    std::string host;
    if (!ScriptMayKeep(function, path) || !ResolvePath(path, host)) return {};
    return host;
}

// At most max bytes from the start of the file; nothing for a missing or unreadable file.
std::string ReadHead(const std::string& host, int32_t max) {
    FileStream stream;
    if (stream.Open(host.c_str(), 'r') != 0) return {};
    std::string bytes(static_cast<size_t>(std::clamp(stream.Size(), 0, max)), '\0');
    stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (stream.status != Stream::kUsable) return {};
    return bytes;
}

// The whole file anew; a file that cannot be written is left as it was.
void WriteWhole(const std::string& host, const void* bytes, int32_t count) {
    ReplaceFile(host, [&](Stream& out) {
        out.Write(bytes, count);
        return out.status == Stream::kUsable;
    });
}

// The entries the file holds (its size / 4, at most three), field by field; the rest are empty.
Scores ReadScores(const std::string& host, uint32_t empty) {
    Scores scores;
    scores.fill(empty);
    const std::string bytes = ReadHead(host, kScoreEntries * 4);
    for (size_t i = 0; i < bytes.size() / 4; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + i * 4);
        scores[i] = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    return scores;
}

void WriteScores(const std::string& host, const Scores& scores) {
    unsigned char bytes[kScoreEntries * 4];
    for (int i = 0; i < kScoreEntries; ++i)
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<unsigned char>(scores[i] >> (8 * b));
    WriteWhole(host, bytes, sizeof bytes);
}

int32_t AsInt(uint32_t entry) { return static_cast<int32_t>(entry); }
float AsFloat(uint32_t entry) {
    float value;
    std::memcpy(&value, &entry, sizeof value);
    return value;
}
uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Reads the file, puts the score before the first entry it beats (the last one drops out), writes
// all three back and returns the place 1 .. 3, or no values when it entered nowhere. An equal entry
// is not beaten, so a new score goes behind it.
template <class Beats>
int AddScore(lua_State* L, const char* function, const char* path, uint32_t score, uint32_t empty, Beats beats) {
    const std::string host = RecordFilePath(function, path);
    if (host.empty()) return ScriptNoResults();
    Scores scores = ReadScores(host, empty);
    int place = -1;
    for (int i = 0; i < kScoreEntries && place < 0; ++i)
        if (beats(score, scores[i])) place = i;
    if (place >= 0) {
        for (int i = kScoreEntries - 1; i > place; --i) scores[i] = scores[i - 1];
        scores[place] = score;
    }
    WriteScores(host, scores);
    if (place < 0) return ScriptNoResults();
    lua_pushnumber(L, place + 1);
    return 1;
}

// The entries that keep passes, in file order, at keys 1, 2, ...
template <class Keep>
int PushScores(lua_State* L, const char* function, uint32_t empty, Keep keep) {
    const char* path = ArgString(L, function, 1);
    const std::string host = RecordFilePath(function, path);
    // A refused place reads as a missing file: the table comes back empty.
    Scores scores;
    scores.fill(empty);
    if (!host.empty()) scores = ReadScores(host, empty);
    lua_newtable(L);
    int key = 1;
    for (uint32_t entry : scores) {
        if (!keep(entry)) continue;
        lua_pushnumber(L, keep.value(entry));
        lua_rawseti(L, -2, key++);
    }
    return 1;
}

struct KeepInt {
    bool operator()(uint32_t entry) const { return AsInt(entry) != -1; }
    double value(uint32_t entry) const { return AsInt(entry); }
};
struct KeepFloat {
    bool operator()(uint32_t entry) const { return AsFloat(entry) >= 0.0f; }
    double value(uint32_t entry) const { return AsFloat(entry); }
};

// With a number as argument 1 the switch takes it; returns 1 or nil.
int SwitchFunction(lua_State* L, uint8_t& value) {
    if (lua_type(L, 1) == LUA_TNUMBER) value = lua_tonumber(L, 1) != 0 ? 1 : 0;
    return ScriptPushTruth(L, value != 0);
}

// "mg_av" in the saved-games folder, or empty (logged) when that is no place scripts may write.
std::string MiniGameFile(const char* function) {
    const std::string folder = GetSavedGamesDir();
    const std::string path = folder + "/" + kMiniGameFile;
    return RecordFilePath(function, path.c_str());
}

}  // namespace

int32_t CompareScorePair(uint32_t a, uint32_t b) {
    const int32_t highA = static_cast<int32_t>(a >> 16), lowA = static_cast<int32_t>(a & 0xFFFF);
    const int32_t highB = static_cast<int32_t>(b >> 16), lowB = static_cast<int32_t>(b & 0xFFFF);
    const int32_t differenceA = highA - lowA, differenceB = highB - lowB;
    if (differenceA != differenceB) return differenceA - differenceB;
    return highA - highB;
}

// GetIdent (): the ident text and its number; none while the text is empty.
int ScriptGetIdent(lua_State* L) {
    if (localIdent.empty()) return ScriptNoResults();
    lua_pushstring(L, localIdent.c_str());
    lua_pushnumber(L, localIdentNumber);
    return 2;
}

// SetIdent (text, number): the first 9 characters of the text become the ident.
int ScriptSetIdent(lua_State* L) {
    const char* text = ArgString(L, "SetIdent", 1);
    const int number = ArgInt(L, "SetIdent", 2);
    localIdent.assign(text, std::min(std::strlen(text), kIdentMax));
    localIdentNumber = number;
    return ScriptNoResults();
}

// GCDemo (): never a demo.
int ScriptGCDemo(lua_State* L) {
    lua_pushnil(L);
    return 1;
}

int ScriptGCEditor(lua_State* L) { return SwitchFunction(L, gcEditor); }
int ScriptGCFullStart(lua_State* L) { return SwitchFunction(L, gcFullStart); }
int ScriptGCFullBalance(lua_State* L) { return SwitchFunction(L, gcFullBalance); }

// SetBeginTrn (any): kept for the scripts that still call it.
int ScriptSetBeginTrn(lua_State*) { return ScriptNoResults(); }

// RepairMode ([flag]): the whole item-mode word becomes 1 or 0; 1 while the repair bit is set.
int ScriptRepairMode(lua_State* L) {
    if (lua_type(L, 1) == LUA_TNUMBER) repairMode = lua_tonumber(L, 1) != 0 ? 1u : 0u;
    if (repairMode & 1u) return ScriptPushTruth(L, true);
    return ScriptNoResults();
}

// Difficulty ([number]).
int ScriptDifficulty(lua_State* L) {
    if (IsScriptNumber(L, 1)) scriptDifficulty = ScriptInt(lua_tonumber(L, 1));
    lua_pushnumber(L, scriptDifficulty);
    return 1;
}

int ScriptAutoSave(lua_State* L) { return SwitchFunction(L, scriptAutoSave); }

// AddHighScore (file, score): integer entries.
int ScriptAddHighScore(lua_State* L) {
    const char* path = ArgString(L, "AddHighScore", 1);
    const int32_t score = ArgInt(L, "AddHighScore", 2);
    return AddScore(L, "AddHighScore", path, static_cast<uint32_t>(score), kEmptyScore,
                    [](uint32_t value, uint32_t entry) { return AsInt(entry) < AsInt(value); });
}

// AddHighScore2 (file, first, second): the pair packed into one entry, ranked by CompareScorePair.
int ScriptAddHighScore2(lua_State* L) {
    const char* path = ArgString(L, "AddHighScore2", 1);
    const uint32_t first = static_cast<uint32_t>(ArgInt(L, "AddHighScore2", 2)) & 0xFFFF;
    const uint32_t second = static_cast<uint32_t>(ArgInt(L, "AddHighScore2", 3)) & 0xFFFF;
    return AddScore(L, "AddHighScore2", path, first << 16 | second, kEmptyScore, [](uint32_t value, uint32_t entry) {
        return entry == kEmptyScore || CompareScorePair(value, entry) > 0;
    });
}

// AddHighScoreFloat (file, score): float entries.
int ScriptAddHighScoreFloat(lua_State* L) {
    const char* path = ArgString(L, "AddHighScoreFloat", 1);
    const float score = static_cast<float>(ArgNumber(L, "AddHighScoreFloat", 2));
    return AddScore(L, "AddHighScoreFloat", path, FloatBits(score), kEmptyFloatScore,
                    [](uint32_t value, uint32_t entry) { return AsFloat(entry) < AsFloat(value); });
}

// GetHighScores (file): the integer entries that are not -1.
int ScriptGetHighScores(lua_State* L) { return PushScores(L, "GetHighScores", kEmptyScore, KeepInt{}); }

// GetHighScoresFloat (file): the float entries of 0 or more.
int ScriptGetHighScoresFloat(lua_State* L) {
    return PushScores(L, "GetHighScoresFloat", kEmptyFloatScore, KeepFloat{});
}

// SetMiniGameAvailable (game, [value]): the value (argument 2 truncated; 0 for an explicit nil; 1
// otherwise) is stored for the game 1 .. 5.
int ScriptSetMiniGameAvailable(lua_State* L) {
    const int game = ArgInt(L, "SetMiniGameAvailable", 1);
    if (game < 1 || game > kMiniGames) return ScriptNoResults();
    int value = 1;
    if (IsScriptNumber(L, 2)) {
        value = ScriptInt(lua_tonumber(L, 2));
    } else if (lua_gettop(L) >= 2 && lua_isnil(L, 2)) {
        value = 0;
    }
    const std::string host = MiniGameFile("SetMiniGameAvailable");
    if (host.empty()) return ScriptNoResults();
    unsigned char bytes[kMiniGames] = {};
    const std::string held = ReadHead(host, kMiniGames);
    std::memcpy(bytes, held.data(), held.size());
    bytes[game - 1] = static_cast<unsigned char>(value);
    WriteWhole(host, bytes, sizeof bytes);
    return ScriptNoResults();
}

// GetMiniGamesAvailable (): keys 1 .. 5 hold the stored value of each available game.
int ScriptGetMiniGamesAvailable(lua_State* L) {
    const std::string host = MiniGameFile("GetMiniGamesAvailable");
    // A refused place reads as a missing file: no game is available.
    const std::string held = host.empty() ? std::string() : ReadHead(host, kMiniGames);
    lua_newtable(L);
    for (size_t i = 0; i < held.size(); ++i) {
        const auto value = static_cast<unsigned char>(held[i]);
        if (value == 0) continue;
        lua_pushnumber(L, value);
        lua_rawseti(L, -2, static_cast<int>(i) + 1);
    }
    return 1;
}
