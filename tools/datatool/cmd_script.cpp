// datatool script expand DEF FILE: the script as the game runs it, macros expanded.
// datatool script check DEF FILE...: expands and compiles each script (DEF itself, when listed, is
// checked as the macro file); exit 1 when any fails or when loading reported a problem (a macro
// file cut short, a script cut at a macro name). Notices of the log (a UTF-8 signature) are shown
// and do not fail.

#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/files/pak_stream.h"
#include "game/script/script_host.h"
#include "game/script/script_preprocessor.h"
#include "platform/lua/script_compat.h"
#include "platform/path_resolver.h"
#include "problem_capture.h"

namespace {

bool CanOpen(const std::string& path) {
    PakStream stream;
    return stream.Open(path.c_str(), 'r') == 0;
}

int Script(DatatoolContext& context) {
    const auto& args = context.args;
    bool expand = args.size() == 3 && args[0] == "expand";
    bool check = args.size() >= 3 && args[0] == "check";
    if (!expand && !check) {
        context.err << "usage: datatool script expand DEF FILE | script check DEF FILE...\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    const std::string& def = args[1];
    if (!CanOpen(def)) {
        context.err << "datatool script: cannot open \"" << def << "\"\n";
        return 1;
    }
    std::string problems;
    int result = 0;
    const int problemsBefore = scriptProblemCount;
    {
        ProblemCapture capture(problems);
        ScriptMacro* macros = BuildScriptMacros(def.c_str());
        lua_State* L = check ? luaL_newstate() : nullptr;
        for (size_t i = 2; i < args.size(); ++i) {
            const std::string& path = args[i];
            if (check && CompareNoCase(path, def) == 0) {
                // The macro file is no script; reading it above was its check.
                context.out << path << ": ok\n";
                continue;
            }
            std::string text;
            if (!LoadScriptFile(path.c_str(), macros, text)) {
                context.err << "datatool script: cannot open \"" << path << "\"\n";
                result = 1;
                continue;
            }
            if (expand) {
                context.out << text;
                continue;
            }
            std::string chunk = "@" + path;
            if (IsPrecompiledChunk(text.data(), text.size())) {
                context.err << path << ": precompiled chunks are not accepted\n";
                result = 1;
            } else if (luaL_loadbuffer(L, text.data(), text.size(), chunk.c_str()) != 0) {
                context.err << lua_tostring(L, -1) << "\n";
                result = 1;
            } else {
                context.out << path << ": ok\n";
            }
            lua_settop(L, 0);
        }
        if (L) lua_close(L);
        FreeScriptMacros(macros);
    }
    context.err << problems;
    // The log also carries notices (a UTF-8 script switches the text mode); only problems fail.
    if (check && scriptProblemCount != problemsBefore) result = 1;
    return result;
}

}  // namespace

DATATOOL_COMMAND("script", "expand DEF FILE | check DEF FILE...", Script);
