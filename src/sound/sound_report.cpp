/*
 * Formats a failure once, logs it at once, then sends it to the console by one of two ways. On the
 * sound thread the line joins a locked queue; on another thread the queue is printed first, then
 * the line.
 */
#include "sound/sound_report.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "app/shell/console.h"
#include "foundation/logging/debug_log.h"
#include "sound/sound_thread.h"

namespace {
std::mutex pendingLock;
std::vector<std::string> pending;  // lines of the sound thread, oldest first
}  // namespace

void ReportSoundFailure(const char* format, ...) {
    char line[Console::kMaxPrint + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    debugLog->Warning(nullptr, 0, "%s", line);
    if (IsSoundThread()) {
        std::lock_guard<std::mutex> hold(pendingLock);
        pending.emplace_back(line);
        return;
    }
    PrintPendingSoundReports();  // keeps the lines in the order they were met
    if (console) console->Print(line);
}

void PrintPendingSoundReports() {
    std::vector<std::string> lines;
    {
        // Swapping the lines out keeps the lock short: the sound thread can queue new ones while
        // these are printed.
        std::lock_guard<std::mutex> hold(pendingLock);
        lines.swap(pending);
    }
    if (!console) return;
    for (const std::string& line : lines) console->Print(line.c_str());
}
