#pragma once
// The camera flight that scripts build key by key: a position and an orientation per key, every
// key-to-key segment lasting segmentTime, natural cubic splines through the positions and through
// the orientations (as quaternions mapped onto a sphere that the spline can cross smoothly). The
// path loops: it continues into its own first keys, unless a break key (position w not 0) ends a run,
// after which the camera jumps to the next run. Keys are kept in a small text file of their own.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/math/quaternion.h"
#include "foundation/math/vector.h"

class ScriptCameraPath {
public:
    using Float4 = std::array<float, 4>;
    using Record = std::array<float, 16>;  // start 4, end 4, second derivatives at start 4 and end 4
    static constexpr int32_t kMinKeys = 5;
    static constexpr size_t kMaxName = 31;

    ScriptCameraPath();
    ScriptCameraPath(const ScriptCameraPath&) = delete;
    ScriptCameraPath& operator=(const ScriptCameraPath&) = delete;

    void Clear();
    // Inserted after the selected key (at 0 without one) and selected; false while playing or when
    // the path cannot compile yet.
    bool AddPoint(const Vec3& position, const Quat& rotation);
    void ChangePoint(const Vec3& position, const Quat& rotation);
    // fromScript: the selection steps back unless key 0 went and others remain; otherwise it steps
    // back only when the last key went.
    void DeletePoint(bool fromScript);
    void SelectPoint(float x, float y, float z);
    bool CurrentPoint(Vec3* position, Quat* rotation) const;
    bool Compile();
    bool Start(double time);
    void Stop() { playing = 0; }
    bool GetPos(double time, Vec3* position) const;
    bool GetDir(double time, Quat* rotation) const;

    // The key file at a game path or an absolute host path. Which places a script may name is
    // decided where the name enters (the script functions); these open what they are given. Load
    // reads and checks the whole file before the path changes: a file that cannot be opened or read
    // (missing, a folder, a FIFO, a device) and a damaged one (a segment time that is not a positive
    // number, a key count that is missing, no number or below 1, more keys declared than it holds, a
    // key value that is no finite number) are refused with the program's error naming the file and
    // the line, and the path stays as it was. A file read whole replaces the path; the result is
    // Compile's (false below 5 keys).
    bool Load(const char* fileName);
    // Written to a temporary file and renamed; refused (false) for 4 keys or fewer and for a key that
    // holds a value that is no finite number. The file ends in a line of its own that marks it as one
    // Save wrote (IsSavedKeyFile), which the reader passes over.
    bool Save(const char* fileName) const;
    // Whether the host path is a plain file that Save wrote: the only file a later Save may replace.
    static bool IsSavedKeyFile(const std::string& hostPath);
    // Loads the key file's text as Load does; fileName names it in the errors.
    bool LoadText(const std::string& text, const char* fileName);
    // Whether every key value is a finite number that a float holds.
    bool HasFiniteKeys() const;

    // Each run's first and last key: a run starts at a key that is no break key and ends at the
    // next break key or the last key.
    std::vector<std::pair<int32_t, int32_t>> Runs() const;
    bool IsBreak(int32_t key) const { return positions[key][3] != 0.0f; }

    // Debug view: the flight as one polyline with up and forward axes along it.
    void Draw();

    char name[kMaxName + 1] = {};
    uint8_t playing = 0;
    double startTime = 0.0;
    int32_t count = 0;
    int32_t selected = -1;
    double segmentTime = 1.0;
    double duration = 0.0;
    int32_t segmentCount = 0;
    std::vector<Float4> positions;  // count + 1; w not 0 marks a break key
    std::vector<Record> positionTable;
    std::vector<Float4> rotations;  // count + 1
    std::vector<Record> rotationTable;
    ScriptCameraPath* previous = this;
    ScriptCameraPath* following = this;

private:
    // The table record and the fraction into it for a time; false when not playing.
    bool Locate(double time, int32_t* record, float* u) const;
    void BuildTables();
};

// The one path the script functions drive.
extern ScriptCameraPath scriptCameraPath;
