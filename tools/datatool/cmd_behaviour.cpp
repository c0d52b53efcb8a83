// datatool [--root DIR] behaviour PATH: a behaviour list in the text form events files hold it in
// (a line "id loops step [flags]", then one "[NAME 0 [a] [b] [c]]" line per command), as one line
// of JSON:
//   {"id":N,"loops":N,"step":N,"flags":N,"commands":[{"code":N,"name":S,"args":[A,B,C]}...]}
// each argument as its parameter type reads it: a string for names and files, a number for floats,
// integers, bools, side masks and point ids, [x,y,z] for a point. Exit 2 when the file cannot be
// read, or names a command that does not exist or holds a value that is no command (naming the
// line); 64 for a usage error.

#include <ostream>
#include <string>

#include "characters/ai/behaviour_command.h"
#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"

namespace {

std::string ArgumentJson(const BehaviourCommand& command, int index, int type) {
    if (const char* text = command.StringArg(index)) return JsonQuoted(text);
    std::string json;
    if (const Vec3* point = command.VectorArg(index)) {
        AppendJsonFloats(json, {point->x, point->y, point->z});
        return json;
    }
    if (type == kBehaviourParamFloat) {
        AppendJsonFloat(json, command.FloatArg(index));
        return json;
    }
    return std::to_string(command.Arg(index));
}

std::string ListJson(const BehaviourCommandList& list) {
    std::string json = "{\"id\":" + std::to_string(list.listId) + ",\"loops\":" + std::to_string(list.loopCount) +
                       ",\"step\":" + std::to_string(list.step) + ",\"flags\":" + std::to_string(list.flags) +
                       ",\"commands\":[";
    for (size_t i = 0; i < list.commands.size(); ++i) {
        const BehaviourCommand& command = list.commands[i];
        BehaviourParamDecl declared[3];
        DeclareBehaviourCommandParams(command.Code(), declared, false);
        json += (i ? ",{\"code\":" : "{\"code\":") + std::to_string(command.Code());
        json += ",\"name\":" + JsonQuoted(BehaviourCommandName(command.Code()));
        json += ",\"args\":[";
        for (int arg = 0; arg < 3; ++arg)
            json += (arg ? "," : "") + ArgumentJson(command, arg, declared[arg].type);
        json += "]}";
    }
    return json + "]}";
}

bool IsWhole(const char* text) {
    if (*text == '-') ++text;
    if (!*text) return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

// The first item the reader would pass over or take for nothing: a header value that is no number,
// a plain value among the commands, a command whose name is not known. Empty when there is none.
std::string FindReadError(const ParconList& root, const std::string& path) {
    const auto where = [&](int line) { return "\"" + path + "\", line " + std::to_string(line) + ": "; };
    int32_t index = 1;
    for (int header = 0; header < 4 && index < root.count && root[index].IsString(); ++header, ++index) {
        if (!IsWhole(root[index].Text())) return where(root[index].line) + "\"" + root[index].Text() + "\" is not a number";
    }
    for (; index < root.count; ++index) {
        const ParconNode& node = root[index];
        if (node.IsString()) return where(node.line) + "\"" + node.Text() + "\" is not a command";
        const ParconList* command = node.AsList();
        if (!command) continue;
        const char* name = command->count > 1 ? command->items[1].Text() : nullptr;
        if (!name || BehaviourCommandCode(name) == 0)
            return where(command->line) + "unknown behaviour command \"" + (name ? name : "") + "\"";
    }
    return "";
}

int BehaviourCommandTool(DatatoolContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: datatool [--root DIR] behaviour PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    const std::string& path = context.args[0];
    BehaviourCommandList list;
    try {
        Parcon parcon;
        if (!parcon.Load(path.c_str(), false) || !parcon.root) {
            context.err << path << ": cannot be read\n";
            return kDatatoolUnreadable;
        }
        const std::string error = FindReadError(*parcon.root, path);
        if (!error.empty()) {
            context.err << error << "\n";
            return kDatatoolUnreadable;
        }
        ParconCursor root(parcon.root);
        list.ReadText(root);
    } catch (const Exception& e) {
        context.err << e.text << "\n";
        return kDatatoolUnreadable;
    }
    context.out << ListJson(list) << "\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("behaviour", "PATH", BehaviourCommandTool);
