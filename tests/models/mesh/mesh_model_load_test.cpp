// Loading of static models: the MDL2 fields and frame, the checks on damaged files, the .x path,
// textures by mesh name and the ".mat" material files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/textures/texture_manager.h"
#include "support/data_folder.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "models/mesh_model_test_util.h"
#include "models/mesh/mesh_model.h"
#include "platform/path_resolver.h"
#include "x_file_writer.h"

namespace {

#define EXPECT_VEC(v, ex, ey, ez)    \
    do {                             \
        EXPECT_FLOAT_EQ((v).x, (ex)); \
        EXPECT_FLOAT_EQ((v).y, (ey)); \
        EXPECT_FLOAT_EQ((v).z, (ez)); \
    } while (0)

class MeshModelRead : public testing::Test {
protected:
    void SetUp() override { InitMathTables(); }  // normals are scaled with the table square root
};

// An 8 x 8 texture file.
std::string SmallTga() { return WriteTga32(8, 8, std::vector<uint32_t>(64, 0xFF808080u)); }

TEST_F(MeshModelRead, FieldsComeInTheProgramsFrameAndTheChainRunsBackwards) {
    Mdl2MeshDesc first;
    first.texture = "rock";
    first.material = "stone";
    first.box = std::array<float, 6>{4, 5, 6, 1, 2, 3};  // corners in any order
    first.frames = 2;
    first.positions = {1, 2, 3, 0, 0, 0, 9, 9, 9, 9, 9, 9};  // two vertices, two frames
    first.normals = {0, 0, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0};
    first.uvSets = {{0.25f, 0.5f, 1, 1}, {7, 7, 7, 7}};
    first.colours = {0x80112233u, 0xFF445566u};
    first.indices = {0x00010001u, 0xFFFF0000u, 0x00000001u};  // only the low 16 bits count
    const Mdl2MeshDesc second = Upright("moss", "", 10);

    MeshModel model;
    bool ok = false;
    ReadModel(model, WriteMdl2({first, second}), &ok);
    ASSERT_TRUE(ok) << model.error;
    EXPECT_EQ(model.meshCount, 2);
    const std::vector<const Mesh*> chain = Chain(model);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_STREQ(chain[0]->textureName, "moss");  // the last mesh of the file comes first
    const Mesh& m = *chain[1];
    EXPECT_STREQ(m.textureName, "rock");
    EXPECT_STREQ(m.materialName, "stone");
    EXPECT_VEC(m.boxMin, 1, 3, -5);  // (x, z, -y), each pair sorted
    EXPECT_VEC(m.boxMax, 4, 6, -2);
    EXPECT_EQ(m.vertexCount, 2);
    EXPECT_EQ(m.frameCount, 2);
    EXPECT_EQ(m.uvSetCount, 2);
    ASSERT_EQ(m.positions.size(), 4u);
    EXPECT_VEC(m.positions[0], 1, 3, -2);
    EXPECT_VEC(m.positions[2], 9, 9, -9);  // later frames are kept as read
    EXPECT_VEC(m.normals[0], 0, 1, 0);     // frame 0 made unit length
    EXPECT_VEC(m.normals[1], 1, 0, 0);
    EXPECT_EQ(m.uvSets[1], (std::vector<float>{7, 7, 7, 7}));
    EXPECT_EQ(m.colours, (std::vector<uint32_t>{0x80112233u, 0xFF445566u}));
    EXPECT_EQ(m.indices, (std::vector<uint16_t>{1, 0, 1}));
    // The model box is the union of the mesh boxes.
    EXPECT_VEC(model.boxMin, 1, 0, -5);
    EXPECT_VEC(model.boxMax, 11, 6, 0);
}

TEST_F(MeshModelRead, NameBlockGivesTextureAndMaterial) {
    struct Case {
        std::string texture, material;
        const char* expectedMaterial;  // null: none
    };
    const std::string long62(62, 'a'), long64(64, 'b');
    const Case cases[] = {
        {"rock", "stone", "stone"},
        {"plain", "", ""},
        {std::string(61, 'c'), "x", "x"},  // one character of material still fits
        {long62, "lost", nullptr},
        {long64, "", nullptr},  // no terminator in the file: the name still ends
    };
    for (const Case& c : cases) {
        Mdl2MeshDesc mesh = Upright("", "", 0);
        mesh.texture = c.texture;
        mesh.material = c.material;
        MeshModel model;
        ReadModel(model, WriteMdl2({mesh}));
        ASSERT_NE(model.meshes, nullptr);
        EXPECT_EQ(model.meshes->textureName, c.texture.substr(0, 64));
        if (c.expectedMaterial)
            EXPECT_STREQ(model.meshes->materialName, c.expectedMaterial) << c.texture;
        else
            EXPECT_EQ(model.meshes->materialName, nullptr) << c.texture;
    }
}

TEST_F(MeshModelRead, MeshCountZeroReadsOneMesh) {
    MeshModel model;
    bool ok = false;
    ReadModel(model, WriteMdl2({Upright("a", "", 0)}, 0), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(model.meshCount, 1);
}

// A damaged second mesh fails the read; the first mesh stays, the model box is the first mesh's.
TEST_F(MeshModelRead, CountsAreCheckedAgainstTheFile) {
    struct Case {
        const char* what;
        size_t field;  // count field of the second mesh
        int32_t value;
        const char* error;
    };
    const Case cases[] = {
        {"five texture-coordinate sets", kMdl2UvSetCount, 5, "5 texture-coordinate sets (at most 4)"},
        {"no frame", kMdl2FrameCount, 0, "no position frame"},
        {"more vertices than bytes", kMdl2VertexCount, 0x7FFFFFFF, "do not fit the file"},
        {"more frames than bytes", kMdl2FrameCount, 0x7FFFFFFF, "do not fit the file"},
        {"more indices than bytes", kMdl2IndexCount, 1000, "do not fit the file"},
        {"negative indices", kMdl2IndexCount, -3, "negative vertex or index count"},
    };
    const std::string good = WriteMdl2({Upright("good", "", 0)});
    const size_t second = good.size();
    for (const Case& c : cases) {
        std::string bytes = WriteMdl2({Upright("good", "", 0), Upright("bad", "", 5)});
        PatchInt32(bytes, c.field + second, c.value);
        MeshModel model;
        bool ok = true;
        ReadModel(model, bytes, &ok);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(model.meshCount, 1) << c.what;
        ASSERT_NE(model.meshes, nullptr);
        EXPECT_STREQ(model.meshes->textureName, "good");
        EXPECT_EQ(model.meshes->next, nullptr);
        EXPECT_NE(model.error.find("mesh 2 of 2: "), std::string::npos) << model.error;
        EXPECT_NE(model.error.find(c.error), std::string::npos) << model.error;
        EXPECT_FLOAT_EQ(model.boxMax.x, 1.0f) << c.what;
    }

    // A file cut inside its first mesh has no meshes and the zero box; another magic reads nothing.
    const std::string whole = WriteMdl2({Upright("a", "", 0)});
    MeshModel cut;
    bool ok = true;
    ReadModel(cut, whole.substr(0, whole.size() - 2), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(cut.meshes, nullptr);
    EXPECT_VEC(cut.boxMin, 0, 0, 0);
    EXPECT_VEC(cut.boxMax, 0, 0, 0);
    std::string other = whole;
    other[3] = '3';
    MeshModel wrongMagic;
    ReadModel(wrongMagic, other, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(wrongMagic.meshes, nullptr);
    EXPECT_EQ(wrongMagic.error, "not an MDL2 file");
}

TEST_F(MeshModelRead, TrianglesNamingMissingVerticesAreDropped) {
    Mdl2MeshDesc mesh = MeshOf("a", "", {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}});
    mesh.indices = {0, 1, 2, 0, 1, 3, 2, 1, 0, 0x10000, 1, 2, 1, 2};  // 3 and the last pair do not make triangles
    MeshModel model;
    bool ok = false;
    ReadModel(model, WriteMdl2({mesh}), &ok);
    EXPECT_TRUE(ok);
    ASSERT_NE(model.meshes, nullptr);
    // 0x10000 keeps its low 16 bits, 0: a vertex the mesh has.
    EXPECT_EQ(model.meshes->indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 0, 0, 1, 2}));
    EXPECT_EQ(model.meshes->indexCount, 9);
}

class MeshModelFiles : public testing::Test {
protected:
    void SetUp() override { InitMathTables(); }
    void TearDown() override { textureManager.Clear(); }
    DataFolder folder;
};

TEST_F(MeshModelFiles, LoadKeepsThePathAndReportsDamage) {
    MeshModel missing;
    EXPECT_FALSE(missing.Load("data\\models\\none.mdl"));
    EXPECT_EQ(missing.fileName, "data\\models\\none.mdl");
    EXPECT_EQ(missing.meshes, nullptr);
    EXPECT_EQ(missing.error, "cannot open the file");

    std::string bytes = WriteMdl2({Upright("a", "", 0), Upright("b", "", 2)});
    bytes.resize(bytes.size() - 1);
    folder.Write("data\\models\\cut.mdl", bytes);
    MeshModel cut;
    EXPECT_TRUE(cut.Load("data\\Models\\CUT.mdl"));  // the answer does not tell damage
    EXPECT_EQ(cut.fileName, "data\\Models\\CUT.mdl");
    EXPECT_EQ(cut.meshCount, 1);
    EXPECT_EQ(cut.error, "mesh 2 of 2: 3 vertices and 3 indices do not fit the file");
    // Textures were taken for the meshes that were read.
    ASSERT_NE(cut.meshes->material.texture, nullptr);
    EXPECT_EQ(cut.meshes->material.texture->name, "data\\models\\a");
}

TEST_F(MeshModelFiles, TexturesComeFromTheModelsFolderAndStayInsideTheDataRoot) {
    folder.Write("inner\\data\\m\\wood.tga", SmallTga());
    folder.Write("escape.tga", SmallTga());
    folder.Write("inner\\data\\m\\m.mdl", WriteMdl2({Upright("wood", "w", 0), Upright("..\\..\\..\\escape", "e", 2)}));
    SetDataRoot((folder.dir / "inner").string());
    ClearPathCache();

    MeshModel model;
    ASSERT_TRUE(model.Load("data\\m\\m.mdl"));
    const std::vector<const Mesh*> chain = Chain(model);
    ASSERT_EQ(chain.size(), 2u);
    const Texture* escape = chain[0]->material.texture;
    const Texture* wood = chain[1]->material.texture;
    ASSERT_NE(wood, nullptr);
    ASSERT_NE(escape, nullptr);
    EXPECT_EQ(wood->name, "data\\m\\wood");
    EXPECT_EQ(wood->width, 8);  // loaded with the model
    EXPECT_EQ(wood->refCount, 1);
    // A name that climbs out of the data root reads nothing there: it is registered, not loaded.
    EXPECT_EQ(escape->width, 0);
    EXPECT_STREQ(chain[1]->material.name, "w");
}

TEST_F(MeshModelFiles, MaterialFileSetsTheFirstMeshOfEachName) {
    // Two glass meshes: the later in the file comes first in the chain and is the one named.
    folder.Write("data\\m.mdl", WriteMdl2({Upright("g1", "glass", 0), Upright("g2", "glass", 2), Upright("w", "wood", 4)}));
    folder.Write("data\\m.mat",
                 "// materials\r\n"
                 "\r\n"
                 "glass sort\n"
                 "wood twosided\n"
                 "wood blendFunc SRC_ALPHA one_minus_src_alpha\n"  // each line starts from 0
                 "Wood sort\n"                                      // names are exact
                 "metal blendFunc nothing at all\n");              // not in the model: ignored whole
    MeshModel model;
    ASSERT_TRUE(model.Load("data\\m.mdl"));
    const std::vector<const Mesh*> chain = Chain(model);
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0]->material.stateKey, 0x80560000u);  // wood
    EXPECT_EQ(chain[1]->material.stateKey, 0x40000000u);  // g2
    EXPECT_EQ(chain[2]->material.stateKey, 0u);           // g1 is not in the list
    ASSERT_EQ(model.materials.size(), 2u);
    EXPECT_STREQ(model.materials[0]->name, "glass");
    EXPECT_STREQ(model.materials[1]->name, "wood");
}

TEST_F(MeshModelFiles, MaterialLineResetsTheKeyFirst) {
    struct Case {
        const char* line;
        uint32_t key;
    };
    const Case cases[] = {
        {"glass blendFunc one zero", 0u},
        {"glass blendFunc src_alpha one_minus_src_alpha", 0x80560000u},
        {"glass \"twosided\" sort // comment", 0x40000002u},
        {"glass", 0u},
    };
    folder.Write("data\\m.mdl", WriteMdl2({Upright("g", "glass", 0)}));
    for (const Case& c : cases) {
        folder.Write("data\\m.mat", std::string("glass sort twosided blendFunc one one\n") + c.line + "\n");
        MeshModel model;
        ASSERT_TRUE(model.Load("data\\m.mdl"));
        EXPECT_EQ(model.meshes->material.stateKey, c.key) << c.line;
    }
    // Without a material file every key stays 0.
    std::filesystem::remove(folder.dir / "data" / "m.mat");
    ClearPathCache();
    MeshModel plain;
    plain.Load("data\\m.mdl");
    EXPECT_EQ(plain.meshes->material.stateKey, 0u);
}

TEST_F(MeshModelFiles, BadMaterialOptionsAreFatalNamingFileAndLine) {
    struct Case {
        const char* line;
        std::string message;
    };
    const std::string where = "\nfile \"data\\m.mat\", line 2";
    const Case cases[] = {
        {"glass blendFunc", "LoadMataterials() : missing parameter for \"blendFunc\" keyword" + where},
        {"glass blendFunc one", "LoadMataterials() : missing parameter for \"blendFunc\" keyword" + where},
        {"glass blendFunc glow zero", "LoadMataterials() : unknown blend mode \"glow\"" + where},
        {"glass blendFunc one dark", "LoadMataterials() : unknown blend mode \"dark\"" + where},
        {"glass shiny", "LoadMataterials() : unknown parameter \"shiny\"" + where},
    };
    folder.Write("data\\m.mdl", WriteMdl2({Upright("g", "glass", 0)}));
    for (const Case& c : cases) {
        folder.Write("data\\m.mat", std::string("// first line\n") + c.line + "\n");
        MeshModel model;
        try {
            model.Load("data\\m.mdl");
            ADD_FAILURE() << "no error for " << c.line;
        } catch (const Exception& e) {
            EXPECT_EQ(e.code, Exception::Error);
            EXPECT_EQ(std::string(e.text), c.message);
        }
    }
}

TEST_F(MeshModelFiles, XFilesGiveTheSiblingMeshesOfTheFirstNodeWithGeometry) {
    auto mesh = [](const char* name, float x0, const char* texture) {
        XMeshDesc m;
        m.name = name;
        m.positions = {x0, 0, 0, x0 + 100, 0, 0, x0, 200, 300};
        m.normals = {0, 1, 0, 0, 1, 0, 0, 0, 1};
        m.texCoords = {0.25f, 0.5f, 1, 0, 0, 1};
        m.faces = {3, 0, 1, 2};
        XMaterialDesc material;
        material.texture = texture;
        m.materials = {material};
        return m;
    };
    XFileWriter writer(XFileWriter::Form::Text);
    writer.BeginObject("Frame", "Empty");  // no geometry: the walk goes down into it
    writer.BeginObject("Frame", "Holder");
    WriteXMesh(writer, mesh("First", 0, "bark.tga"));
    writer.BeginObject("Frame", "Child");  // a child of a walked node is not visited
    WriteXMesh(writer, mesh("Hidden", 50, "hidden.tga"));
    writer.EndObject();
    writer.EndObject();
    writer.BeginObject("Frame", "Sibling");  // nor a sibling further up
    WriteXMesh(writer, mesh("Far", 70, "far.tga"));
    writer.EndObject();
    writer.EndObject();
    writer.BeginObject("Frame", "Top");
    writer.EndObject();
    folder.Write("data\\tree.x", writer.Finish());

    MeshModel model;
    ASSERT_TRUE(model.LoadX("data\\tree.x"));
    EXPECT_EQ(model.error, "");
    EXPECT_EQ(model.fileName, "data\\tree.x");
    // The root's first child is "Empty", whose first child "Holder" holds "First" then "Child".
    const std::vector<const Mesh*> chain = Chain(model);
    ASSERT_EQ(chain.size(), 1u);
    const Mesh& m = *chain[0];
    EXPECT_STREQ(m.textureName, "bark");
    EXPECT_STREQ(m.materialName, "");
    ASSERT_EQ(m.vertexCount, 3);
    EXPECT_VEC(m.positions[2], 0, 3, 2);  // (0.01 x, 0.01 z, 0.01 y)
    EXPECT_VEC(m.normals[2], 0, 1, 0);    // (nx, nz, ny)
    EXPECT_EQ(m.uvSets[0][0], 0.25f);
    EXPECT_EQ(m.uvSets[0][1], 0.5f);
    EXPECT_EQ(m.indices, (std::vector<uint16_t>{2, 1, 0}));  // winding reversed
    EXPECT_VEC(m.boxMin, 0, 0, 0);
    EXPECT_VEC(m.boxMax, 1, 3, 2);
    EXPECT_VEC(model.boxMax, 1, 3, 2);
    ASSERT_NE(m.material.texture, nullptr);
    EXPECT_EQ(m.material.texture->name, "data\\bark");
    EXPECT_TRUE(m.colours.empty());
}

TEST_F(MeshModelFiles, XFileFailures) {
    MeshModel missing;
    EXPECT_TRUE(missing.LoadX("data\\none.x"));  // empty, but no failure of the import
    EXPECT_EQ(missing.meshes, nullptr);
    EXPECT_EQ(missing.error, "cannot open the file");

    folder.Write("data\\bad.x", "xof 0302txt 0032\nFrame A {\n");
    MeshModel bad;
    EXPECT_FALSE(bad.LoadX("data\\bad.x"));
    EXPECT_EQ(bad.meshes, nullptr);
    EXPECT_EQ(bad.fileName, "data\\bad.x");
    EXPECT_NE(bad.error.find("line"), std::string::npos) << bad.error;
}

TEST_F(MeshModelFiles, UntexturedMeshesLookUpNoTexture) {
    // A coloured .x material without a texture file, and an MDL2 mesh with an empty texture name.
    XMeshDesc plain;
    plain.name = "Plain";
    plain.positions = {0, 0, 0, 100, 0, 0, 0, 200, 0};
    plain.texCoords = {0, 0, 1, 0, 0, 1};
    plain.faces = {3, 0, 1, 2};
    XMaterialDesc stone;
    stone.colour[0] = 0.55f;
    plain.materials = {stone};
    XFileWriter writer(XFileWriter::Form::Text);
    WriteXMesh(writer, plain);
    folder.Write("data\\models\\rock.x", writer.Finish());
    folder.Write("data\\models\\wood.tga", SmallTga());
    folder.Write("data\\models\\mixed.mdl", WriteMdl2({Upright("", "bare", 0), Upright("wood", "w", 2)}));

    MeshModel rock;
    ASSERT_TRUE(rock.LoadX("data\\models\\rock.x"));
    ASSERT_NE(rock.meshes, nullptr);
    EXPECT_EQ(rock.meshes->material.texture, nullptr);
    MeshModel mixed;
    ASSERT_TRUE(mixed.Load("data\\models\\mixed.mdl"));
    const std::vector<const Mesh*> chain = Chain(mixed);
    ASSERT_EQ(chain.size(), 2u);
    ASSERT_NE(chain[0]->material.texture, nullptr);
    EXPECT_EQ(chain[0]->material.texture->name, "data\\models\\wood");
    EXPECT_EQ(chain[1]->material.texture, nullptr);
    EXPECT_STREQ(chain[1]->material.name, "bare");
    // The only texture asked for is the wood: no entry names the models' folder.
    ASSERT_EQ(textureManager.registry.count, 1);
    EXPECT_EQ(textureManager.registry[0]->name, "data\\models\\wood");
}

}  // namespace
