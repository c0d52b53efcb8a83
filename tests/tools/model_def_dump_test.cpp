// datatool model-def-dump: the JSON form of a model definition file, and its failures.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "datatool.h"
#include "datatool_run.h"
#include "demo_models.h"
#include "datatool_fixture.h"
#include "mdl2_writer.h"
#include "models/mesh_model_test_util.h"

namespace {
// Checks the JSON that datatool model-def-dump prints for a model definition file, from top-level
// definitions down to sub-meshes, materials, rigs and sub-models. The first test writes a
// definition that uses many keys at once and compares the whole line; the second checks that parse
// errors name file and line. The last loads the committed demo definitions over generated models,
// then runs mdl-dump on the door's skeleton in the same data root to see that the bones named by
// the rigs exist.
class ModelDefDumpCommand : public DatatoolDataTest {
protected:
    ModelDefDumpCommand() : DatatoolDataTest("model-def-dump") {}
};

TEST_F(ModelDefDumpCommand, PrintsEveryDefinitionWithItsSetsRigAndSubModels) {
    // The key frames f0 to f2 are written because the rig's animation opens them through the
    // pattern f%d. Tree.MDL, door.anim, plain and the bark texture are left out on purpose of the
    // data: the dump prints such paths without needing the files, and standard error stays empty.
    for (int i = 0; i < 3; ++i) Write("m/f" + std::to_string(i) + ".mdl", WriteMdl2({Upright("t", "", static_cast<float>(i))}));
    Write("m/t.tga", WriteTga32(1, 1, {0xFFFFFFFFu}));  // the key frames' texture
    Write("m/tree.model", R"((model data\m\Tree.MDL (size auto 1 3) (transparent 5) (color 1 0.5 0) (paths 0 3)
    (shadowTolerance 0.5) (realTimeLights 1) (shadow 0) (build WALL) (onObstructView [FAST] ALPHA 40 120) (rotToCam)
    (time DAY NIGHT) (camCollide UP) (groundType WOOD) (area -1)
    [(paChuck top) (invChuck 1) (anim sway (frames data\m\f%d.mdl 3) (frameRate 4) (updateBox 1) (sound 0.25 a.wav))]
    (subMesh 1 (noLight) (color 80FF0000)
        (mat bark 1 (txr data\m\bark)) (mat "le\"af" (txrAnim data\m\leaf%02d 0 2 [0.5 0.25]) (moveUV 0.5 0)))
    (model data\m\door.anim (onObstructView MODEL data\m\low.mdl) [(aChuck hinge)]))
(model data\m\plain (collide CAM MISSILE)))");
    std::string out, err;
    ASSERT_EQ(Run({"data\\m\\tree.model"}, out, err), 0) << err;
    EXPECT_EQ(err, "");
    // One line; the sub-model inherits what stood when its key was read, not the paths, collide
    // flags, obstruct settings or rig.
    EXPECT_EQ(out, std::string(R"JSON({"name":"data\\m\\tree.model","totalWeight":200,"definitions":[{"index":0,"kind":1,"path":"data\\m\\tree.mdl","weight":100,"scale":[50,150],"overrideFlags":"0x00000017","collisionMask":9,"shadowTolerance":0.5,"colour":"0xFFFF7F00","realTimeLights":true,"shadow":false,"build":1,"obstructFlags":33,"obstructValue":[40,120],"rotToCam":true,"time":10,"camCollide":2,"collide":4,"groundType":8,"area":-1,"rig":{"parentBone":"top","mirror":true,"ownBone":null,"animations":[{"name":"sway","frames":3,"frameTime":0.25,"duration":0.5,"updateBox":true,"events":1}]},"subMeshes":[{"index":1,"overrideFlags":"0x00000C17","colour":"0x80FF0000","default":"bark","materials":[{"name":"bark","overrideFlags":"0x00000C17","colour":"0x00000000","txr":"data\\m\\bark","txrAnim":null,"moveUV":null},{"name":"le\"af","overrideFlags":"0x00000C17","colour":"0x00000000","txr":null,"txrAnim":{"pattern":"data\\m\\leaf%02d","first":0,"last":2,"times":[0.5,0.25,0.25]},"moveUV":[0.5,0]}]}],"subModels":[{"index":0,"kind":2,"path":"data\\m\\door.anim","weight":100,"scale":[50,150],"overrideFlags":"0x00000017","collisionMask":0,"shadowTolerance":0.5,"colour":"0xFFFF7F00","realTimeLights":true,"shadow":false,"build":1,"obstructFlags":2,"obstructValue":"data\\m\\low.mdl","rotToCam":false,"time":10,"camCollide":2,"collide":0,"groundType":8,"area":-1,"rig":{"parentBone":null,"mirror":false,"ownBone":"hinge","animations":[]},"subMeshes":[],"subModels":[]}]},{"index":1,"kind":0,"path":"data\\m\\plain","weight":100,"scale":[50,50],"overrideFlags":"0x00000000","collisionMask":0,"shadowTolerance":1,"colour":"0x00000000","realTimeLights":false,"shadow":true,"build":0,"obstructFlags":0,"obstructValue":null,"rotToCam":false,"time":0,"camCollide":0,"collide":12,"groundType":0,"area":-1,"rig":null,"subMeshes":[],"subModels":[]}]})JSON") + "\n");
}

TEST_F(ModelDefDumpCommand, FailuresExitTwoNamingTheFile) {
    // The txrAnim without arguments stands on the third line, which is the line number the parser
    // has to report.
    Write("m/short.model", "(model data\\m\\a.mdl\n (subMesh 0\n  (mat a (txrAnim))))");
    ExpectFailures({
        {"data\\m\\missing.model", "datatool model-def-dump: \"data\\m\\missing.model\": cannot open the file\n"},
        {"data\\m\\short.model", "Plik: data\\m\\short.model"},
        {"data\\m\\short.model", "Linia: 3\n"},
    });
}

// The committed tree.model, door.model and door.anim over the files the build generates: both load,
// and the bones the door's rigs name are bones of its skeleton.
TEST_F(ModelDefDumpCommand, DemoDefinitionsLoadOverTheGeneratedModels) {
    // The committed files are found from the test data directory, two levels below the
    // repository's root, and copied into the fixture's own tree.
    const std::filesystem::path repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
    for (const char* name : {"tree.model", "door.model", "door/door.anim"}) {
        std::ifstream in(repository / "data/models/demo" / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        Write(std::string("models/demo/") + name, text.str());
    }
    for (const DemoModel& model : DemoModels()) {
        const std::string path = model.path;
        // Takes just the generated files that the tree and door definitions need; the slashes in
        // the patterns match whole directory names.
        if (path.find("/tree/") != std::string::npos || path.find("/door/") != std::string::npos ||
            path.find("/crate") != std::string::npos || path.find("/lockbox") != std::string::npos)
            Write(path, model.make());
    }
    std::string out, err;
    ASSERT_EQ(Run({"data\\models\\demo\\tree.model"}, out, err), 0) << err;
    EXPECT_EQ(err, "");
    for (const char* part : {"\"totalWeight\":200", "\"frames\":3", "\"events\":1", "\"default\":\"shimmer\"",
                             "\"pattern\":\"data\\\\models\\\\demo\\\\tree\\\\tree_leaves%02d\",\"first\":0,\"last\":3"})
        EXPECT_NE(out.find(part), std::string::npos) << part << " in " << out;

    ASSERT_EQ(Run({"data\\models\\demo\\door.model"}, out, err), 0) << err;
    for (const char* part : {"\"kind\":2", "\"ownBone\":\"door_0\"", "\"parentBone\":\"door_1\""})
        EXPECT_NE(out.find(part), std::string::npos) << part << " in " << out;
    // The dump above shows bone names as text from the definition. This run loads the skeleton
    // itself, so door_0 and door_1 must be real bones, and it relies on the files already written
    // under root.
    ASSERT_EQ(RunSubcommand(root, "mdl-dump", {"--play", "idle", "--time", "1", "data\\models\\demo\\door\\door.anim"},
                            out, err),
              0)
        << err;
    // The event's time 0.1 is held as a float and printed with nine significant digits, which
    // gives 0.100000001.
    for (const char* part : {"{\"name\":\"door_0\"", "{\"name\":\"door_1\"", "\"due\":[{\"time\":0.100000001"})
        EXPECT_NE(out.find(part), std::string::npos) << part << " in " << out;
}

}  // namespace
