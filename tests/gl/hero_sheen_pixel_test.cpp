// Velt in the valley by day on headless GL, drawn through the location's own frame step and passes:
// the day's sheen on his polished figure is a hint of shine over his own paint, not a wash of the
// sky's white and blue. His pixels are those that change when he fades out of the same view; his
// paint is what they show with the location's sheen let go.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "demo_location_gl.h"
#include "app/shell/frame_loop.h"
#include "app/textures/tga_file_writer.h"
#include "characters/actor/actor.h"
#include "characters/objects/object_side.h"
#include "foundation/images/image_desc.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "level/dynamic_object_manager.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "support/scoped_value.h"
#include "world/location/location.h"

namespace {

constexpr int kSheenWidth = 640, kSheenHeight = 480;

using SheenPixels = std::vector<uint32_t>;  // top row first, 0x00RRGGBB

// The mean colour of some pixels, with its hue (degrees) and how far its brightest channel lies
// above its darkest.
struct Mean {
    double rgb[3] = {0, 0, 0};
    double Spread() const { return *std::max_element(rgb, rgb + 3) - *std::min_element(rgb, rgb + 3); }
    double Hue() const {
        const double r = rgb[0], g = rgb[1], b = rgb[2];
        return std::fmod(std::atan2(std::sqrt(3.0) * (g - b), 2.0 * r - g - b) * 180.0 / 3.14159265358979 + 360.0, 360.0);
    }
};

Mean MeanOver(const SheenPixels& picture, const std::vector<size_t>& where) {
    Mean mean;
    for (size_t i : where)
        for (int c = 0; c < 3; ++c) mean.rgb[c] += (picture[i] >> (16 - 8 * c)) & 0xFF;
    for (double& channel : mean.rgb) channel /= std::max<size_t>(1, where.size());
    return mean;
}

double HueGap(double a, double b) {
    const double gap = std::fabs(a - b);
    return std::min(gap, 360.0 - gap);
}

class HeroSheenGl : public DemoLocationGlTest {
protected:
    HeroSheenGl() : DemoLocationGlTest(kSheenWidth, kSheenHeight) {}

    void SetUp() override {
        DemoLocationGlTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterCharacterKinds();
    }
    void TearDown() override {
        gameSession.currentLocation = nullptr;
        guiManager.mouseFree = false;
        frameTime = realFrameTime = 0.0;
        DemoLocationGlTest::TearDown();
    }

    // Two turns of the game loop with time standing still, the back buffer after; kept as name.tga
    // in the folder VELTOR_PIXEL_DIR names, when it is set.
    SheenPixels Frame(Location& location, const char* name) {
        for (int turn = 0; turn < 2; ++turn) {
            frameTime = realFrameTime = 0.0;
            guiManager.mouseFree = false;
            location.Update();
            device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
            if (!device->BeginScene()) return {};
            location.Render(0);
            device->EndScene();
        }
        SheenPixels out;
        ImageDesc picture;
        if (!device->LockBackBuffer(picture, 0)) return out;
        if (const char* folder = std::getenv("VELTOR_PIXEL_DIR"))
            WriteTgaFile((std::string(folder) + "/" + name + ".tga").c_str(), picture);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                uint32_t c;
                std::memcpy(&c, picture.levels[0].data + static_cast<size_t>(y) * picture.levels[0].pitch + x * 4, 4);
                out.push_back(c & 0xFFFFFFu);
            }
        device->UnlockBackBuffer();
        return out;
    }

    SkeletalModelManager skinned;
    ScopedValue<SkeletalModelManager*> skinnedInUse{skeletalModelManager, &skinned};
    ScopedValue<int32_t> noTemplates{gameSession.useDynTemplates, 0};
    // The sheen slides over a model with the game time: held at its start, whatever ran before.
    ScopedValue<double> stillTime{gameTime, 0.0};
};

TEST_F(HeroSheenGl, TheDaysSheenLeavesVeltInHisOwnPaint) {
    Location location;
    ASSERT_NO_FATAL_FAILURE(LoadDemo(location));
    // Velt alone: the level's actors walk and follow, and would change the pictures.
    location.dynamicObjects->Clear();
    gameSession.currentLocation = &location;
    background.viewVisible = 1;
    ASSERT_NE(location.reflectionTexture, nullptr) << "the valley keeps no sheen by day";

    DynamicObject* created = DynamicObjectManager::CreateByName("data\\heroes\\veltor.hero", 0, nullptr);
    auto* velt = AsActor(created);
    ASSERT_NE(velt, nullptr) << "Velt's definition makes no actor";
    // His shadow lies on the ground, not on him: it stays out of his pixels.
    velt->castsShadow = 0;
    const float x = 0.0f, z = -60.0f;
    velt->SetPosition({x, location.GroundHeightAt(x, z), z});
    location.dynamicObjects->Add(velt, true);
    // The camera follows a hero without a model of his own who stands where Velt stands, so that Velt
    // can step out of the view while it stays.
    auto* watcher = new Actor;
    watcher->SetSide(kSideHero);
    watcher->position = velt->position;
    location.dynamicObjects->Add(watcher, true);
    location.SetHero(watcher);
    location.camera.standardDistance = Camera::kPlayMinDistance;
    location.camera.ResetAngles();
    location.camera.target = velt->position;
    location.camera.UpdateView();

    // The camera settles behind him first.
    SheenPixels shining = Frame(location, "hero_sheen_day");
    for (int settle = 0; settle < 30; ++settle) {
        SheenPixels next = Frame(location, "hero_sheen_day");
        if (next == shining) break;
        shining = std::move(next);
    }
    ASSERT_EQ(shining.size(), static_cast<size_t>(kSheenWidth * kSheenHeight));
    location.SetReflectionTexture(nullptr);
    const SheenPixels painted = Frame(location, "hero_sheen_none");
    // Away behind the hills, the camera held where it looks.
    const Vec3 stand = velt->position;
    velt->SetPosition({stand.x + 3000.0f, stand.y, stand.z + 3000.0f});
    const SheenPixels gone = Frame(location, "hero_sheen_gone");
    velt->SetPosition(stand);
    std::vector<size_t> his;
    int shine = 0;
    for (size_t i = 0; i < painted.size(); ++i) {
        if (painted[i] == gone[i]) continue;
        his.push_back(i);
        shine += shining[i] != painted[i] ? 1 : 0;
    }
    ASSERT_GT(his.size(), 400u) << "Velt is not in view";
    const Mean own = MeanOver(painted, his), seen = MeanOver(shining, his);
    std::printf("Velt's %zu pixels: his paint %.0f %.0f %.0f (hue %.0f), with the sheen %.0f %.0f %.0f (hue %.0f); "
                "%d shine\n",
                his.size(), own.rgb[0], own.rgb[1], own.rgb[2], own.Hue(), seen.rgb[0], seen.rgb[1], seen.rgb[2],
                seen.Hue(), shine);
    // The sheen shows on him, as a hint.
    EXPECT_GT(shine * 2, static_cast<int>(his.size())) << "the sheen does not show on Velt";
    // Yet he keeps his paint: his colour moves little, keeps its hue and stays far from white.
    for (int c = 0; c < 3; ++c)
        EXPECT_LT(std::fabs(seen.rgb[c] - own.rgb[c]), 40.0) << "channel " << c << " of Velt's colour under the sheen";
    EXPECT_LT(HueGap(seen.Hue(), own.Hue()), 20.0) << "the sheen turns Velt's hue";
    EXPECT_GT(seen.Spread(), 0.6 * own.Spread()) << "the sheen washes Velt's colour out";
    EXPECT_LT(*std::min_element(seen.rgb, seen.rgb + 3), 170.0) << "the sheen makes Velt almost white";
    location.Clear();
}

}  // namespace
