/*
 * Pins down small text helpers that parse and format numbers, count up file names, expand
 * characters, split tokens and pack tags. The tests share no state, and most run a table of inputs
 * with their exact results. The edges matter most here: overflow, null and empty text, rounding to
 * zero and characters above 127.
 */
#include "foundation/text/text_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

TEST(TextHelpers, ParseIntBase) {
    // A letter too large for the base counts as its highest digit, so z9 in base 10 is 9 * 10 + 9
    // = 99, while the - in 1-2 holds a place worth 0. Overflow wraps at 32 bits: 4294967296 gives
    // 0.
    struct Case {
        const char* text;
        int base;
        int32_t value;
    } cases[] = {
        {"ff", 16, 255},          {"FF", 16, 255},         {"z9", 10, 99},          {"1-2", 10, 102},
        {"", 10, 0},              {"777", 8, 511},         {"101", 2, 5},           {"Zz", 36, 35 * 36 + 35},
        {"4294967295", 10, -1},   {"4294967296", 10, 0},   {"ffffffffff", 16, -1},  {"2147483648", 10, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseIntBase(c.text, c.base), c.value) << c.text << " base " << c.base;
    EXPECT_EQ(ParseIntBase(nullptr, 10), 0);
}

TEST(TextHelpers, Gcd) {
    EXPECT_EQ(Gcd(12, 18), 6);
    EXPECT_EQ(Gcd(7, 1), 1);
    EXPECT_EQ(Gcd(18, 12), 6);
    EXPECT_EQ(Gcd(9, 0), 9);
    EXPECT_EQ(Gcd(INT32_MIN, -1), -1);  // must not trap
}

TEST(TextHelpers, FormatIntPadded) {
    EXPECT_EQ(FormatIntPadded(42, 10, 5), "00042");
    EXPECT_EQ(FormatIntPadded(123456, 10, 5), "123456");
    // The zeros go in front of the sign: -7 takes two characters, so three zeros fill the width of
    // 5.
    EXPECT_EQ(FormatIntPadded(-7, 10, 5), "000-7");
    EXPECT_EQ(FormatIntPadded(-1, 16, 0), "ffffffff");
    EXPECT_EQ(FormatIntPadded(255, 2, 0), "11111111");
    EXPECT_EQ(FormatIntPadded(INT32_MIN, 10, 0), "-2147483648");
}

TEST(TextHelpers, FormatFixed) {
    // Trimming drops trailing zeros and a bare point, but only from 1 upwards. A value that rounds
    // to nothing gives a plain 0 without sign or decimals, while an exact 0.0 keeps its decimals.
    struct Case {
        double value;
        int decimals;
        bool trim;
        const char* text;
    } cases[] = {
        {2.5, 2, false, "2.50"},    {2.5, 2, true, "2.5"},      {3.0, 2, true, "3"},
        {0.05, 3, false, "0.050"},  {0.05, 3, true, "0.050"},   {0.5, 2, true, "0.50"},  // no trim below 1
        {100.0, 2, true, "100"},    {1234.5678, 2, false, "1234.57"}, {9.996, 2, false, "10.00"},
        {-1.26, 1, false, "-1.3"},  {-0.001, 3, false, "-0.001"}, {-0.001, 2, false, "0"},  // rounds to nothing
        {0.0004, 3, false, "0"},    {0.0, 2, false, "0.00"},    {0.4, 0, false, "0"},
        {7.0, 0, false, "7"},       {-12.0, 0, true, "-12"},     {1e20, 1, true, "100000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals, c.trim), c.text) << c.value << " " << c.decimals << " " << c.trim;
}

TEST(TextHelpers, NextNumberedName) {
    // A tail after the last underscore that is all digits is raised by one; any other tail is
    // replaced by 00001. The base serves only when the previous name is null or empty. From
    // 12345678 the first seven digits are read, so 1234567 + 1 follows.
    struct Case {
        const char* previous;
        const char* base;
        const char* next;
    } cases[] = {
        {"scr_00041", "scr", "scr_00042"}, {"scr_99999", "scr", "scr_100000"}, {"my_file", "scr", "my_00001"},
        {nullptr, "scr", "scr_00001"},     {"", "scr", "scr_00001"},           {"plain", "scr", "plain_00001"},
        {"a_b_12", "scr", "a_b_00013"},    {"x_", "scr", "x_00001"},           {"x_12a", "scr", "x_00001"},
        {"x_12345678", "scr", "x_1234568"},  // only the first seven characters count
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextNumberedName(c.previous, c.base), c.next) << (c.previous ? c.previous : "(null)");
}

TEST(TextHelpers, ExpandCharAndNextToken) {
    int calls = 0;
    // The percent sign is no escape: both stars are expanded, each by its own call.
    EXPECT_EQ(ExpandChar("+* %*", '*', [&](std::string& out) { out += std::to_string(++calls); }), "+1 %2");
    EXPECT_EQ(ExpandChar("none", '*', [](std::string& out) { out += "!"; }), "none");

    char text[] = "  a,b,, c ";
    char* rest = nullptr;
    std::vector<std::string> tokens;
    // The text is passed once, and null then continues from rest. Neighbouring delimiters count as
    // one, so the double comma gives no empty token.
    for (char* t = NextToken(text, " ,", &rest); t; t = NextToken(nullptr, " ,", &rest)) tokens.push_back(t);
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(NextToken(nullptr, " ,", &rest), nullptr);

    char blanks[] = " , ";
    EXPECT_EQ(NextToken(blanks, " ,", &rest), nullptr);
    char high[] = "x\xE9y";  // delimiters above 127 work as well
    EXPECT_STREQ(NextToken(high, "\xE9", &rest), "x");
    EXPECT_STREQ(NextToken(nullptr, "\xE9", &rest), "y");
}

TEST(TextHelpers, Tags) {
    // The first character lands in the lowest byte: a is 0x61 and b is 0x62, giving 0x6261. Bytes
    // a short text does not fill stay 0.
    EXPECT_EQ(MakeTag4("ab"), 0x6261u);
    EXPECT_EQ(MakeTag4("flag"), uint32_t('f') | uint32_t('l') << 8 | uint32_t('a') << 16 | uint32_t('g') << 24);
    EXPECT_EQ(MakeTag4("flags"), MakeTag4("flag"));
    // The character must be widened as unsigned; sign extension would give 0xFFFFFFE9.
    EXPECT_EQ(MakeTag4("\xE9"), 0xE9u);
    EXPECT_EQ(MakeTag4(""), 0u);
    EXPECT_EQ(MakeTag2("abc"), 0x6261);
}
