// A building's floor texture as it is drawn: the member's floor mesh draws with the level's texture
// in place of its own, the other meshes keep theirs, and a texture taken off draws no more.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/texture_test_util.h"
#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "level/building.h"
#include "level/group_member_link.h"
#include "models/placed/animated_model.h"
#include "models/placed/placed_model.h"
#include "models/mesh/sub_mesh.h"
#include "support/data_folder.h"
#include "support/draw_test_util.h"

namespace {

class BuildingFloorDrawTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        textureManager.device = nd.device.get();
    }
    void TearDown() override {
        textureManager.Clear();
        textureManager.device = nullptr;
        DrawTest::TearDown();
    }
    // The texture handle of each draw of the trace, in order.
    std::vector<std::string> DrawnTextures() const {
        std::vector<std::string> out;
        for (const std::string& line : Draws()) out.push_back(line.substr(line.find("texture0=") + 9));
        return out;
    }

    DataFolder data;
};

TEST_F(BuildingFloorDrawTest, TheFloorMeshDrawsTheLevelsTextureAndOnlyWhileItIsLaid) {
    data.Write("txr\\stone.tga", TgaFile(8, 4));
    data.Write("txr\\wall.tga", TgaFile(4, 4));
    Texture* wall = textureManager.GetTexture(0, "txr\\wall");
    ASSERT_NE(wall, nullptr);
    LoadPendingTextures();
    Texture white;
    white.name = "txr\\white";
    TextureRef holders[2];
    holders[0].texture = wall;
    holders[1].texture = &white;  // the floor mesh: unnamed, textured white

    PlacedModel model;
    model.instance = std::make_unique<AnimatedModel>();
    for (const TextureRef& holder : holders) {
        SubMesh* piece = model.instance->AppendSubMesh(3);
        piece->vertices[1] = {1, 0, 0, 0, 1, 0, 0, 0, 0};
        piece->vertices[2] = {0, 0, 1, 0, 1, 0, 0, 0, 0};
        const uint16_t indices[3] = {0, 1, 2};
        piece->SetIndices(indices, 3);
        piece->SetMaterial(holder);
    }
    Building building;
    building.scale = {1, 1, 1};
    auto* level = new BuildingLevel(&building);
    building.levels.push_back(level);
    auto* link = new GroupMemberLink;
    link->Bind(&model, &building, level);
    level->links.push_back(link);
    building.RenumberLevels();

    const std::string wallHandle = std::to_string(wall->handle);
    const std::string whiteHandle = std::to_string(white.handle);
    level->SetFloorTexture("txr\\stone", 0, 0);
    ASSERT_NE(level->floorTexture, nullptr);
    const std::string stoneHandle = std::to_string(level->floorTexture->handle);
    ASSERT_NE(stoneHandle, whiteHandle);
    ASSERT_NE(wallHandle, whiteHandle);
    struct Case {
        const char* what;
        bool laid;
        std::vector<std::string> textures;  // the chain draws its last piece (the floor) first
    };
    const Case cases[] = {
        {"laid", true, {stoneHandle, wallHandle}},
        {"taken off", false, {whiteHandle, wallHandle}},
    };
    for (const Case& c : cases) {
        if (!c.laid) level->SetFloorTexture(nullptr, 0, 0);
        nd.backend->trace.clear();
        model.Render(1, 0, 0, 0);
        EXPECT_EQ(DrawnTextures(), c.textures) << c.what;
    }
    building.ClearAllMembers();
    textureManager.ReleaseTexture(wall);
}

}  // namespace
