#pragma once
// Skeletal instances drawn on the Null backend: a temporary data root with the model files in
// data\models\m\, a manager, and textures loaded on the test's device so the trace names them.

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/draw/draw_colours.h"
#include "app/textures/texture_manager.h"
#include "demo_models.h"
#include "support/data_folder.h"
#include "mdl2_writer.h"
#include "mesh_test_util.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/skeletal_model.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "skeletal_fixture.h"

class SkeletalSceneTest : public MeshTest {
protected:
    void SetUp() override {
        MeshTest::SetUp();
        textureManager.device = &d;
        vertexColour = 0xFFFFFFFFu;
    }
    void TearDown() override {
        instances.clear();  // the models give their textures back first
        textureManager.Clear();
        textureManager.device = nullptr;
        vertexColour = 0xFFFFFFFFu;
        MeshTest::TearDown();
    }

    std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        return Put(name, std::string(bytes.begin(), bytes.end()));
    }
    std::string Put(const std::string& name, const std::string& bytes) {
        const std::string path = "data\\models\\m\\" + name;
        data.Write(path, bytes);
        return path;
    }
    // An instance of the definition text; kept until the test ends.
    SkeletalModelInstance* Make(const std::string& text, const std::string& name = "m.mdl") {
        std::string error;
        instances.push_back(manager.CreateInstance(Put(name, text), &error));
        EXPECT_NE(instances.back(), nullptr) << error;
        return instances.back().get();
    }
    // A four-bone chain with three submeshes over 2, 3 and 4 bones (4, 6 and 8 vertices), each with
    // a texture of its own; the second one's material blends. extra is added to the definition.
    SkeletalModelInstance* ThreeParts(const std::string& extra = "", const std::string& name = "three.mdl") {
        using namespace skeletal_fixture;
        Put("body.csf", SkeletonBytes(4));
        Put("three.cmf", ChainsBytes({2, 3, 4}));
        for (const char* texture : {"a.tga", "b.tga", "c.tga"}) Put(texture, WriteTga32(2, 2, {0, 0, 0, 0}));
        return Make("(skeleton body.csf) (mesh three.cmf [a.tga] [b.tga blendFunc one one] [c.tga]) " + extra, name);
    }
    // The texture of the instance's material (0, 1, 2 ...).
    Texture* MaterialTexture(SkeletalModelInstance* instance, int material) {
        return instance->skeletalModel->core->MapWord(material, 0)->texture->texture;
    }
    std::string DrawLine(int vertices, int indices, const Texture* texture) const {
        char line[160];
        std::snprintf(line, sizeof line, "draw type=4 fvf=0x%x vertices=%d indices=%d texture0=%u", kSharedVertexFormat,
                      vertices, indices, texture ? TraceId(texture) : 0u);
        return line;
    }

    // The demo worm and club as a game reads them: their committed definitions and the files the
    // model generator makes.
    void WriteWormAndClub() {
        const std::filesystem::path repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
        for (const char* mdl : {"data/models/demo/worm/worm.mdl", "data/models/demo/club/club.mdl"}) {
            std::ifstream in(repository / mdl, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            data.Write(mdl, text.str());
        }
        for (const DemoModel& model : DemoModels()) {
            const std::string path = model.path;
            if (path.find("worm/") != std::string::npos || path.find("club/") != std::string::npos)
                data.Write("data/" + path, model.make());
        }
    }

    DataFolder data;
    SkeletalModelManager manager;
    std::vector<std::unique_ptr<SkeletalModelInstance>> instances;
};
