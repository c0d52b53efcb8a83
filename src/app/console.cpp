/*
 * Collects text in one shared console as separate lines; formatted text goes through Print too, so
 * it is split the same way.
 */
#include "app/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

Console console;

void Console::Print(const char* text) {
    if (!text) return;
    for (;;) {
        const char* end = std::strchr(text, '\n');
        if (!end) {
            // The rest is added even when empty: "a\n" gives "a" and "".
            output.emplace_back(text);
            return;
        }
        output.emplace_back(text, end);
        text = end + 1;
    }
}

void Console::Printf(const char* format, ...) {
    // vsnprintf cuts longer text to 1023 characters plus the closing zero.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    Print(buffer);
}

void Console::ClearOutput() { output.clear(); }
