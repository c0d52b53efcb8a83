// datatool anim-dump PATH: a skeletal animation as the model manager's cache loads it (a path whose
// extension is "raw" as an animation text file, any other as a library file), as JSON on one line:
//   {"file":P,"duration":D,"tracks":[{"bone":B,"keys":[{"time":T,"translation":[x,y,z],
//    "rotation":[x,y,z,w]}, ...]}, ...]}
// tracks and keys in the animation's order. Exit 2 with a message naming the file when the reader
// refuses it.

#include <cal3d/coreanimation.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>

#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/logging/exception.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/skeletal_model_manager.h"

namespace {

constexpr int kNotAnAnimation = 2;

std::string AnimationJson(const CoreAnimationRecord& record) {
    std::string out = "{\"file\":\"" + JsonEscapeLatin1(record.fileName) + "\",\"duration\":";
    AppendJsonFloat(out, record.Duration());
    out += ",\"tracks\":[";
    bool firstTrack = true;
    for (CalCoreTrack* track : record.Animation()->getListCoreTrack()) {
        if (!firstTrack) out += ',';
        firstTrack = false;
        out += "{\"bone\":" + std::to_string(track->getCoreBoneId()) + ",\"keys\":[";
        for (int k = 0; k < track->getCoreKeyframeCount(); ++k) {
            CalCoreKeyframe* key = track->getCoreKeyframe(k);
            if (k) out += ',';
            out += "{\"time\":";
            AppendJsonFloat(out, key->getTime());
            const CalVector& t = key->getTranslation();
            const CalQuaternion& r = key->getRotation();
            out += ",\"translation\":";
            AppendJsonFloats(out, {t.x, t.y, t.z});
            out += ",\"rotation\":";
            AppendJsonFloats(out, {r.x, r.y, r.z, r.w});
            out += '}';
        }
        out += "]}";
    }
    out += "]}";
    return out;
}

int AnimDump(DatatoolContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: datatool [--root DIR] [--cd DIR] anim-dump PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    const std::string& path = context.args[0];
    try {
        SkeletalModelManager manager;
        CoreModelRecord core("anim-dump");
        std::string error;
        std::shared_ptr<CoreAnimationRecord> animation = manager.GetAnimation(path, core, &error);
        if (!animation) {
            context.err << "datatool anim-dump: " << error << "\n";
            return kNotAnAnimation;
        }
        context.out << AnimationJson(*animation) << "\n";
    } catch (const Exception& e) {
        context.err << "datatool anim-dump: " << e.text << "\n";
        return kNotAnAnimation;
    }
    return 0;
}

}  // namespace

DATATOOL_COMMAND("anim-dump", "PATH", AnimDump);
