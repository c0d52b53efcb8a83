#include "foundation/logging/missing_lookup.h"
#include "support/missing_lookups.h"

#include <gtest/gtest.h>

#include <string>

#include "support/log_capture.h"

namespace {

class MissingLookupTest : public ::testing::Test {
protected:
    void SetUp() override { ClearMissingLookups(); }
    void TearDown() override { ClearMissingLookups(); }

    LogCapture log;
};

// One line per kind and name, however often it is asked for and by whom; the rest are counted.
TEST_F(MissingLookupTest, EachMissIsWrittenOnceInItsOwnFormAndCounted) {
    for (int frame = 0; frame < 3; ++frame) {
        ReportMissing("text", "obj.goblin", "goblin1");
        ReportMissing("sound", "click.wav", "tree.model");
    }
    ReportMissing("text", "obj.goblin", "the info line");
    ReportMissing("picture", "obj.goblin", "balloons");  // another kind of the same name is a miss of its own
    EXPECT_EQ(LogCapture::Text(),
              "missing text \"obj.goblin\", asked by goblin1\n"
              "missing sound \"click.wav\", asked by tree.model\n"
              "missing picture \"obj.goblin\", asked by balloons\n");
    const auto misses = MissingLookups();
    ASSERT_EQ(misses.size(), 3u);
    EXPECT_EQ(misses[0].count, 4);
    EXPECT_EQ(misses[0].asker, "goblin1");
    EXPECT_EQ(misses[1].count, 3);
    EXPECT_EQ(misses[2].count, 1);
}

TEST_F(MissingLookupTest, AnUnnamedAskerOrEmptyNameStillMakesAWholeLine) {
    ReportMissing("text", "", nullptr);
    ReportMissing("text", nullptr, "");  // null and "" are one name
    EXPECT_EQ(LogCapture::Text(), "missing text \"\", asked by ?\n");
    EXPECT_EQ(MissingLookupLine("key binding", "camUp", "the Keys tab"), "missing key binding \"camUp\", asked by the Keys tab");
}

TEST_F(MissingLookupTest, ALongNameIsCutToOneLogLine) {
    ReportMissing("texture", std::string(3000, 'a'), "x");
    ASSERT_FALSE(LogCapture::Text().empty());
    EXPECT_LE(LogCapture::Text().size(), Log::kMaxLine);
    EXPECT_EQ(LogCapture::Text().back(), '\n');
    EXPECT_EQ(LogCapture::Text().find('\n'), LogCapture::Text().size() - 1);
}

}  // namespace
