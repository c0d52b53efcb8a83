// The demo location as "datatool trn shot" draws it on the GL device: sky above the horizon, the
// textured ground and the lake, in a picture with the TGA header of "datatool image"; and its map
// picture as "datatool trn map" exports it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "datatool.h"
#include "platform/path_resolver.h"
#include "support/temp_folder.h"
#include "trn_shot.h"
#include "support/pixels.h"

namespace {

constexpr int kShotWidth = 400, kShotHeight = 300;

struct Picture {
    std::vector<uint8_t> header;
    std::vector<uint32_t> argb;  // top row first
    uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * kShotWidth + x]; }
};

Picture ReadPicture(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture picture;
    if (bytes.size() != 18 + static_cast<size_t>(kShotWidth) * kShotHeight * 4) return picture;
    picture.header.assign(bytes.begin(), bytes.begin() + 18);
    for (size_t i = 18; i < bytes.size(); i += 4)
        picture.argb.push_back(static_cast<uint32_t>(bytes[i + 3]) << 24 | bytes[i + 2] << 16 | bytes[i + 1] << 8 | bytes[i]);
    return picture;
}

class LocationShotTest : public testing::Test {
protected:
    void SetUp() override {
        repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        previousRoot = DataRoot();
    }
    void TearDown() override {
        SetDataRoot(previousRoot);
        ClearPathCache();
    }
    int Shot(const std::vector<std::string>& args) {
        std::ostringstream out;
        DatatoolContext context{repository.string(), "", args, out, errors};
        return TrnShot(context);
    }
    int Map(const std::vector<std::string>& args) {
        std::ostringstream out;
        DatatoolContext context{repository.string(), "", args, out, errors};
        return TrnMap(context);
    }

    std::filesystem::path repository;
    std::string previousRoot;
    TempFolder scratch{"veltor_shot"};
    std::ostringstream errors;
};

TEST_F(LocationShotTest, DemoLocationShowsSkyGroundAndWater) {
    if (!std::filesystem::exists(repository / "data" / "levels" / "demo" / "demo.trn"))
        GTEST_SKIP() << "data/levels/demo/demo.trn is made by the build";
    const std::filesystem::path out = scratch.path / "demo.tga";
    ASSERT_EQ(Shot({"data/levels/demo/demo.trn", out.string(), "--size", "400", "300"}), 0) << errors.str();
    const Picture picture = ReadPicture(out);
    ASSERT_EQ(picture.argb.size(), static_cast<size_t>(kShotWidth * kShotHeight));
    const std::vector<uint8_t> header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kShotWidth & 0xFF, kShotWidth >> 8, kShotHeight & 0xFF, kShotHeight >> 8, 32, 0x28};
    EXPECT_EQ(picture.header, header);

    // The camera looks from the hills west of the lake across the valley: sky along the top edge,
    // the lake in front at the bottom, grass beyond it between the road and the plateau.
    const uint32_t sky = picture.At(kShotWidth / 2, 2);
    EXPECT_GT(Blue(sky), Red(sky)) << std::hex << sky;
    const uint32_t water = picture.At(kShotWidth / 2, kShotHeight * 5 / 6);
    EXPECT_GT(Blue(water), Red(water) + 20) << std::hex << water;
    std::set<uint32_t> ground;
    // A patch of meadow left of the camp's lantern post and below the tower's stair.
    for (int y = kShotHeight * 2 / 5; y < kShotHeight * 2 / 5 + 16; ++y)
        for (int x = kShotWidth / 4; x < kShotWidth / 4 + 16; ++x) {
            const uint32_t c = picture.At(x, y);
            EXPECT_GT(Green(c), Blue(c)) << x << "," << y << " " << std::hex << c;
            ground.insert(c);
        }
    EXPECT_GT(ground.size(), 20u) << "the grass is textured, not one flat colour";
    for (uint32_t c : picture.argb) ASSERT_EQ(c >> 24, 0xFFu) << "the picture is opaque";
}

TEST_F(LocationShotTest, UsageAndLoadErrors) {
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const std::string out = (scratch.path / "x.tga").string();
    for (const Case& c : {Case{{"only.trn"}, kDatatoolUsageError}, Case{{"a.trn", out, "--size", "0", "10"}, kDatatoolUsageError},
                          Case{{"a.trn", out, "--size", "10"}, kDatatoolUsageError},
                          Case{{"data/levels/none/none.trn", out}, 2}}) {
        errors.str("");
        EXPECT_EQ(Shot(c.args), c.code) << c.args.size();
    }
    EXPECT_NE(errors.str().find("none.trn"), std::string::npos) << "the error names the file: " << errors.str();
    EXPECT_FALSE(std::filesystem::exists(out));
}

// A data folder with the location but without the default terrain libraries: both commands end with
// the message naming the missing file, not with the program.
TEST_F(LocationShotTest, MissingTerrainLibrariesEndTheCommandNamingTheFile) {
    if (!std::filesystem::exists(repository / "data" / "levels" / "demo" / "demo.trn"))
        GTEST_SKIP() << "data/levels/demo/demo.trn is made by the build";
    const std::filesystem::path root = scratch.path / "bare";
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directory_symlink(repository / "data" / "levels", root / "data" / "levels");
    repository = root;
    const std::string out = (scratch.path / "bare.tga").string();
    for (const bool map : {false, true}) {
        errors.str("");
        const std::vector<std::string> args = {"data/levels/demo/demo.trn", out};
        EXPECT_EQ(map ? Map(args) : Shot(args), 2) << map;
        EXPECT_NE(errors.str().find("default.mdls"), std::string::npos) << map << ": " << errors.str();
        EXPECT_FALSE(std::filesystem::exists(out)) << map;
    }
}

// The map export as datatool runs it: a power-of-two picture of the 32 x 32 cells at the asked
// pixels per cell, with the grass and the lake both in it.
TEST_F(LocationShotTest, DemoMapPictureAndMapUsageErrors) {
    if (!std::filesystem::exists(repository / "data" / "levels" / "demo" / "demo.trn"))
        GTEST_SKIP() << "data/levels/demo/demo.trn is made by the build";
    const std::filesystem::path out = scratch.path / "map.tga";
    ASSERT_EQ(Map({"data/levels/demo/demo.trn", out.string(), "--pixels", "4"}), 0) << errors.str();
    std::ifstream in(out, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 18u);
    const int width = bytes[12] | bytes[13] << 8, height = bytes[14] | bytes[15] << 8;
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 128);
    const int depth = bytes[16] / 8;
    ASSERT_EQ(bytes.size(), 18u + static_cast<size_t>(width) * height * depth);
    bool green = false, blue = false;
    for (size_t i = 18; i + 2 < bytes.size(); i += depth) {
        const int b = bytes[i], g = bytes[i + 1], r = bytes[i + 2];
        green = green || (g > r + 20 && g > b + 20);
        blue = blue || (b > r + 20 && b > g);
    }
    EXPECT_TRUE(green) << "the grass shows";
    EXPECT_TRUE(blue) << "the lake shows";
    // The picture is larger than the tool's window: its far corner is drawn too.
    const size_t last = 18u + (static_cast<size_t>(height - 1) * width + (width - 1)) * depth;
    EXPECT_GT(bytes[last] + bytes[last + 1] + bytes[last + 2], 0) << "the bottom right corner is drawn";

    const std::string other = (scratch.path / "y.tga").string();
    for (const auto& args : {std::vector<std::string>{"only.trn"}, {"a.trn", other, "--pixels", "0"},
                             {"a.trn", other, "--pixels", "65"}, {"a.trn", other, "--pixels"}})
        EXPECT_EQ(Map(args), kDatatoolUsageError) << args.size();
    errors.str("");
    EXPECT_EQ(Map({"data/levels/none/none.trn", other}), 2);
    EXPECT_NE(errors.str().find("none.trn"), std::string::npos) << errors.str();
    EXPECT_FALSE(std::filesystem::exists(other));
}

}  // namespace
