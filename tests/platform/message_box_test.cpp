// What a message box shows: a line too long for a screen is broken where a person reads it best.

#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lives outside the test because KeepText has the hook's signature, with no argument through which
// to hand the text back.
std::string shown;
int KeepText(const char* text, const char*, unsigned) {
    shown = text;
    return IDOK;
}

// The separator goes in from the second piece on, so none stands at either end.
std::string Repeat(const std::string& piece, int count, const std::string& between = "") {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? between : "") + piece;
    return text;
}

// The limit is 72 characters, not bytes. Eight words with their spaces take 71 and a ninth would
// need 80, so the break comes after the eighth; 150 letters without a break split into 72, 72 and
// 6.
TEST(MessageBox, LinesTooLongForAScreenAreBrokenWhereTheyCanBe) {
    const struct {
        const char* name;
        std::string text, shown;
    } cases[] = {
        {"short lines stay as they are", "Saved.\n\n/user/hill.brush\nok", "Saved.\n\n/user/hill.brush\nok"},
        {"a path breaks after its last slash within the line",
         "/" + std::string(60, 'a') + "/" + std::string(30, 'b') + ".brush\nwhy",
         "/" + std::string(60, 'a') + "/\n" + std::string(30, 'b') + ".brush\nwhy"},
        {"words break at the last space, which goes", Repeat("abcdefgh", 15, " "),
         Repeat("abcdefgh", 8, " ") + "\n" + Repeat("abcdefgh", 7, " ")},
        {"a name without a break is cut after the line's characters", std::string(150, 'x'),
         std::string(72, 'x') + "\n" + std::string(72, 'x') + "\n" + std::string(6, 'x')},
        {"a letter of several bytes counts once and stays whole", Repeat("\xC5\xBC", 80),
         Repeat("\xC5\xBC", 72) + "\n" + Repeat("\xC5\xBC", 8)},
    };
    messageBoxOverride = KeepText;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShowMessageBox(nullptr, c.text.c_str(), "Uwaga!", MB_ICONERROR), IDOK);
        EXPECT_EQ(shown, c.shown);
    }
    // The loop uses EXPECT, not ASSERT, so a failed case still gets here and the hook does not
    // leak into later tests.
    messageBoxOverride = nullptr;
}

}  // namespace
