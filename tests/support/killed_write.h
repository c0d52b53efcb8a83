#pragma once
// A write ended as a kill ends it: in a child process that stops with _exit (no destructors, no
// clean-up) at a chosen point, so that what the write left on disk is what a kill leaves.
//
//   for (size_t step = 0; KilledBeforeStep(step, [&] { location.Write(path, false); }); ++step) { ... }

#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <functional>

#include "foundation/files/file_set.h"

inline constexpr int kKilledStatus = 77;

// Runs write in a child process that ends just before rename or removal number step of a file
// set's commit. True when the child ended there; false when it ran past every step (or failed).
inline bool KilledBeforeStep(size_t step, const std::function<void()>& write) {
    static size_t killAt = 0;
    killAt = step;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        FileSet::stepHook = [](size_t at) {
            if (at == killAt) _exit(kKilledStatus);
        };
        write();
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == kKilledStatus;
}

// Runs write in a child process that may end itself by calling KillNow (from a write callback, say).
// True when it did.
inline void KillNow() { _exit(kKilledStatus); }
inline bool KilledWhile(const std::function<void()>& write) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        write();
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == kKilledStatus;
}
