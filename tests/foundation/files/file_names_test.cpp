/*
 * Tests path handling that works on text alone, without touching the disk. The functions disagree
 * on purpose-built edge cases, and the tables pin this down: some split at backslashes only, some
 * at either slash, and some look for the last dot without regard to folders.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/files/file_names.h"

namespace {

TEST(FileNames, NamesAndExtensions) {
    EXPECT_EQ(FileNameOfPath("data\\gui\\intro.cfg", false), "intro");
    EXPECT_EQ(FileNameOfPath("data\\gui\\intro.cfg", true), "intro.cfg");
    EXPECT_EQ(FileNameOfPath("intro.old.cfg", false), "intro.old");
    EXPECT_EQ(FileNameOfPath("data/gui/intro.cfg", true), "data/gui/intro.cfg");  // only "\" separates

    const char path[] = "data\\gui\\intro.cfg";
    EXPECT_STREQ(SkipFolder(path), "intro.cfg");
    EXPECT_EQ(SkipFolder("intro.cfg"), std::string("intro.cfg"));

    // The two extension functions differ when the last dot belongs to a folder: for
    // "data.old\readme" FindExtension gives null, while GetExtension returns all that follows the
    // dot, "old\readme". A trailing dot is an empty extension, not a missing one.
    struct {
        const char* path;
        const char* stripped;
        const char* extension;       // FindExtension, null when none
        const char* lastDotText;     // GetExtension
    } cases[] = {
        {"data\\a.b.c", "data\\a.b", "c", "c"},
        {"data.old\\readme", "data.old\\readme", nullptr, "old\\readme"},
        {"data.old/readme", "data.old/readme", nullptr, "old/readme"},
        {"readme", "readme", nullptr, ""},
        {"a\\b.", "a\\b", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(StripExtension(c.path), c.stripped);
        const char* found = FindExtension(c.path);
        if (c.extension) {
            ASSERT_NE(found, nullptr);
            EXPECT_STREQ(found, c.extension);
        } else {
            EXPECT_EQ(found, nullptr);
        }
        EXPECT_EQ(GetExtension(c.path), c.lastDotText);
    }
}

TEST(FileNames, SetAndReplaceExtension) {
    std::string path = "data\\file";
    EXPECT_EQ(SetExtension(path, "tga"), "data\\file.tga");
    path = "data\\file.bmp";
    EXPECT_EQ(SetExtension(path, "tga"), "data\\file.tga");
    // The dot in the folder name is left alone here, whereas ReplaceExtension below cuts at it.
    path = "data.old\\file";
    EXPECT_EQ(SetExtension(path, "tga"), "data.old\\file.tga");
    EXPECT_EQ(ReplaceExtension("a\\b.txt", nullptr), "a\\b");
    EXPECT_EQ(ReplaceExtension("a\\b.txt", "bak"), "a\\b.bak");
    EXPECT_EQ(ReplaceExtension("a\\b", "bak"), "a\\b.bak");
    EXPECT_EQ(ReplaceExtension("a.d\\b", "bak"), "a.bak");  // the last dot anywhere
}

// Only the first match goes: "abcabc" without its first "bc" is "aabc". Without a match the output
// is not written.
TEST(FileNames, RemoveSubstring) {
    std::string out = "untouched";
    EXPECT_TRUE(RemoveSubstring(out, "abcabc", "bc"));
    EXPECT_EQ(out, "aabc");
    out = "untouched";
    EXPECT_FALSE(RemoveSubstring(out, "abcabc", "xy"));
    EXPECT_EQ(out, "untouched");
}

TEST(FileNames, FoldersAndComponents) {
    EXPECT_EQ(GetFolder("data\\models\\a.mdl", true), "data\\models\\");
    EXPECT_EQ(GetFolder("data\\models\\a.mdl", false), "data\\models");
    EXPECT_EQ(GetFolder("a.mdl", true), "");
    EXPECT_EQ(GetFolder("data/models/a.mdl", true), "");

    std::string out;
    // Components are numbered from the end, and both slashes separate them. Three parts make 0 to
    // 2 valid, so 3 fails.
    const char* path = "data/models\\a.mdl";
    const char* expected[] = {"a.mdl", "models", "data"};
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(GetPathComponent(path, out, n));
        EXPECT_EQ(out, expected[n]);
    }
    EXPECT_FALSE(GetPathComponent(path, out, 3));
    // A trailing separator counts as being followed by an empty last component, which moves
    // "models" to number 1.
    ASSERT_TRUE(GetPathComponent("data\\models\\", out, 0));
    EXPECT_EQ(out, "");
    ASSERT_TRUE(GetPathComponent("data\\models\\", out, 1));
    EXPECT_EQ(out, "models");

    // The third argument is the number of characters searched: 5 reaches the second x at index 3,
    // 3 stops after the NUL and finds index 1, and 1 covers just the 'a'.
    const char text[] = {'a', 'x', '\0', 'x', 'b'};
    EXPECT_EQ(FindLastChar(text, 'x', 5), text + 3);  // scans past the NUL
    EXPECT_EQ(FindLastChar(text, 'x', 3), text + 1);
    EXPECT_EQ(FindLastChar(text, 'x', 1), nullptr);
    EXPECT_EQ(FindLastChar(text, '\0', 5), text + 2);
}

}  // namespace
