// The burning torch by the south gateway as a player meets it (the whole program headless on the
// repository's data, demo_run.h): as it burns it flares with a spark and glows warm once in every
// loop of its flicker; clicked, the hero strikes it, and it sways, flares, glows and knocks.

#include "game/demo_run.h"
#include "game/demo_magic.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/objects/destructible_object.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "sound/location_sounds.h"
#include "sound/sound3d_source.h"
#include "world/location/location.h"

namespace {
namespace demo_burning_torch {

using demo_run::DemoRun;
using demo_run::DrawnWith;
using demo_run::DrawsWith;
using demo_run::Here;
using demo_run::Hero;
using demo_run::Playing;
using demo_run::RunApart;

// The draws of a frame made with the picture and of that many vertices: a model effect is a copy
// of its model's mesh drawn with the effect's texture.
int BurningTorchMeshDraws(const std::vector<std::string>& trace, const std::string& drawn, int vertices) {
    const std::string count = " vertices=" + std::to_string(vertices) + " ";
    return static_cast<int>(std::count_if(trace.begin(), trace.end(), [&](const std::string& line) {
        return line.rfind("draw ", 0) == 0 && line.find(count) != std::string::npos && !drawn.empty() &&
               line.size() >= drawn.size() && line.compare(line.size() - drawn.size(), drawn.size(), drawn) == 0;
    }));
}

// The number of vertices of the torch's mesh file.
int BurningTorchVertices() {
    std::ifstream file(demo_run::Repository() / "data" / "models" / "demo" / "objects" / "torch_mesh.raw");
    int count = 0;
    for (std::string line; std::getline(file, line);) count += line.find("(vertex ") != std::string::npos ? 1 : 0;
    return count;
}

// Whether a sound of that file began within 30 of the point since the source id `since`.
bool BurningTorchSoundBegun(const Vec3& at, int32_t since, const std::string& file) {
    const LocationSounds& sounds = Here()->sounds;
    for (int32_t i = 0; i < sounds.sources.count; ++i) {
        const Sound3DSource* source = sounds.sources[i];
        const float dx = source->position.x - at.x, dz = source->position.z - at.z;
        if (source->id > since && source->name.find(file) != std::string::npos && dx * dx + dz * dz < 30.0f * 30.0f)
            return true;
    }
    return false;
}


class DemoBurningTorchTest : public demo_run::DemoTest {
protected:
    DemoBurningTorchTest() : DemoTest("veltor_demo_burning_torch") {}
};

// What a frame shows of the torch's spark and glow.
struct BurningTorchLook {
    int halos = 0;  // the halo's draws: the flame's own, and the spark's while it flares
    int glows = 0;  // the torch's mesh drawn again in the glow's texture
};

// The times (in frames from the first) at which a look turned on and off.
struct BurningTorchSpells {
    std::vector<int> ons, offs;
    void Add(int frame, bool was, bool is) {
        if (is && !was) ons.push_back(frame);
        if (was && !is) offs.push_back(frame);
    }
};

// In one game: the hero walks by clicks along the road to the south gateway, where the torch burns
// in view; over two loops of its flicker it flares (a second halo, the spark) for about two seconds
// and glows (its mesh drawn again in the warm glow's texture) for about four, once in each six-second
// loop. Pointed at, it is named. Clicked while its glow is out, the hero strikes it: it sways, flares
// and glows at once, and the knock is heard there; it stands.
TEST_F(DemoBurningTorchTest, TheTorchFlaresAndGlowsAsItBurnsAndWhenStruck) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        DestructibleObject* torch = nullptr;
        for (DynamicObject* object : Here()->dynamicObjects->objects)
            if (object->definitionName == "burning_torch") torch = dynamic_cast<DestructibleObject*>(object);
        ASSERT_NE(torch, nullptr) << "no burning torch stands in the valley";
        const Vec3 at = torch->position;
        // Beside it on the road's side, near enough to strike it at once.
        ASSERT_TRUE(demo_run::WalkToward(run, at.x + 40.0f, at.z, 20.0f, 1500)) << "the hero did not come to the torch";
        ASSERT_TRUE(run.FramesUntil([] { return (Hero()->actionState & Actor::kActionIdle) != 0; }, 120));

        const std::string halo = DrawnWith("data\\fx\\demo\\halo");
        const std::string glow = DrawnWith("data\\models\\layers\\glow");
        ASSERT_FALSE(halo.empty() || glow.empty()) << "the halo or the glow picture is not loaded";
        const int vertices = BurningTorchVertices();
        ASSERT_GT(vertices, 0);
        const auto look = [&](const std::vector<std::string>& trace) {
            return BurningTorchLook{DrawsWith(trace, halo), BurningTorchMeshDraws(trace, glow, vertices)};
        };

        // Two loops and a little: the flame's own halo is the least number of halos seen.
        std::vector<BurningTorchLook> looks;
        for (int i = 0; i < 400; ++i) looks.push_back(look(run.FrameTrace()));
        const int flame = std::min_element(looks.begin(), looks.end(), [](const auto& a, const auto& b) {
                              return a.halos < b.halos;
                          })->halos;
        EXPECT_GT(flame, 0) << "the torch's own flame shows no halo";
        BurningTorchSpells flares, glows;
        for (size_t i = 1; i < looks.size(); ++i) {
            flares.Add(static_cast<int>(i), looks[i - 1].halos > flame, looks[i].halos > flame);
            glows.Add(static_cast<int>(i), looks[i - 1].glows > 0, looks[i].glows > 0);
        }
        ASSERT_GE(flares.ons.size(), 2u) << "the torch did not flare in each loop";
        ASSERT_GE(glows.ons.size(), 2u) << "the torch did not glow in each loop";
        // Six seconds apart, each loop's: the spark's two seconds, the glow's four and its fade.
        EXPECT_NEAR(flares.ons[1] - flares.ons[0], 180, 6);
        EXPECT_NEAR(glows.ons[1] - glows.ons[0], 180, 6);
        EXPECT_NEAR(flares.ons[0], glows.ons[0], 3) << "the flare and the glow come at one moment of the loop";
        for (size_t i = 0; i < flares.offs.size(); ++i)
            if (flares.offs[i] > flares.ons[0]) {
                EXPECT_NEAR(flares.offs[i] - flares.ons[0], 60, 6) << "the spark should burn two seconds";
                break;
            }
        for (size_t i = 0; i < glows.offs.size(); ++i)
            if (glows.offs[i] > glows.ons[0]) {
                EXPECT_NEAR(glows.offs[i] - glows.ons[0], 120, 20) << "the glow should last about four seconds";
                break;
            }
        EXPECT_EQ(Playing(torch), "idle");

        // Pointed at, it is named.
        EXPECT_NE(demo_run::NameWherePointed(run, torch, "Burning torch", {10.0f, 20.0f, 5.0f, 30.0f}), "") << "the pointer on the torch shows no name";

        // Struck while its glow is out: the sway, the spark, the glow and the knock come with the blow.
        ASSERT_TRUE(run.FramesUntil([&] { return look(run.FrameTrace()).glows > 0; }, 200));
        ASSERT_TRUE(run.FramesUntil([&] { return look(run.FrameTrace()).glows == 0; }, 200));
        const int32_t soundsBefore = Here()->sounds.idCounter;
        // The frame before the sway shows what the blow found.
        BurningTorchLook before;
        bool glowedBefore = false, flaredBefore = false, swayed = false, flared = false, glowed = false;
        EXPECT_TRUE(run.FramesUntil(
            [&] {
                const BurningTorchLook seen = look(run.FrameTrace());
                if (!swayed && Playing(torch) == "hit") {
                    swayed = true;
                    glowedBefore = before.glows > 0;
                    flaredBefore = before.halos > flame;
                }
                before = seen;
                flared = flared || (swayed && seen.halos > flame);
                glowed = glowed || (swayed && seen.glows > 0);
                if (swayed && flared && glowed) return true;
                if (!swayed && (Hero()->actionState & Actor::kActionIdle)) demo_run::ClickWherePointedAt(run, torch);
                return false;
            },
            60))
            << "struck: sway " << swayed << ", flare " << flared << ", glow " << glowed;
        EXPECT_FALSE(glowedBefore || flaredBefore) << "the torch already flared or glowed as the blow came";
        EXPECT_LT(torch->hitPoints, torch->maxHitPoints) << "the blow did not reach the torch";
        EXPECT_TRUE(BurningTorchSoundBegun(at, soundsBefore, "item_ground.wav")) << "the blow is not heard at the torch";
        EXPECT_FALSE(torch->IsDead()) << "the torch broke";
    });
}

}  // namespace demo_burning_torch
}  // namespace
