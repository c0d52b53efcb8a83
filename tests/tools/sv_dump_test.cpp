// datatool sv-dump: the JSON form of an edge mesh file, and its failures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datatool.h"
#include "datatool_fixture.h"

namespace {

class SvDumpCommand : public DatatoolDataTest {
protected:
    // Gives the base class the subcommand that Run puts before the arguments.
    SvDumpCommand() : DatatoolDataTest("sv-dump") {}
};

// An edge mesh file: the vertex count, the source indices, the index count and the indices.
std::string EdgeMeshBytes(int32_t n, const std::vector<int16_t>& sources, int32_t m,
                          const std::vector<uint16_t>& indices) {
    // The counts are passed apart from the vectors, so a test can write a count that disagrees
    // with the data. Values are copied as they lie in memory: 4 bytes for a count, 2 for a source
    // or an index.
    std::string out;
    auto put = [&](const void* p, size_t size) { out.append(static_cast<const char*>(p), size); };
    put(&n, 4);
    for (int16_t s : sources) put(&s, 2);
    put(&m, 4);
    for (uint16_t i : indices) put(&i, 2);
    return out;
}

TEST_F(SvDumpCommand, PrintsSourcesIndicesAndTheEdgesBuilt) {
    Write("quad.sv", EdgeMeshBytes(4, {7, -1, 0, 3}, 6, {0, 1, 2, 2, 1, 3}));
    std::string out, err;
    ASSERT_EQ(Run({"DATA\\Quad.SV"}, out, err), 0) << err;
    // The triangles 0 1 2 and 2 1 3 share the edge between 1 and 2, so 3 + 3 - 1 = 5 edges are
    // built. Sources are signed, and -1 is printed as it stands.
    EXPECT_EQ(out, "{\"vertices\":4,\"sources\":[7,-1,0,3],\"indices\":[0,1,2,2,1,3],\"edges\":5}\n");
    EXPECT_EQ(err, "");
}

TEST_F(SvDumpCommand, FailuresExitTwoNamingTheFile) {
    Write("short.sv", "abc");
    // With two vertices only 0 and 1 are valid. In the message the first 2 is the position in the
    // index list, counted from 0, the second is the value found there and the last is the vertex
    // count.
    Write("past.sv", EdgeMeshBytes(2, {0, 1}, 3, {0, 1, 2}));
    // The count must be refused before it is used as a size.
    Write("negative.sv", EdgeMeshBytes(-4, {}, 0, {}));
    struct Case {
        const char* path;
        const char* message;
    } cases[] = {
        {"data\\missing.sv", "datatool sv-dump: \"data\\missing.sv\": cannot open the file\n"},
        {"data\\short.sv", "datatool sv-dump: \"data\\short.sv\": the file ends inside its vertex count\n"},
        {"data\\past.sv", "datatool sv-dump: \"data\\past.sv\": index 2 names vertex 2 of 2\n"},
        {"data\\negative.sv", "datatool sv-dump: \"data\\negative.sv\": the vertex count is -4\n"},
    };
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(Run({c.path}, out, err), 2) << c.path;
        EXPECT_EQ(out, "");
        // The text is compared whole, so each failure has to name its path and its own cause.
        EXPECT_EQ(err, c.message);
    }
    std::string out, err;
    EXPECT_EQ(Run({}, out, err), kDatatoolUsageError);
    EXPECT_EQ(Run({"a", "b"}, out, err), kDatatoolUsageError);
}

}  // namespace
