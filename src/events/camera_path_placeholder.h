#pragma once
// Stand-in for camera paths until level events land: a named flight through posed keys with waits,
// its text form and its playback arithmetic. Between keys it moves along the straight line (the
// spline comes with the real paths); lengths are measured along those lines in both.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/vector.h"

class ParconCursor;
class Stream;

class CameraPath {
public:
    struct Key {
        Vec3 position;
        float rx, ry;  // pitch and yaw, radians
        float wait;    // seconds resting at the key
    };

    CameraPath() = default;
    ~CameraPath() { Destroy(); }
    CameraPath(const CameraPath&) = delete;
    CameraPath& operator=(const CameraPath&) = delete;

    // Frees the names and the keys.
    void Destroy();
    // A copy of the text; null or empty stores none.
    void SetName(const char* text);
    void SetNext(const char* text);
    void AddKey(const Vec3& position, float rx, float ry, float wait);
    // Lengths and the total wait after key changes; clears the rebuild mark.
    void Compile();
    // 0 nothing to play, 1 playing, 2 the end of the last pass was reached (the pose is then the one
    // 0.001 s before that end).
    int Evaluate(float time, Vec3* position, float* rx, float* ry);
    // Reads one path block: (name "..") (loop n) (speed v) (next "..") (keys [(pos x y z) (rxry a b)
    // (wait s)] ...). Missing loop or speed values are the parser's errors.
    void ReadPath(ParconCursor& cursor);
    // The path's own lines between the brackets of the camera's list.
    void Write(Stream& out) const;

    char* name = nullptr;
    char* next = nullptr;
    uint8_t loop = 0;
    std::vector<Key> keys;
    float speed = 250.0f;
    float elapsed = 0.0f;
    float startLength = 0.0f;
    float length = 0.0f;
    float totalWait = 0.0f;
    float repeats = 0.0f;
    uint8_t dirty = 0;
    int32_t selected = 0;
    int32_t hovered = -1;
    int32_t dragged = -1;

private:
    // Length of the line that leaves key i (0 for the last key of an open path).
    float SegmentLength(size_t i) const;
    bool EvaluateAt(float t, Vec3* position, float* rx, float* ry) const;
};
