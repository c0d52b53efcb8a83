// The torch by the road as a player meets it (the whole program headless on the repository's data,
// demo_run.h): beyond it the plateau's escarpment wears the atlas's faces; clicked, the hero strikes
// the torch, which sways, its flame flares with a spark and the torch glows warm, and both fade.

#include "game/demo_run.h"
#include "game/demo_magic.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/objects/destructible_object.h"
#include "sound/location_sounds.h"
#include "sound/sound3d_source.h"
#include "world/location/location.h"

namespace {
namespace demo_struck_torch {

using demo_run::DemoRun;
using demo_run::DrawnWith;
using demo_run::DrawsWith;
using demo_run::Here;
using demo_run::Hero;
using demo_run::Playing;
using demo_run::RunApart;

// The draws of a frame made with the picture and of that many vertices: a model effect is a copy
// of its model's mesh drawn with the effect's texture.
int DrawsOfMeshWith(const std::vector<std::string>& trace, const std::string& drawn, int vertices) {
    const std::string count = " vertices=" + std::to_string(vertices) + " ";
    return static_cast<int>(std::count_if(trace.begin(), trace.end(), [&](const std::string& line) {
        return line.rfind("draw ", 0) == 0 && line.find(count) != std::string::npos && !drawn.empty() &&
               line.size() >= drawn.size() && line.compare(line.size() - drawn.size(), drawn.size(), drawn) == 0;
    }));
}

// The number of vertices of the torch's mesh file.
int TorchVertices() {
    std::ifstream file(demo_run::Repository() / "data" / "models" / "demo" / "objects" / "torch_mesh.raw");
    int count = 0;
    for (std::string line; std::getline(file, line);) count += line.find("(vertex ") != std::string::npos ? 1 : 0;
    return count;
}

// Whether a sound of that file began near the point since the source id `since`.
bool SoundBegunAt(const Vec3& at, int32_t since, const std::string& file) {
    const LocationSounds& sounds = Here()->sounds;
    for (int32_t i = 0; i < sounds.sources.count; ++i) {
        const Sound3DSource* source = sounds.sources[i];
        const float dx = source->position.x - at.x, dz = source->position.z - at.z;
        if (source->id > since && source->name.find(file) != std::string::npos && dx * dx + dz * dz < 30.0f * 30.0f)
            return true;
    }
    return false;
}

class DemoStruckTorchTest : public demo_run::DemoTest {
protected:
    DemoStruckTorchTest() : DemoTest("veltor_demo_struck_torch") {}
};

// In one game: the first view shows the plateau's escarpment textured from the atlas; the hero walks
// to the torch and, clicked on, strikes it; the torch plays its sway, the blow is heard there, a
// second halo (the spark of its "flare") burns and the torch's own mesh is drawn again in the warm
// glow's texture; some seconds later the spark and the glow are gone, and the torch still stands.
TEST_F(DemoStruckTorchTest, TheStruckTorchFlaresAndGlowsBesideTheAtlasFacedEscarpment) {
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        {
            SCOPED_TRACE("the plateau's escarpment in the first view");
            const std::string atlas = DrawnWith("data\\Terrain_Mdl\\escatlas");
            ASSERT_FALSE(atlas.empty()) << "the escarpment atlas is not loaded";
            EXPECT_GT(DrawsWith(run.FrameTrace(), atlas), 0) << "no escarpment tile wears the atlas";
        }

        DestructibleObject* torch = nullptr;
        for (DynamicObject* object : Here()->dynamicObjects->objects)
            if (object->definitionName == "torch") torch = dynamic_cast<DestructibleObject*>(object);
        ASSERT_NE(torch, nullptr) << "no torch to strike stands in the valley";
        const Vec3 at = torch->position;
        ASSERT_TRUE(demo_run::WalkToward(run, at.x, at.z, 60.0f, 900)) << "the hero did not come to the torch";
        ASSERT_TRUE(run.FramesUntil([] { return (Hero()->actionState & Actor::kActionIdle) != 0; }, 120));
        run.Frames(5);

        const std::string halo = DrawnWith("data\\fx\\demo\\halo");
        const std::string glow = DrawnWith("data\\models\\layers\\glow");
        ASSERT_FALSE(halo.empty() || glow.empty()) << "the halo or the glow picture is not loaded";
        const int vertices = TorchVertices();
        ASSERT_GT(vertices, 0);
        const std::vector<std::string> before = run.FrameTrace();
        const int halos = DrawsWith(before, halo);
        EXPECT_GT(halos, 0) << "the torch's own flame shows no halo";
        EXPECT_EQ(DrawsOfMeshWith(before, glow, vertices), 0) << "the torch glows before it is struck";
        EXPECT_NE(Playing(torch), "hit");

        const int32_t soundsBefore = Here()->sounds.idCounter;
        bool swayed = false, flared = false, glowed = false;
        EXPECT_TRUE(run.FramesUntil(
            [&] {
                swayed = swayed || Playing(torch) == "hit";
                const std::vector<std::string> trace = run.FrameTrace();
                flared = flared || DrawsWith(trace, halo) > halos;
                glowed = glowed || DrawsOfMeshWith(trace, glow, vertices) > 0;
                if (swayed && flared && glowed) return true;
                if (Hero()->actionState & Actor::kActionIdle) run.ClickWorld({at.x, at.y + 20.0f, at.z}, 1);
                return false;
            },
            300))
            << "struck: sway " << swayed << ", flare " << flared << ", glow " << glowed;
        EXPECT_LT(torch->hitPoints, torch->maxHitPoints) << "the blow did not reach the torch";
        EXPECT_TRUE(SoundBegunAt(at, soundsBefore, "item_ground.wav")) << "the blow is not heard at the torch";

        // The spark lives two seconds and the glow four and its fade: left alone, the torch burns as
        // before.
        run.Frames(6 * 30);
        const std::vector<std::string> after = run.FrameTrace();
        EXPECT_EQ(DrawsWith(after, halo), halos) << "the spark still burns";
        EXPECT_EQ(DrawsOfMeshWith(after, glow, vertices), 0) << "the torch still glows";
        EXPECT_FALSE(torch->IsDead()) << "the torch broke";
    });
}

}  // namespace demo_struck_torch
}  // namespace
