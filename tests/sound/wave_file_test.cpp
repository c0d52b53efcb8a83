/*
 * Checks how a WaveFile finds, parses and reads a sound. One test compares the path rule on plain
 * strings and one opens real files in a temporary data folder. The others build a WAV image with
 * MakeWav and parse it from memory, so a header fault can be placed at an exact byte. Accepted
 * images are compared through the parsed format and size fields, most of them also by draining the
 * samples with ReadAll. Refused ones must fail both on opening and on a read after it.
 */
#include "sound/wave_file.h"

#include <gtest/gtest.h>

#include "support/data_folder.h"
#include "platform/sound/sound_result.h"
#include "sound/wav_test_util.h"

namespace {

// Collects the sample bytes by reading up to piece bytes at a time until a read yields none.
// Because got is zeroed before each read, a failing read that leaves it alone also ends the loop.
// The check is an EXPECT since gtest's ASSERT macros cannot be used in a function that returns a
// value.
std::string ReadAll(WaveFile& wave, uint32_t piece) {
    std::string out;
    std::vector<uint8_t> buffer(piece);
    for (;;) {
        uint32_t got = 0;
        EXPECT_EQ(wave.Read(piece, buffer.data(), &got), kSoundOk);
        if (got == 0) return out;
        out.append(reinterpret_cast<const char*>(buffer.data()), got);
    }
}

// The letters must stand at the very start: mydata.wav contains them too, yet gets the folder in
// front.
TEST(WaveFileTest, PathRuleKeepsNamesThatBeginWithData) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"hit.wav", "data\\sounds\\hit.wav"},
        {"monsters\\roar.wav", "data\\sounds\\monsters\\roar.wav"},
        {"data\\music\\a.wav", "data\\music\\a.wav"},
        {"database.wav", "database.wav"},  // the rule looks at the letters only
        {"mydata.wav", "data\\sounds\\mydata.wav"},
        {"Data\\a.wav", "data\\sounds\\Data\\a.wav"},  // exact letters
    };
    for (const auto& c : cases) EXPECT_EQ(WaveFile::PathOf(c.name), c.path) << c.name;
}

TEST(WaveFileTest, OpensThroughTheVirtualFileSystemAndRefusesUnsafeOrLongPaths) {
    DataFolder data;
    const std::string wav = MakeWav(WavFields().Data(Ramp16(4, 1, 1)));
    data.Write("data\\sounds\\Hit.WAV", wav);
    data.Write("data\\music\\theme.wav", wav);
    data.Write("data\\up.wav", wav);
    // A file beside the data root, which no sound name may reach.
    const std::string besideName = data.dir.filename().string() + ".wav";
    const std::filesystem::path beside = data.dir.parent_path() / besideName;
    // The file really exists, so the two names that climb to it must fail because they leave the
    // root, not because nothing is there.
    std::ofstream(beside, std::ios::binary) << wav;
    const std::string longName(260, 'a');
    data.Write("data\\sounds\\" + longName.substr(0, 240), wav);

    const struct {
        std::string name;
        int32_t result;
    } cases[] = {
        {"hit.wav", kSoundOk},  // any letter case on disk
        {"data\\music\\theme.wav", kSoundOk},
        {"..\\up.wav", kSoundOk},  // data\sounds\..\up.wav stays inside the root
        {"missing.wav", kSoundFail},
        {"data\\..\\..\\" + besideName, kSoundFail},
        {"..\\..\\..\\" + besideName, kSoundFail},
        {longName.substr(0, 240), kSoundOk},  // 252 characters with the folder
        {longName.substr(0, 244), kSoundFail},  // 256
    };
    for (const auto& c : cases) {
        WaveFile wave;
        EXPECT_EQ(wave.Open(c.name.c_str()), c.result) << c.name;
    }
    // It lies outside the data folder, so the test removes it itself. The loop uses EXPECT, so a
    // failed case still gets here.
    std::filesystem::remove(beside);
}

TEST(WaveFileTest, ReadsFormatAndDataInPiecesAndRewinds) {
    const std::string samples = Ramp16(1001, -500, 1);  // 2002 bytes
    const std::string list = WavChunk("LIST", "abc");    // odd size: padded
    const std::string wav = MakeWav(WavFields().Channels(2).Rate(44100).Before(list).Data(samples));
    WaveFile wave;
    ASSERT_EQ(wave.OpenMemory(wav.data(), static_cast<int32_t>(wav.size())), kSoundOk);
    EXPECT_EQ(wave.format.formatTag, 1);
    EXPECT_EQ(wave.format.channels, 2);
    EXPECT_EQ(wave.format.samplesPerSecond, 44100u);
    EXPECT_EQ(wave.format.averageBytesPerSecond, 176400u);
    EXPECT_EQ(wave.format.blockAlign, 4);
    EXPECT_EQ(wave.format.bitsPerSample, 16);
    EXPECT_EQ(wave.dataSize, 2002u);
    EXPECT_EQ(wave.riffSize, wav.size() - 8);
    // 333 does not divide 2002: six full reads give 1998 bytes, a seventh gives the last 4, and
    // the next gives 0. Nor is it a multiple of the 4-byte block, so reads are not rounded to
    // whole blocks.
    EXPECT_EQ(ReadAll(wave, 333), samples);
    EXPECT_EQ(wave.dataLeft, 0u);
    ASSERT_EQ(wave.Reset(), kSoundOk);
    EXPECT_EQ(ReadAll(wave, 4096), samples);
}

TEST(WaveFileTest, KeepsTheExtraBytesOfOtherFormats) {
    std::string tail;
    // The tail is a two-byte count, 4, followed by that many bytes, making a fmt chunk of 22
    // bytes.
    AppendLe(tail, 4, 2);
    tail += "\x01\x02\x03\x04";
    // The alignment is given outright because the default would be 1 x 4 / 8, which is 0 in whole
    // numbers.
    const std::string wav = MakeWav(WavFields().Tag(2).Bits(4).Align(256).FmtTail(tail).Data("xy"));
    WaveFile wave;
    ASSERT_EQ(wave.OpenMemory(wav.data(), static_cast<int32_t>(wav.size())), kSoundOk);
    EXPECT_EQ(wave.format.formatTag, 2);
    EXPECT_EQ(wave.format.extraSize, 4);
    EXPECT_EQ(wave.extraBytes, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(WaveFileTest, SizesBeyondTheFileAreCutToIt) {
    const std::string samples = Ramp16(10, 0, 7);
    const struct {
        const char* label;
        WavFields fields;
    } cases[] = {
        {"streamed RIFF size", WavFields().Data(samples).RiffSize(0xFFFFFFFFu)},
        {"data size too large", WavFields().Data(samples).DataSize(0x7FFFFFF0u)},
        {"both", WavFields().Data(samples).DataSize(0xFFFFFFFFu).RiffSize(0xFFFFFFFFu)},
    };
    for (const auto& c : cases) {
        const std::string wav = MakeWav(c.fields);
        WaveFile wave;
        ASSERT_EQ(wave.OpenMemory(wav.data(), static_cast<int32_t>(wav.size())), kSoundOk) << c.label;
        // With 20 sample bytes the image is 64 bytes long, so the size cut to the file is 56
        // whatever the header claims.
        EXPECT_EQ(wave.riffSizeInFile, wav.size() - 8) << c.label;
        EXPECT_EQ(wave.dataSize, samples.size()) << c.label;
        EXPECT_EQ(ReadAll(wave, 7), samples) << c.label;
    }
    WaveFile wave;
    const std::string stored = MakeWav(WavFields().Data(samples).RiffSize(0xFFFFFFFFu));
    ASSERT_EQ(wave.OpenMemory(stored.data(), static_cast<int32_t>(stored.size())), kSoundOk);
    // The stored size stays readable as written; the cut applies to riffSizeInFile.
    EXPECT_EQ(wave.riffSize, 0xFFFFFFFFu);
}

TEST(WaveFileTest, RefusesFilesThatAreNotWaveForms) {
    const std::string good = MakeWav(WavFields().Data(Ramp16(8, 0, 1)));
    std::string notRiff = good;
    // The faults rely on MakeWav's layout: RIFF at byte 0, WAVE at 8, the fmt id at 12 with its
    // body from 20, the data id at 36. Cutting at 36 therefore drops just the data chunk, and
    // cutting at 30 leaves 10 of the 16 format bytes.
    notRiff[0] = 'X';
    std::string notWave = good;
    notWave[8] = 'A';
    std::string noFmt = good;
    noFmt[12] = 'F';  // the id is compared exactly
    std::string tail;
    AppendLe(tail, 200, 2);  // extra size beyond the chunk
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 11)},
        {"not RIFF", notRiff},
        {"not WAVE", notWave},
        {"no fmt chunk", noFmt},
        {"fmt of 14 bytes", "RIFF" + std::string(4, '\xFF') + "WAVE" + WavChunk("fmt ", std::string(14, '\1')) +
                                WavChunk("data", "ab")},
        {"no data chunk", good.substr(0, 36)},
        {"data beyond the RIFF size", MakeWav(WavFields().Data("abcd").RiffSize(20))},
        {"extra size beyond the chunk", MakeWav(WavFields().Tag(2).FmtTail(tail).Data("ab"))},
        {"fmt cut by the end of the file", good.substr(0, 30)},
    };
    for (const auto& c : cases) {
        WaveFile wave;
        EXPECT_EQ(wave.OpenMemory(c.bytes.data(), static_cast<int32_t>(c.bytes.size())), kSoundFail) << c.label;
        // Starting at 1 shows that the failing read itself sets the count to 0.
        uint32_t got = 1;
        uint8_t byte = 0;
        EXPECT_EQ(wave.Read(1, &byte, &got), kSoundFail) << c.label;
        EXPECT_EQ(got, 0u) << c.label;
    }
}

}  // namespace
