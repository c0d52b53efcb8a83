#include "foundation/text/utf8_text.h"

#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST(Utf8Text, Utf8ToUtf16) {
    struct Case {
        const char* text;
        int max;
        std::u16string units;
    } cases[] = {
        {"\xC3\xA9", -1, u"\u00E9"},
        {"\xC3\x41", -1, u"A"},  // the broken lead byte is skipped
        {"AB", 0, u""},
        {"AB", 1, u"A"},
        {"\xE2\x82\xAC!", -1, u"\u20AC!"},
        {"\xF0\x9F\x98\x80", -1, u"\uF600"},  // U+1F600 keeps its low 16 bits
        {"\xA9x", -1, u")x"},                 // a lone continuation byte gives its low 6 bits
        {"a\xE2\x82", -1, u"a"},              // cut short by the end of the text
        {"\xE2\x82\xE2\x82\xAC", -1, u"\u20A2\u0002,"},  // only the top bits of followers count
        {"\xFF\x80\x80\x80\x81z", -1, std::u16string(1, char16_t(0x0001)) + u"z"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.text, c.max), c.units) << c.text;

    char16_t out[3] = {9, 9, 9};
    EXPECT_EQ(Utf8ToUtf16("AB", out, 3, 0), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(Utf8ToUtf16("abcd", out, 3, -1), 2);  // the buffer bounds the text, 0 unit included
    EXPECT_EQ(out[1], u'b');
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(Utf8ToUtf16("abcd", out, 0, -1), 0);
    EXPECT_EQ(Utf8ToUtf16(nullptr, -1), u"");
}

TEST(Utf8Text, Utf8CharLength) {
    struct Case {
        const char* text;
        int length;
    } cases[] = {{"\xE2\x82\xAC", 3}, {"\xE2\x41", 1}, {"A", 1}, {"", 0}, {"\xF0\x9F\x98\x80", 4},
                 {"\xC3\xA9\xA9", 2}, {"\x80\x80", 1}, {"\xC3", 1}};
    for (const Case& c : cases) EXPECT_EQ(Utf8CharLength(c.text), c.length) << c.text;
    EXPECT_EQ(Utf8CharLength(nullptr), 0);
}

namespace {
struct Shown {
    std::string text, caption;
    unsigned flags = 0;
} shown;

int RecordBox(const char* text, const char* caption, unsigned flags) {
    shown = Shown{text, caption, flags};
    return IDOK;
}

class ShowMessageTest : public testing::Test {
protected:
    void SetUp() override { messageBoxOverride = RecordBox; }
    void TearDown() override {
        messageBoxOverride = nullptr;
        utf8Text = 0;
    }
};

TEST_F(ShowMessageTest, SingleByteTextsAreWindows1250) {
    utf8Text = 0;
    EXPECT_EQ(ShowMessage(nullptr, "\xB3\xF3\x64\x9F \x80\x81", "B\xB3\xB9\x64", MB_ICONERROR), IDOK);
    EXPECT_EQ(shown.text, "\xC5\x82\xC3\xB3\x64\xC5\xBA \xE2\x82\xAC\xEF\xBF\xBD");  // "łódź €" and U+FFFD
    EXPECT_EQ(shown.caption, "B\xC5\x82\xC4\x85\x64");                            // "Błąd"
    EXPECT_EQ(shown.flags, unsigned(MB_ICONERROR));
    ShowMessage(nullptr, "plain", nullptr, MB_OK);
    EXPECT_EQ(shown.caption, "Message");
}

TEST_F(ShowMessageTest, Utf8TextsGoThroughSixteenBitsWithTheirLimits) {
    utf8Text = 1;
    ShowMessage(nullptr, "\xC5\xBC\xC3\x41 \xF0\x9F\x98\x80", "ok", MB_OK);
    EXPECT_EQ(shown.text, "\xC5\xBC" "A \xEF\x98\x80");  // broken byte skipped, U+1F600 as U+F600
    EXPECT_EQ(shown.caption, "ok");

    ShowMessage(nullptr, std::string(3000, 'a').c_str(), std::string(300, 'c').c_str(), MB_OK);
    std::string unbroken = shown.text;  // the box breaks the long line into lines a screen holds
    unbroken.erase(std::remove(unbroken.begin(), unbroken.end(), '\n'), unbroken.end());
    EXPECT_EQ(unbroken, std::string(2047, 'a'));
    EXPECT_EQ(shown.caption, std::string(127, 'c'));

    // Units that would pair up as surrogates in a wide-character box are read as one character.
    ShowMessage(nullptr, "\xED\xA0\xBD\xED\xB8\x80|\xED\xA0\xBD", nullptr, MB_OK);
    EXPECT_EQ(shown.text, "\xF0\x9F\x98\x80|\xEF\xBF\xBD");
    EXPECT_EQ(shown.caption, "Message");
}

}  // namespace
