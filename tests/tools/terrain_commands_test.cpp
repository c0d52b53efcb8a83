// datatool txrs and mdls: small libraries printed field by field, the demo libraries against their
// golden output, refused entries on standard error, and the exits for unreadable files and wrong
// arguments. VELTOR_UPDATE_GOLDEN=1 rewrites the golden files instead of comparing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "data_command_test.h"
#include "datatool_run.h"

namespace {

// The base class receives the subcommand's name, so Run is given only what follows it: Run({}) is
// txrs with no file named, not datatool with no subcommand.
class TxrsCommandTest : public DataCommandTest {
protected:
    TxrsCommandTest() : DataCommandTest("txrs") {}
};

class MdlsCommandTest : public DataCommandTest {
protected:
    MdlsCommandTest() : DataCommandTest("mdls") {}
};

// Runs one subcommand from the repository root, two levels above the test data folder, so path
// reaches the demo's own libraries. A nonzero exit returns before the golden file is touched.
// Standard error must be empty too: a refused demo entry fails the test even when the printed JSON
// still matches.
void ExpectGolden(const char* subcommand, const char* path, const char* goldenName) {
    const std::filesystem::path tests = VELTOR_TEST_DATA_DIR;
    const std::filesystem::path golden = tests / "tools" / goldenName;
    std::string out, err;
    ASSERT_EQ(RunSubcommand(tests.parent_path().parent_path().string(), subcommand, {path}, out, err), 0) << err;
    EXPECT_EQ(err, "");
    const char* update = std::getenv("VELTOR_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        // Binary mode stores the bytes of out unchanged; a text stream would turn each line end
        // into two characters on Windows.
        std::ofstream(golden, std::ios::binary) << out;
        GTEST_SKIP() << "rewrote " << golden;
    }
    EXPECT_EQ(out, ReadWholeFile(golden)) << "run with VELTOR_UPDATE_GOLDEN=1 to accept a deliberate change";
}

TEST_F(TxrsCommandTest, PrintsTypesAndEntries) {
    // Type 3 stands first in the file, yet the types are printed by number. Type 1 takes the
    // file's margin and size, 2 and 128; type 3 replaces them with its own 1 and 64.
    data.Write("data\\t.txrs",
               "(uvMargin 2 128)\n"
               "(type 3 ROCK (uvMargin 1 64) (txr rock_1-0-0-1_2 50) (txrs slab_4 [2 2 0 1]) (txr bad_0 [0 1]))\n"
               "(type 1)\n");
    ASSERT_EQ(Run({"data\\t.txrs"}), 0) << err;
    // Both ids equal type * 131072 + corners * 8192 + variant, the corners read as four bits, plus
    // 4096 for the sheet: 3 * 131072 + 9 * 8192 + 2 = 466946 and 3 * 131072 + 15 * 8192 + 4096 + 4
    // = 520196. The slab gives neither corners nor weight and gets 1,1,1,1 and 100.
    EXPECT_EQ(out,
              "{\"uvMargin\":2,\"tileSize\":128,\"forced\":[null,null],\"types\":["
              "{\"type\":1,\"material\":0,\"uvMargin\":2,\"tileSize\":128,\"entries\":[]},"
              "{\"type\":3,\"material\":2,\"uvMargin\":1,\"tileSize\":64,\"entries\":["
              "{\"id\":466946,\"name\":\"rock_1-0-0-1_2\",\"weight\":50,\"grid\":false,\"corners\":[1,0,0,1],"
              "\"variant\":2,\"sheet\":null},"
              "{\"id\":520196,\"name\":\"slab_4\",\"weight\":100,\"grid\":true,\"corners\":[1,1,1,1],"
              "\"variant\":4,\"sheet\":[2,2,0,1]}]}]}\n");
    // A refused entry costs only itself: the exit stays 0, its neighbours are printed, and the
    // message gives the line of the file.
    EXPECT_NE(err.find("data\\t.txrs, line 2: \"bad_0\": a layout needs"), std::string::npos) << err;

    // A second run starts again from the initial margin and size.
    data.Write("data\\f.txrs", "(forcePath a\\over \"b c\")\n");
    ASSERT_EQ(Run({"data\\f.txrs"}), 0) << err;
    EXPECT_EQ(out, "{\"uvMargin\":0,\"tileSize\":1,\"forced\":[\"a\\\\over\",\"b c\"],\"types\":[]}\n");
}

TEST_F(TxrsCommandTest, UnreadableFilesAndUsage) {
    EXPECT_EQ(Run({"data\\none.txrs"}), 2);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("cannot open \"data\\none.txrs\""), std::string::npos) << err;
    data.Write("data\\t.txrs", "(type 1)\n(forcePath only_one)\n");
    EXPECT_EQ(Run({"data\\t.txrs"}), 2);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("Plik: data\\t.txrs"), std::string::npos) << err;
    EXPECT_NE(err.find("Linia: 2"), std::string::npos) << err;
    EXPECT_EQ(Run({}), kDatatoolUsageError);
    EXPECT_EQ(Run({"a", "b"}), kDatatoolUsageError);
}

TEST_F(MdlsCommandTest, PrintsTypesModelsAndGroups) {
    // The empty (mdl) holds its place in the 2 x 1 block: it prints as a null cell and adds no
    // model. Part 12 is refused, but its model stays, with hasOptions still true and all eight
    // parts 0.
    data.Write("data\\m.mdls",
               "(type 2 (forceTxr 4) (mdl esc_0-0-1-1_0.mdl 1 [] [face_3])\n"
               "  (mdls 1 2 1 (mdl) (mdl big_0-1-1-0_0.mdl)) (mdl esc_1-1-1-1_0.mdl [12]))\n");
    ASSERT_EQ(Run({"data\\m.mdls"}), 0) << err;
    // The ids add type * 134217728, group * 2097152 and, for each raised corner from first to
    // last, 131072, 8192, 512 or 32. For the grouped model that is 268435456 + 2097152 + 8192 +
    // 512 = 270541312.
    EXPECT_EQ(out,
              "{\"types\":[{\"type\":2,\"forceTxr\":4,\"heightStep\":1,\"models\":["
              "{\"id\":268436000,\"name\":\"esc_0-0-1-1_0.mdl\",\"baseLevel\":0,\"corners\":[0,0,1,1],\"variant\":0,"
              "\"parts\":[0,32767,0,0,0,0,0,0],\"hasOptions\":true,\"alternates\":[{\"key\":3,\"name\":\"face_3\"}]},"
              "{\"id\":268575264,\"name\":\"esc_1-1-1-1_0.mdl\",\"baseLevel\":1,\"corners\":[1,1,1,1],\"variant\":0,"
              "\"parts\":[0,0,0,0,0,0,0,0],\"hasOptions\":true,\"alternates\":[]}],"
              "\"groups\":[{\"group\":1,\"width\":2,\"height\":1,\"cells\":[null,\"big_0-1-1-0_0.mdl\"],\"models\":["
              "{\"id\":270541312,\"name\":\"big_0-1-1-0_0.mdl\",\"baseLevel\":0,\"corners\":[0,1,1,0],\"variant\":0,"
              "\"parts\":[0,0,0,0,0,0,0,0],\"hasOptions\":false,\"alternates\":[]}]}]}]}\n");
    EXPECT_NE(err.find("data\\m.mdls, line 2: \"esc_1-1-1-1_0.mdl\": part 12 does not exist"), std::string::npos)
        << err;
}

// The cells are printed as far as the file fills them, however large the block: the largest block
// a location takes prints two cells, a larger one is refused.
TEST_F(MdlsCommandTest, GroupCellsEndWithTheLastOneFilled) {
    // The limit is on each side, not on the area: 2047 x 2047 passes with over four million cells,
    // while 1 x 2048 is refused. The last (x) of group 1 fills nothing, so the printed cells end
    // at the model before it.
    data.Write("data\\m.mdls",
               "(type 2\n"
               "  (mdls 1 2047 2047 (x) (mdl big_0-0-0-0_0.mdl) (x))\n"
               "  (mdls 2 2147483647 2147483647 (mdl huge_0-0-0-0_0.mdl))\n"
               "  (mdls 3 1 2048 (mdl tall_0-0-0-0_0.mdl)))\n");
    ASSERT_EQ(Run({"data\\m.mdls"}), 0) << err;
    EXPECT_NE(out.find("\"groups\":[{\"group\":1,\"width\":2047,\"height\":2047,\"cells\":[null,\"big_0-0-0-0_0.mdl\"],"),
              std::string::npos)
        << out;
    // A refused group takes its models with it, and reading goes on behind it, or group 3 would
    // not be reported as well.
    EXPECT_EQ(out.find("huge"), std::string::npos) << out;
    EXPECT_EQ(out.find("tall"), std::string::npos) << out;
    EXPECT_NE(err.find("data\\m.mdls, line 3: group 2 of type 2 is 2147483647 x 2147483647 cells; a side may have at "
                       "most 2047; left out"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("data\\m.mdls, line 4: group 3 of type 2 is 1 x 2048 cells"), std::string::npos) << err;
}

TEST_F(MdlsCommandTest, UnreadableFilesAndUsage) {
    EXPECT_EQ(Run({"data\\none.mdls"}), 2);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("data\\none.mdls"), std::string::npos) << err;
    // The group lacks its height, which makes the file unreadable rather than the group refused.
    data.Write("data\\m.mdls", "(type 1\n  (mdls 1 2))\n");
    EXPECT_EQ(Run({"data\\m.mdls"}), 2);
    EXPECT_NE(err.find("Linia: 2"), std::string::npos) << err;
    EXPECT_EQ(Run({}), kDatatoolUsageError);
}

// A fatal failure or a skip inside ExpectGolden leaves only that call, so the mdls library is
// still compared, or rewritten, after the txrs one ends early.
TEST(TerrainCommands, DemoLibrariesMatchTheirGoldenOutput) {
    ExpectGolden("txrs", "data\\Terrain_Txr\\default.txrs", "txrs_default.json");
    ExpectGolden("mdls", "data\\Terrain_Mdl\\default.mdls", "mdls_default.json");
}

}  // namespace
