/*
 * Runs the datatool's anim-dump command inside the test process on small animation files and
 * compares its JSON, error text and exit code with fixed expectations. The fixture supplies a data
 * folder for each test, and its runner passes that folder as the root, then leaves both output
 * streams in members for the test to check.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "datatool.h"
#include "support/data_folder.h"

namespace {

class AnimDumpCommand : public testing::Test {
protected:
    // Replaces out and err on each call, so checks must follow the run they belong to.
    int Run(const std::vector<std::string>& args) {
        std::ostringstream o, e;
        std::vector<std::string> all = {"--root", data.dir.string(), "anim-dump"};
        all.insert(all.end(), args.begin(), args.end());
        const int code = RunDatatool(all, o, e);
        out = o.str();
        err = e.str();
        return code;
    }

    DataFolder data;
    std::string out, err;
};

TEST_F(AnimDumpCommand, PrintsTracksAndKeysInTheAnimationsOrder) {
    // A still block of one bone, then two bones over two frames: tracks for bones 1 and 2.
    data.Write("data\\anim\\wave.raw",
               "(Animation BonesCount 1)\n"
               "(Animation duration 1.5 Frames 2 BonesCount 2\n"
               "  (Frame time 0 origin 1 2 3 QUATERNION 0 0 0 1 len 4 end QUATERNION 0.6 0 0 0.8 end)\n"
               "  (Frame time 1.5 len 2 end end))\n");
    // The argument's letter case differs from the written path: the lookup must still succeed, and
    // the JSON repeats the argument's spelling.
    ASSERT_EQ(Run({"DATA\\Anim\\wave.raw"}), 0) << err;
    // The dump negates x, y and z of a rotation, so the identity 0 0 0 1 prints negative zeros; a
    // bone without a QUATERNION gets the same value. A bone's len becomes the next bone's x
    // translation: len 4 gives bone 2 the translation [4,0,0].
    const std::string rest = "\"rotation\":[-0,-0,-0,1]";
    EXPECT_EQ(out,
              "{\"file\":\"DATA\\\\Anim\\\\wave.raw\",\"duration\":1.5,\"tracks\":["
              "{\"bone\":1,\"keys\":[{\"time\":0,\"translation\":[1,2,3]," + rest + "},"
              "{\"time\":1.5,\"translation\":[0,0,0]," + rest + "}]},"
              "{\"bone\":2,\"keys\":[{\"time\":0,\"translation\":[4,0,0],"
              "\"rotation\":[-0.600000024,-0,-0,0.800000012]},"
              "{\"time\":1.5,\"translation\":[2,0,0]," + rest + "}]}]}\n");
}

TEST_F(AnimDumpCommand, RefusalsExitTwoNamingTheFile) {
    data.Write("data\\bad.raw", "(Animation duration 1 Frames 2 BonesCount 0 (Frame))");
    data.Write("data\\text.RAW", "(Animation BonesCount 1)");
    struct Case {
        const char* path;
        const char* message;
    } cases[] = {
        {"data\\bad.raw", "data\\bad.raw: the block has 1 Frame lists; Frames is 2"},
        {"data\\text.RAW", "Cal3d parser skeleton: data\\text.RAW load error."},  // the library's format
        {"data\\gone.caf", "Cal3d file: data\\gone.caf load error."},
        {"data\\gone.raw", "data\\gone.raw"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run({c.path}), 2) << c.path;
        EXPECT_EQ(out, "") << c.path;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.path << ": " << err;
    }
    // Exactly one file is accepted; none or two is a usage error, 64, not a refusal, 2.
    EXPECT_EQ(Run({}), 64);
    EXPECT_EQ(Run({"a.raw", "b.raw"}), 64);
}

}  // namespace
