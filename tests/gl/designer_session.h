#pragma once
// A designer's session in the location editor, played with the mouse, the keys and the console on
// the real program (designer_session_test.cpp runs it): the demo location, copied into a data folder
// of the test's own, is edited, saved, and loaded again by a second start of the program, which
// finds each change. Each step acts only through the input driver (support/input_driver.h) and
// checks what the designer sees (the pictures of the screen, the console's lines) or finds on disk.

#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/math/vector.h"
#include "support/input_driver.h"

class Location;

namespace designer_session {

// What the first run changed, kept where the second run (a process of its own) finds it.
struct Changes {
    static constexpr int kSpan = 7;  // the heights kept round the raised vertex, kSpan x kSpan
    static constexpr int kKeys = 6;
    // 1. The vertex the brush was held on, and the heights round it once flattened.
    int column = 0, row = 0;
    float heights[kSpan][kSpan] = {};
    // 2. The painted corner vertex and its sample.
    int cornerColumn = 0, cornerRow = 0;
    int paintedSample = 0;
    // 3. The moved object and where it stands. A location is written with its objects' ids of the
    // moment, which the next load reads as their ids in the file.
    int movedId = 0;
    Vec3 movedTo{};
    // 4. The event given a point, the point's id and where it lies.
    int eventId = 0, pointId = 0;
    Vec3 pointAt{};
    // 5. The camera path's keys.
    Vec3 keys[kKeys] = {};
    // And the location's own camera path: the keys added and kept (the first raised and turned),
    // and where the deleted one stood.
    static constexpr int kPathKeys = 2;
    Vec3 pathKeys[kPathKeys] = {};
    float turnedYaw = 0.0f;
    Vec3 deletedKey{};
    // What the screen showed of the saved location: the view and the places to look at.
    int raisedX = 0, raisedY = 0, movedX = 0, movedY = 0;
};

// Where the pointer rests while a picture is taken: over ground far from the edits and the panel.
constexpr int kAsideX = 450, kAsideY = 30;

Location* Here();
// The folder the screenshots are kept in, under the build.
std::filesystem::path ShotFolder();
// A line typed into the console (Tab, the text, Enter); it must run without a complaint.
void ConsoleLine(InputDriver& d, const std::string& line);
// Alt held while the key is struck (none: Alt alone).
void WithAlt(InputDriver& d, const char* key);
// The mean difference of red, green and blue between two pictures over the box of the given half
// size round (x, y).
double Difference(const InputDriver::Picture& a, const InputDriver::Picture& b, int x, int y, int half);
// How much greener than red and blue the box round (x, y) is.
double Greenness(const InputDriver::Picture& picture, int x, int y, int half);
InputDriver::Picture Shot(InputDriver& d, const std::string& name);

// --- The steps ---
// The title left for the menu, the location loaded from the console and the designer's view set.
void LoadTheLocation(InputDriver& d);
// 1 .. 5 and 7 (designer_session_steps.cpp).
void RaiseAndFlatten(InputDriver& d, Changes& changes);
void PaintATexture(InputDriver& d, Changes& changes);
void MoveCloneAndDelete(InputDriver& d, Changes& changes);
void PlaceAnEventPoint(InputDriver& d, Changes& changes);
void FlyACameraPath(InputDriver& d, Changes& changes);
// 5, the location's own camera path (designer_session_camera_path.cpp).
void EditTheLocationsCameraPath(InputDriver& d, Changes& changes);
// 6 (designer_session_brush.cpp).
void CopySaveLoadAndPasteABrush(InputDriver& d, Changes& changes);
void SaveTheLocation(InputDriver& d, Changes& changes);
// 8 (designer_session_restart.cpp): the second start finds each change.
void FindTheChanges(InputDriver& d, const Changes& changes);
// The location's camera path as saved, and flown through its edited keys.
void FlyTheEditedCameraPath(InputDriver& d, const Changes& changes);

}  // namespace designer_session
