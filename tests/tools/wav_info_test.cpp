/*
 * Builds small WAV files in memory, stores them in the test's data folder and compares what
 * datatool wav-info prints for them, character by character. The headers are varied on purpose, so
 * that values taken from the header can be told from values worked out from the bytes present.
 * Failures must print nothing on standard output and exactly one message on standard error.
 */
#include <gtest/gtest.h>

#include "sound/wav_test_util.h"
#include "tools/data_command_test.h"

namespace {

class WavInfoCommand : public DataCommandTest {
protected:
    WavInfoCommand() : DataCommandTest("wav-info") {}
};

TEST_F(WavInfoCommand, PrintsTheHeaderOfASoundByItsName) {
    // 11025 samples of two bytes make 22050 data bytes; at 22050 samples a second that is 0.5
    // seconds.
    data.Write("data\\sounds\\click.wav", MakeWav(WavFields().Data(Ramp16(11025, 0, 1))));
    ASSERT_EQ(Run({"click.wav"}), 0) << err;
    EXPECT_EQ(out,
              "{\"format\":1,\"channels\":1,\"rate\":22050,\"bits\":16,\"blockAlign\":2,\"dataBytes\":22050,"
              "\"riffSize\":22086,\"seconds\":0.5}\n");
    EXPECT_EQ(err, "");

    // A name beginning with "data" is a path; the data size is what the file holds, the RIFF size as stored.
    data.Write("data\\music\\cut.wav",
               MakeWav(WavFields().Channels(2).Rate(44100).Data(Ramp16(6, 0, 1)).DataSize(1000).RiffSize(0xFFFFFFFFu)));
    // The header claims 1000 data bytes but 12 are there: three frames of 4 bytes, and 3 / 44100
    // is the time printed.
    ASSERT_EQ(Run({"data\\music\\cut.wav"}), 0) << err;
    EXPECT_EQ(out,
              "{\"format\":1,\"channels\":2,\"rate\":44100,\"bits\":16,\"blockAlign\":4,\"dataBytes\":12,"
              "\"riffSize\":4294967295,\"seconds\":6.80272109e-05}\n");

    // With a rate of 0 there is no length to work out, so seconds is null instead of a division by
    // zero.
    data.Write("data\\sounds\\odd.wav", MakeWav(WavFields().Tag(3).Rate(0).Bits(32).Data("abcd")));
    ASSERT_EQ(Run({"odd.wav"}), 0) << err;
    EXPECT_EQ(out,
              "{\"format\":3,\"channels\":1,\"rate\":0,\"bits\":32,\"blockAlign\":4,\"dataBytes\":4,"
              "\"riffSize\":40,\"seconds\":null}\n");
}

TEST_F(WavInfoCommand, FailuresNameTheFile) {
    data.Write("data\\sounds\\text.wav", "not a wave file");
    const struct {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{"missing.wav"}, 2, "datatool wav-info: cannot open \"data\\sounds\\missing.wav\" as a WAV file\n"},
        {{"text.wav"}, 2, "datatool wav-info: cannot open \"data\\sounds\\text.wav\" as a WAV file\n"},
        {{"data\\..\\..\\x.wav"}, 2, "datatool wav-info: cannot open \"data\\..\\..\\x.wav\" as a WAV file\n"},
        {{}, 64, "usage: datatool wav-info NAME\n"},
        {{"a.wav", "b.wav"}, 64, "usage: datatool wav-info NAME\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.args), c.code) << c.message;
        // The whole text is compared, so this also needs Run to replace out and err each time, not
        // append to them.
        EXPECT_EQ(err, c.message);
        EXPECT_EQ(out, "");
    }
}

}  // namespace
