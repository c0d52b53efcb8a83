#pragma once
// The time-of-day mask shared by locations, level objects and model definitions: SUNRISE 1, DAY 2,
// SUNSET 4, NIGHT 8; ANY stands for all four.

#include <cstdint>
#include <string>

enum : uint8_t {
    kSunrise = 1,
    kDay = 2,
    kSunset = 4,
    kNight = 8,
    kAnyTimeOfDay = 15,
};

// The bits of one word, matched exactly (case-sensitive); null or any other word gives 0.
int TimeOfDayFromName(const char* word);
// The words of the set bits in the order SUNRISE, DAY, SUNSET, NIGHT with single blanks between
// them; "UNKNOWN" when none of the four bits is set. Higher bits are ignored, so 15 is never "ANY".
std::string TimeOfDayToName(uint32_t mask);
