/*
 * Writes .x files into the test's data folder and runs datatool x-dump on them. The first test
 * builds a binary file with XFileWriter, a frame holding a matrix and a mesh, and compares the
 * whole printed tree, from the root that the file itself does not name down to the mesh. The
 * second checks that unreadable files exit with 2 and are named on standard error, and that a
 * wrong number of arguments is a usage error.
 */
#include <gtest/gtest.h>

#include "datatool.h"
#include "datatool_fixture.h"
#include "x_file_writer.h"

namespace {
class XDumpCommand : public DatatoolDataTest {
protected:
    XDumpCommand() : DatatoolDataTest("x-dump") {}
};

TEST_F(XDumpCommand, PrintsTheTreeFromTheRoot) {
    XMeshDesc mesh;
    // The quote in the name must come out escaped, or the JSON would break.
    mesh.name = "Tri\"angle";
    mesh.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    mesh.faces = {3, 0, 1, 2};
    // The only face uses the second material; the first must still be listed, with an index count
    // of 0.
    mesh.faceMaterials = {1};
    XMaterialDesc unused;
    XMaterialDesc glass;
    glass.colour[3] = 0.5f;
    glass.texture = "glass.tga";
    mesh.materials = {unused, glass};
    XFileWriter writer(XFileWriter::Form::Binary);
    writer.BeginObject("Frame", "Top");
    writer.BeginObject("FrameTransformMatrix");
    // The dump mirrors z: the third row and third column change sign, so the offset 3 prints as -3
    // and zeros there as -0, while the element in both is negated twice and stays 1.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.1f, 2, 3, 1};
    writer.Matrix(m);
    writer.EndObject();
    WriteXMesh(writer, mesh);
    writer.EndObject();
    Write("tri.x", writer.Finish());

    std::string out, err;
    // The file was written as tri.x: the path is matched whatever its case.
    ASSERT_EQ(Run({"DATA\\Tri.X"}, out, err), 0) << err;
    const std::string identity = "[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]";
    EXPECT_EQ(out,
              "{\"name\":\"D3DFile_Root\",\"matrix\":" + identity +
                  ",\"vertices\":0,\"indices\":0,\"materialCount\":0,\"materials\":[],\"hasAlpha\":false,\"children\":["
                  "{\"name\":\"Top\",\"matrix\":[1,0,-0,0,0,1,-0,0,-0,-0,1,0,0.100000001,2,-3,1],"
                  "\"vertices\":0,\"indices\":0,\"materialCount\":0,\"materials\":[],\"hasAlpha\":false,\"children\":["
                  "{\"name\":\"Tri\\\"angle\",\"matrix\":" + identity +
                  ",\"vertices\":3,\"indices\":3,\"materialCount\":2,\"materials\":["
                  "{\"texture\":\"\",\"indexCount\":0,\"diffuse\":[1,1,1,1]},"
                  "{\"texture\":\"glass.tga\",\"indexCount\":3,\"diffuse\":[1,1,1,0.5]}],"
                  "\"hasAlpha\":true,\"children\":[]}]}]}\n");
}

TEST_F(XDumpCommand, FailuresExitTwoNamingTheFile) {
    Write("broken.x", "xof 0302txt 0032\nFrame A {\n  Mesh {\n");
    std::string out, err;
    EXPECT_EQ(Run({"data\\broken.x"}, out, err), 2);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("data\\broken.x\": line 4:"), std::string::npos) << err;
    Write("packed.x", "xof 0303tzip0032 and more");
    EXPECT_EQ(Run({"data\\packed.x"}, out, err), 2);
    EXPECT_NE(err.find("packed.x\": compressed"), std::string::npos) << err;
    EXPECT_EQ(Run({"data\\missing.x"}, out, err), 2);
    EXPECT_NE(err.find("missing.x"), std::string::npos) << err;

    EXPECT_EQ(Run({}, out, err), kDatatoolUsageError);
    EXPECT_EQ(Run({"a", "b"}, out, err), kDatatoolUsageError);
}

}  // namespace
