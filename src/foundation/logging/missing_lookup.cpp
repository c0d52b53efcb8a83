/*
 * Keeps one process-wide list of failed lookups and writes a log line the first time a kind and
 * name turn up together. ReportMissing searches and extends the list under its lock, then builds
 * and writes the line after the lock is released.
 */
#include "foundation/logging/missing_lookup.h"

#include <mutex>

#include "foundation/logging/debug_log.h"

MissingLookupRecord& MissingLookupsOfTheRun() {
    static MissingLookupRecord record;
    return record;
}

std::string MissingLookupLine(const char* kind, const char* what, const char* asker) {
    std::string line = "missing ";
    line += kind ? kind : "";
    line += " \"";
    line += what ? what : "";
    line += "\", asked by ";
    line += asker && *asker ? asker : "?";
    return line;
}

void ReportMissing(const char* kind, const char* what, const char* asker) {
    const std::string k = kind ? kind : "", w = what ? what : "";
    {
        MissingLookupRecord& run = MissingLookupsOfTheRun();
        std::lock_guard<std::mutex> hold(run.lock);
        // A run meets few distinct misses, so a scan of them is enough.
        for (MissingLookup& record : run.misses)
            if (record.kind == k && record.what == w) {
                // The asker takes no part in the match, so a second asker is only counted.
                ++record.count;
                return;
            }
        run.misses.push_back({k, w, asker ? asker : "", 1});
    }
    std::string line = MissingLookupLine(kind, what, asker);
    // One character is kept back for the line break added next.
    if (line.size() >= Log::kMaxLine) line.resize(Log::kMaxLine - 1);
    line += '\n';
    debugLog->WriteAt(LogLevel::Warning, line.c_str());
}
