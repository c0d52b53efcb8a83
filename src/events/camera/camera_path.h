#pragma once
// A named camera flight through keys. Each key is a camera pose (position, pitch, yaw) with an
// optional wait; between keys the camera follows the path's spline at a constant speed measured
// along the straight lines between keys. A path can loop, be played a number of times and name the
// path that follows it. The location's camera owns, reads, writes and plays the paths, and in the
// editor's path mode edits, draws and picks the keys of its current one.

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
    void GetPositionAndDirection(Vec3* positionOut, Vec3* directionOut) const;
    // The caller marks the path dirty.
    void SetPose(const Vec3& position, float rx, float ry);
    // The key's own pose as a placement.
    void GetMatrix(Mat34* matrixOut) const;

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
    CameraPathKey* InsertKeyFacing(int32_t index, const Vec3& position, const Vec3& direction, bool compile);
    CameraPathKey* AddPoint(const Vec3& position, const Vec3& direction, bool compile);
    // False when index is out of range; the key before becomes the selected one.
    bool DeletePoint(int32_t index);
    CameraPathKey* PointAt(int32_t index) const;
    bool SelectPoint(int32_t index);
    bool PointPosition(int32_t index, Vec3* positionOut, Vec3* directionOut) const;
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

    // Editor (camera_path_editor.cpp): the spline and the key markers.
    void Draw();
    // The key whose marker the ray from rayStart to rayEnd hits nearest, or -1.
    int32_t PickPoint(const Vec3& rayStart, const Vec3& rayEnd) const;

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
