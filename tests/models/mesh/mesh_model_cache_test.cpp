// The model cache (one model per path, letter case ignored, counted by reference, the ".x" rule) and
// the mesh model instance (its matrix, world box, duplication and release).

#include <gtest/gtest.h>

#include <string>

#include "app/textures/texture_manager.h"
#include "support/data_folder.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "models/mesh_model_test_util.h"
#include "models/mesh/mesh_model.h"
#include "models/mesh/mesh_model_cache.h"
#include "models/mesh/mesh_model_instance.h"
#include "x_file_writer.h"

namespace {

class MeshModelCacheTest : public testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        folder.Write("data\\m\\box.mdl", WriteMdl2({Upright("a", "", 0)}));
    }
    void TearDown() override {
        EXPECT_TRUE(meshModelCache.models.empty()) << "a test left models in the cache";
        textureManager.Clear();
    }
    // An .x file with one triangle.
    static std::string XTriangle() {
        XMeshDesc mesh;
        mesh.positions = {0, 0, 0, 100, 0, 0, 0, 100, 0};
        mesh.faces = {3, 0, 1, 2};
        XFileWriter writer(XFileWriter::Form::Text);
        WriteXMesh(writer, mesh);
        return writer.Finish();
    }

    DataFolder folder;
};

TEST_F(MeshModelCacheTest, OneModelPerPathWhateverTheLetterCase) {
    MeshModel* a = meshModelCache.Get("data\\m\\box.mdl");
    MeshModel* b = meshModelCache.Get("DATA\\M\\Box.MDL");
    ASSERT_EQ(a, b);
    EXPECT_EQ(a->refCount, 2);
    EXPECT_EQ(a->meshCount, 1);
    EXPECT_EQ(a->fileName, "data\\m\\box.mdl");

    // The file changes under the cache: the cached model stays until its last reference goes.
    folder.Write("data\\m\\box.mdl", WriteMdl2({Upright("a", "", 0), Upright("b", "", 2)}));
    meshModelCache.Release(a);
    EXPECT_EQ(meshModelCache.Get("data\\m\\box.mdl")->meshCount, 1);
    meshModelCache.Release(a);
    meshModelCache.Release(a);
    EXPECT_TRUE(meshModelCache.models.empty());
    MeshModel* again = meshModelCache.Get("data\\m\\box.mdl");
    EXPECT_EQ(again->meshCount, 2);  // loaded anew
    meshModelCache.Release(again);
    meshModelCache.Release(nullptr);
}

TEST_F(MeshModelCacheTest, TheXExtensionChoosesTheLoader) {
    folder.Write("data\\m\\tri.X", XTriangle());
    folder.Write("data\\m\\tri.x2", XTriangle());
    folder.Write("data\\m\\tri", XTriangle());
    struct Case {
        const char* path;
        int meshes;
        const char* error;
    };
    const Case cases[] = {
        {"data\\m\\tri.X", 1, ""},
        {"data\\m\\tri.x2", 0, "not an MDL2 file"},
        {"data\\m\\tri", 0, "not an MDL2 file"},
        {"data\\m\\gone.x", 0, "cannot open the file"},
    };
    for (const Case& c : cases) {
        MeshModel* model = meshModelCache.Get(c.path);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->meshCount, c.meshes) << c.path;
        EXPECT_EQ(model->error, c.error) << c.path;
        EXPECT_EQ(model->fileName, c.path);
        // A failed load is cached too: the second Get shares it without trying the file again.
        EXPECT_EQ(meshModelCache.Get(c.path), model);
        meshModelCache.Release(model);
        meshModelCache.Release(model);
    }
    // The models are kept sorted, so a search finds each.
    MeshModel* z = meshModelCache.Get("z");
    MeshModel* a = meshModelCache.Get("A");
    MeshModel* m = meshModelCache.Get("m");
    ASSERT_EQ(meshModelCache.models.size(), 3u);
    EXPECT_EQ(meshModelCache.models[0], a);
    EXPECT_EQ(meshModelCache.models[2], z);
    EXPECT_EQ(meshModelCache.Get("M"), m);
    for (MeshModel* model : {z, a, m, m}) meshModelCache.Release(model);
}

TEST_F(MeshModelCacheTest, ABadMaterialFileLeavesTheCacheAsItWas) {
    folder.Write("data\\m\\box.mat", "a shiny\n");
    folder.Write("data\\m\\box.mdl", WriteMdl2({Upright("t", "a", 0)}));
    EXPECT_THROW(meshModelCache.Get("data\\m\\box.mdl"), Exception);
    EXPECT_TRUE(meshModelCache.models.empty());
}

TEST_F(MeshModelCacheTest, InstancesPlaceTheirModel) {
    MeshModelInstance instance;
    instance.LoadModel("data\\m\\box.mdl");
    MeshModel* model = instance.model;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->refCount, 1);
    EXPECT_FLOAT_EQ(instance.boxMax.y, 1.0f);  // copied from the model

    model->modelScale = 2;
    instance.scale = {1, 2, 3};
    instance.position = {10, 20, 30};
    instance.angles = {0, 3.14159265f / 2, 0};  // a quarter turn about y: x becomes -z
    const Mat34* m = instance.GetMatrix();
    EXPECT_TRUE(instance.matrixValid);
    Vec3 p = {1, 1, 1};
    m->Transform(&p);
    EXPECT_NEAR(p.x, 10 + 6, 1e-3);
    EXPECT_NEAR(p.y, 20 + 4, 1e-3);
    EXPECT_NEAR(p.z, 30 - 2, 1e-3);
    // The world corners follow the matrix: the box's (1, 1, 0) corner.
    EXPECT_NEAR(instance.worldCorners[6].x, 10, 1e-3);
    EXPECT_NEAR(instance.worldCorners[6].z, 30 - 2, 1e-3);
    EXPECT_NEAR(instance.worldBox.centre.y, 20 + 2, 1e-3);

    instance.scale = {2, 2, 2};
    MeshModelInstance* copy = instance.Duplicate();
    EXPECT_EQ(model->refCount, 2);
    EXPECT_FALSE(instance.matrixValid);
    EXPECT_FALSE(copy->matrixValid);
    EXPECT_FLOAT_EQ(copy->scale.y, 2.0f);
    EXPECT_FLOAT_EQ(copy->position.z, 30.0f);
    delete copy;
    EXPECT_EQ(model->refCount, 1);

    // Setting no model: none held, the placement reset.
    instance.SetModel(nullptr);
    EXPECT_EQ(instance.model, nullptr);
    EXPECT_FLOAT_EQ(instance.scale.x, 1.0f);
    EXPECT_FLOAT_EQ(instance.position.x, 0.0f);
    EXPECT_TRUE(meshModelCache.models.empty());
}

TEST_F(MeshModelCacheTest, SettingTheHeldModelKeepsIt) {
    MeshModelInstance instance;
    instance.LoadModel("data\\m\\box.mdl");
    MeshModel* model = instance.model;
    instance.SetModel(model);
    EXPECT_EQ(instance.model, model);
    EXPECT_EQ(model->refCount, 1);
    instance.Release();
    EXPECT_EQ(instance.model, nullptr);
}

}  // namespace
