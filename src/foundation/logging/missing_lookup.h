#pragma once
// One recognisable log line for each lookup of the game's data that finds nothing: a text key, a
// texture or picture, a sound, a definition file a table names, a key binding a screen lists, a
// script function the program calls. Data gaps otherwise hide as features that silently do
// nothing, so each is written once a run as
//     missing <kind> "<what>", asked by <who>
// and later repeats are only counted (a lookup made every frame does not flood the log).

#include <mutex>
#include <string>
#include <vector>

struct MissingLookup {
    std::string kind;
    std::string what;
    std::string asker;  // who asked first
    int count = 0;      // how often it was asked for
};

// Records the miss; the first of a kind and name writes the line through the debug log. Null
// arguments read as empty. Safe from any thread.
void ReportMissing(const char* kind, const char* what, const char* asker);
inline void ReportMissing(const char* kind, const std::string& what, const char* asker) {
    ReportMissing(kind, what.c_str(), asker);
}
// The line a miss is written as, without its line break.
std::string MissingLookupLine(const char* kind, const char* what, const char* asker);
// The run's misses in the order first met, under their lock (tests read and clear them).
struct MissingLookupRecord {
    std::mutex lock;
    std::vector<MissingLookup> misses;
};
MissingLookupRecord& MissingLookupsOfTheRun();
