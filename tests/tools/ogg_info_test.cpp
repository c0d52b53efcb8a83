/*
 * Runs ogg-info on generated tones and on bad paths, and compares exit code, output and error text
 * in full. The tests write files through the fixture's data folder, then read the out and err that
 * the latest Run left behind.
 */
#include <gtest/gtest.h>

#include "sound/ogg_test_util.h"
#include "tools/data_command_test.h"

namespace {

class OggInfoCommand : public DataCommandTest {
protected:
    OggInfoCommand() : DataCommandTest("ogg-info") {}
};

TEST_F(OggInfoCommand, PrintsTheFormatAndLengthOfTheWholeFile) {
    // The file is stored in lower case and asked for in mixed case, so the lookup has to ignore
    // case. 33075 samples at 44100 a second make 0.75 seconds.
    data.Write("data\\music\\theme.ogg", OggTone(2, 44100, 33075));
    ASSERT_EQ(Run({"DATA\\Music\\theme.OGG"}), 0) << err;
    EXPECT_EQ(out, "{\"channels\":2,\"rate\":44100,\"samples\":33075,\"seconds\":0.75}\n");
    EXPECT_EQ(err, "");

    // A chained file counts every link; the format is the first link's.
    data.Write("data\\speech\\line.ogg", OggTone(1, 22050, 1000) + OggTone(2, 44100, 4410, 2));
    ASSERT_EQ(Run({"data\\speech\\line.ogg"}), 0) << err;
    // Each link's length is taken at its own rate: 1000 / 22050 + 4410 / 44100 = 0.045351474 +
    // 0.1. Dividing all 5410 samples by the first link's rate would give about 0.245.
    EXPECT_EQ(out, "{\"channels\":1,\"rate\":22050,\"samples\":5410,\"seconds\":0.145351474}\n");
}

TEST_F(OggInfoCommand, FailuresNameTheFile) {
    data.Write("data\\music\\text.ogg", "not an ogg file");
    const struct {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{"data\\music\\missing.ogg"}, 2, "datatool ogg-info: cannot open \"data\\music\\missing.ogg\"\n"},
        {{"data\\..\\..\\x.ogg"}, 2, "datatool ogg-info: cannot open \"data\\..\\..\\x.ogg\"\n"},
        {{"data\\music\\text.ogg"}, 2, "datatool ogg-info: \"data\\music\\text.ogg\" is not an Ogg Vorbis file\n"},
        {{}, 64, "usage: datatool ogg-info PATH\n"},
        {{"a.ogg", "b.ogg"}, 64, "usage: datatool ogg-info PATH\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.args), c.code) << c.message;
        EXPECT_EQ(err, c.message);
        EXPECT_EQ(out, "");
    }
}

}  // namespace
