#include "foundation/formats/parcon_place.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/logging/debug_log.h"

std::string ListPlace(const ParconList* list) {
    const char* file = list && list->sourceFile ? list->sourceFile : "(no file)";
    return std::string(file) + ", line " + std::to_string(list ? list->line : 0);
}

void ReportAt(const ParconList* list, const char* format, ...) {
    char text[Log::kMaxLine + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    debugLog->Printf("%s: %s\n", ListPlace(list).c_str(), text);
}

void ReadingPlace::Rethrow(const Exception& e) const {
    // Only the reader's own errors gain a place; running out of memory stays as it is.
    if (e.code != Exception::Error || !list) throw e;
    // The Parcon reader's own errors name the line of the value they concern, which is nearer.
    if (std::strstr(e.text, "\nLinia: ")) throw e;
    ThrowException(e.code, "%s\nLinia: %d", e.text, list->line);
}
