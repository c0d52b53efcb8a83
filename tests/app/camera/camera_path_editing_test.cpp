// The camera editing its current path in the editor's path mode, driven by keys as the window
// delivers them (SDL events through the input layer, then the frame's snapshot): keys raised,
// lowered and turned while held, added where the camera stands, selected, deleted, another path
// chosen and the path flown; and the path drawn on the Null backend's trace.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/camera/camera.h"
#include "app/shell/frame_loop.h"
#include "events/camera/camera_path.h"
#include "foundation/math/fast_math.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "platform/sdl_input.h"
#include "support/draw_test_util.h"
#include "world/location/location.h"

namespace {

constexpr float kStep = 1.0f / 30.0f;
constexpr int32_t kPathMode = 0x80;

float Distance(const Vec3& a, const Vec3& b) { return std::sqrt(SquaredDistance(a, b)); }

void Feed(const SDL_Event& event) {
    std::vector<PlatformEvent> records;
    ConvertSdlInputEvent(event, records);
    for (const PlatformEvent& record : records) {
        mouse.OnMessage(record);
        keyboard.OnMessage(record);
    }
}

void Key(bool down, SDL_Scancode code) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = code;
    Feed(event);
}

CameraPath* MakePath(const char* name, float z) {
    auto* path = new CameraPath;
    path->SetName(name);
    for (float x : {0.0f, 100.0f, 200.0f}) path->AddKey(Vec3{x, 50.0f, z}, -0.2f, 0.3f, false);
    path->Compile();
    return path;
}

class CameraPathEditingTest : public DrawTest {
protected:
    static void SetUpTestSuite() { InitMathTables(); }

    void SetUp() override {
        DrawTest::SetUp();
        mouse.Reset();
        keyboard.Reset();
        guiManager.keyboardCaptured = false;
        guiManager.keyboardLocked3D = false;
        guiManager.mouseFree = true;
        gameSession.paused = 0;
        location.editMode = 1;
        location.editorTool = kPathMode;
        camera.paths.Append(MakePath("one", 0.0f));
        camera.paths.Append(MakePath("two", 500.0f));
        camera.target = {-300.0f, 100.0f, 200.0f};
        Frame();
    }
    void TearDown() override {
        keyboard.Reset();
        mouse.Reset();
        DrawTest::TearDown();
    }

    void Frame() {
        mouse.Update();
        keyboard.Update();
        realFrameTime = frameTime = kStep;
        camera.Update();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    // Ctrl held while the key is struck.
    void CtrlStrike(SDL_Scancode code) {
        Key(true, SDL_SCANCODE_LCTRL);
        Key(true, code);
        Frames(2);
        Key(false, code);
        Key(false, SDL_SCANCODE_LCTRL);
        Frame();
    }
    CameraPath& One() { return *camera.paths[0]; }
    Vec3 KeyPosition(int index) { return One().keys[index]->point->position; }

    Location location;
    Camera& camera = location.camera;
};

// Page Up and Page Down tilt the view whatever Ctrl does; with Ctrl they also raise and lower the
// selected key. The arrows with Ctrl turn the key and leave the view alone.
TEST_F(CameraPathEditingTest, HeldKeysRaiseLowerAndTurnTheSelectedKeyWithCtrlOnly) {
    struct Case {
        SDL_Scancode key;
        bool ctrl;
        float rise, turn;  // of the selected key after one second
        bool viewTurns;    // the view's own use of the key
    };
    constexpr float kTurn = 0.05f * 3.1415927f;
    const Case cases[] = {
        {SDL_SCANCODE_PAGEUP, true, 20.0f, 0.0f, true},
        {SDL_SCANCODE_PAGEDOWN, true, -20.0f, 0.0f, true},
        {SDL_SCANCODE_LEFT, true, 0.0f, kTurn, false},
        {SDL_SCANCODE_RIGHT, true, 0.0f, -kTurn, false},
        {SDL_SCANCODE_PAGEUP, false, 0.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetScancodeName(c.key)) + (c.ctrl ? " with Ctrl" : ""));
        ASSERT_EQ(One().selected, 2);
        const Vec3 before = KeyPosition(2);
        const float ryBefore = One().keys[2]->point->ry;
        const float pitchBefore = camera.targetPitch;
        One().dirty = 0;
        if (c.ctrl) Key(true, SDL_SCANCODE_LCTRL);
        Key(true, c.key);
        Frames(30);
        Key(false, c.key);
        Key(false, SDL_SCANCODE_LCTRL);
        Frame();
        EXPECT_NEAR(KeyPosition(2).y - before.y, c.rise, 0.01f);
        EXPECT_FLOAT_EQ(KeyPosition(2).x, before.x);
        EXPECT_NEAR(One().keys[2]->point->ry - ryBefore, c.turn, 1e-4f);
        EXPECT_EQ(One().dirty, c.ctrl) << "a moved key leaves the path to be compiled again";
        EXPECT_EQ(camera.targetPitch != pitchBefore, c.viewTurns);
        EXPECT_FLOAT_EQ(KeyPosition(1).y, 50.0f) << "only the selected key moves";
    }

    // Outside the path mode the editor's Ctrl keys leave the paths alone.
    location.editorTool = 0;
    Key(true, SDL_SCANCODE_LCTRL);
    Key(true, SDL_SCANCODE_PAGEUP);
    Frames(10);
    Key(false, SDL_SCANCODE_PAGEUP);
    Key(false, SDL_SCANCODE_LCTRL);
    Frame();
    EXPECT_NEAR(KeyPosition(2).y, 50.0f, 0.01f);
}

// Struck with Ctrl, Ins, Del, Home and End edit the path and move the view as they do without Ctrl:
// Ins and Del reach further or nearer from the eye, which stays; Home and End tilt the view.
TEST_F(CameraPathEditingTest, StruckKeysAddSelectAndDeleteKeysChooseAPathAndFlyIt) {
    const Vec3 eye = camera.eye, direction = camera.direction;
    const float distance = camera.distance;
    One().SelectPoint(1);
    CtrlStrike(SDL_SCANCODE_INSERT);  // after the selected key, where the camera stands
    ASSERT_EQ(One().KeyCount(), 4);
    EXPECT_EQ(One().selected, 2);
    EXPECT_NEAR(Distance(KeyPosition(2), eye), 0.0f, 0.01f);
    Vec3 keyPosition, keyDirection;
    ASSERT_TRUE(One().PointPosition(2, &keyPosition, &keyDirection));
    EXPECT_NEAR(Distance(keyDirection, direction), 0.0f, 0.01f) << "the key looks where the camera looks";
    EXPECT_FLOAT_EQ(KeyPosition(3).x, 200.0f);
    EXPECT_GT(camera.distance, distance) << "Ins with Ctrl does not reach further";
    EXPECT_NEAR(Distance(camera.eye, eye), 0.0f, 0.01f) << "the eye moved with Ins";

    const float pitch = camera.targetPitch;
    CtrlStrike(SDL_SCANCODE_END);
    EXPECT_EQ(One().selected, 3);
    EXPECT_GT(camera.targetPitch, pitch) << "End with Ctrl does not tilt the view";
    CtrlStrike(SDL_SCANCODE_END);
    EXPECT_EQ(One().selected, 3) << "there is no key after the last";
    for (int expected : {2, 1, 0, 0}) {
        CtrlStrike(SDL_SCANCODE_HOME);
        EXPECT_EQ(One().selected, expected);
    }
    EXPECT_LT(camera.targetPitch, pitch) << "Home with Ctrl does not tilt the view";
    CtrlStrike(SDL_SCANCODE_END);
    const Vec3 eyeBeforeDel = camera.eye;
    const float distanceBeforeDel = camera.distance;
    CtrlStrike(SDL_SCANCODE_DELETE);  // key 1 goes, key 0 is selected
    ASSERT_EQ(One().KeyCount(), 3);
    EXPECT_EQ(One().selected, 0);
    EXPECT_FLOAT_EQ(KeyPosition(1).x, eye.x);
    EXPECT_LT(camera.distance, distanceBeforeDel) << "Del with Ctrl does not reach nearer";
    EXPECT_NEAR(Distance(camera.eye, eyeBeforeDel), 0.0f, 0.01f) << "the eye moved with Del";

    // The down arrow chooses the next path and the up arrow the one before, round the list.
    EXPECT_EQ(camera.EditedPath(), &One());
    CtrlStrike(SDL_SCANCODE_DOWN);
    EXPECT_EQ(camera.EditedPath(), camera.paths[1]);
    CtrlStrike(SDL_SCANCODE_DOWN);
    EXPECT_EQ(camera.EditedPath(), &One());
    CtrlStrike(SDL_SCANCODE_UP);
    EXPECT_EQ(camera.EditedPath(), camera.paths[1]);
    CtrlStrike(SDL_SCANCODE_INSERT);
    EXPECT_EQ(camera.paths[1]->KeyCount(), 4);
    EXPECT_EQ(One().KeyCount(), 3);

    // A flies the chosen path once: the camera is on its keys, then takes up the editing again.
    CtrlStrike(SDL_SCANCODE_A);
    ASSERT_EQ(camera.playingPath, camera.paths[1]);
    EXPECT_NEAR(camera.eye.z, 500.0f, 0.01f) << "the camera does not fly the path";
    Frames(150);
    EXPECT_EQ(camera.playingPath, nullptr);
    EXPECT_EQ(camera.EditedPath(), camera.paths[1]);
    CtrlStrike(SDL_SCANCODE_DELETE);
    EXPECT_EQ(camera.paths[1]->KeyCount(), 3);
}

TEST_F(CameraPathEditingTest, ThePathIsDrawnInPathModeWhileNoneFlies) {
    const auto lines = [&] {
        nd.backend->trace.clear();
        camera.DrawEditedPath();
        int count = 0;
        for (const std::string& line : Draws()) count += line.rfind("draw type=" + std::to_string(D3DPT_LINELIST), 0) == 0;
        return count;
    };
    // Ten steps of a tick and a curve line for each of the two segments.
    EXPECT_EQ(lines(), 40);
    location.editorTool = 0;
    EXPECT_EQ(lines(), 0);
    location.editorTool = kPathMode;
    camera.StartPath(&One(), nullptr, 1);
    EXPECT_EQ(lines(), 0);
    camera.StopPath();
    One().SelectPoint(0);
    One().DeletePoint(0);
    EXPECT_EQ(lines(), 20);
}

}  // namespace
