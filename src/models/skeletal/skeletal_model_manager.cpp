#include "models/skeletal/skeletal_model_manager.h"

#include <algorithm>

#include "foundation/binary_search.h"
#include "foundation/debug_log.h"
#include "foundation/exception.h"
#include "foundation/pak_stream.h"
#include "models/skeletal/core_model_record.h"

SkeletalModelManager* skeletalModelManager = nullptr;

namespace {

int CompareAnimationName(const std::string& path, const std::shared_ptr<CoreAnimationRecord>& animation) {
    return path.compare(animation->fileName);
}

// Exactly "raw" after the last point: the program's own animation text file.
bool HasRawExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && path.compare(dot + 1, std::string::npos, "raw") == 0;
}

}  // namespace

SkeletalModelManager::SkeletalModelManager() = default;

SkeletalModelManager::~SkeletalModelManager() {
    // Last to first, as they were cached.
    while (!animations.empty()) animations.pop_back();
}

void SkeletalModelManager::Update() {
    if (!purgePending) return;
    PurgeAnimations();
    purgePending = false;
}

std::vector<uint8_t> ReadLibraryFileBytes(const std::string& path) {
    PakStream stream;
    std::vector<uint8_t> bytes;
    if (stream.Open(path.c_str(), 'r') == 0) {
        const int32_t size = stream.Size();
        if (size >= 0) {
            bytes.resize(static_cast<size_t>(size));
            if (size > 0) stream.Read(bytes.data(), size);
            if (stream.status == 0) return bytes;
        }
    }
    FatalError("Cal3d file: %s load error.", path.c_str());
}

std::shared_ptr<CoreAnimationRecord> SkeletalModelManager::GetAnimation(const std::string& path,
                                                                        CoreModelRecord& core, std::string* error) {
    int32_t at = 0;
    if (BinarySearch(animations.data(), static_cast<int32_t>(animations.size()), path, CompareAnimationName, &at)) {
        const std::shared_ptr<CoreAnimationRecord>& cached = animations[static_cast<size_t>(at)];
        cached->useCount += 1;
        return cached;
    }
    std::shared_ptr<CoreAnimationRecord> animation;
    if (HasRawExtension(path)) {
        animation = ReadAnimationFile(path, error);
        if (!animation) return nullptr;
    } else {
        const std::vector<uint8_t> bytes = ReadLibraryFileBytes(path);
        std::string reason;
        animation = core.LoadCoreAnimation(bytes, path, &reason);
        if (!animation) {
            // The fatal text has no room for why; the log keeps it.
            if (debugLog) debugLog->Printf("%s\n", reason.c_str());
            FatalError("Cal3d parser skeleton: %s load error.", path.c_str());
        }
    }
    animation->useCount = 2;
    animation->fileName = path;
    animations.insert(animations.begin() + at, animation);
    return animation;
}

void SkeletalModelManager::PurgeAnimations() {
    std::erase_if(animations, [](const std::shared_ptr<CoreAnimationRecord>& animation) {
        return animation->useCount < 2;
    });
}
