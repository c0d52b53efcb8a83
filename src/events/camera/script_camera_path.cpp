#include "events/camera/script_camera_path.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include <sys/stat.h>

#include "foundation/draw/basic_draw.h"
#include "foundation/logging/debug_log.h"
#include "foundation/files/file_stream.h"
#include "foundation/logging/exception.h"
#include "platform/path_resolver.h"

ScriptCameraPath scriptCameraPath;

namespace {

using Float4 = ScriptCameraPath::Float4;
using Record = ScriptCameraPath::Record;

constexpr uint32_t kDrawColour = 0xFFFFFF00;
constexpr int kDrawSubSteps = 7;
// The last line of a key file CamPathSave writes: what a later save may replace. The reader stops at
// the first word that is no number, after the keys, so it passes over the line.
constexpr std::string_view kKeyFileMark = "\nveltor camera path\n";

Float4 LerpPosition(const Float4& a, const Float4& b, float t) {
    Vec3 v;
    LerpVec3(&v, a[0], a[1], a[2], b[0], b[1], b[2], t);
    return Float4{v.x, v.y, v.z, 0.0f};
}

Float4 SlerpRotation(const Float4& a, const Float4& b, float t) {
    Quat q;
    QuatSlerp(&q, Quat{a[0], a[1], a[2], a[3]}, Quat{b[0], b[1], b[2], b[3]}, t);
    return Float4{q.x, q.y, q.z, q.w};
}

// One run of keys with the points that give its spline its ends: front (4), the run, behind (4 or 5).
struct ExtendedRun {
    std::vector<Float4> points;
    int32_t firstReal = 0;  // index of the run's first key in points
    int32_t segments = 0;
};

// The keys of a run (first..last of path) extended at both ends, over one of the two key arrays.
// extrapolate(a, b, t) is the straight or spherical step of the key kind.
template <typename Extrapolate>
ExtendedRun ExtendRun(const ScriptCameraPath& path, const std::vector<Float4> ScriptCameraPath::*keys, int32_t first,
                      int32_t last, bool firstRun, Extrapolate extrapolate) {
    const std::vector<Float4>& own = path.*keys;
    const int32_t n = last - first + 1;
    const ScriptCameraPath& previous = *path.previous;
    const ScriptCameraPath& following = *path.following;
    auto isBreak = [](const ScriptCameraPath& p, int32_t key) { return p.positions[key][3] != 0.0f; };

    // In front, outward from the run's first key.
    std::vector<Float4> front;
    if (firstRun && previous.count >= ScriptCameraPath::kMinKeys && !isBreak(previous, previous.count - 1)) {
        for (int32_t key = previous.count - 1; key >= 0 && front.size() < 4 && !isBreak(previous, key); --key)
            front.push_back((previous.*keys)[key]);
        // Past a break key the curve goes on straight from the two nearest points.
        const Float4 outer = front.back();
        const Float4 inner = front.size() >= 2 ? front[front.size() - 2] : own[first];
        for (int d = 1; front.size() < 4; ++d) front.push_back(extrapolate(outer, inner, -static_cast<float>(d)));
    } else {
        const Float4* second = nullptr;
        if (n >= 2)
            second = &own[first + 1];
        else if (following.count >= ScriptCameraPath::kMinKeys)
            second = &(following.*keys)[0];
        for (int d = 1; d <= 4; ++d)
            front.push_back(second ? extrapolate(own[first], *second, -static_cast<float>(d)) : own[first]);
    }

    ExtendedRun run;
    run.points.assign(front.rbegin(), front.rend());
    run.firstReal = static_cast<int32_t>(run.points.size());
    for (int32_t key = first; key <= last; ++key) run.points.push_back(own[key]);

    const bool loops =
        last == path.count - 1 && !isBreak(path, last) && following.count >= ScriptCameraPath::kMinKeys;
    if (loops) {
        size_t taken = 0;
        for (int32_t key = 0; taken < 5; ++key) {
            run.points.push_back((following.*keys)[key]);
            ++taken;
            if (isBreak(following, key)) break;
        }
        // Past a break key the curve goes on straight, a step at a time.
        for (; taken < 5; ++taken) {
            const size_t size = run.points.size();
            run.points.push_back(extrapolate(run.points[size - 2], run.points[size - 1], 2.0f));
        }
        run.segments = n;
    } else {
        const Float4 last1 = own[last];
        const Float4 last0 = n >= 2 ? own[last - 1] : own[last];
        for (int d = 1; d <= 4; ++d)
            run.points.push_back(n >= 2 ? extrapolate(last0, last1, 1.0f + static_cast<float>(d)) : last1);
        run.segments = n - 1;
    }
    return run;
}

// Neighbours into one hemisphere, then each unit quaternion onto the sphere seen from its pole
// (0, 0, 0, 1): the identity itself, where the map divides by zero, goes to (1, 0, 0, 0).
void ConvertRotations(std::vector<Float4>& points) {
    for (size_t i = 1; i < points.size(); ++i) {
        const Float4& a = points[i - 1];
        Float4& b = points[i];
        if (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3] < 0.0f)
            for (float& v : b) v = -v;
    }
    for (Float4& q : points) {
        const float s = std::sqrt(2.0f * (1.0f - q[3]));
        if (!(s > 0.0f))
            q = Float4{1.0f, 0.0f, 0.0f, 0.0f};
        else
            q = Float4{q[0] / s, q[1] / s, q[2] / s, (1.0f - q[3]) / s};
    }
}

// Natural cubic spline with knots one unit apart, each component alone; appends one record per real
// segment.
void AppendRecords(const ExtendedRun& run, std::vector<Record>& table) {
    const size_t m = run.points.size();
    std::vector<Float4> y2(m, Float4{}), u(m, Float4{});
    for (int c = 0; c < 4; ++c) {
        for (size_t k = 1; k + 1 < m; ++k) {
            const float p = 0.5f * y2[k - 1][c] + 2.0f;
            y2[k][c] = -0.5f / p;
            const float y0 = run.points[k - 1][c], y1 = run.points[k][c], yn = run.points[k + 1][c];
            u[k][c] = (3.0f * ((yn - y1) - (y1 - y0)) - 0.5f * u[k - 1][c]) / p;
        }
        y2[m - 1][c] = 0.0f;
        for (size_t k = m - 2; k >= 1; --k) y2[k][c] = y2[k][c] * y2[k + 1][c] + u[k][c];
    }
    for (int32_t s = 0; s < run.segments; ++s) {
        const size_t k = static_cast<size_t>(run.firstReal + s);
        Record record;
        for (int c = 0; c < 4; ++c) {
            record[c] = run.points[k][c];
            record[4 + c] = run.points[k + 1][c];
            record[8 + c] = y2[k][c];
            record[12 + c] = y2[k + 1][c];
        }
        table.push_back(record);
    }
}

// One line of the key file; a float in %f takes at most some 50 characters here.
template <typename... Values>
std::string FormatLine(const char* format, Values... values) {
    char line[512];
    const int length = std::snprintf(line, sizeof line, format, values...);
    return std::string(line, static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof line) - 1)));
}

float Evaluate(const Record& record, int c, float u) {
    const float a = 1.0f - u;
    return a * record[c] + u * record[4 + c] + ((a * a * a - a) * record[8 + c] + (u * u * u - u) * record[12 + c]) / 6.0f;
}

// The key file's numbers read the way a C scanf reads them: a number that does not parse ends the
// reading, and every later one is missing.
class NumberReader {
public:
    explicit NumberReader(const std::string& text) : begin(text.data()), at(text.data()), end(text.data() + text.size()) {}

    bool Double(double* value) {
        if (!SkipSpace()) return false;
        const char* from = at;
        if (*from == '+') ++from;
        double parsed = 0.0;
        const auto [next, error] = std::from_chars(from, end, parsed);
        if (error == std::errc::invalid_argument || next == from) return Fail();
        last = at;
        at = next;
        if (error == std::errc::result_out_of_range) {
            // Too small a number is 0; too large one is no finite number, which the readers refuse.
            const std::string_view token(from, static_cast<size_t>(next - from));
            const size_t exponent = token.find_first_of("eE");
            const bool tiny = exponent != std::string_view::npos && exponent + 1 < token.size() && token[exponent + 1] == '-';
            parsed = tiny ? 0.0 : (*from == '-' ? -HUGE_VAL : HUGE_VAL);
        }
        *value = parsed;
        return true;
    }
    bool Long(long long* value) {
        if (!SkipSpace()) return false;
        const char* from = at;
        if (*from == '+') ++from;
        long long parsed = 0;
        const auto [next, error] = std::from_chars(from, end, parsed);
        if (next == from) return Fail();
        last = at;
        at = next;
        // Out of range counts as more keys than any file can hold.
        *value = error == std::errc() ? parsed : (*from == '-' ? -1 : (1LL << 62));
        return true;
    }
    // Numbers left before the reading would stop.
    size_t CountLeft() const {
        NumberReader copy = *this;
        size_t left = 0;
        double ignored;
        while (copy.Double(&ignored)) ++left;
        return left;
    }
    // The line (from 1) of the number read last.
    int32_t Line() const { return 1 + static_cast<int32_t>(std::count(begin, last, '\n')); }

private:
    bool SkipSpace() {
        if (failed) return false;
        while (at < end && *at && std::strchr(" \t\r\n\v\f", *at)) ++at;
        return at < end || Fail();
    }
    bool Fail() {
        failed = true;
        return false;
    }

    const char* begin;
    const char* at;
    const char* end;
    const char* last = begin;
    bool failed = false;
};

// A key's value as the path keeps it: a float, finite.
bool IsKeyValue(double value) { return std::isfinite(value) && std::fabs(value) <= FLT_MAX; }

}  // namespace

ScriptCameraPath::ScriptCameraPath() = default;

void ScriptCameraPath::Clear() {
    playing = 0;
    count = 0;
    selected = -1;
    segmentTime = 1.0;
    duration = 0.0;
    segmentCount = 0;
    positions.clear();
    positionTable.clear();
    rotations.clear();
    rotationTable.clear();
}

bool ScriptCameraPath::AddPoint(const Vec3& position, const Quat& rotation) {
    if (playing) return false;
    const int32_t at = selected < 0 ? 0 : selected + 1;
    if (positions.empty()) {
        positions.resize(1);
        rotations.resize(1);
    }
    positions.insert(positions.begin() + at, Float4{position.x, position.y, position.z, 0.0f});
    rotations.insert(rotations.begin() + at, Float4{rotation.x, rotation.y, rotation.z, rotation.w});
    ++count;
    selected = at;
    return Compile();
}

void ScriptCameraPath::ChangePoint(const Vec3& position, const Quat& rotation) {
    if (playing || selected < 0 || selected >= count) return;
    Float4& key = positions[selected];
    key = Float4{position.x, position.y, position.z, key[3]};
    rotations[selected] = Float4{rotation.x, rotation.y, rotation.z, rotation.w};
    Compile();
}

void ScriptCameraPath::DeletePoint(bool fromScript) {
    if (playing || selected < 0 || count == 0 || selected >= count) return;
    const int32_t removed = selected;
    positions.erase(positions.begin() + removed);
    rotations.erase(rotations.begin() + removed);
    --count;
    if (fromScript) {
        if (!(removed == 0 && count > 0)) --selected;
    } else if (removed == count) {
        --selected;
    }
    Compile();
}

void ScriptCameraPath::SelectPoint(float x, float y, float z) {
    selected = -1;
    float best = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float dx = positions[i][0] - x, dy = positions[i][1] - y, dz = positions[i][2] - z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (selected < 0 || d < best) {
            selected = i;
            best = d;
        }
    }
}

bool ScriptCameraPath::CurrentPoint(Vec3* position, Quat* rotation) const {
    if (selected < 0 || selected >= count) return false;
    if (position) *position = Vec3{positions[selected][0], positions[selected][1], positions[selected][2]};
    if (rotation) {
        const Float4& r = rotations[selected];
        *rotation = Quat{r[0], r[1], r[2], r[3]};
    }
    return true;
}

bool ScriptCameraPath::Compile() {
    if (count < kMinKeys) return false;
    BuildTables();
    return true;
}

std::vector<std::pair<int32_t, int32_t>> ScriptCameraPath::Runs() const {
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (int32_t first = 0; first < count;) {
        if (IsBreak(first)) {
            ++first;  // a break key cannot start a run
            continue;
        }
        int32_t last = first;
        while (last < count - 1 && !IsBreak(last)) ++last;
        runs.emplace_back(first, last);
        first = last + 1;
    }
    return runs;
}

void ScriptCameraPath::BuildTables() {
    positionTable.clear();
    rotationTable.clear();
    positionTable.reserve(static_cast<size_t>(count));
    rotationTable.reserve(static_cast<size_t>(count));
    duration = 0.0;
    bool firstRun = true;
    for (const auto& [first, last] : Runs()) {
        ExtendedRun positionRun = ExtendRun(*this, &ScriptCameraPath::positions, first, last, firstRun, LerpPosition);
        AppendRecords(positionRun, positionTable);
        ExtendedRun rotationRun = ExtendRun(*this, &ScriptCameraPath::rotations, first, last, firstRun, SlerpRotation);
        ConvertRotations(rotationRun.points);
        AppendRecords(rotationRun, rotationTable);
        duration += segmentTime * positionRun.segments;
        firstRun = false;
    }
    segmentCount = static_cast<int32_t>(positionTable.size());
}

bool ScriptCameraPath::Start(double time) {
    if (count < kMinKeys) return false;
    playing = 1;
    startTime = time;
    return true;
}

bool ScriptCameraPath::Locate(double time, int32_t* record, float* u) const {
    if (!playing || segmentCount <= 0 || !(duration > 0.0) || !(segmentTime > 0.0)) return false;
    double b = time - startTime;
    // Times before the start wrap as well: the path repeats both ways.
    if (b >= duration || b < 0.0) {
        b = std::fmod(b, duration);
        if (b < 0.0) b += duration;
    }
    double f = std::trunc(b / segmentTime);
    if (!(f >= 0.0)) f = 0.0;  // a time that is not a number
    f = std::min(f, static_cast<double>(segmentCount - 1));
    *record = static_cast<int32_t>(f);
    *u = static_cast<float>((b - f * segmentTime) / segmentTime);
    return true;
}

bool ScriptCameraPath::GetPos(double time, Vec3* position) const {
    int32_t record = 0;
    float u = 0.0f;
    if (!Locate(time, &record, &u)) return false;
    const Record& r = positionTable[record];
    *position = Vec3{Evaluate(r, 0, u), Evaluate(r, 1, u), Evaluate(r, 2, u)};
    return true;
}

bool ScriptCameraPath::GetDir(double time, Quat* rotation) const {
    int32_t record = 0;
    float u = 0.0f;
    if (!Locate(time, &record, &u)) return false;
    const Record& r = rotationTable[record];
    const float px = Evaluate(r, 0, u), py = Evaluate(r, 1, u), pz = Evaluate(r, 2, u), pw = Evaluate(r, 3, u);
    const float l = px * px + py * py + pz * pz;
    const float d = l + pw * pw;
    if (!(d > 0.0f)) {
        *rotation = Quat{0.0f, 0.0f, 0.0f, 1.0f};
        return true;
    }
    *rotation = Quat{2.0f * pw * px / d, 2.0f * pw * py / d, 2.0f * pw * pz / d, (l - pw * pw) / d};
    QuatNormalize(rotation);
    return true;
}

bool ScriptCameraPath::Load(const char* fileName) {
    // The file is read and checked whole before the path changes: a load that fails keeps the keys being
    // made (by CamPathAddPoint, say), which the next CamPathSave would otherwise write as nothing. A file
    // that cannot be opened (missing, or no plain file: a folder, a FIFO, a device) or read, and a
    // damaged one, is refused with its error, as the data readers refuse theirs.
    if (!fileName) FatalError("ScriptCameraPath::Load() : no file named");
    FileStream file;
    errno = 0;
    if (file.Open(fileName, 'r') != 0) {
        const int error = errno;
        if (error == EINVAL)
            FatalErrorAt(fileName, 0, "ScriptCameraPath::Load() : \"%s\" is no plain file (a folder, a FIFO or a device)",
                         fileName);
        FatalErrorAt(fileName, 0, "ScriptCameraPath::Load() : \"%s\" cannot be opened: %s", fileName,
                     std::strerror(error != 0 ? error : ENOENT));
    }
    const int32_t size = file.Size();
    std::string text(static_cast<size_t>(std::max(size, 0)), '\0');
    errno = 0;
    if (size > 0) file.Read(text.data(), size);
    if (file.status != Stream::kUsable)
        FatalErrorAt(fileName, 0, "ScriptCameraPath::Load() : \"%s\" cannot be read: %s", fileName,
                     std::strerror(errno != 0 ? errno : EIO));
    file.Close();
    return LoadText(text, fileName);
}

bool ScriptCameraPath::LoadText(const std::string& text, const char* fileName) {
    NumberReader reader(text);
    double time = 0.0;
    reader.Double(&time);
    // The segment time divides every table lookup: it must be a positive number.
    if (!fileName) fileName = "";
    if (!(time > 0.0) || !std::isfinite(time))
        FatalErrorAt(fileName, 1, "\"%s\", line 1: the segment time must be a positive number", fileName);
    long long keys = 0;
    // A count of 0 is a path file of no keys, which leaves the path empty; one that is missing, no
    // number or below 0 is damage, and would empty the path in place of the keys being made.
    if (!reader.Long(&keys) || keys < 0)
        FatalErrorAt(fileName, 2, "\"%s\", line 2: the key count must be a whole number, 0 or more", fileName);
    if (keys == 0) {
        Clear();
        std::strncpy(name, fileName, kMaxName);
        name[kMaxName] = '\0';
        segmentTime = time;
        return true;
    }
    std::vector<Float4> newPositions, newRotations;
    // Missing numbers read as 0, but a key needs at least one number of its own in the file.
    const size_t left = reader.CountLeft();
    if (static_cast<unsigned long long>(keys) > (left + 7) / 8)
        FatalErrorAt(fileName, 2, "\"%s\", line 2: %lld keys declared, the file holds %zu", fileName, keys,
                     (left + 7) / 8);
    newPositions.assign(static_cast<size_t>(keys) + 1, Float4{});
    newRotations.assign(static_cast<size_t>(keys) + 1, Float4{});
    for (long long i = 0; i < keys; ++i) {
        for (std::vector<Float4>* array : {&newPositions, &newRotations})
            for (float& v : (*array)[static_cast<size_t>(i)]) {
                double value = 0.0;
                if (!reader.Double(&value)) continue;
                // A key that is no finite number would be flown through as nothing and saved back so.
                if (!IsKeyValue(value))
                    FatalErrorAt(fileName, reader.Line(), "\"%s\", line %d: key %lld holds a value that is no finite number",
                                 fileName, reader.Line(), i + 1);
                v = static_cast<float>(value);
            }
    }
    newPositions[0][3] = 0.0f;
    Clear();
    std::strncpy(name, fileName, kMaxName);
    name[kMaxName] = '\0';
    segmentTime = time;
    count = static_cast<int32_t>(keys);
    selected = 0;
    positions = std::move(newPositions);
    rotations = std::move(newRotations);
    return Compile();
}

bool ScriptCameraPath::HasFiniteKeys() const {
    for (int32_t i = 0; i < count; ++i)
        for (const std::vector<Float4>* array : {&positions, &rotations})
            for (const float v : (*array)[static_cast<size_t>(i)])
                if (!IsKeyValue(v)) return false;
    return true;
}

bool ScriptCameraPath::Save(const char* fileName) const {
    // A key that is no finite number would be written as "nan", which no load takes back.
    if (count <= 4 || !fileName || !HasFiniteKeys()) return false;
    std::string host;
    if (!ResolvePath(fileName, host)) return false;
    std::string text = FormatLine("%f\n", segmentTime) + FormatLine("%d\n", count);
    for (int32_t i = 0; i < count; ++i) {
        const Float4& p = positions[i];
        const Float4& r = rotations[i];
        text += FormatLine("%f %f %f %f\n", p[0], p[1], p[2], p[3]);
        text += FormatLine("%f %f %f %f", r[0], r[1], r[2], r[3]);
        if (i + 1 < count) text += '\n';
    }
    text += kKeyFileMark;
    return ReplaceFile(host, [&](Stream& out) {
        out.Write(text.data(), static_cast<int32_t>(text.size()));
        return out.status == Stream::kUsable;
    });
}

bool ScriptCameraPath::IsSavedKeyFile(const std::string& hostPath) {
    struct stat info;
    if (::lstat(hostPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size < static_cast<off_t>(kKeyFileMark.size()))
        return false;
    std::ifstream in(hostPath, std::ios::binary);
    std::string ending(kKeyFileMark.size(), '\0');
    return in.seekg(-static_cast<std::streamoff>(ending.size()), std::ios::end) &&
           in.read(ending.data(), static_cast<std::streamsize>(ending.size())) && ending == kKeyFileMark;
}

void ScriptCameraPath::Draw() {
    if (count < kMinKeys) return;
    const uint8_t wasPlaying = playing;
    const double wasStart = startTime;
    std::vector<Vec3> points;
    auto keyPosition = [](const ScriptCameraPath& path, int32_t key) {
        return Vec3{path.positions[key][0], path.positions[key][1], path.positions[key][2]};
    };
    for (int32_t key = 0; key < count; ++key) {
        if (!IsBreak(key)) continue;
        points.push_back(keyPosition(*this, key));
        if (key + 1 < count)
            points.push_back(keyPosition(*this, key + 1));
        else if (following->count > 0)
            points.push_back(keyPosition(*following, 0));
    }
    playing = 1;
    startTime = 0.0;
    auto addAxes = [&](double time, const Vec3& at) {
        Quat q;
        if (!GetDir(time, &q)) return;
        Vec3 up{0.0f, 5.0f, 0.0f}, forward{0.0f, 0.0f, 10.0f};
        QuatRotateVector(q, &up);
        QuatRotateVector(q, &forward);
        points.push_back(Vec3{at.x + up.x, at.y + up.y, at.z + up.z});
        points.push_back(at);
        points.push_back(Vec3{at.x + forward.x, at.y + forward.y, at.z + forward.z});
        points.push_back(at);
    };
    const double step = segmentTime / kDrawSubSteps;
    for (int32_t record = 0; record < segmentCount; ++record) {
        for (int s = 0; s < kDrawSubSteps; ++s) {
            const double t0 = record * segmentTime + s * step;
            const double t1 = s == kDrawSubSteps - 1 ? (record + 1) * segmentTime - 0.001 : t0 + step;
            Vec3 a, b;
            GetPos(t0, &a);
            GetPos(t1, &b);
            points.push_back(a);
            if (s == 0) addAxes(t0, a);
            points.push_back(b);
            addAxes(t1, b);
        }
    }
    for (size_t i = 1; i < points.size(); ++i) DrawLine3D(points[i - 1], points[i], kDrawColour);
    playing = wasPlaying;
    startTime = wasStart;
}
