#include "world/sky/time_of_day.h"

#include <cstring>

namespace {
struct TimeWord {
    const char* word;
    uint8_t bits;
};
constexpr TimeWord kWords[] = {{"SUNRISE", kSunrise}, {"DAY", kDay}, {"SUNSET", kSunset}, {"NIGHT", kNight}};
}  // namespace

int TimeOfDayFromName(const char* word) {
    if (!word) return 0;
    for (const TimeWord& w : kWords)
        if (std::strcmp(word, w.word) == 0) return w.bits;
    return std::strcmp(word, "ANY") == 0 ? kAnyTimeOfDay : 0;
}

std::string TimeOfDayToName(uint32_t mask) {
    std::string text;
    for (const TimeWord& w : kWords) {
        if (!(mask & w.bits)) continue;
        if (!text.empty()) text += ' ';
        text += w.word;
    }
    return text.empty() ? "UNKNOWN" : text;
}
