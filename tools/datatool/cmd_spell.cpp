// datatool [--root DIR] spell [--config PATH] [--lang LANG] [--levels A-B] [--describe MASK] PATH: a
// spell definition as the game loads it (on the Null render device), as one line of JSON:
//   {"name","file","form","code":[4 bytes],"school","effect":B,"targetKind","repeat","range",
//    "maxLevel","levels":[{"level","mana","belief","know","fxScale","pathLen"[,"lines"]}...]}
// one level entry for each level A..B (default 1-1): the mana and belief costs and the effect scale
// at the level, the knowledge it requires (rounded down) and the path length (rounded). With
// --describe each entry also has "lines":[["AARRGGBB",S]...], the description of the parts of MASK
// with the spell at that level, no hero and no carrying item, before wrapping. Exit 64 for a usage
// error, 2 when PATH or the config cannot be read.

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "game/session/game_session.h"
#include "game_options.h"
#include "gui/widgets/gui_memo.h"
#include "magic/spells/spell.h"
#include "magic_levels.h"
#include "model_scope.h"
#include "null_render_scope.h"

namespace {

constexpr const char* kUsage =
    "usage: datatool spell [--config PATH] [--lang LANG] [--levels A-B] [--describe MASK] PATH\n";

// The description lines of the mask's parts at the spell's own level.
std::string DescriptionJson(const Spell& spell, uint32_t mask) {
    GUIMemo memo;
    spell.DescribeProperties(&memo, mask, 0);
    return MemoLinesJson(memo);
}

// describe: with a mask, each level entry gets its lines (the spell's level is set to the entry's).
std::string SpellJson(Spell& spell, int first, int last, const uint32_t* describe) {
    std::string json = "{\"name\":" + JsonNameOrNull(spell.name);
    json += ",\"file\":" + JsonQuoted(spell.fileName);
    json += ",\"form\":" + std::to_string(spell.form);
    json += ",\"code\":[";
    for (int i = 0; i < 4; ++i) json += (i ? "," : "") + std::to_string(spell.spellCode[i]);
    json += "],\"school\":" + std::to_string(spell.school);
    json += std::string(",\"effect\":") + (spell.effect ? "true" : "false");
    json += ",\"targetKind\":" + std::to_string(spell.targetKind);
    json += ",\"repeat\":" + std::to_string(spell.repeatFlag);
    json += ",\"range\":";
    AppendJsonFloat(json, spell.range);
    json += ",\"maxLevel\":" + std::to_string(spell.maxLevel);
    json += ",\"levels\":[";
    for (int level = first; level <= last; ++level) {
        json += (level == first ? "{\"level\":" : ",{\"level\":") + std::to_string(level);
        json += ",\"mana\":";
        AppendJsonFloat(json, spell.requireMana.ValueAt(level));
        json += ",\"belief\":";
        AppendJsonFloat(json, spell.requireBelief.ValueAt(level));
        json += ",\"know\":" + std::to_string(spell.requireKnow.FloorAt(level));
        json += ",\"fxScale\":";
        AppendJsonFloat(json, spell.fxScale.ValueAt(level));
        json += ",\"pathLen\":" + std::to_string(spell.pathLen.RoundedAt(level));
        if (describe) {
            const int8_t own = spell.level;
            spell.level = static_cast<int8_t>(level);
            json += ",\"lines\":" + DescriptionJson(spell, *describe);
            spell.level = own;
        }
        json += "}";
    }
    return json + "]}";
}

int SpellCommand(DatatoolContext& context) {
    std::vector<std::string> args = context.args;
    GameOptions options;
    std::string error;
    if (!TakeGameOptions(args, options, error)) {
        context.err << "datatool spell: " << error << "\n";
        return kDatatoolUsageError;
    }
    int first = 1, last = 1;
    bool describe = false;
    uint32_t mask = 0;
    std::string path;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--levels") {
            if (i + 1 >= args.size() || !ParseLevelRange(args[++i], first, last)) {
                context.err << "datatool spell: --levels needs A-B with A <= B, each within -128..127\n";
                return kDatatoolUsageError;
            }
        } else if (args[i] == "--describe") {
            if (i + 1 >= args.size() || !ParseOptionNumber(args[++i], mask)) {
                context.err << "datatool spell: --describe needs a number\n";
                return kDatatoolUsageError;
            }
            describe = true;
        } else if (args[i].rfind("--", 0) == 0 || !path.empty()) {
            context.err << kUsage;
            return kDatatoolUsageError;
        } else {
            path = args[i];
        }
    }
    if (path.empty()) {
        context.err << kUsage;
        return kDatatoolUsageError;
    }
    for (char& c : path)
        if (c == '/') c = '\\';
    ApplyDataRoots(context);
    InitMathTables();
    NullRenderScope render;
    ModelScope models;
    int code = 0;
    std::string notes;
    const bool applied = ApplyGameOptions(options, error, &notes);
    WriteGameOptionNotes(context.err, "datatool spell: ", notes);
    if (!applied) {
        context.err << error << "\n";
        code = kDatatoolUnreadable;
    } else {
        std::unique_ptr<Spell> spell;
        try {
            spell.reset(Spell::CreateFromFile(path.c_str()));
            if (!spell) {
                context.err << "\"" << path << "\": cannot be read\n";
                code = kDatatoolUnreadable;
            }
        } catch (const Exception& e) {
            context.err << e.text << "\n";
            code = kDatatoolUnreadable;
        }
        if (spell) {
            // No hero: requirement lines show as met.
            Location* savedLocation = gameSession.currentLocation;
            gameSession.currentLocation = nullptr;
            context.out << SpellJson(*spell, first, last, describe ? &mask : nullptr) << "\n";
            gameSession.currentLocation = savedLocation;
        }
    }
    ResetGameOptions();
    return code;
}

}  // namespace

DATATOOL_COMMAND("spell", "[--config PATH] [--lang LANG] [--levels A-B] [--describe MASK] PATH", SpellCommand);
