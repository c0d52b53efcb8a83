// datatool mdl-dump [--play NAME --time T] PATH: a skeletal model definition as the model manager
// loads it, as JSON on one line:
//   {"name":N,"rotate90":0|1,"scale":S,"pivot":[x,y,z],"box":[minx,miny,minz,maxx,maxy,maxz]|null,
//    "materials":[{"texture":T,"flags":K}],
//    "animations":[{"name":N,"aliases":[...],"file":F,"speed":S,"pr":W,"duration":D,"boxes":n,
//                   "events":[{"time":T,"type":Y,"tag":G,"ordinal":O}]}],
//    "groups":[{"name":N,"members":[{"animation":A,"weight":W,"repeat":R}]}],
//    "index":[{"base":B,"tag1":G1,"tag2":G2,"number":n,"animation":A,"weight":W}]}
// Materials by id with map 0's file name and render-state key ("0x%08X"; null for a material
// without maps); tags as their characters; everything in the model's order, the index in its
// tree's. PATH may use "/" for "\".
//
// With --play and --time (both or neither) the instance plays NAME by name on track 0 for ever,
// from no fade, at speed 1, is updated once by T seconds, and the object gains after "index":
//   "bones":[{"name":N,"matrix":[m0,...,m11]}]  in the library's bone order: the bone's rotation
//       rows, then its translation, in the model's space;
//   "due":[{"time":T,"type":Y,"tag":G}]  the untagged-caller events due then, in the order asked.
//
// Exit 2 with a message naming the file when the model cannot be loaded or has no animation or
// group NAME; 64 on a usage error.

#include <cal3d/bone.h>
#include <cal3d/corebone.h>
#include <cal3d/corematerial.h>
#include <cal3d/coremodel.h>
#include <cal3d/skeleton.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "foundation/math/matrix.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/skeletal_model.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal/skeletal_model_manager.h"

namespace {

std::string TagText(uint32_t tag) {
    std::string text;
    for (int i = 0; i < 4 && (tag >> (8 * i)) & 0xFF; ++i) text += static_cast<char>((tag >> (8 * i)) & 0xFF);
    return JsonQuoted(text);
}

// Calls item(i) for each element, commas between, inside brackets.
template <typename List, typename Item>
void AppendList(std::string& out, const List& list, Item item) {
    out += '[';
    bool first = true;
    for (const auto& element : list) {
        if (!first) out += ',';
        first = false;
        item(element);
    }
    out += ']';
}

std::string MaterialsJson(SkeletalModel& model) {
    std::string out = "[";
    CoreModelRecord& core = *model.core;
    for (int id = 0; id < core.MaterialCount(); ++id) {
        if (id) out += ',';
        CalCoreMaterial* material = core.Core()->getCoreMaterial(id);
        const MaterialMapWord* word = core.MapWord(id, 0);
        if (!material || material->getMapCount() < 1 || !word) {
            out += "{\"texture\":null,\"flags\":null}";
            continue;
        }
        char flags[16];
        std::snprintf(flags, sizeof flags, "0x%08X", word->flags);
        out += "{\"texture\":" + JsonQuoted(material->getMapFilename(0)) + ",\"flags\":\"" + flags + "\"}";
    }
    return out + "]";
}

std::string AnimationJson(const ModelAnimation& animation) {
    std::string out = "{\"name\":" + JsonQuoted(animation.name) + ",\"aliases\":";
    AppendList(out, animation.aliases, [&](const std::string& alias) { out += JsonQuoted(alias); });
    out += ",\"file\":" + JsonQuoted(animation.filePath) + ",\"speed\":";
    AppendJsonFloat(out, animation.speed);
    out += ",\"pr\":" + std::to_string(animation.pickWeight) + ",\"duration\":";
    AppendJsonFloat(out, animation.coreAnimation ? animation.coreAnimation->Duration() : 0.0f);
    out += ",\"boxes\":" + std::to_string(animation.boxes.size()) + ",\"events\":";
    AppendList(out, animation.events, [&](const AnimationEvent& event) {
        out += "{\"time\":";
        AppendJsonFloat(out, event.time);
        out += ",\"type\":" + std::to_string(event.type) + ",\"tag\":" + TagText(event.tag) +
               ",\"ordinal\":" + std::to_string(event.ordinal) + "}";
    });
    return out + "}";
}

std::string IndexJson(const AnimationIndex& index) {
    std::string out;
    for (const auto& name : index.names) {
        for (const auto& first : name->tags) {
            for (const auto& second : first->tags) {
                for (const auto& variant : second->variants) {
                    if (!out.empty()) out += ',';
                    out += "{\"base\":" + JsonQuoted(name->baseName) + ",\"tag1\":" + TagText(first->tag) +
                           ",\"tag2\":" + TagText(second->tag) + ",\"number\":" + std::to_string(variant->number) +
                           ",\"animation\":" + (variant->animation ? JsonQuoted(variant->animation->name) : "null") +
                           ",\"weight\":" + std::to_string(variant->weight) + "}";
                }
            }
        }
    }
    return "[" + out + "]";
}

std::string BonesJson(SkeletalModelInstance& instance) {
    std::string out = "[";
    CalSkeleton* skeleton = instance.model.Skeleton();
    if (!skeleton) return out + "]";
    bool first = true;
    for (CalBone* bone : skeleton->getVectorBone()) {
        if (!first) out += ',';
        first = false;
        Mat34 m;
        instance.GetBoneMatrix(&m, bone);
        out += "{\"name\":" + JsonQuoted(bone->getCoreBone()->getName()) + ",\"matrix\":";
        const float values[12] = {m.rot.m[0], m.rot.m[1], m.rot.m[2], m.rot.m[3], m.rot.m[4], m.rot.m[5],
                                  m.rot.m[6], m.rot.m[7], m.rot.m[8], m.pos.x,    m.pos.y,    m.pos.z};
        AppendJsonFloats(out, values, 12);
        out += "}";
    }
    return out + "]";
}

std::string DueJson(SkeletalModelInstance& instance) {
    std::string out = "[";
    int eventIndex = 0, track = 0;
    bool first = true;
    while (const AnimationEvent* event = instance.NextAnimationEvent(&eventIndex, &track, 0)) {
        if (!first) out += ',';
        first = false;
        out += "{\"time\":";
        AppendJsonFloat(out, event->time);
        out += ",\"type\":" + std::to_string(event->type) + ",\"tag\":" + TagText(event->tag) + "}";
    }
    return out + "]";
}

// The whole text as a finite number, or nothing.
std::optional<float> ParseSeconds(const std::string& text) {
    float value = 0;
    const char* end = text.data() + text.size();
    const auto [at, failure] = std::from_chars(text.data(), end, value);
    if (failure != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string ModelJson(SkeletalModel& model) {
    std::string out = "{\"name\":" + JsonQuoted(model.name) + ",\"rotate90\":" + std::to_string(model.rotate90 ? 1 : 0) +
                      ",\"scale\":";
    AppendJsonFloat(out, model.scale);
    out += ",\"pivot\":";
    AppendJsonFloats(out, {model.pivot.x, model.pivot.y, model.pivot.z});
    out += ",\"box\":";
    if (model.hasBox) {
        const BoundingBox& b = model.box;
        AppendJsonFloats(out, {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z});
    } else {
        out += "null";
    }
    out += ",\"materials\":" + MaterialsJson(model) + ",\"animations\":";
    AppendList(out, model.animations, [&](const auto& animation) { out += AnimationJson(*animation); });
    out += ",\"groups\":";
    AppendList(out, model.groups, [&](const auto& group) {
        out += "{\"name\":" + JsonQuoted(group->name) + ",\"members\":";
        AppendList(out, group->members, [&](const AnimationGroupMember& member) {
            out += "{\"animation\":" + JsonQuoted(member.animation->name) +
                   ",\"weight\":" + std::to_string(member.weight) + ",\"repeat\":";
            AppendJsonFloat(out, member.repeat);
            out += "}";
        });
        out += "}";
    });
    out += ",\"index\":" + IndexJson(model.index) + "}";
    return out;
}

int MdlDump(DatatoolContext& context) {
    const char* usage = "usage: datatool [--root DIR] [--cd DIR] mdl-dump [--play NAME --time T] PATH\n";
    std::optional<std::string> play;
    std::optional<float> seconds;
    std::vector<std::string> paths;
    const std::vector<std::string>& args = context.args;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--play" || args[i] == "--time") {
            if (i + 1 >= args.size()) {
                context.err << usage;
                return kDatatoolUsageError;
            }
            const std::string& value = args[++i];
            if (args[i - 1] == "--play") {
                play = value;
            } else if (!(seconds = ParseSeconds(value))) {
                context.err << "datatool mdl-dump: --time takes a number of seconds, not \"" << value << "\"\n";
                return kDatatoolUsageError;
            }
        } else {
            paths.push_back(args[i]);
        }
    }
    if (paths.size() != 1 || play.has_value() != seconds.has_value()) {
        context.err << usage;
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    // Typed on a Linux shell the path may use "/"; the model's files are looked for beside it by
    // the game's "\" separators.
    std::string path = paths[0];
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    try {
        SkeletalModelManager manager;
        std::string error;
        std::unique_ptr<SkeletalModelInstance> instance = manager.CreateInstance(path, &error);
        if (!instance) {
            context.err << "datatool mdl-dump: " << (error.empty() ? path + ": the model cannot be loaded" : error)
                        << "\n";
            return kDatatoolUnreadable;
        }
        std::string json = ModelJson(*instance->skeletalModel);
        if (play) {
            if (!instance->PlayAnimationByName(0, *play, 0, -1, 1)) {
                context.err << "datatool mdl-dump: " << path << ": no animation or animation group \"" << *play
                            << "\"\n";
                return kDatatoolUnreadable;
            }
            instance->Update(*seconds);
            json.pop_back();  // the closing brace
            json += ",\"bones\":" + BonesJson(*instance) + ",\"due\":" + DueJson(*instance) + "}";
        }
        context.out << json << "\n";
    } catch (const Exception& e) {
        context.err << "datatool mdl-dump: " << e.text << "\n";
        return kDatatoolUnreadable;
    }
    return 0;
}

}  // namespace

DATATOOL_COMMAND("mdl-dump", "[--play NAME --time T] PATH", MdlDump);
