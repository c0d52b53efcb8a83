// datatool strings LANG KEY...: loads the string tables of a language as start-up does (the folder
// data\local\LANG\, lower case) and prints the text of each key on a line, bytes as stored.

#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "foundation/text/localisation.h"

namespace {

int StringsCommand(DatatoolContext& context) {
    if (context.args.size() < 2) {
        context.err << "usage: datatool strings LANG KEY...\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    std::string folder = "data\\local\\" + context.args[0] + "\\";
    for (char& c : folder)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    std::string savedFolder = languageFolder;
    languageFolder = folder;
    int code = 0;
    try {
        localStrings.Clear();
        localStrings.LoadAll();
        for (size_t i = 1; i < context.args.size(); ++i)
            context.out << localStrings.Get(context.args[i].c_str(), false) << "\n";
    } catch (const Exception& e) {
        context.err << e.text << "\n";
        code = 2;
    }
    localStrings.Clear();
    languageFolder = savedFolder;
    return code;
}

}  // namespace

DATATOOL_COMMAND("strings", "LANG KEY...", StringsCommand);
