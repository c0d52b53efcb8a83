/*
 * Asks the system for the time, host, user and kernel and prints them as labelled lines; a failed
 * query leaves its value blank or its line out.
 */
#include "foundation/logging/system_info.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "foundation/logging/debug_log.h"

void FormatDateTime(char (&date)[16], char (&time)[16]) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%m/%d/%y", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
}

void LogSystemInformation() {
    debugLog->Printf("%s\n", std::string(64, '-').c_str());

    char date[16], time[16];
    FormatDateTime(date, time);
    debugLog->Printf("Date: %s Time: %s\n\n", date, time);

    char host[256] = {};
    // The last byte is not offered to the call and stays zero, so a name that fills the rest is
    // still terminated.
    if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
    host[15] = 0;  // the line shows a short machine name, as it always has
    debugLog->Printf("Computer:           %s\n", host);

    const char* user = std::getenv("USER");
    // The password entry of the real user id wins; USER is only the fallback.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name) user = entry->pw_name;
    debugLog->Printf("User:               %s\n", user ? user : "");

    utsname system{};
    if (uname(&system) == 0) debugLog->Printf("OS Version:         %s %s\n", system.sysname, system.release);
}
