// The camps as a player meets them (the whole program headless on the repository's data,
// demo_run.h): in the valley by the road, the sign board that keeps its face to the camera, the
// beacon and a lantern whose shutter is closed by day; on the ridge, the shed whose walls hide
// together when the camera looks at the hero through them, its door that stops the camera ahead of
// it, a lantern whose flame burns from dusk, a weathered sign and waymarks whose boards show no
// arrow, and a water butt the pointer passes by.

#include "game/demo_run.h"
#include "game/demo_magic.h"

#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/objects/dynamic_object.h"
#include "events/active_box.h"
#include "level/dynamic_object_manager.h"
#include "events/slide_show.h"
#include "gui/manager/gui_manager.h"
#include "level/level_object_manager.h"
#include "models/definitions/model_definition.h"
#include "models/definitions/model_definition_file.h"
#include "models/placed/placed_model.h"
#include "platform/render/render_device.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
namespace demo_scenery_extra {

using demo_run::DemoRun;
using demo_run::OnTheRidge;
using demo_run::ClickWhereTheWorldShows;
using demo_run::TakeThePortal;
using demo_run::WalkToward;
using demo_run::DrawnWith;
using demo_run::DrawsWith;
using demo_run::Here;
using demo_run::Hero;
using demo_run::RunApart;

LevelObject* Named(const char* name) { return Here()->levelObjects->FindByName(name, 0); }

// The draws of the next frame made with each of the pictures, in their order.
std::vector<int> NextFrameDraws(DemoRun& run, const std::vector<std::string>& drawn) {
    const std::vector<std::string> trace = run.FrameTrace();
    std::vector<int> counts;
    for (const std::string& picture : drawn) counts.push_back(DrawsWith(trace, picture));
    return counts;
}

// How many of the shed's walls have their middle on the screen.
int WallsOnTheScreen(DemoRun& run) {
    int shown = 0;
    const LevelObjectList& objects = Here()->levelObjects->objects;
    for (int32_t i = 0; i < objects.count; ++i) {
        auto* wall = dynamic_cast<PlacedModel*>(objects[i]);
        if (!wall || !wall->definition || !wall->definition->file ||
            wall->definition->file->name.find("shed.model") == std::string::npos)
            continue;
        Vec3 middle = wall->GetWorldMatrix()->pos;
        middle.y += 80.0f;
        shown += run.ScreenPointOf(middle).has_value();
    }
    return shown;
}

// The horizontal distance between two points.
float Across(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// How squarely the sign board's painted face (its +z side) looks at the camera's eye, seen from
// above: 1 when it faces the eye, -1 when it turns its back.
float SignFacesEye(PlacedModel& sign) {
    const Mat34* world = sign.GetWorldMatrix();
    Vec3 front;
    world->TransformDirection(&front, Vec3{0.0f, 0.0f, 1.0f});
    const Vec3& eye = Here()->camera.Eye();
    const float tx = eye.x - world->pos.x, tz = eye.z - world->pos.z;
    const float lf = std::hypot(front.x, front.z), lt = std::hypot(tx, tz);
    return lf > 0 && lt > 0 ? (front.x * tx + front.z * tz) / (lf * lt) : 0.0f;
}

SlideShowWindow* ShownSlideShow() {
    for (GUIWindow* window : guiManager.visibleStack)
        if (auto* show = dynamic_cast<SlideShowWindow*>(window)) return show;
    return nullptr;
}

class DemoSceneryExtraTest : public demo_run::DemoTest {
protected:
    DemoSceneryExtraTest() : DemoTest("veltor_demo_scenery_extra") {}
    void TearDown() override { demo_run::extraSwitches.clear(); }
};

// The pictures of the camps, as the frames' draws bind them, in the order of the enum below.
std::vector<std::string> CampPictures() {
    return {DrawnWith("data\\models\\demo\\scenery\\lantern_shutter"), DrawnWith("data\\models\\demo\\scenery\\lantern_flame"),
            DrawnWith("data\\models\\demo\\scenery\\shed_planks"), DrawnWith("data\\models\\demo\\door\\door_wood"),
            DrawnWith("data\\models\\demo\\scenery\\sign_board")};
}
enum { kShutter, kFlame, kPlanks, kDoor, kBoard };

// A key held down for frames, then let go.
void Hold(DemoRun& run, const char* key, const std::function<bool()>& each, int frames) {
    PlatformEvent event;
    event.type = PlatformEventType::KeyDown;
    event.scanCode = demo_run::ScanCodeOf(key);
    run.Post(event);
    for (int frame = 0; frame < frames && !each(); ++frame) {
    }
    event.type = PlatformEventType::KeyUp;
    run.Post(event);
    run.Frames(10);
}

// In one game. In the valley by day: the camp's lantern shows its closed shutter and no flame; the
// beacon stands at its own size and flickers through its paints; the sign faces the camera before
// and after the camera key turns the camera round the hero. Through the portal on the ridge: the
// hero walks up to the shed's door and the camera is turned round him until it looks through the
// shed, whose walls then vanish together in one frame while the door stays, and the camera stops
// ahead of the door; the console's SafeSetTime turns the ridge's own time to dusk, and its lantern's
// flame is drawn and its shutter not.
TEST_F(DemoSceneryExtraTest, TheCampsShedDoorSignBeaconAndLanternsAsTheCameraTurnsAndDuskFalls) {
    demo_run::extraSwitches = {"-cheat"};
    RunApart(home_.path / "run", [](DemoRun& run) {
        demo_run::BeginAGamePastTheIntro(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        auto* sign = dynamic_cast<PlacedModel*>(Named("camp_sign"));
        ASSERT_TRUE(sign && Named("camp_lantern")) << "the camp is not in the demo location";
        std::vector<std::string> drawn = CampPictures();
        for (const std::string& picture : drawn) ASSERT_FALSE(picture.empty()) << "a picture of the camp does not load";

        // By day, from the first view.
        const std::vector<int> day = NextFrameDraws(run, drawn);
        EXPECT_GT(day[kShutter], 0) << "the lantern's closed shutter is not drawn by day";
        EXPECT_EQ(day[kFlame], 0) << "the lantern burns by day";
        EXPECT_GT(day[kBoard], 0) << "the sign is not drawn";
        EXPECT_GT(SignFacesEye(*sign), 0.95f) << "the sign does not face the camera";

        // The beacon by the road: the torch's model at nearly twice the torch's height, its flame
        // flickering through its four paints, a new one every few frames.
        ASSERT_TRUE(WalkToward(run, -70.0f, -330.0f, 20.0f, 600)) << "the hero did not reach the camp";
        DynamicObject* beacon = nullptr;
        DynamicObject* torch = nullptr;
        for (DynamicObject* object : Here()->dynamicObjects->objects) {
            if (object->definitionName == "beacon") beacon = object;
            if (object->definitionName == "torch") torch = object;
        }
        ASSERT_TRUE(beacon && torch) << "the beacon or the torch is not in the demo location";
        float low = 0, high = 0, torchLow = 0, torchHigh = 0;
        beacon->VerticalExtent(low, high);
        torch->VerticalExtent(torchLow, torchHigh);
        EXPECT_NEAR((high - low) / (torchHigh - torchLow), 1.8f, 0.15f) << "the beacon does not stand at its own size";
        std::vector<std::string> paints;
        for (int i = 0; i < 4; ++i)
            paints.push_back(DrawnWith(("data\\models\\demo\\scenery\\beacon_paint" + std::to_string(i)).c_str()));
        std::set<int> paintsSeen;
        int changes = 0, last = -1;
        for (int frame = 0; frame < 30; ++frame) {
            const std::vector<int> seen = NextFrameDraws(run, paints);
            for (int i = 0; i < 4; ++i)
                if (seen[i] > 0) {
                    paintsSeen.insert(i);
                    changes += last >= 0 && last != i;
                    last = i;
                }
        }
        EXPECT_EQ(paintsSeen.size(), 4u) << "the beacon's flame does not flicker through its four paints";
        // 30 frames of a 30th of a second at 0.15 s a paint: about six changes, not one a frame.
        EXPECT_GE(changes, 4);
        EXPECT_LE(changes, 8) << "the beacon's flame does not keep its frame time";

        // The camera turned a good way round the hero: the sign turns with it.
        const float startYaw = Here()->camera.yaw;
        Hold(run, "eleft", [&] { run.Frame(); return false; }, 25);
        EXPECT_GT(std::fabs(Here()->camera.yaw - startYaw), 1.5f) << "the camera key did not turn the camera";
        EXPECT_GT(SignFacesEye(*sign), 0.95f) << "the sign did not turn with the camera";

        // Through the portal to the ridge.
        TakeThePortal(run);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_TRUE(run.FramesUntil([] { return OnTheRidge() && Hero() && Here()->viewActive && ShownSlideShow(); }, 600))
            << "no hero on the ridge";
        run.Frames(30);
        run.Click(renderDevice->width / 2, renderDevice->height / 2);
        ASSERT_TRUE(run.FramesUntil([] { return ShownSlideShow() == nullptr; }, 150)) << "a click did not end the ridge's slide show";
        auto* door = dynamic_cast<PlacedModel*>(Named("shed_door"));
        ASSERT_TRUE(door && Named("ridge_lantern")) << "the ridge's camp is not on the ridge";
        drawn = CampPictures();
        const std::vector<int> ridgeDay = NextFrameDraws(run, drawn);
        EXPECT_GT(ridgeDay[kShutter], 0) << "the ridge's lantern shows no closed shutter in the ridge's day";
        EXPECT_EQ(ridgeDay[kFlame], 0) << "the ridge's lantern burns in the day";
        EXPECT_GT(ridgeDay[kPlanks], 0) << "the shed's walls are not drawn";
        EXPECT_GT(ridgeDay[kDoor], 0) << "the shed's door is not drawn";
        // The weathered sign by the arrival, its board painted blank by its own material's name, and
        // the bare waymarks on the track: no arrow is painted anywhere on the ridge.
        auto* oldSign = dynamic_cast<PlacedModel*>(Named("ridge_old_sign"));
        ASSERT_NE(oldSign, nullptr) << "the ridge has no weathered sign";
        Vec3 oldSignBoard = oldSign->GetWorldMatrix()->pos;
        oldSignBoard.y += 50.0f;
        EXPECT_TRUE(run.ScreenPointOf(oldSignBoard).has_value()) << "the weathered sign is not in the ridge's first view";
        EXPECT_TRUE(oldSign->visibleInPass[0]) << "the weathered sign is not drawn";
        EXPECT_EQ(ridgeDay[kBoard], 0) << "a painted arrow shows on the ridge: the weathered sign kept its paint";

        // The hero walks up to the door, and the camera is turned round him with the camera key held
        // until the eye looks at him through the shed.
        const Vec3 doorAt = door->GetWorldMatrix()->pos;
        ASSERT_TRUE(WalkToward(run, doorAt.x - 40.0f, doorAt.z + 15.0f, 15.0f, 600)) << "the hero did not reach the shed's door";
        run.Frames(10);
        Vec3 heroAt;
        Hero()->GetPosition(heroAt);
        const float doorAway = Across(heroAt, doorAt);
        bool wallsHid = false, doorStayed = false, stoppedAhead = false;
        int lastPlanks = 0;
        Hold(run, "eleft", [&] {
            const std::vector<int> seen = NextFrameDraws(run, drawn);
            // The walls go in one frame, the one on the screen with them.
            if (seen[kPlanks] == 0 && lastPlanks > 0 && WallsOnTheScreen(run) >= 1) {
                wallsHid = true;
                doorStayed = seen[kDoor] > 0;
            }
            lastPlanks = seen[kPlanks];
            Camera& camera = Here()->camera;
            if (Across(camera.Eye(), camera.target) < doorAway) stoppedAhead = true;
            return wallsHid && stoppedAhead;
        }, 150);
        EXPECT_TRUE(wallsHid) << "the shed's walls never hid together while the camera looked through them";
        EXPECT_TRUE(doorStayed) << "the door hid with the walls";
        EXPECT_TRUE(stoppedAhead) << "the camera went through the door rather than stop ahead of it";

        // The water butt by the shed: a barrel half as large again as the pass's, switched off, so the
        // pointer resting on it finds nothing, as it finds the pass's barrel.
        DynamicObject* butt = nullptr;
        DynamicObject* barrel = nullptr;
        for (DynamicObject* object : Here()->dynamicObjects->objects)
            if (object->definitionName == "barrel") (object->disabled ? butt : barrel) = object;
        ASSERT_TRUE(butt && barrel) << "the ridge lacks its water butt or the pass's barrel";
        float buttLow = 0, buttHigh = 0, barrelLow = 0, barrelHigh = 0;
        butt->VerticalExtent(buttLow, buttHigh);
        barrel->VerticalExtent(barrelLow, barrelHigh);
        EXPECT_NEAR((buttHigh - buttLow) / (barrelHigh - barrelLow), 1.5f, 0.1f) << "the water butt is not half as large again";
        std::optional<std::pair<int, int>> buttShown;
        Hold(run, "eleft", [&] {
            run.Frame();
            buttShown = run.ScreenPointOf(Vec3{butt->position.x, butt->position.y + 30.0f, butt->position.z});
            return buttShown.has_value();
        }, 150);
        ASSERT_TRUE(buttShown.has_value()) << "the water butt never came into view";
        run.MoveTo(buttShown->first, buttShown->second, 3);
        EXPECT_TRUE(butt->visibleInPass[0]) << "the water butt is not drawn";
        EXPECT_NE(Here()->cursorObject.Get(), static_cast<GameObject*>(butt)) << "the pointer finds the switched-off water butt";

        // Dusk, typed into the console.
        run.Strike("tab", 1);
        ASSERT_EQ(console->state, Console::Open) << "Tab did not open the console";
        run.Type("SafeSetTime(\"DUSK\", 0)", 1);
        run.Return(2);
        ASSERT_TRUE(run.FramesUntil([] { return Here()->dayTime == 4; }, 60)) << "dusk did not fall on the ridge";
        std::vector<int> dusk;
        run.FramesUntil([&] { return (dusk = NextFrameDraws(run, drawn))[kFlame] > 0 || dusk[kShutter] > 0; }, 60);
        EXPECT_GT(dusk[kFlame], 0) << "the ridge's lantern is not lit at dusk";
        EXPECT_EQ(dusk[kShutter], 0) << "the ridge's lantern's shutter is drawn at dusk";
    });
}

}  // namespace demo_scenery_extra
}  // namespace
