// datatool campath: the scripts' camera path key file as the path reads it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "data_command_test.h"

namespace {

// Key files are put in a temporary data root and the command's one-line summary is compared
// exactly. A file opens with the time per segment and the number of keys; then each key takes two
// rows, the first ending in its break mark. The duration is the number of segments times that
// time, so the cases vary both.
class CamPathCommand : public DataCommandTest {
protected:
    CamPathCommand() : DataCommandTest("campath") {}
};

TEST_F(CamPathCommand, PrintsRunsSegmentsAndDuration) {
    std::ifstream in(VELTOR_TEST_DATA_DIR "/campath/loop.txt");
    data.Write("data\\loop.txt", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    // Keys 0, 2 and 3 are marked. The runs become 0 to 2 and 4 to 7, and six segments of 0.5 give
    // a duration of 3.
    data.Write("data\\breaks.txt",
               "0.5\n8\n0 0 0 1\n0 0 0 1\n1 0 0 0\n0 0 0 1\n2 0 0 1\n0 0 0 1\n3 0 0 1\n0 0 0 1\n"
               "4 0 0 0\n0 0 0 1\n5 0 0 0\n0 0 0 1\n6 0 0 0\n0 0 0 1\n7 0 0 0\n0 0 0 1\n");
    // Three keys still form a run but give no segments, so the duration is 0 although the segment
    // time is 2.
    data.Write("data\\three.txt", "2\n3\n1 2 3 0\n0 0 0 1\n4 5 6 0\n0 0 0 1\n7 8 9 0\n0 0 0 1\n");
    const struct {
        const char* path;
        const char* json;
    } cases[] = {
        {"data\\loop.txt",
         R"({"segmentTime":1.000000,"keys":5,"breaks":[],"runs":[[0,4]],"segments":5,"duration":5.000000})"},
        // Key 0's mark is dropped; key 3 would start a run and is skipped.
        {"data\\breaks.txt",
         R"({"segmentTime":0.500000,"keys":8,"breaks":[2,3],"runs":[[0,2],[4,7]],"segments":6,"duration":3.000000})"},
        {"data\\three.txt",
         R"({"segmentTime":2.000000,"keys":3,"breaks":[],"runs":[[0,2]],"segments":0,"duration":0.000000})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Run({c.path}), 0) << err;
        EXPECT_EQ(out, std::string(c.json) + "\n");
    }
}

TEST_F(CamPathCommand, RefusesWhatDoesNotLoad) {
    data.Write("data\\zero.txt", "0\n5\n");
    // The count is far beyond the single row that follows, so the command must refuse the file
    // instead of relying on the number.
    data.Write("data\\huge.txt", "1\n2000000000\n1 2 3 0\n");
    for (const char* path : {"data\\none.txt", "data\\zero.txt", "data\\huge.txt"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Run({path}), 2);
        EXPECT_NE(err.find(path), std::string::npos) << err;
    }
    EXPECT_EQ(Run({}), 64);
}

}  // namespace
