// datatool fx: the demo glow and torch against their golden output, and the exits for what is no
// effect.
// VELTOR_UPDATE_GOLDEN=1 rewrites the golden file instead of comparing (only when asked for).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datatool.h"
#include "datatool_run.h"
#include "support/data_folder.h"

namespace {

int RunFx(const std::string& root, const std::vector<std::string>& args, std::string& out, std::string& err) {
    return RunSubcommand(root, "fx", args, out, err);
}

// datatool fx on a demo effect against tests/data/tools/<goldenName>.
void ExpectGoldenOutput(const char* path, const char* goldenName) {
    const std::filesystem::path tests = VELTOR_TEST_DATA_DIR;
    const std::filesystem::path golden = tests / "tools" / goldenName;
    std::string out, err;
    ASSERT_EQ(RunFx(tests.parent_path().parent_path().string(), {path}, out, err), 0) << err;
    const char* update = std::getenv("VELTOR_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream(golden, std::ios::binary) << out;
        GTEST_SKIP() << "rewrote " << golden;
    }
    EXPECT_EQ(out, ReadWholeFile(golden)) << "run with VELTOR_UPDATE_GOLDEN=1 to accept a deliberate change";
}

}  // namespace

TEST(FxCommand, DemoGlowMatchesItsGoldenOutput) { ExpectGoldenOutput("data\\fx\\demo\\halo.glow", "fx_halo.json"); }

// The container's parts follow its keys, each in the form of a whole effect.
TEST(FxCommand, DemoTorchMatchesItsGoldenOutput) { ExpectGoldenOutput("data\\fx\\demo\\torch.cont", "fx_torch.json"); }

TEST(FxCommand, PlainEffectAndFailures) {
    DataFolder data;
    data.Write("data\\b.FX", "(time DAY)(shakeCam 3)");
    data.Write("data\\bad.glow", "(size 4)\n(tol)\n");
    data.Write("data\\x.abc", "(size 1)");
    const std::string root = data.dir.string();
    std::string out, err;
    ASSERT_EQ(RunFx(root, {"data\\b.FX"}, out, err), 0) << err;
    EXPECT_EQ(out, "{\"kind\":\"FX\",\"renderGroups\":0,\"dayTimes\":2,\"keys\":[]}\n");

    const struct {
        const char* path;
        const char* message;
    } failures[] = {
        {"data\\x.abc", "names no effect kind"},
        {"data\\none.glow", "cannot open \"data\\none.glow\""},
        {"data\\bad.glow", "Plik: data\\bad.glow"},
    };
    for (const auto& f : failures) {
        EXPECT_EQ(RunFx(root, {f.path}, out, err), 2) << f.path;
        EXPECT_EQ(out, "");
        EXPECT_NE(err.find(f.message), std::string::npos) << err;
    }
    EXPECT_EQ(RunFx(root, {}, out, err), kDatatoolUsageError);
    EXPECT_EQ(RunFx(root, {"a.glow", "b.glow"}, out, err), kDatatoolUsageError);
}
