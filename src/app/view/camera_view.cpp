/*
 * Reads camera description files into a view and turns that view into the render device's
 * projection, look-at and Direct3D transforms. A line reader splits the text into tokens, and the
 * statement functions store each value either in the view or in a temporary set of statements.
 * Only when the last line is read are direction, clip distances, origin and scale worked out from
 * that set, so statements may come in any order. Applying a view is a separate step: it sets up
 * the device first, then hands Direct3D matrices taken from the device's own.
 */
#include "app/view/camera_view.h"

#include <locale.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/files/pak_stream.h"
#include "foundation/formats/tokenizer.h"
#include "platform/render/direct3d_device.h"
#include "platform/render/render_device.h"
#include "foundation/formats/key_table.h"

namespace {

// The statements of a camera view file.
constexpr auto kCameraViewKeys = MakeKeyTable("camera view", "gui/backdrop/*.txt",
    "end",
    "parallel",
    "rx",
    "ry",
    "gb",
    "gf",
    "cb",
    "cf",
    "pos",
    "aim",
    "fov",
    "aspect",
    "p0",
    "p1",
    "p2",
    "dist",
    "sx",
    "sy",
    "origin",
    "scale",
    "camera",
    "background",
    "bitmap",
    "gradient");
const KeyTableRegistration kCameraViewKeysRegistered(kCameraViewKeys);

}  // namespace

namespace {

// Numbers in description files are read the same whatever the process locale is.
locale_t CLocale() {
    // Created on the first call and kept for the life of the process, so parsing a number does not
    // build a locale each time.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

Mat34 Identity() {
    Mat34 m;
    m.rot = Mat3{{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
    m.pos = {0.0f, 0.0f, 0.0f};
    return m;
}

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

// Binding the reference to ownWorld_ before that member is constructed is fine, because the
// identity is written only in the other constructor's body, when both members exist.
CameraView::CameraView() : CameraView(ownWorld_) {}

// Constructing a view overwrites the caller's matrix with the identity. The matrix must outlive
// the view, which keeps only a reference.
CameraView::CameraView(Mat34& world) : worldMatrix(world) { worldMatrix = Identity(); }

// The reference cannot be rebound, so the matrix assignment writes through it: a view tied to an
// outside matrix changes that matrix here.
CameraView& CameraView::operator=(const CameraView& other) {
    CameraViewSettings::operator=(other);
    worldMatrix = other.worldMatrix;
    return *this;
}

bool ParseFloatToken(const char* token, float* out) {
    *out = 0.0f;
    if (!token) return false;
    char* end = nullptr;
    double value = strtod_l(token, &end, CLocale());
    // An empty token leaves end at its start, and "1.5x" leaves it on the "x"; both fail with *out
    // still 0. "1e40" passes and becomes infinity below. A NaN passes too, since both range
    // comparisons are false for it.
    if (end == token || *end != '\0') return false;
    // Out of float range becomes an infinity, as the conversion in hardware does.
    if (value > FLT_MAX)
        *out = HUGE_VALF;
    else if (value < -FLT_MAX)
        *out = -HUGE_VALF;
    else
        *out = static_cast<float>(value);
    return true;
}

// --- Reading description files ---

DescriptionReader::DescriptionReader(Stream& stream, const char* path) : path(path), stream_(stream) {}

bool DescriptionReader::NextLine() {
    char buffer[kLineBufferSize];
    while (stream_.ReadLine(buffer, kLineBufferSize)) {
        // Blank lines count too, so the number in a fatal message matches the line in the file.
        ++line;
        tokens.clear();
        std::string token;
        const char* p = buffer;
        while ((p = TokenizeConfig(token, p))) tokens.push_back(token);
        if (!tokens.empty()) return true;
    }
    // After a false return there is no token left, so Keyword() must not be called until another
    // line has been read.
    tokens.clear();
    return false;
}

// The reference points into tokens and goes stale at the next NextLine(). The message uses
// tokens[0], so a line must have been read first.
const std::string& DescriptionReader::Argument(size_t i) const {
    if (i >= tokens.size())
        FatalError("Background::Load() : missing parameter for \"%s\" keyword\nfile \"%s\", line %d",
                   tokens[0].c_str(), path.c_str(), line);
    return tokens[i];
}

float DescriptionReader::Number(size_t i) const {
    const std::string& token = Argument(i);
    float value;
    if (!ParseFloatToken(token.c_str(), &value))
        FatalError("Background::Load() : expected number, found \"%s\"\nfile \"%s\", line %d", token.c_str(),
                   path.c_str(), line);
    return value;
}

int32_t DescriptionReader::Integer(size_t i) const {
    const std::string& token = Argument(i);
    // Leading digits count and the rest of the token is ignored; a 0 is only taken from "0" itself.
    long value = strtol_l(token.c_str(), nullptr, 10, CLocale());
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    // strtol gives 0 both for a real zero and for text without digits, and the comparison tells
    // them apart: "12px" gives 12, while "abc", "00" and "0x10" are fatal. Values beyond 32 bits
    // have been clamped above, not rejected.
    if (value == 0 && token != "0")
        FatalError("Background::Load() : expected number, found \"%s\"\nfile \"%s\", line %d", token.c_str(),
                   path.c_str(), line);
    return static_cast<int32_t>(value);
}

Vec3 DescriptionReader::Point(size_t i) const {
    Vec3 p;
    p.x = Number(i);
    p.y = Number(i + 1);
    p.z = Number(i + 2);
    return p;
}

void DescriptionReader::ExpectEnd(size_t i) const {
    if (i < tokens.size())
        FatalError("Background::Load() : unknown parameter \"%s\"\nfile \"%s\", line %d", tokens[i].c_str(),
                   path.c_str(), line);
}

void DescriptionReader::UnknownKeyword() const {
    FatalError("Background::Load() : unknown keyword \"%s\"\nfile \"%s\", line %d", tokens[0].c_str(),
               path.c_str(), line);
}

namespace {

// One statement of a camera block; false for "end".
bool ReadBlockStatement(DescriptionReader& reader, CameraView& view, CameraStatements& values,
                        bool allowParallel, bool& parallelGroup) {
    const std::string& key = reader.Keyword();
    // Tested before the parallel group, so "end" closes a block in either mode.
    if (key == kCameraViewKeys("end")) return false;
    // From here to the end of the block only the parallel keywords are known; "pos" or "fov" after
    // it is fatal. Without allowParallel the word itself falls through to the unknown keyword.
    if (allowParallel && key == kCameraViewKeys("parallel")) {
        view.parallel = 1;
        parallelGroup = true;
        return true;
    }
    if (parallelGroup) {
        float* field = key == kCameraViewKeys("rx")   ? &view.rx
                       : key == kCameraViewKeys("ry") ? &view.ry
                       : key == kCameraViewKeys("gb") ? &view.gb
                       : key == kCameraViewKeys("gf") ? &view.gf
                       : key == kCameraViewKeys("cb") ? &view.cb
                       : key == kCameraViewKeys("cf") ? &view.cf
                                                      : nullptr;
        // UnknownKeyword() does not return, so field is never null at the assignment below.
        if (!field) reader.UnknownKeyword();
        *field = reader.Number(1);
        return true;
    }
    // The eye, fov and aspect go straight into the view. The aim, plane points and dist wait in
    // values, because they mean something only in combination with the eye and each other.
    if (key == kCameraViewKeys("pos"))
        view.eye = reader.Point(1);
    else if (key == kCameraViewKeys("aim"))
        values.aim = reader.Point(1);
    else if (key == kCameraViewKeys("fov"))
        view.fov = reader.Number(1);
    else if (key == kCameraViewKeys("aspect"))
        view.aspect = reader.Number(1);
    else if (key == kCameraViewKeys("p0"))
        values.p0 = reader.Point(1);
    else if (key == kCameraViewKeys("p1"))
        values.p1 = reader.Point(1);
    else if (key == kCameraViewKeys("p2"))
        values.p2 = reader.Point(1);
    else if (key == kCameraViewKeys("dist"))
        values.dist = reader.Number(1);
    else
        reader.UnknownKeyword();
    return true;
}

}  // namespace

bool ReadCameraStatement(DescriptionReader& reader, CameraView& view, CameraStatements& values,
                         bool allowParallel) {
    const std::string& key = reader.Keyword();
    if (key == kCameraViewKeys("sx")) {
        view.sx = reader.Integer(1);
        reader.ExpectEnd(2);
    } else if (key == kCameraViewKeys("sy")) {
        view.sy = reader.Integer(1);
        reader.ExpectEnd(2);
    } else if (key == kCameraViewKeys("origin")) {
        values.origin = reader.Point(1);
        reader.ExpectEnd(4);
    } else if (key == kCameraViewKeys("scale")) {
        values.scale = reader.Number(1);
        // A scale of 0 would pull the eye to the zero point and make both clip distances 0, so it
        // counts as no scaling.
        if (values.scale == 0.0f) values.scale = 1.0f;
        reader.ExpectEnd(2);
    } else if (key == kCameraViewKeys("camera")) {
        reader.ExpectEnd(1);
        bool parallelGroup = false;  // each block starts with the perspective keywords
        bool ended = false;
        // NextLine() replaces the tokens, so key, a reference to the old keyword, must not be used
        // from here on.
        while (reader.NextLine()) {
            if (!ReadBlockStatement(reader, view, values, allowParallel, parallelGroup)) {
                ended = true;
                break;
            }
        }
        if (ended) reader.ExpectEnd(1);
    } else {
        return false;
    }
    return true;
}

void ComputeCameraFromStatements(CameraView& view, const CameraStatements& values) {
    // Taken while eye and aim are both still in the file's coordinates; the eye is moved and
    // scaled further down.
    Vec3Sub(&view.direction, values.aim, view.eye);
    Vec3 a, b, n;
    Vec3Sub(&a, values.p1, values.p0);
    Vec3Sub(&b, values.p2, values.p0);
    Vec3Cross(&n, a, b);
    float length = FastSqrt(Dot(n, n));
    // Without three distinct points off one line the plane has no normal and the distances no
    // value: the view keeps its default clip distances then.
    bool plane = length > 0.0f && std::isfinite(length);
    if (plane) {
        n.Scale(1.0f / length);
        float d = -Dot(n, values.p0);
        // The signed distance of the eye from the plane. With the plane z = 0, its normal along +z
        // and the eye at z = 100, farClip is 100; a dist of -80 gives nearClip 20. A dist of 80
        // gives 180, and the swap then makes the pair 100 and 180.
        view.farClip = Dot(n, view.eye) + d;
        view.nearClip = values.dist + view.farClip;
        if (view.nearClip > view.farClip) std::swap(view.nearClip, view.farClip);
    }
    // This must follow the distance calculation, as the plane points are not shifted by origin.
    // Moving everything together leaves distances unchanged, so the clip distances need only the
    // scale.
    view.eye.SubInPlace(values.origin);
    view.eye.Scale(values.scale);
    if (plane) {
        view.nearClip *= values.scale;
        view.farClip *= values.scale;
    }
}

void CameraView::Load(const char* path, RenderDevice& device) {
    PakStream stream;
    if (stream.Open(path, 'r') != 0 || stream.status != 0) FatalError("Could not open \"%s\".", path);
    fileName = path;
    DescriptionReader reader(stream, path);
    CameraStatements values;
    while (reader.NextLine()) {
        const std::string& key = reader.Keyword();
        // These statements belong to the background, which reads the same files.
        if (key == kCameraViewKeys("background") || key == kCameraViewKeys("bitmap") ||
            key == kCameraViewKeys("gradient"))
            continue;
        // Passing false makes a "parallel" statement fatal in files read this way.
        if (!ReadCameraStatement(reader, *this, values, false)) reader.UnknownKeyword();
    }
    ComputeCameraFromStatements(*this, values);
    // A picture size left at 0 takes the device's, each axis on its own. The screen rectangle is
    // set to the whole device even when the picture size differs, so a caller wanting another
    // rectangle sets it after loading.
    if (sx == 0) sx = device.width;
    if (sy == 0) sy = device.height;
    left = 0;
    top = 0;
    right = device.width;
    bottom = device.height;
}

// --- Applying a view ---

void CameraView::Apply(RenderDevice& device) {
    // The filled-in rectangle is stored in the view, so later calls see it as if it had been set
    // explicitly.
    if (left == 0 && right == 0) right = sx;
    if (top == 0 && bottom == 0) bottom = sy;
    const float fl = static_cast<float>(left), ft = static_cast<float>(top);
    const float fr = static_cast<float>(right), fb = static_cast<float>(bottom);

    if (parallel == 0) {
        // A picture of no size gives no window; the device keeps its last projection, as it does for
        // any window of no size.
        if (sx != 0 && sy != 0) {
            const float fsx = static_cast<float>(sx), fsy = static_cast<float>(sy);
            // fov times pi / 360 is half the angle in radians, and k is minus the full window
            // width at the near distance. With fov 90 and nearClip 5, k is -10. Because k is
            // negative the right edge feeds l: a full-width rectangle gives l = -5 and r = 5, its
            // left half l = 0 and r = 5.
            float k = static_cast<float>(std::tan(static_cast<double>(fov * 3.14159265f / 360.0f))) * nearClip *
                      -2.0f;
            float l = (fr / fsx - 0.5f) * k;
            float t = (0.5f - ft / fsy) * k * aspect;
            float r = (fl / fsx - 0.5f) * k;
            float b = (0.5f - fb / fsy) * k * aspect;
            device.SetProjection(0, l, t, r, b, 0.0f, nearClip - farClip, Vec3{0.0f, 0.0f, nearClip});
        }
        Vec3 n = direction;
        float length = FastSqrt(Dot(n, n));
        // A zero direction has no normalisation: look along the default direction instead.
        if (length > 0.0f && std::isfinite(length))
            n.Scale(1.0f / length);
        else
            n = {0.0f, 0.0f, -1.0f};
        // The look-at point lies on the near plane, not at the eye. The eye is then nearClip away
        // along the reversed direction, which is why the projection above gets (0, 0, nearClip)
        // and measures its depth range from 0 to nearClip - farClip.
        Vec3 from = {eye.x + n.x * nearClip, eye.y + n.y * nearClip, eye.z + n.z * nearClip};
        device.SetLookAt(from, Vec3{-n.x, -n.y, -n.z}, up);
    } else {
        const float pi = 3.14159265f;
        float c = FastCos(rx * pi / 180.0f), s = FastSin(rx * pi / 180.0f);
        Vec3 v = {0.0f, -s * cf, c * cf};
        // Half the rectangle in world units: 640 pixels at scale 0.5 give 160. The look-at below
        // uses it to find the rectangle's centre, with screen x along world x and screen y along
        // world z.
        float hw = (fr - fl) * scale * 0.5f;
        float hh = (fb - ft) * scale * 0.5f;
        device.SetProjection(1, -hw, -hh, hw, hh, cf, cb, v);
        float c2 = FastCos(ry * pi / 180.0f), s2 = FastSin(ry * pi / 180.0f);
        device.SetLookAt(Vec3{fl * scale + hw, 0.0f, ft * scale + hh}, Vec3{0.0f, 1.0f, 0.0f}, Vec3{-s2, 0.0f, -c2});
        float length = FastSqrt(Dot(v, v));
        // With no front distance the axis has no length; the squash is the tilt's cosine all the same.
        float m = length > 0.0f ? v.z / length : c;
        // For a positive cf, m is the cosine of the tilt, so rx = 60 halves heights along y. Only
        // the rotation part is replaced; the matrix keeps its position.
        worldMatrix.rot = Mat3{{1.0f, 0.0f, 0.0f, 0.0f, m, 0.0f, 0.0f, 0.0f, 1.0f}};
        device.SetWorldMatrix(worldMatrix);
    }

    void* escape = nullptr;
    // A device without this interface is finished here, with its own projection and look-at
    // already set.
    if (device.QueryInterface(IID_IDirect3DDevice7, &escape) != 0 || !escape) return;
    auto* d3d = static_cast<Direct3DDevice7*>(escape);
    device.SetTransform(D3DTRANSFORMSTATE_VIEW, device.viewMatrix);

    // The device's projection transposed for Direct3D's row vectors, with the depth column negated.
    const float* p = device.projMatrix.rot.m;
    const Vec3& t = device.projMatrix.pos;
    Mat4 m = {{p[0], p[3], -p[6], 0.0f,  //
               p[1], p[4], -p[7], 0.0f,  //
               p[2], p[5], -p[8], 0.0f,  //
               t.x, t.y, -t.z, 1.0f}};
    // A projection without a depth term has nothing to divide by: it goes over as it is.
    if (device.viewportTransform.orthographic || m.m[10] == 0.0f) {
        d3d->SetTransform(D3DTRANSFORMSTATE_PROJECTION, m);
    } else {
        // With z the depth after m, q yields w = a * z and a depth of (z + f) / (z * (f + 1))
        // after the division: 1 at z = 1 and 0 at z = -f. The factor a cancels in that division;
        // it is there to make w change by one for each unit of view depth.
        float a = -1.0f / m.m[10];
        float f = device.farPlane;
        Mat4 q = {};
        q.m[0] = a;
        q.m[5] = a;
        q.m[10] = a / (f + 1.0f);
        q.m[11] = a;
        q.m[14] = a * f / (f + 1.0f);
        Mat4 out;
        MultiplyMatrix4(&out, m, q);
        d3d->SetTransform(D3DTRANSFORMSTATE_PROJECTION, out);
    }
}
