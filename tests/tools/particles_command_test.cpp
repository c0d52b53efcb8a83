// datatool particles: the demo sparks' definition against its golden output, a file without
// "generator", and the exits for a file that cannot be opened and for a wrong argument count.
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

int RunParticles(const std::string& root, const std::vector<std::string>& args, std::string& out, std::string& err) {
    return RunSubcommand(root, "particles", args, out, err);
}

}  // namespace

TEST(ParticlesCommand, DemoSparksMatchTheirGoldenOutput) {
    const std::filesystem::path tests = VELTOR_TEST_DATA_DIR;
    const std::filesystem::path golden = tests / "tools" / "particles_sparks.json";
    std::string out, err;
    ASSERT_EQ(RunParticles(tests.parent_path().parent_path().string(), {"data\\fx\\demo\\sparks.par"}, out, err), 0)
        << err;
    const char* update = std::getenv("VELTOR_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream(golden, std::ios::binary) << out;
        GTEST_SKIP() << "rewrote " << golden;
    }
    EXPECT_EQ(out, ReadWholeFile(golden)) << "run with VELTOR_UPDATE_GOLDEN=1 to accept a deliberate change";
}

TEST(ParticlesCommand, OneEmitterAndFailures) {
    DataFolder data;
    // No "generator": one emitter. Blend factors zero and one: 0x80120002.
    data.Write("data\\p.par", "genblend s 0 d 1\nradius t 0 f 0 r 0.1\nradius t 2500 f 0 r 1e-9\n");
    const std::string root = data.dir.string();
    std::string out, err;
    ASSERT_EQ(RunParticles(root, {"data\\p.par"}, out, err), 0) << err;
    EXPECT_EQ(out,
              "{\"emitters\":[{\"blend\":2148663298,\"period\":1000,\"life\":2500,\"capacity\":10,\"accel\":null,"
              "\"keys\":{\"alpha\":0,\"color\":0,\"radius\":2,\"flow\":0,\"angle\":0,\"initvel\":0}}]}\n");

    EXPECT_EQ(RunParticles(root, {"data\\none.par"}, out, err), 2);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("cannot open \"data\\none.par\""), std::string::npos) << err;
    EXPECT_EQ(RunParticles(root, {}, out, err), kDatatoolUsageError);
    EXPECT_EQ(RunParticles(root, {"a", "b"}, out, err), kDatatoolUsageError);
}
