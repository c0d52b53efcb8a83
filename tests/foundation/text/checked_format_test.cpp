// The checked formatter: texts whose conversions fit the arguments format, anything else is taken
// literally, and the result is cut to the limit.

#include "foundation/text/checked_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CheckedFormatTest, FittingConversionsFormat) {
    EXPECT_EQ(CheckedFormat(100, "%d of %s", 3, "ten"), "3 of ten");
    EXPECT_EQ(CheckedFormat(100, "%5.2f|%-3c|%x", 1.5f, 'a', 255u), " 1.50|a  |ff");
    EXPECT_EQ(CheckedFormat(100, "%ld %lld %zu", 1L, 2LL, size_t{3}), "1 2 3");
    EXPECT_EQ(CheckedFormat(100, "100%%"), "100%");
    EXPECT_EQ(CheckedFormat(100, "%d", int16_t{-7}), "-7");
    // Arguments beyond the conversions are not read.
    EXPECT_EQ(CheckedFormat(100, "plain", 1, "x"), "plain");
}

TEST(CheckedFormatTest, TextsThatDoNotFitAreTakenLiterally) {
    int target = 0;
    const struct {
        std::string format, expected;
    } noArguments[] = {
        {"50% off", "50% off"},  // "% o" would read an argument
        {"%s", "%s"},
        {"%d%%", "%d%%"},
        {"end %", "end %"},
    };
    for (const auto& c : noArguments) EXPECT_EQ(CheckedFormat(100, c.format.c_str()), c.expected) << c.format;
    EXPECT_EQ(CheckedFormat(100, "%s", 5), "%s");            // a number where text is read
    EXPECT_EQ(CheckedFormat(100, "%d", "text"), "%d");       // text where a number is read
    EXPECT_EQ(CheckedFormat(100, "%f", 1), "%f");
    EXPECT_EQ(CheckedFormat(100, "%n", &target), "%n");      // never writes through an argument
    EXPECT_EQ(target, 0);
    EXPECT_EQ(CheckedFormat(100, "%*d", 3, 4), "%*d");
    EXPECT_EQ(CheckedFormat(100, "%1$s", "a"), "%1$s");
    EXPECT_EQ(CheckedFormat(100, "%Lf", 1.0), "%Lf");
    EXPECT_EQ(CheckedFormat(100, "%s %s", "one"), "%s %s");  // more conversions than arguments
    // A field size the C library would allocate whole before the limit cuts it.
    EXPECT_EQ(CheckedFormat(100, "a%.1607640534f", 1.0), "a%.1607640534f");
    EXPECT_EQ(CheckedFormat(100, "%99999999999999999999d", 1), "%99999999999999999999d");
    EXPECT_EQ(CheckedFormat(100, "%4096d|", 1).size(), 100u);  // the largest field still formats
}

TEST(CheckedFormatTest, ResultsAreCutToTheLimit) {
    const std::string long_(3000, 'x');
    EXPECT_EQ(CheckedFormat(2047, "%s", long_.c_str()).size(), 2047u);
    EXPECT_EQ(CheckedFormat(2047, long_.c_str()).size(), 2047u);
    EXPECT_EQ(CheckedFormat(4, "%d", 123456), "1234");
    EXPECT_EQ(CheckedFormat(4, "50% off"), "50% ");
}

TEST(CheckedFormatTest, ANumberedNamePatternHasExactlyOneWholeNumber) {
    const struct {
        const char* pattern;
        bool accepted;
    } cases[] = {
        {"step%d.wav", true},   {"frame%03i.tga", true}, {"%-2d%%", true}, {"plain.wav", false},
        {"%d%d.wav", false},    {"%s.wav", false},       {"%x.wav", false}, {"%n%d", false},
        {"%%d.wav", false},     {"%.2d", false},         {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatHasOneWholeNumber(c.pattern), c.accepted) << (c.pattern ? c.pattern : "null");
}

}  // namespace
