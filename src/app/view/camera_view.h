#pragma once
// A camera view: what the render device needs to set up one view, either a perspective camera or a
// parallel view of a pre-rendered picture, with the screen rectangle it covers. Views are built in
// code or read from camera description files; the background's view is the one the game draws with.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/math/matrix.h"
#include "foundation/math/vector.h"

class RenderDevice;
class Stream;

// What a view is set up from: read from a description file or set by a script.
struct CameraViewSettings {
    int32_t parallel = 0;  // 0 perspective, anything else parallel
    Vec3 eye = {0.0f, 0.0f, 0.0f};
    Vec3 direction = {0.0f, 0.0f, -1.0f};  // any length
    Vec3 up = {0.0f, 1.0f, 0.0f};
    float fov = 90.0f;    // horizontal, degrees
    float aspect = 1.0f;  // vertical extent / horizontal extent
    float nearClip = 5.0f;
    float farClip = 12000.0f;
    int32_t sx = 0;  // size in pixels of the picture the view covers
    int32_t sy = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // screen rectangle; all 0: the whole picture
    std::string fileName;  // the description the view was read from; empty when built in code
    float scale = 1.0f;    // world units per pixel (parallel)
    float rx = 0.0f;       // tilt about x, degrees (parallel)
    float ry = 0.0f;       // turn about the vertical axis, degrees (parallel)
    float gb = 0.0f, gf = 0.0f;  // back and front of the depth gradient (parallel)
    float cb = 0.0f, cf = 0.0f;  // back (far) and front (near) clip distances (parallel)
};

class CameraView : public CameraViewSettings {
public:
    // A view with a world matrix of its own.
    CameraView();
    // A view whose world matrix lives elsewhere: the background's view writes immediate drawing's
    // identityMatrix, so whatever is drawn at once carries a parallel view's vertical squash.
    explicit CameraView(Mat34& world);
    // Assigning takes the settings and the world matrix's value; each view's matrix stays where it
    // lives. A copy would have to choose where its matrix lives: nothing needs one.
    CameraView(const CameraView& other) = delete;
    CameraView& operator=(const CameraView& other);

    // Projection, view and (parallel) world matrix on the device, then the Direct3D view and
    // projection transforms.
    void Apply(RenderDevice& device);
    // Reads the camera statements of a description file into the view; every failure is fatal.
    // Does not apply the view.
    void Load(const char* path, RenderDevice& device);

    Mat34& worldMatrix;  // identity until a parallel view is applied

private:
    Mat34 ownWorld_;
};

// True when the whole token is a number (out = its value); false and out = 0 otherwise.
bool ParseFloatToken(const char* token, float* out);

// The statements of a camera or background description file, read line by line with the argument
// rules and fatal messages both kinds of file share. Lines count from 1; lines without a token are
// skipped.
class DescriptionReader {
public:
    static constexpr int kLineBufferSize = 1024;  // longer lines are cut, the rest skipped

    DescriptionReader(Stream& stream, const char* path);

    // The next line with at least one token; false after the last line.
    bool NextLine();
    const std::string& Keyword() const { return tokens[0]; }
    // Argument i (1 = the first after the keyword) as a number, an integer or three numbers
    // (i, i + 1, i + 2). A missing argument or a token that is not a number is fatal.
    float Number(size_t i) const;
    int32_t Integer(size_t i) const;
    Vec3 Point(size_t i) const;
    // Argument i as it is written; fatal when missing.
    const std::string& Argument(size_t i) const;
    // Fatal when the line has a token at index i or beyond ("unknown parameter").
    void ExpectEnd(size_t i) const;
    [[noreturn]] void UnknownKeyword() const;

    std::vector<std::string> tokens;
    int line = 0;
    std::string path;

private:

    Stream& stream_;
};

// Values of a description's camera statements that the view itself does not hold.
struct CameraStatements {
    Vec3 origin = {0.0f, 0.0f, 0.0f};
    float scale = 1.0f;
    Vec3 aim = {0.0f, 0.0f, 0.0f};
    Vec3 p0 = {0.0f, 0.0f, 0.0f}, p1 = {0.0f, 0.0f, 0.0f}, p2 = {0.0f, 0.0f, 0.0f};  // reference plane
    float dist = 0.0f;  // depth of the scene in front of the reference plane
};

// The camera statements of the reader's current line at the top level: "sx", "sy", "origin",
// "scale" and "camera" (its block read up to "end"). False, with nothing read, for another keyword.
// With allowParallel a block may switch to a parallel view with "parallel".
bool ReadCameraStatement(DescriptionReader& reader, CameraView& view, CameraStatements& values,
                         bool allowParallel);

// After the last line: the viewing direction from the aim point, the clip distances from the
// reference plane and dist, and the origin and scale applied.
void ComputeCameraFromStatements(CameraView& view, const CameraStatements& values);
