// datatool avi-info: the demo intro, other picture rates and sound formats, and the exits for what the
// player cannot open.

#include <gtest/gtest.h>

#include "data_command_test.h"
#include "sound/movie_test_util.h"

namespace {

// Clips are encoded to bytes, written below a temporary data root and read back through the
// command run in-process. The fixture's Run replaces out and err each time, so the checks after a
// run see that run alone. Good files must match a whole line of JSON, and failures must match an
// exit code and a message.
class AviInfoCommand : public DataCommandTest {
protected:
    AviInfoCommand() : DataCommandTest("avi-info") {}
};

TEST_F(AviInfoCommand, PrintsThePictureFramesRateAndSound) {
    // Two channels of 8 bits make a block of 2 bytes, the blockAlign expected below. With the
    // denominator set to 1001 the rate must print as the pair [30000,1001], not as a rounded
    // quotient.
    AviClip ntsc = SolidClip(5, 64, 48, 30000, 2, 8, 11025, 0.1);
    ntsc.rateDenominator = 1001;
    const struct {
        const char* path;
        AviClip clip;
        const char* expected;
    } cases[] = {
        {"data\\movies\\intro.avi", IntroClip(),
         R"({"width":160,"height":120,"frames":30,"frameRate":[15,1],"audio":{"channels":1,"rate":22050,"bits":16,"blockAlign":2}})"},
        {"data\\movies\\ntsc.avi", ntsc,
         R"({"width":64,"height":48,"frames":5,"frameRate":[30000,1001],"audio":{"channels":2,"rate":11025,"bits":8,"blockAlign":2}})"},
        {"data\\movies\\mute.avi", SolidClip(2), R"({"width":32,"height":16,"frames":2,"frameRate":[8,1],"audio":null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        data.Write(c.path, EncodeAvi(c.clip));
        ASSERT_EQ(Run({c.path}), 0) << err;
        EXPECT_EQ(out, std::string(c.expected) + "\n");
        EXPECT_EQ(err, "");
    }
}

// A sound format that gives 0 bits per sample takes them from the block size per channel.
TEST_F(AviInfoCommand, MissingSampleBitsComeFromTheBlockAlign) {
    std::string file = EncodeAvi(SolidClip(2, 32, 16, 8, 2, 16, 8000, 0.1));
    // The search for "strf" starts at "auds" so that it finds the sound stream's format and not
    // the picture stream's.
    const size_t format = file.find("strf", file.find("auds"));
    ASSERT_NE(format, std::string::npos);
    // The 8 skips the chunk's name and size, and the field lies 14 bytes into the format. With it
    // zeroed, a block of 4 bytes over 2 channels gives 2 bytes, so 16 bits.
    file[format + 8 + 14] = file[format + 8 + 15] = 0;  // wBitsPerSample
    data.Write("data\\movies\\a.avi", file);
    ASSERT_EQ(Run({"data\\movies\\a.avi"}), 0) << err;
    EXPECT_NE(out.find(R"("audio":{"channels":2,"rate":8000,"bits":16,"blockAlign":4})"), std::string::npos) << out;
}

TEST_F(AviInfoCommand, FailuresNameTheFile) {
    data.Write("data\\movies\\text.avi", "not a movie");
    const struct {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{"data\\movies\\missing.avi"}, 2, "datatool avi-info: \"data\\movies\\missing.avi\" cannot be opened\n"},
        {{"data\\..\\..\\x.avi"}, 2, "datatool avi-info: \"data\\..\\..\\x.avi\" cannot be opened\n"},
        {{}, 64, "usage: datatool avi-info PATH\n"},
        {{"a.avi", "b.avi"}, 64, "usage: datatool avi-info PATH\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.args), c.code) << c.message;
        EXPECT_EQ(err, c.message);
        EXPECT_EQ(out, "");
    }
    // Only the start of the message is compared, up to the opening bracket, so the reason inside
    // may change freely.
    EXPECT_EQ(Run({"data\\movies\\text.avi"}), 2);
    EXPECT_EQ(err.rfind("datatool avi-info: \"data\\movies\\text.avi\" is not an AVI file (", 0), 0u) << err;
}

}  // namespace
