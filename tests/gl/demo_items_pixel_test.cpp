// The demo's items lying on the ground, and its torch and barrel standing, drawn on headless GL one at
// a time from the play camera's distance: each shows a patch of the screen big enough to be seen and
// clicked and no bigger than the thing is, painted in its own colour (a red and a blue potion told
// apart, the torch's flame seen), and its faces wind outward, so the game's culling leaves the same
// picture as none.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "app/textures/tga_file_writer.h"
#include "characters/objects/dynamic_object.h"
#include "demo_location_gl.h"
#include "demo_models.h"
#include "foundation/images/image_desc.h"
#include "fx/core/effect_library.h"
#include "game/session/game_session.h"
#include "items/item.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_manager.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "platform/render/render_types.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"

namespace {

// The game's view: 90 degrees across, the camera some 290 units from what it looks at, from above
// at 45 degrees.
constexpr int kItemsWidth = 640, kItemsHeight = 480;
constexpr float kCameraDistance = 290.0f;
// Magenta is in no item's paint.
constexpr uint32_t kGroundColour = 0xFFFF00FFu;

class DemoItemsGl : public DemoLocationGlTest {
protected:
    DemoItemsGl() : DemoLocationGlTest(kItemsWidth, kItemsHeight) {}

    void SetUp() override {
        DemoLocationGlTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterCharacterKinds();
        RegisterItemKinds();
        RegisterMagicKinds();
        world->dynamicObjects->SetGrid(4, 4);
    }
    void TearDown() override {
        world.reset();
        PrototypeCache::ClearAll();
        effectLibrary.Clear();
        DemoLocationGlTest::TearDown();
    }

    // The object alone on the cleared screen, seen from the play camera, unlit: the texels' own
    // colours. cull: as the game draws models, or no culling.
    std::vector<uint32_t> Draw(DynamicObject& object, bool cull, const std::string& name) {
        RenderDevice& d = *device;
        d.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kGroundColour, 1.0f, 0);
        const float side = kCameraDistance / std::sqrt(2.0f);
        ApplyPerspective(d, Vec3{0, side, -side}, Vec3{0, -1, 1}, 90, static_cast<float>(kItemsHeight) / kItemsWidth, 1,
                         1000, 0, 0, kItemsWidth, kItemsHeight, kItemsWidth, kItemsHeight);
        d.SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
        d.SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
        d.SetRenderState(D3DRENDERSTATE_CULLMODE, cull ? D3DCULL_CW : D3DCULL_NONE);
        object.Render(63, 0, 0, 0);
        std::vector<uint32_t> pixels;
        ImageDesc picture;
        if (!d.LockBackBuffer(picture, 0)) return pixels;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                uint32_t c;
                std::memcpy(&c, picture.levels[0].data + static_cast<size_t>(y) * picture.levels[0].pitch + x * 4, 4);
                pixels.push_back(c | 0xFF000000u);
            }
        d.UnlockBackBuffer();
        // VELTOR_ITEMS_FRAME names a folder for a person to look at what the test saw.
        if (const char* folder = std::getenv("VELTOR_ITEMS_FRAME"); folder && cull) {
            ImageDesc frame;
            if (d.LockBackBuffer(frame, 0)) {
                WriteTgaFile((std::string(folder) + "/" + name + ".tga").c_str(), frame);
                d.UnlockBackBuffer();
            }
        }
        return pixels;
    }

    SkeletalModelManager models;
    ScopedValue<SkeletalModelManager*> modelsInUse{skeletalModelManager, &models};
    std::unique_ptr<Location> world = std::make_unique<Location>();  // its objects go before the textures
    ScopedValue<int32_t> noTemplates{gameSession.useDynTemplates, 0};
    ScopedValue<double> frameStep{frameTime, 0.0};
    ScopedValue<int> evenFrame{frameCounter, 0};
};

TEST_F(DemoItemsGl, EachItemAndStandingObjectShowsInItsOwnColours) {
    const struct {
        const char* path;
        uint32_t paint;         // the colour most of its pixels show
        int leastPixels;        // at 640 x 480, 1.1 pixels a unit: about half of what each shows
        int mostPixels = 4000;  // not a shape of many times its size
        uint32_t also = 0;      // a second colour that shows too
    } cases[] = {
        {"data\\items\\gold.item", kItemPaintGold, 80},
        {"data\\items\\demo\\coin.item", kItemPaintGold, 80},
        {"data\\items\\ring.item", kItemPaintCopper, 60},
        {"data\\items\\medkit.item", kItemPaintRedPotion, 90},
        {"data\\items\\manakit.item", kItemPaintBluePotion, 90},
        {"data\\items\\stone.item", kItemPaintStone, 80},
        {"data\\items\\weapons\\sword.weapon", kItemPaintSteel, 30},
        {"data\\items\\weapons\\bow.weapon", kItemPaintWood, 45},
        {"data\\items\\weapons\\pistol.weapon", kItemPaintMetal, 40},
        {"data\\items\\weapons\\staff.weapon", kItemPaintWood, 45},
        {"data\\items\\magic\\scroll_heal.magicitem", kItemPaintParchment, 40},
        {"data\\items\\magic\\book_fireball.magicitem", kItemPaintRedPotion, 65},
        {"data\\items\\magic\\demon_imp.magicitem", kItemPaintDemon, 55},
        {"data\\items\\weapons\\ember_blade.weapon", kItemPaintEmber, 30},
        {"data\\items\\weapons\\mace.weapon", kItemPaintWood, 20, 4000, 0xFF34363Cu},
        {"data\\items\\weapons\\oak_staff.weapon", kObjectPaintStave, 45, 4000, kItemPaintGreenGem},
        {"data\\items\\armour\\leather.item", kItemPaintLeather, 150},
        {"data\\items\\armour\\chain_mail.item", kItemPaintChain, 150},
        {"data\\items\\armour\\helmet.item", kItemPaintSteel, 100},
        {"data\\items\\armour\\tower_shield.item", kItemPaintShieldRed, 150, 4000, kItemPaintGold},
        {"data\\items\\silver_ring.item", kItemPaintSilver, 60},
        {"data\\items\\gold_ring.item", kItemPaintGold, 60},
        {"data\\dynamic\\torch.dynamic", kItemPaintWood, 40, 400, kObjectPaintFlame},
        {"data\\objects\\barrel.todestroy", kObjectPaintStave, 80, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        DynamicObject* object = world->dynamicObjects->CreateAndAdd(c.path, true);
        ASSERT_NE(object, nullptr);
        if (std::string(c.path).starts_with("data\\items\\")) {
            ASSERT_NE(dynamic_cast<Item*>(object), nullptr);
        }
        object->PlaceAt(nullptr, nullptr, Vec3{0, 0, 0});
        std::string name = c.path;
        name = name.substr(name.rfind('\\') + 1);
        const std::vector<uint32_t> culled = Draw(*object, true, name);
        const std::vector<uint32_t> whole = Draw(*object, false, name);
        ASSERT_EQ(culled.size(), static_cast<size_t>(kItemsWidth * kItemsHeight));
        int culledAway = 0;
        for (size_t i = 0; i < culled.size() && i < whole.size(); ++i) culledAway += culled[i] != whole[i];
        EXPECT_EQ(culledAway, 0) << "pixels lost to culling: faces wound inward";
        std::map<uint32_t, int> counts;
        int shown = 0;
        for (uint32_t pixel : culled)
            if (pixel != kGroundColour) ++shown, ++counts[pixel];
        EXPECT_GE(shown, c.leastPixels) << "too small to see or click from the play camera";
        EXPECT_LE(shown, c.mostPixels) << "far larger than it is";
        if (c.also != 0) {
            EXPECT_GE(counts[c.also], 10) << std::hex << "no " << c.also << " shows";
        }
        uint32_t most = 0;
        int mostCount = 0;
        for (const auto& [colour, count] : counts)
            if (count > mostCount) most = colour, mostCount = count;
        EXPECT_EQ(most, c.paint) << std::hex << "most pixels show " << most;
        world->dynamicObjects->Remove(object, true);
    }
}

}  // namespace
