#include "foundation/formats/parcon_place.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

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
    // The list's file is the place of an error that names none.
    if (!e.file[0]) FatalErrorAt(list->sourceFile, list->line, "%s\nLinia: %d", e.text, list->line);
    Exception placed(e.code, (std::string(e.text) + "\nLinia: " + std::to_string(list->line)).c_str());
    std::memcpy(placed.file, e.file, sizeof placed.file);
    placed.line = e.line;
    throw placed;
}

void RethrowFromKey(const Exception& e, const ParconList* key) {
    const char* keyFile = key && key->sourceFile ? key->sourceFile : "(no file)";
    const int32_t keyLine = key ? key->line : 0;
    const bool sameFile = e.file[0] && strcasecmp(e.file, keyFile) == 0;
    // An inner key of this file has put its nearer line there already.
    if (sameFile && e.placeLength > 0) throw e;
    const std::string text = e.text;
    std::string head, body = text;
    if (e.placeLength > 0 && e.placeLength + 2 <= text.size()) {
        head = text.substr(0, e.placeLength);
        body = text.substr(e.placeLength + 2);
    } else if (e.file[0] && !sameFile) {
        head = e.file;
        if (e.line > 0) head += ", line " + std::to_string(e.line);
    }
    const std::string place = std::string(keyFile) + ", line " + std::to_string(keyLine);
    head = head.empty() ? place : head + ", named by " + place;
    Exception framed(e.code, (head + ": " + body).c_str());
    std::snprintf(framed.file, sizeof framed.file, "%s", keyFile);
    framed.line = keyLine;
    framed.placeLength = static_cast<uint32_t>(std::min(head.size(), std::strlen(framed.text)));
    throw framed;
}
