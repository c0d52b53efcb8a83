// The cheat box: one line of text, a command word and its argument, for testing a running game.
// The commands set the session's cheat values that the characters read, or change the hero at once.

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/shell/location_flags.h"
#include "characters/actor/actor.h"
#include "game/session/game_session.h"
#include "game/bindings/script_bindings.h"
#include "world/location/location.h"

namespace {

enum class Cheat { kNoDamage, kSpellLevel, kGold, kPoints, kVisible, kDamage, kResurrect, kSpeed, kMaster, kFlag, kFps };

// In the order they are tried; every word but "resurrect" takes an argument after one blank.
constexpr struct {
    const char* word;
    Cheat command;
} kCheatWords[] = {
    {"nodamage", Cheat::kNoDamage}, {"spelllevel", Cheat::kSpellLevel}, {"gold", Cheat::kGold},
    {"points", Cheat::kPoints},     {"visible", Cheat::kVisible},       {"damage", Cheat::kDamage},
    {"resurrect", Cheat::kResurrect}, {"speed", Cheat::kSpeed},         {"master", Cheat::kMaster},
    {"flag", Cheat::kFlag},         {"fps", Cheat::kFps},
};

// A leading whole number as strtol reads it (0 for text that is none), held inside the int range.
int LeadingInt(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

float LeadingFloat(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

}  // namespace

void GameSession::ResetCheatValues() {
    cheatNoDamage = 0;
    cheatSpellLevelBonus = 0;
    cheatDamageFactor = 0.0f;
    Actor::heroSpeedMultiplier = 0.0f;
    masterMode = 0;
}

void GameSession::RunCheat(const char* text) {
    if (!text || !*text) return;
    const std::string line(text, std::min(std::string_view(text).size(), kMaxCheatLine));
    std::string copy = line;
    for (char& c : copy) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    for (const auto& entry : kCheatWords) {
        const std::string_view word = entry.word;
        const bool whole = copy == word;
        if (entry.command == Cheat::kResurrect) {
            if (!whole) continue;
        } else if (!whole && !(copy.size() > word.size() && copy.compare(0, word.size(), word) == 0 &&
                               copy[word.size()] == ' ')) {
            continue;
        }
        const bool hasArgument = !whole;
        const std::string argument = hasArgument ? copy.substr(word.size() + 1) : std::string();
        Actor* hero = AsActor(GetHero());
        switch (entry.command) {
            case Cheat::kNoDamage: cheatNoDamage = hasArgument && LeadingInt(argument) == 0; break;
            case Cheat::kSpellLevel:
                cheatSpellLevelBonus = static_cast<uint8_t>(std::clamp(LeadingInt(argument), 0, 255));
                break;
            case Cheat::kGold:
                if (hero && hasArgument) hero->gold = LeadingInt(argument);
                break;
            case Cheat::kPoints:
                if (hero && hasArgument) hero->freePoints = std::max(0, LeadingInt(argument));
                break;
            case Cheat::kVisible:
                if (hero && hasArgument) hero->aiIgnores = LeadingInt(argument) == 0;
                break;
            case Cheat::kDamage: cheatDamageFactor = LeadingFloat(argument); break;
            case Cheat::kResurrect:
                if (currentLocation && currentLocation->hero) {
                    if (Actor* living = AsActor(currentLocation->hero)) living->Resurrect();
                }
                break;
            case Cheat::kSpeed: Actor::heroSpeedMultiplier = LeadingFloat(argument); break;
            case Cheat::kMaster: masterMode = LeadingInt(argument) != 0; break;
            case Cheat::kFlag:
                // The flag's name keeps the case it was typed in.
                if (line.size() > word.size() + 1) SetNamedFlagAndRefreshLocation(line.substr(word.size() + 1).c_str(), 1);
                break;
            case Cheat::kFps: CallShowFps(LeadingInt(argument) != 0); break;
        }
        return;
    }
}
