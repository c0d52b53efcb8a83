#pragma once
// A named camera flight through keys. Each key is a camera pose (position, pitch, yaw) with an
// optional wait; between keys the camera follows the path's spline at a constant speed measured
// along the straight lines between keys. A path can loop, be played a number of times and name the
// path that follows it. The location's camera owns, reads, writes and plays the paths. Designers key
// camera flights with the script camera path; the camera's own update edits no path.

#include <cstdint>

#include "events/camera/spline_path.h"
#include "foundation/containers/dyn_array.h"
#include "foundation/math/matrix.h"
#include "foundation/math/vector.h"

class CameraPath;
class ParconCursor;
class Stream;

class CameraPathKey {
public:
    // False when the key has no point.
    bool GetPose(Vec3* positionOut, float* rxOut, float* ryOut) const;

    float wait = 0.0f;              // seconds resting at the key
    SplinePoint* point = nullptr;  // owned by the path's spline
    CameraPath* path = nullptr;
};

class CameraPath {
public:
    static constexpr float kDefaultSpeed = 250.0f;

    CameraPath() = default;
    ~CameraPath() { Destroy(); }
    CameraPath(const CameraPath&) = delete;
    CameraPath& operator=(const CameraPath&) = delete;

    // Frees the names, every key and the spline.
    void Destroy();
    // A copy of the text; null or empty stores none.
    void SetName(const char* text);
    void SetNext(const char* text);
    bool IsLoop() const { return spline.closed != 0; }
    void SetLoop(bool loop);

    // A key with wait 0 at index (appended when index is not below the count), which becomes the
    // selected key; compiled at once or marked dirty.
    CameraPathKey* InsertKey(int32_t index, const Vec3& position, float rx, float ry, bool compile);
    // After the selected key.
    CameraPathKey* AddKey(const Vec3& position, float rx, float ry, bool compile);
    int32_t KeyCount() const { return keys.count; }

    // Tangents, length and total wait after changes; clears dirty.
    void Compile();
    float TotalWait() const;

    // 0 nothing to play, 1 playing, 2 the end of the last pass was reached (the pose is then the one
    // 0.001 s before that end). Time is seconds since the path started.
    int Evaluate(float time, Vec3* positionOut, float* rxOut, float* ryOut);
    // The pose at passTime seconds into one pass; false when there are no keys.
    bool EvaluateAt(float passTime, float atSpeed, Vec3* positionOut, float* rxOut, float* ryOut) const;

    // One path block: (name "..") (loop n) (speed v) (next "..") (keys [(pos x y z) (rxry a b)
    // (wait s)] ...); loop and speed are required. A speed not above 0 is taken as 250 with a warning.
    void ReadPath(ParconCursor& cursor);
    // The path's own lines between the brackets of the camera's list.
    void Write(Stream& out) const;

    char* name = nullptr;
    char* next = nullptr;
    SplinePath spline;
    DynArray<CameraPathKey*> keys;  // key i owns point i of the spline
    float speed = kDefaultSpeed;    // units per second along the chords
    float elapsed = 0.0f;           // written by the playing camera
    float startLength = 0.0f;
    float length = 0.0f;     // after Compile
    float totalWait = 0.0f;  // after Compile
    float repeats = 0.0f;    // passes to play, set by the camera
    uint8_t dirty = 0;
    int32_t selected = 0;
    int32_t hovered = -1;
    int32_t dragged = -1;
};
