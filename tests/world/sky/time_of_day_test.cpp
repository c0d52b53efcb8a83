// The time-of-day words and their mask bits.

#include "world/sky/time_of_day.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeOfDay, WordsAndMasks) {
    struct FromName {
        const char* word;
        int bits;
    } words[] = {{"SUNRISE", 1}, {"DAY", 2}, {"SUNSET", 4}, {"NIGHT", 8}, {"ANY", 15},
                 {"day", 0},     {"UNKNOWN", 0}, {"", 0},  {nullptr, 0}};
    for (const FromName& w : words) EXPECT_EQ(TimeOfDayFromName(w.word), w.bits) << (w.word ? w.word : "(null)");

    // The name uses only the four low bits, in bit order. 0x8a is bits 1, 3 and 7: the first two
    // give DAY and NIGHT, and bit 7 adds nothing. With none of the four set, as in 16, it is
    // UNKNOWN.
    struct ToName {
        uint32_t mask;
        const char* words;
    } masks[] = {{0, "UNKNOWN"}, {16, "UNKNOWN"}, {15, "SUNRISE DAY SUNSET NIGHT"}, {5, "SUNRISE SUNSET"},
                 {0x8a, "DAY NIGHT"}};
    for (const ToName& m : masks) EXPECT_EQ(TimeOfDayToName(m.mask), m.words) << m.mask;
}

}  // namespace
