// datatool fx PATH: an effect file as its kind loads it (no owner, on the Null render backend), as
// JSON on one line:
//   {"kind":K,"renderGroups":G,"dayTimes":D,"keys":[L,...]}
// K is the kind word of the file's extension, L each line the kind writes for its keys in a level
// file, without its leading blanks and line feed. A container (CONT) adds ,"parts":[P,...] after
// "keys": one object of the same form per part, in part order; a bunch (BUNCH) does the same, each
// part object ending with ,"bone":NAME. Exit 2 with a message when the
// extension names no kind that exists, the file does not load or its text is malformed.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "fx/kinds/bunch_effect.h"
#include "fx/kinds/container_effect.h"
#include "fx/core/create_effect.h"
#include "fx/core/effect.h"
#include "model_scope.h"
#include "null_render_scope.h"

namespace {

constexpr int kNotAnEffect = 2;

// The lines WriteKeys writes.
std::string WrittenKeys(Effect& effect) {
    char* bytes = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&bytes, &size);
    if (!file) return {};
    effect.WriteKeys(file);
    std::fclose(file);
    std::string text(bytes, size);
    std::free(bytes);
    return text;
}

std::string KeysJson(const std::string& written) {
    std::string out = "[";
    for (size_t start = 0; start < written.size();) {
        size_t end = written.find('\n', start);
        if (end == std::string::npos) end = written.size();
        std::string line = written.substr(start, end - start);
        if (line.compare(0, 4, "    ") == 0) line.erase(0, 4);
        if (out.size() > 1) out += ',';
        out += '"' + JsonEscapeLatin1(line) + '"';
        start = end + 1;
    }
    return out + "]";
}

// {"kind":K,"renderGroups":G,"dayTimes":D,"keys":[...]} and, for a container, its parts.
std::string EffectJson(Effect& effect, const char* kindWord) {
    std::string json = std::string("{\"kind\":\"") + kindWord + "\",\"renderGroups\":" +
                       std::to_string(effect.renderGroups) + ",\"dayTimes\":" + std::to_string(effect.dayTimes) +
                       ",\"keys\":" + KeysJson(WrittenKeys(effect));
    if (auto* container = dynamic_cast<ContainerEffect*>(&effect)) {
        json += ",\"parts\":[";
        for (size_t i = 0; i < container->parts.size(); ++i) {
            Effect& part = *container->parts[i];
            const EffectKind* kind = FindEffectKind(part.fileName.c_str());
            if (i > 0) json += ',';
            json += EffectJson(part, kind ? kind->word : "");
        }
        json += ']';
    }
    if (auto* bunch = dynamic_cast<BunchEffect*>(&effect)) {
        json += ",\"parts\":[";
        for (size_t i = 0; i < bunch->parts.size(); ++i) {
            const BunchEffect::Part& part = *bunch->parts[i];
            const EffectKind* kind = FindEffectKind(part.effect->fileName.c_str());
            if (i > 0) json += ',';
            std::string object = EffectJson(*part.effect, kind ? kind->word : "");
            object.pop_back();  // the closing brace, after which the bone goes
            json += object + ",\"bone\":\"" + JsonEscapeLatin1(part.boneName) + "\"}";
        }
        json += ']';
    }
    return json + "}";
}

int FxCommand(DatatoolContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: datatool [--root DIR] [--cd DIR] fx PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    const std::string& path = context.args[0];
    const EffectKind* kind = FindEffectKind(path.c_str());
    if (!kind || !kind->create) {
        context.err << "datatool fx: \"" << path << "\": the extension names no effect kind\n";
        return kNotAnEffect;
    }
    NullRenderScope render;
    ModelScope models;
    std::string json;
    try {
        std::unique_ptr<Effect> effect = kind->create();
        if (!effect->LoadFile(path.c_str())) {
            context.err << "datatool fx: cannot open \"" << path << "\"\n";
            return kNotAnEffect;
        }
        json = EffectJson(*effect, kind->word);
    } catch (const Exception& e) {
        context.err << "datatool fx: \"" << path << "\": " << e.text << "\n";
        return kNotAnEffect;
    }
    context.out << json << "\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("fx", "PATH", FxCommand);
