#pragma once
// Container kinds load their parts straight from the part files, not through the effect library,
// so a file that contains itself, directly or through other containers, would load for ever. The
// nesting guard lets part loads nest at most kMaxPartNesting deep. Once a load would go deeper, the
// rest of the outermost part load in progress is skipped as well: a file that names itself several
// times would otherwise multiply the loads at every level.

#include <memory>

class Effect;
class ParconCursor;

// Deeper than any container a person builds; a file that contains itself stops here instead of
// loading for ever.
constexpr int kMaxPartNesting = 8;

// Counts the part loads in progress; one lives around each part load.
class PartNestingGuard {
public:
    PartNestingGuard();
    ~PartNestingGuard();
    PartNestingGuard(const PartNestingGuard&) = delete;
    PartNestingGuard& operator=(const PartNestingGuard&) = delete;

    // False when the load must be skipped: it is nested too deep, or an earlier one within the same
    // outermost part load was.
    bool Allowed() const { return allowed; }

private:
    bool allowed = true;
};

// The part whose path the container file's key at holds: an effect of the path's kind loaded from
// the path. None, with a debug-log line naming the container file, when the path leaves the data
// folders, names no kind that exists, does not load, or the nesting guard refuses it. A part file
// with a malformed text raises the parser's error naming that file.
std::unique_ptr<Effect> LoadEffectPart(const ParconCursor& at, const char* path);
