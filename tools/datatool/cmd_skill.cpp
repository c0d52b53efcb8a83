// datatool [--root DIR] skill [--lang LANG] [--levels A-B] [--describe] PATH: a skill definition as
// the game loads it (on the Null render device), as one line of JSON:
//   {"ident","type","hookMask","target","group","level","maxLevel","require":[id,level],
//    "name":text|null,"levels":[{"level","requireLevel"[,"lines"]}...]}
// one level entry for each level A..B (default 1-1) with the hero level the skill level needs.
// With --describe each entry also has "lines":[["AARRGGBB",S]...], the skill's description at that
// level. Exit 64 for a usage error, 2 when PATH cannot be read or is no skill.

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "game_options.h"
#include "gui/widgets/gui_memo.h"
#include "magic/skills/skill.h"
#include "magic_levels.h"
#include "model_scope.h"
#include "null_render_scope.h"

namespace {
// Named apart: the datatool commands share one translation unit in the unity build.
namespace skill_command {

constexpr const char* kUsage = "usage: datatool skill [--lang LANG] [--levels A-B] [--describe] PATH\n";

std::string DescriptionJson(const Skill& skill, int level) {
    GUIMemo memo;
    skill.Describe(&memo, level, 0xFFFFFFFFu);
    return MemoLinesJson(memo);
}

std::string SkillJson(const Skill& skill, int first, int last, bool describe) {
    std::string json = "{\"ident\":" + JsonQuoted(skill.ident);
    json += ",\"type\":" + std::to_string(skill.id);
    json += ",\"hookMask\":" + std::to_string(skill.flags);
    json += ",\"target\":" + std::to_string(skill.target);
    json += ",\"group\":" + std::to_string(skill.group);
    json += ",\"level\":" + std::to_string(skill.level);
    json += ",\"maxLevel\":" + std::to_string(skill.maxLevel);
    json += ",\"require\":[" + std::to_string(skill.requiredSkill) + "," + std::to_string(skill.requiredSkillLevel);
    json += "],\"name\":" + JsonNameOrNull(skill.name);
    json += ",\"levels\":[";
    for (int level = first; level <= last; ++level) {
        json += (level == first ? "{\"level\":" : ",{\"level\":") + std::to_string(level);
        json += ",\"requireLevel\":" + std::to_string(skill.ValueAtLevel(level));
        if (describe) json += ",\"lines\":" + DescriptionJson(skill, level);
        json += "}";
    }
    return json + "]}";
}

int SkillCommand(DatatoolContext& context) {
    std::vector<std::string> args = context.args;
    GameOptions options;
    std::string error;
    if (!TakeGameOptions(args, options, error)) {
        context.err << "datatool skill: " << error << "\n";
        return kDatatoolUsageError;
    }
    int first = 1, last = 1;
    bool describe = false;
    std::string path;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--levels") {
            if (i + 1 >= args.size() || !ParseLevelRange(args[++i], first, last)) {
                context.err << "datatool skill: --levels needs A-B with A <= B, each within -128..127\n";
                return kDatatoolUsageError;
            }
        } else if (args[i] == "--describe") {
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
    WriteGameOptionNotes(context.err, "datatool skill: ", notes);
    if (!applied) {
        context.err << error << "\n";
        code = kDatatoolUnreadable;
    } else {
        auto skill = std::make_unique<Skill>();
        try {
            if (!skill->LoadFile(path.c_str())) {
                context.err << "\"" << path << "\": cannot be read or names no skill type\n";
                code = kDatatoolUnreadable;
            }
        } catch (const Exception& e) {
            context.err << e.text << "\n";
            code = kDatatoolUnreadable;
        }
        if (code == 0) context.out << SkillJson(*skill, first, last, describe) << "\n";
    }
    ResetGameOptions();
    return code;
}

}  // namespace skill_command

int SkillCommand(DatatoolContext& context) { return skill_command::SkillCommand(context); }

}  // namespace

DATATOOL_COMMAND("skill", "[--lang LANG] [--levels A-B] [--describe] PATH", SkillCommand);
