// The location's own camera path in the designer's session: in the camera path mode (Alt+F) three
// keys are added by keys where the view stands, one is picked with the mouse, raised and turned,
// another deleted; after the restart the saved events file holds the edited keys and the path flies
// through them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "app/camera/camera.h"
#include "events/camera/camera_path.h"
#include "gl/designer_session.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"

namespace designer_session {

namespace {

using Picture = InputDriver::Picture;

constexpr int32_t kPathTool = 128;
// The view the location is loaded with, given back at the end.
constexpr const char* kHomeView = "CameraPosDir({x = -160, y = 260, z = -560}, {x = 0, y = -0.6, z = 0.8})";

float KeyDistance(const Vec3& a, const Vec3& b) { return std::sqrt(SquaredDistance(a, b)); }

// How near the straight step from a to b (one frame's flight) passes the point p.
float StepDistance(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab{b.x - a.x, b.y - a.y, b.z - a.z}, ap{p.x - a.x, p.y - a.y, p.z - a.z};
    const float length = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    const float t = length > 0.0f ? std::clamp((ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / length, 0.0f, 1.0f) : 0.0f;
    return KeyDistance(p, Vec3{a.x + ab.x * t, a.y + ab.y * t, a.z + ab.z * t});
}

std::string ReadSavedText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The key held for frames, then let go.
void Hold(InputDriver& d, const char* key, int frames) {
    d.KeyDown(key);
    d.Frames(frames);
    d.KeyUp(key);
    d.Frames(1);
}

void WithCtrl(InputDriver& d, const char* key, int frames = 0) {
    d.KeyDown("Left Ctrl");
    if (frames > 0) Hold(d, key, frames);
    else d.Strike(key, 1);
    d.KeyUp("Left Ctrl");
    d.Frames(1);
}

// A key's line in the events file, as the location writes it.
std::string PositionLine(const Vec3& p) {
    char line[96];
    std::snprintf(line, sizeof line, "(pos %.2f %.2f %.2f)", p.x, p.y, p.z);
    return line;
}

}  // namespace

// Alt+F; with Ctrl, Ins adds a key where the view stands, after the selected one (the path's last),
// three times with the view moved sideways between; a click on the middle key's marker selects it,
// Page Up held raises it (and tilts the view, as without Ctrl) and the left arrow turns it; Home
// selects the first added key and Del deletes it.
void EditTheLocationsCameraPath(InputDriver& d, Changes& changes) {
    Location* here = Here();
    Camera& camera = here->camera;
    CameraPath* path = camera.EditedPath();
    ASSERT_NE(path, nullptr) << "the demo location has no camera path";
    const int keys = path->KeyCount();
    ASSERT_EQ(path->selected, keys - 1);

    WithAlt(d, "F");
    ASSERT_EQ(here->editorTool, kPathTool) << "Alt+F did not choose the camera path mode";
    // A flight the location started on loading goes on in this mode; the path is edited once it ends.
    ASSERT_TRUE(d.FramesUntil([&] { return camera.playingPath == nullptr; }, 600)) << "the flight does not end";
    ASSERT_EQ(camera.EditedPath(), path);
    Vec3 added[3];
    for (int i = 0; i < 3; ++i) {
        if (i > 0) Hold(d, "Right", 6);
        added[i] = camera.Eye();
        WithCtrl(d, "Insert");
        ASSERT_EQ(path->KeyCount(), keys + 1 + i) << "Ctrl+Ins added no key";
        EXPECT_EQ(path->selected, keys + i) << "the new key is not the selected one";
        EXPECT_LT(KeyDistance(path->PointAt(keys + i)->point->position, added[i]), 0.01f) << "the key is not at the view";
    }
    EXPECT_GT(KeyDistance(added[0], added[2]), 150.0f) << "the arrows did not move the view";

    // Back along the view, then over the middle key: it lies ahead in the middle of the picture.
    Hold(d, "A", 15);
    Hold(d, "Left", 6);
    const auto middle = d.ScreenPointOf(added[1]);
    ASSERT_TRUE(middle.has_value()) << "the middle key is not in view";
    const auto [x, y] = *middle;
    d.MoveTo(kAsideX, kAsideY);
    const Picture shown = Shot(d, "05_path_keys");
    WithAlt(d, nullptr);
    const Picture hidden = Shot(d, "05_path_hidden");
    EXPECT_GT(Difference(shown, hidden, x, y, 10), 8.0) << "the key's marker does not show in the camera path mode";
    WithAlt(d, "F");

    d.MoveTo(x + 1, y + 1, 2);
    EXPECT_EQ(path->hovered, keys + 1) << "the pointer over the marker does not point the key out";
    d.ClickAt(x + 1, y + 1, 1, 2);
    ASSERT_EQ(path->selected, keys + 1) << "a click on the marker did not select the key";
    const float yaw = path->PointAt(keys + 1)->point->ry;
    const float pitch = camera.targetPitch;
    WithCtrl(d, "PageUp", 30);
    EXPECT_GT(camera.targetPitch, pitch + 0.5f) << "Page Up with Ctrl did not tilt the view";
    const float viewYaw = camera.targetYaw;
    WithCtrl(d, "Left", 15);
    const SplinePoint& moved = *path->PointAt(keys + 1)->point;
    EXPECT_NEAR(moved.position.y - added[1].y, 20.0f, 1.0f) << "Page Up with Ctrl did not raise the key";
    EXPECT_NEAR(moved.ry - yaw, 0.05f * 3.1415927f * 0.5f, 0.01f) << "the left arrow with Ctrl did not turn the key";
    EXPECT_FLOAT_EQ(camera.targetYaw, viewYaw) << "the left arrow with Ctrl turned the view";

    WithCtrl(d, "Home");
    ASSERT_EQ(path->selected, keys);
    WithCtrl(d, "Delete");
    ASSERT_EQ(path->KeyCount(), keys + 2) << "Ctrl+Del deleted no key";
    EXPECT_LT(KeyDistance(path->PointAt(keys)->point->position, moved.position), 0.01f) << "the wrong key went";
    d.MoveTo(kAsideX, kAsideY);
    Shot(d, "05_path_edited");

    changes.pathKeys[0] = path->PointAt(keys)->point->position;
    changes.pathKeys[1] = path->PointAt(keys + 1)->point->position;
    changes.turnedYaw = path->PointAt(keys)->point->ry;
    changes.deletedKey = added[0];
    ConsoleLine(d, kHomeView);
    WithAlt(d, nullptr);
}

// The saved events file holds the kept keys and not the deleted one; Alt+F and Ctrl+A fly the path,
// with the cut-scene bars, through the edited keys and past the deleted one's place.
void FlyTheEditedCameraPath(InputDriver& d, const Changes& changes) {
    Location* here = Here();
    std::string events;
    ASSERT_TRUE(ResolvePath("data\\levels\\demo\\demo.events", events));
    const std::string text = ReadSavedText(events);
    for (const Vec3& key : changes.pathKeys)
        EXPECT_NE(text.find(PositionLine(key)), std::string::npos) << PositionLine(key) << " was not saved";
    EXPECT_EQ(text.find(PositionLine(changes.deletedKey)), std::string::npos) << "the deleted key was saved";
    char turned[32];
    std::snprintf(turned, sizeof turned, " %.5f)", changes.turnedYaw);
    EXPECT_NE(text.find(turned), std::string::npos) << "the turned key's yaw was not saved";

    WithAlt(d, "F");
    ASSERT_EQ(here->editorTool, kPathTool);
    ASSERT_TRUE(d.FramesUntil([&] { return here->camera.playingPath == nullptr; }, 600)) << "the flight does not end";
    WithCtrl(d, "A");
    ASSERT_NE(here->camera.playingPath, nullptr) << "Ctrl+A did not fly the path";
    EXPECT_TRUE(d.CutSceneBarsShown()) << "no bars while the path flies";
    float nearest[Changes::kPathKeys] = {1e9f, 1e9f};
    float nearestDeleted = 1e9f;
    Vec3 last = here->camera.eye;
    float lastStep = 0.0f;
    const bool ended = d.FramesUntil(
        [&] {
            if (here->camera.playingPath == nullptr) return true;  // the view is the orbit's again
            const Vec3& eye = here->camera.eye;
            for (int i = 0; i < Changes::kPathKeys; ++i)
                nearest[i] = std::min(nearest[i], StepDistance(changes.pathKeys[i], last, eye));
            nearestDeleted = std::min(nearestDeleted, StepDistance(changes.deletedKey, last, eye));
            lastStep = KeyDistance(last, eye);
            last = eye;
            return false;
        },
        900);
    EXPECT_TRUE(ended) << "the flight does not end";
    // The path goes through its keys: the straight step between two frames' eyes passes a key within 5
    // units (the curve bends from it by much less). The last edited key ends the path, and the frame
    // that reaches it gives the view back to the orbit: the flight's last step lies within a step of it.
    for (int i = 0; i < Changes::kPathKeys - 1; ++i) EXPECT_LT(nearest[i], 5.0f) << "the flight misses edited key " << i;
    EXPECT_LT(nearest[Changes::kPathKeys - 1], lastStep + 1.0f) << "the flight does not end at the last edited key";
    EXPECT_GT(nearestDeleted, 50.0f) << "the flight passes the deleted key";
    WithAlt(d, nullptr);
}

}  // namespace designer_session
