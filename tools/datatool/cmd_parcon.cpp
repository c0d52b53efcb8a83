// datatool parcon [--hero TAG] PATH: the tree a definition file parses into, as JSON. A list is
// {"name": N, "items": [...]} (N the text of its name item, null when it has none), a string item
// a JSON string; bytes 0x80-0xFF map to U+0080..U+00FF.

#include <ostream>
#include <string>
#include <vector>

#include "characters/companions/hero_tag.h"
#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"
#include "foundation/text/text_helpers.h"

namespace {

// Written with an explicit stack: a file may nest lists far deeper than the call stack allows.
void WriteTree(const ParconList* root, std::ostream& out) {
    struct Open {
        const ParconList* list;
        int32_t next;
    };
    std::vector<Open> open;
    auto begin = [&](const ParconList* list) {
        const char* name = list->Name();
        out << "{\"name\": ";
        if (name)
            out << '"' << JsonEscapeLatin1(name) << '"';
        else
            out << "null";
        out << ", \"items\": [";
        open.push_back({list, 1});
    };
    begin(root);
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next >= top.list->count) {
            out << "]}";
            open.pop_back();
            continue;
        }
        const ParconNode& node = top.list->items[top.next];
        if (top.next > 1) out << ", ";
        ++top.next;
        if (node.IsList())
            begin(node.AsList());
        else
            out << '"' << JsonEscapeLatin1(node.Text() ? node.Text() : "") << '"';
    }
    out << "\n";
}

int ParconCommand(DatatoolContext& context) {
    std::vector<std::string>& args = context.args;
    uint32_t hero = 0;
    size_t i = 0;
    if (i < args.size() && args[i] == "--hero") {
        if (i + 1 >= args.size()) {
            context.err << "usage: datatool parcon [--hero TAG] PATH\n";
            return kDatatoolUsageError;
        }
        hero = MakeTag4(args[i + 1].c_str());
        i += 2;
    }
    if (args.size() != i + 1) {
        context.err << "usage: datatool parcon [--hero TAG] PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    uint32_t savedHero = activeHeroTag;
    SetHeroTag(hero);
    try {
        Parcon parcon;
        parcon.Load(args[i].c_str(), true);
        WriteTree(parcon.root, context.out);
    } catch (const Exception& e) {
        SetHeroTag(savedHero);
        context.err << e.text << "\n";
        return 2;
    }
    SetHeroTag(savedHero);
    return 0;
}

}  // namespace

DATATOOL_COMMAND("parcon", "[--hero TAG] PATH", ParconCommand);
