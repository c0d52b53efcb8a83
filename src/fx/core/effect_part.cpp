/*
 * Loads one effect that sits inside a container, on the path the container's key gives.
 * LoadEffectPart checks the path, takes a nesting guard, creates the effect by kind and has it
 * read its file; a container among those parts comes back through the same function. Guards share
 * one counter and one flag across the whole chain of loads.
 */
#include "fx/core/effect_part.h"

#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "fx/core/create_effect.h"
#include "fx/core/effect.h"
#include "platform/path_resolver.h"

namespace {

int partNesting = 0;          // part loads in progress
bool nestingExceeded = false;  // a part of the outermost load in progress went too deep

const char* ContainerFile(const ParconCursor& at) {
    const ParconNode* node = at.Current();
    if (node && node->sourceFile) return node->sourceFile;
    return at.list && at.list->sourceFile ? at.list->sourceFile : "?";
}

}  // namespace

PartNestingGuard::PartNestingGuard() {
    // With a limit of 8, guards one to eight see counts 0 to 7 and pass; the ninth sees 8 and sets
    // the flag.
    if (partNesting >= kMaxPartNesting) nestingExceeded = true;
    allowed = !nestingExceeded;
    // A refused guard counts too, because its destructor always subtracts one.
    ++partNesting;
}

PartNestingGuard::~PartNestingGuard() {
    if (--partNesting == 0) nestingExceeded = false;
}

std::unique_ptr<Effect> LoadEffectPart(const ParconCursor& at, const char* path) {
    const char* container = ContainerFile(at);
    if (!path || !IsSafeGamePath(path)) {
        debugLog->Printf("%s: part \"%s\" lies outside the data folders; left out\n", container, path ? path : "");
        return nullptr;
    }
    // Must outlive LoadFile, where nested parts load; its destructor also restores the count when
    // a parse error is thrown.
    PartNestingGuard guard;
    if (!guard.Allowed()) {
        debugLog->Printf("%s: part \"%s\" nests deeper than %d containers; left out\n", container, path,
                         kMaxPartNesting);
        return nullptr;
    }
    std::unique_ptr<Effect> part = CreateEffect(path);
    if (!part) {
        debugLog->Printf("%s: part \"%s\" names no effect kind; left out\n", container, path);
        return nullptr;
    }
    if (!part->LoadFile(path)) {
        debugLog->Printf("%s: part \"%s\" cannot be opened; left out\n", container, path);
        return nullptr;
    }
    return part;
}
