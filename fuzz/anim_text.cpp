// Animation text files from arbitrary text, through the animation cache. Every track of an
// accepted file has key frames, and a model on a 16-bone chain plays it; purging after the model
// is gone frees it.
#include <cal3d/coreanimation.h>
#include <cal3d/coretrack.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "../tests/models/skeletal_fixture.h"
#include "foundation/logging/exception.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "skeletal_fuzz.h"

namespace fuzz_anim_text {

int TestOneInput(const uint8_t* data, size_t size) {
    const std::string path = WriteFuzzDataFile("anim.raw", data, size);
    SkeletalModelManager manager;
    std::weak_ptr<CoreAnimationRecord> loaded;
    {
        CoreModelRecord core("fuzz.mdl");
        std::string error;
        core.SetCoreSkeleton(skeletal_fixture::MakeChainSkeleton(16), "fixture.csf", &error);
        core.AddCoreMesh(skeletal_fixture::MakeChainMesh(16), "fixture.cmf", &error);
        std::shared_ptr<CoreAnimationRecord> animation;
        try {
            animation = manager.GetAnimation(path, core);
        } catch (const Exception&) {
        }
        if (!animation) {
            if (!manager.animations.empty()) std::abort();
            return 0;
        }
        for (CalCoreTrack* track : animation->Animation()->getListCoreTrack()) {
            if (track->getCoreKeyframeCount() < 1) std::abort();
        }
        core.AddAnimation(animation);
        loaded = animation;
        ExerciseSkeletalModel(core);
    }
    manager.PurgeAnimations();
    if (!loaded.expired()) std::abort();
    return 0;
}

}  // namespace fuzz_anim_text
