// datatool mdl2-dump: the JSON form of a static model, and its failures.

#include <gtest/gtest.h>

#include "datatool.h"
#include "datatool_fixture.h"
#include "mdl2_writer.h"
#include "models/mesh_model_test_util.h"
#include "x_file_writer.h"

namespace {
// Feeds datatool mdl2-dump with models built in memory by the MDL2 and .x writers and compares the
// JSON it prints. One test covers the fields of good models, including the key that a material
// file beside the model gives a mesh; the other covers damaged, foreign and missing files, whose
// messages must name the file at fault.
class Mdl2DumpCommand : public DatatoolDataTest {
protected:
    Mdl2DumpCommand() : DatatoolDataTest("mdl2-dump") {}
};

TEST_F(Mdl2DumpCommand, PrintsTheMeshesInChainOrderWithTheirKeys) {
    // The last argument of Upright shifts the mesh along x: 0 and 2 give boxes from 0 to 1 and
    // from 2 to 3, and together the model's box from 0 to 3.
    Mdl2MeshDesc glass = Upright("glass\"pane", "glass", 0);
    glass.uvSets.push_back(glass.uvSets[0]);
    Mdl2MeshDesc frame = Upright(std::string(62, 'f').c_str(), "", 2);
    frame.frames = 1;
    Write("win.mdl", WriteMdl2({glass, frame}));
    Write("win.mat", "glass blendFunc src_alpha one twosided\n");

    std::string out, err;
    ASSERT_EQ(Run({"DATA\\Win.MDL"}, out, err), 0) << err;
    // The frame is written second but printed first. Its empty material prints as null with key 0,
    // while glass gets its key from win.mat, found by the model's name whatever the case of the
    // path.
    EXPECT_EQ(out, "{\"box\":[0,0,0,3,1,0],\"meshes\":["
                   "{\"texture\":\"" + std::string(62, 'f') + "\",\"material\":null,\"vertices\":3,\"indices\":3,"
                   "\"uvSets\":1,\"frames\":1,\"box\":[2,0,0,3,1,0],\"key\":\"0x00000000\"},"
                   "{\"texture\":\"glass\\\"pane\",\"material\":\"glass\",\"vertices\":3,\"indices\":3,"
                   "\"uvSets\":2,\"frames\":1,\"box\":[0,0,0,1,1,0],\"key\":\"0x80520002\"}]}\n");
    EXPECT_EQ(err, "");

    // An .x file by the extension's rule, in any letter case.
    XMeshDesc mesh;
    // The expected box shows the conversion for .x files: 100 units become 1, and the file's y
    // becomes z, so the point (0, 100, 0) ends up at (0, 0, 1).
    mesh.positions = {0, 0, 0, 100, 0, 0, 0, 100, 0};
    mesh.faces = {3, 0, 1, 2};
    XFileWriter writer(XFileWriter::Form::Text);
    WriteXMesh(writer, mesh);
    Write("tri.X", writer.Finish());
    ASSERT_EQ(Run({"data\\tri.X"}, out, err), 0) << err;
    EXPECT_EQ(out, "{\"box\":[0,0,0,1,0,1],\"meshes\":[{\"texture\":\"\",\"material\":\"\",\"vertices\":3,"
                   "\"indices\":3,\"uvSets\":1,\"frames\":1,\"box\":[0,0,0,1,0,1],\"key\":\"0x00000000\"}]}\n");
}

TEST_F(Mdl2DumpCommand, FailuresExitTwoNamingTheFile) {
    std::string damaged = WriteMdl2({Upright("a", "", 0), Upright("b", "", 2)});
    // Behind a header of H bytes, the second of two equally long meshes starts at half the file
    // size plus H / 2, so 16 fits a 32-byte header. Both meshes must stay the same length, or the
    // 9 lands in another field.
    PatchInt32(damaged, damaged.size() / 2 + 16 + kMdl2UvSetCount, 9);
    Write("damaged.mdl", damaged);
    Write("other.mdl", "MDL3 and more bytes than a header needs.");
    Write("bad.x", "xof 0302txt 0032\nFrame A {\n");
    // This model is sound; the failure has to come from the unknown word in its material file.
    Write("ok.mdl", WriteMdl2({Upright("a", "glass", 0)}));
    Write("ok.mat", "glass shine\n");
    ExpectFailures({
        {"data\\missing.mdl", "\"data\\missing.mdl\": cannot open the file"},
        {"data\\missing.x", "\"data\\missing.x\": cannot open the file"},
        {"data\\other.mdl", "\"data\\other.mdl\": not an MDL2 file"},
        {"data\\damaged.mdl", "\"data\\damaged.mdl\": mesh 2 of 2: 9 texture-coordinate sets (at most 4)"},
        {"data\\bad.x", "\"data\\bad.x\": line"},
        {"data\\ok.mdl", "unknown parameter \"shine\"\nfile \"data\\ok.mat\", line 1"},
    });
}

}  // namespace
