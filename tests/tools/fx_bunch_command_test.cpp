// datatool fx on the demo swarm: a bunch lists its parts like a container, each with its bone.
// VELTOR_UPDATE_GOLDEN=1 rewrites the golden file instead of comparing (only when asked for).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "datatool.h"
#include "datatool_run.h"

TEST(FxBunchCommand, DemoSwarmMatchesItsGoldenOutput) {
    const std::filesystem::path tests = VELTOR_TEST_DATA_DIR;
    const std::filesystem::path repository = tests.parent_path().parent_path();
    if (!std::filesystem::exists(repository / "data" / "models" / "demo" / "worm" / "worm_skeleton.raw"))
        GTEST_SKIP() << "the worm's files are made by the build";
    const std::filesystem::path golden = tests / "tools" / "fx_swarm.json";
    std::string out, err;
    ASSERT_EQ(RunSubcommand(repository.string(), "fx", {"data\\fx\\demo\\swarm.bunch"}, out, err), 0) << err;
    const char* update = std::getenv("VELTOR_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream(golden, std::ios::binary) << out;
        GTEST_SKIP() << "rewrote " << golden;
    }
    EXPECT_EQ(out, ReadWholeFile(golden)) << "run with VELTOR_UPDATE_GOLDEN=1 to accept a deliberate change";
}
