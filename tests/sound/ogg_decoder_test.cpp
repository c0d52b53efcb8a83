#include "sound/ogg_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/path_resolver.h"
#include "support/data_folder.h"
#include "sound/ogg_test_util.h"
#include "sound/wav_test_util.h"

namespace {

TEST(OggDecoderTest, DecodesEverySampleAndAgainAfterARewind) {
    DataFolder data;
    data.Write("data\\music\\tone.ogg", OggTone(2, 22050, 5000));
    OggDecoder decoder;
    ASSERT_EQ(decoder.Open("data\\music\\tone.ogg"), OggDecoder::kOpened);
    EXPECT_EQ(decoder.channels, 2);
    EXPECT_EQ(decoder.rate, 22050);
    EXPECT_EQ(decoder.TotalSamples(), 5000);
    EXPECT_NEAR(decoder.TotalSeconds(), 5000 / 22050.0, 1e-9);

    // Pieces of odd sizes still come back in whole frames.
    auto decodeAll = [&decoder](uint32_t piece) {
        std::vector<uint8_t> out, buffer(piece);
        while (const uint32_t got = decoder.Decode(buffer.data(), piece)) {
            EXPECT_EQ(got % 4, 0u);
            EXPECT_LE(got, piece);
            out.insert(out.end(), buffer.begin(), buffer.begin() + got);
        }
        return out;
    };
    const std::vector<uint8_t> first = decodeAll(1001);
    EXPECT_EQ(first.size(), 4u * 5000);
    EXPECT_EQ(decoder.Decode(std::vector<uint8_t>(64).data(), 3), 0u);  // less than a frame
    ASSERT_TRUE(decoder.Rewind());
    EXPECT_EQ(decodeAll(4096), first);
}

TEST(OggDecoderTest, RefusesWhatIsMissingOrNotOggVorbis) {
    DataFolder data;
    const std::string tone = OggTone(1, 22050, 3000);
    data.Write("data\\music\\tone.ogg", tone);
    data.Write("data\\music\\wave.ogg", MakeWav(WavFields().Data(Ramp16(100, 0, 1))));
    data.Write("data\\music\\cut.ogg", tone.substr(0, 60));
    data.Write("data\\music\\empty.ogg", "");
    const struct {
        const char* path;
        int32_t result;
    } cases[] = {
        {"data\\music\\tone.ogg", OggDecoder::kOpened},
        {"DATA\\Music\\TONE.OGG", OggDecoder::kOpened},
        {"data\\music\\missing.ogg", OggDecoder::kMissing},
        {"data\\..\\..\\tone.ogg", OggDecoder::kMissing},
        {"data\\music\\wave.ogg", OggDecoder::kNotVorbis},
        {"data\\music\\cut.ogg", OggDecoder::kNotVorbis},
        {"data\\music\\empty.ogg", OggDecoder::kNotVorbis},
    };
    for (const auto& c : cases) {
        OggDecoder decoder;
        EXPECT_EQ(decoder.Open(c.path), c.result) << c.path;
        EXPECT_EQ(decoder.IsOpen(), c.result == OggDecoder::kOpened) << c.path;
        uint8_t piece[64];
        if (c.result != OggDecoder::kOpened) {
            EXPECT_EQ(decoder.Decode(piece, sizeof piece), 0u) << c.path;
        }
    }
}

TEST(OggDecoderTest, SkipsHolesAndEndsAtALinkOfAnotherFormat) {
    const std::string tone = OggTone(1, 44100, 4 * 44100);
    const std::vector<int16_t> whole = DecodeAll(tone);
    ASSERT_EQ(whole.size(), 4u * 44100);
    const std::vector<OggPage> pages = OggPages(tone);
    ASSERT_GE(pages.size(), 5u);  // two of headers, then pages of about two seconds

    // A page lost in the middle: decoding goes on after the gap with the last page.
    const size_t lost = pages.size() - 2;
    const std::vector<int16_t> holed = DecodeAll(WithoutPage(tone, lost));
    EXPECT_GT(holed.size(), static_cast<size_t>(pages[lost - 1].granule));
    EXPECT_LT(holed.size(), whole.size());

    // Chained files: a second link of the same format plays on, one of another layout ends the file.
    const std::string second = OggTone(1, 44100, 22050, 2);
    EXPECT_EQ(DecodeAll(tone + second).size(), 4u * 44100 + 22050);
    EXPECT_EQ(DecodeAll(tone + OggTone(2, 44100, 22050, 2)).size(), 4u * 44100);
    EXPECT_EQ(DecodeAll(tone + OggTone(1, 22050, 22050, 2)).size(), 4u * 44100);
}

}  // namespace

namespace demo_voices {

std::vector<int16_t> Decoded(const std::string& path) {
    OggDecoder decoder;
    EXPECT_EQ(decoder.Open(path.c_str()), OggDecoder::kOpened) << path;
    std::vector<int16_t> samples;
    std::vector<uint8_t> buffer(8192);
    while (const uint32_t got = decoder.Decode(buffer.data(), static_cast<uint32_t>(buffer.size()))) {
        for (uint32_t i = 0; i + 1 < got; i += 2) samples.push_back(static_cast<int16_t>(buffer[i] | (buffer[i + 1] << 8)));
    }
    return samples;
}

// How alike two sounds are, from -1 to 1: 1 for the same waveform.
double Likeness(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ab += static_cast<double>(a[i]) * b[i];
        aa += static_cast<double>(a[i]) * a[i];
        bb += static_cast<double>(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 1.0;
}

}  // namespace demo_voices

// Each line of the demo's dialogues is heard in a voice of its own: a hero's variant of the guard's
// greeting does not sound as the plain greeting does, nor one line of the smith as his other.
TEST(OggDecoderTest, TheDemosLinesEachSoundTheirOwn) {
    const std::string previousRoot = DataRoot();
    SetDataRoot(std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path().string());
    ClearPathCache();
    const char* lines[] = {"welcome_@01", "welcome_@01.VELT", "welcome_@02", "smith_work_@01", "smith_work_@02",
                           "ridge_warning_@01", "old_chronicle"};
    std::vector<std::vector<int16_t>> voices;
    for (const char* line : lines) {
        voices.push_back(demo_voices::Decoded(std::string("data\\speech\\") + line + ".ogg"));
        ASSERT_GT(voices.back().size(), 22050u) << line << " is shorter than a second";
    }
    for (size_t i = 0; i < voices.size(); ++i)
        for (size_t j = i + 1; j < voices.size(); ++j)
            EXPECT_LT(demo_voices::Likeness(voices[i], voices[j]), 0.5) << lines[i] << " sounds as " << lines[j];
    SetDataRoot(previousRoot);
    ClearPathCache();
}
