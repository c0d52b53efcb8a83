// datatool layer-dump PATH: one model effect definition as the game reads it, as one line of JSON:
//   {"file":F,"name":N,"dist":D,"color":C,"addU":U,"addV":V,"texture":T|null,"modelAlpha":A,"level":L,
//    "timeStart":S,"timeStop":E,"defaultTime":DT,"onAttached":O,"flags":FL,"noLights":b}
// F the lower-cased path, T the texture record's name, C and FL as "0x%08X". Exit 2 naming the file
// when it cannot be opened or a required value is missing.

#include <cstdio>
#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "foundation/draw/texture_ref.h"
#include "models/effects/model_effect_definition.h"
#include "problem_capture.h"

namespace {

std::string DefinitionJson(const ModelEffectDefinition& d) {
    std::string out = "{\"file\":" + JsonQuoted(d.fileName) + ",\"name\":" + JsonQuoted(d.name) + ",\"dist\":";
    AppendJsonFloat(out, d.dist);
    out += ",\"color\":" + JsonHex(d.color) + ",\"addU\":";
    AppendJsonFloat(out, d.addU);
    out += ",\"addV\":";
    AppendJsonFloat(out, d.addV);
    out += ",\"texture\":" + (d.texture ? JsonQuoted(d.texture->name) : std::string("null")) + ",\"modelAlpha\":";
    AppendJsonFloat(out, d.modelAlpha);
    out += ",\"level\":" + std::to_string(d.level) + ",\"timeStart\":";
    AppendJsonFloat(out, d.timeStart);
    out += ",\"timeStop\":";
    AppendJsonFloat(out, d.timeStop);
    out += ",\"defaultTime\":";
    AppendJsonFloat(out, d.defaultTime);
    out += ",\"onAttached\":" + std::to_string(d.onAttached) + ",\"flags\":" + JsonHex(d.flags) +
           ",\"noLights\":" + (d.noLights ? "true" : "false") + "}";
    return out;
}

int LayerDump(DatatoolContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: datatool [--root DIR] [--cd DIR] layer-dump PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    const std::string& path = context.args[0];
    ModelEffectDefinition definition;
    std::string problems;
    try {
        ProblemCapture capture(problems);
        if (!definition.Load(path.c_str())) {
            context.err << "datatool layer-dump: \"" << path << "\": cannot open the file\n";
            return kDatatoolUnreadable;
        }
    } catch (const Exception& e) {
        context.err << problems << "datatool layer-dump: " << e.text << "\n";
        return kDatatoolUnreadable;
    }
    context.err << problems;
    context.out << DefinitionJson(definition) << "\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("layer-dump", "PATH", LayerDump);
