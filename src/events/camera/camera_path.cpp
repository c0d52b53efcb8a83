/*
 * Stores, edits, plays, reads and writes one camera path. Keys and spline points are two parallel
 * lists: key i holds the wait and point i the pose, so inserting and deleting change both at the
 * same index. Edits either compile at once or set dirty, and Evaluate compiles a dirty path before
 * it uses the length and the total wait. Evaluate turns running time into a time within one pass,
 * and EvaluateAt walks the keys to find the pose there. ReadPath adds its keys uncompiled and
 * compiles once at the end.
 */
#include "events/camera/camera_path.h"

#include <cmath>
#include <cstring>

#include "foundation/logging/debug_log.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "foundation/files/stream.h"

namespace {

// The keys of a camera path in a location's events, and those of each of its keys.
constexpr auto kCameraPathKeys = MakeKeyTable("camera path", "*.events", "name", "loop", "speed", "next", "keys");
const KeyTableRegistration kCameraPathKeysRegistered(kCameraPathKeys);
constexpr auto kCameraKeyKeys = MakeKeyTable("camera path key", "*.events", "pos", "rxry", "wait");
const KeyTableRegistration kCameraKeyKeysRegistered(kCameraKeyKeys);

char* CopyText(const char* text) {
    // Empty text becomes null like no text, and Write then leaves the line out.
    if (!text || !*text) return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

// One key's list: (pos x y z) (rxry a b) (wait s), each missing value 0.
void ReadKey(ParconList* keyList, Vec3* position, float* rx, float* ry, float* wait) {
    ParconCursor k(keyList);
    while (k.Next()) {
        ParconList* value = k.CurrentList();
        const char* valueName = value ? value->Name() : nullptr;
        // A nameless item is passed over, since strcmp needs a text. Lists with other names are
        // ignored, and a list that is missing leaves the caller's starting value in place.
        if (!valueName) continue;
        ParconCursor v(value);
        if (std::strcmp(valueName, kCameraKeyKeys("pos")) == 0) {
            position->x = v.NextFloat(false, 0.0f);
            position->y = v.NextFloat(false, 0.0f);
            position->z = v.NextFloat(false, 0.0f);
        } else if (std::strcmp(valueName, kCameraKeyKeys("rxry")) == 0) {
            *rx = v.NextFloat(false, 0.0f);
            *ry = v.NextFloat(false, 0.0f);
        } else if (std::strcmp(valueName, kCameraKeyKeys("wait")) == 0) {
            *wait = v.NextFloat(false, 0.0f);
        }
    }
}

}  // namespace

bool CameraPathKey::GetPose(Vec3* positionOut, float* rxOut, float* ryOut) const {
    // The outputs stay untouched when there is no point, so the caller has to look at the result.
    if (!point) return false;
    *positionOut = point->position;
    *rxOut = point->rx;
    *ryOut = point->ry;
    return true;
}

void CameraPathKey::GetPositionAndDirection(Vec3* positionOut, Vec3* directionOut) const {
    if (!point) return;
    *positionOut = point->position;
    *directionOut = point->Direction();
}

void CameraPathKey::SetPose(const Vec3& position, float rx, float ry) {
    if (!point) return;
    point->position = position;
    point->rx = rx;
    point->ry = ry;
}

void CameraPathKey::GetMatrix(Mat34* matrixOut) const {
    // With no target point and a fraction of 0 this is the key's own pose. Without a point the
    // matrix keeps what the caller put there.
    if (point) *matrixOut = point->MatrixAt(nullptr, 0.0f);
}

void CameraPath::Destroy() {
    delete[] name;
    delete[] next;
    // Nulled so that a later Destroy, such as the one in the destructor, does not free the names
    // twice.
    name = next = nullptr;
    // Deleting a key does not free its point; the points belong to the spline, which is destroyed
    // last.
    for (CameraPathKey* key : keys) delete key;
    keys.Clear();
    spline.Destroy();
}

void CameraPath::SetName(const char* text) {
    // Copied before the old name is freed, so text may point into the old name itself.
    char* copy = CopyText(text);
    delete[] name;
    name = copy;
}

void CameraPath::SetNext(const char* text) {
    char* copy = CopyText(text);
    delete[] next;
    next = copy;
}

void CameraPath::SetLoop(bool loop) {
    spline.closed = loop ? 1 : 0;
    dirty = 1;
}

CameraPathKey* CameraPath::InsertKey(int32_t index, const Vec3& position, float rx, float ry, bool compile) {
    // An index outside the list is clamped: with 3 keys, -2 inserts in front and 9 appends at 3.
    if (index < 0) index = 0;
    if (index > keys.count) index = keys.count;
    auto* key = new CameraPathKey;
    key->path = this;
    // The same index goes to the spline and to keys, which keeps key i on point i. EvaluateAt
    // relies on this when it takes the next key's point as the end of a segment.
    key->point = spline.InsertPoint(index, position, rx, ry, false);
    keys.Insert(index, &key);
    selected = index;
    // A caller that adds many keys passes false and compiles once afterwards.
    if (compile) Compile();
    else dirty = 1;
    return key;
}

CameraPathKey* CameraPath::AddKey(const Vec3& position, float rx, float ry, bool compile) {
    // With 4 keys, selected 1 gives index 2 and selected 3 gives 4, which appends. An empty path
    // has no key to follow, so its first key goes to 0.
    const int32_t index = selected + 1 < keys.count ? selected + 1 : keys.count;
    return InsertKey(index, position, rx, ry, compile);
}

CameraPathKey* CameraPath::InsertKeyFacing(int32_t index, const Vec3& position, const Vec3& direction,
                                           bool compile) {
    float rx = 0.0f, ry = 0.0f;
    // The direction becomes the two angles a key stores, and from there on the key is inserted
    // like one given by angles.
    SphericalAngles(direction, &rx, &ry);
    return InsertKey(index, position, rx, ry, compile);
}

CameraPathKey* CameraPath::AddPoint(const Vec3& position, const Vec3& direction, bool compile) {
    const int32_t index = selected + 1 < keys.count ? selected + 1 : keys.count;
    return InsertKeyFacing(index, position, direction, compile);
}

bool CameraPath::DeletePoint(int32_t index) {
    if (index < 0 || index >= keys.count) return false;
    CameraPathKey* key = keys[index];
    keys.RemoveAt(index);
    // The spline point is removed while the key still exists, because the key is what names it.
    spline.RemovePoint(key->point);
    delete key;
    // Deleting key 2 selects key 1. Deleting key 0 leaves the selected index as it was.
    if (index > 0) selected = index - 1;
    if (hovered == index) hovered = -1;
    if (dragged == index) dragged = -1;
    dirty = 1;
    return true;
}

CameraPathKey* CameraPath::PointAt(int32_t index) const {
    return index >= 0 && index < keys.count ? keys[index] : nullptr;
}

bool CameraPath::SelectPoint(int32_t index) {
    if (!PointAt(index)) return false;
    selected = index;
    return true;
}

bool CameraPath::PointPosition(int32_t index, Vec3* positionOut, Vec3* directionOut) const {
    const CameraPathKey* key = PointAt(index);
    if (!key) return false;
    key->GetPositionAndDirection(positionOut, directionOut);
    return true;
}

float CameraPath::TotalWait() const {
    float total = 0.0f;
    for (const CameraPathKey* key : keys) total += key->wait;
    return total;
}

void CameraPath::Compile() {
    spline.ComputeTangents();
    // Length and total wait are kept because Evaluate needs both for the time of a pass; any
    // change to keys, waits or loop has to lead back here.
    length = spline.TotalLength();
    totalWait = TotalWait();
    dirty = 0;
}

// Walks the keys with c as the time of arrival at key i and d as the time of leaving it. At speed
// 250, with a wait of 2 and a segment of 500, passTime 3 gives d = 2, f = 2, e = 1 and u = 0.5,
// halfway to the next key.
bool CameraPath::EvaluateAt(float passTime, float atSpeed, Vec3* positionOut, float* rxOut, float* ryOut) const {
    float c = 0.0f;
    for (int32_t i = 0; i < keys.count; ++i) {
        const CameraPathKey* key = keys[i];
        const SplinePoint* point = key->point;
        const float d = c + key->wait;
        // Still resting at this key. A passTime of 0 or less also ends here, at the first key.
        if (d >= passTime) return key->GetPose(positionOut, rxOut, ryOut);
        const float f = point->segmentLength / atSpeed;
        const float e = passTime - d;
        c = d + f;
        // Here e is above 0, so a segment of length 0 is always skipped and the division by f
        // below never meets a zero.
        if (e > f) continue;
        // The segment that leaves the last key runs back to the first.
        const SplinePoint* to = keys[(i + 1) % keys.count]->point;
        const float u = e / f;
        *positionOut = point->PositionAt(to, u);
        point->AnglesAt(to, u, rxOut, ryOut);
        return true;
    }
    // Reached without keys, or when passTime lies beyond the last segment.
    return false;
}

int CameraPath::Evaluate(float time, Vec3* positionOut, float* rxOut, float* ryOut) {
    if (dirty) Compile();
    if (keys.count == 0) return 0;
    if (!(speed > 0.0f)) return 0;  // set so by code, not by a file: such a path never gets anywhere
    // Length 1000 at speed 250 with waits of 2 makes a pass of 6 seconds; with 2 repeats the total
    // is 12. Time 7 then shows second 1 of the second pass and returns 1, while time 12 shows
    // 5.999 and returns 2.
    const float pass = length / speed + totalWait;
    const float total = pass * repeats;
    int result = 1;
    float t = time;
    // With repeats 0 the total is 0, so t becomes -0.001 and the first key's pose is shown with
    // result 2.
    if (!(time + 0.001f < total)) {
        t = total - 0.001f;
        result = 2;
    }
    // A pass of no time (every key at one place, no waits) has only its start to show.
    t = pass > 0.0f ? std::fmod(t, pass) : 0.0f;
    return EvaluateAt(t, speed, positionOut, rxOut, ryOut) ? result : 0;
}

void CameraPath::ReadPath(ParconCursor& cursor) {
    const ParconList* speedList = nullptr;
    while (cursor.Next()) {
        ParconList* list = cursor.CurrentList();
        const char* listName = list ? list->Name() : nullptr;
        if (!listName) continue;
        ParconCursor item(list);
        if (std::strcmp(listName, kCameraPathKeys("name")) == 0) {
            SetName(item.NextString(false, nullptr));
        } else if (std::strcmp(listName, kCameraPathKeys("loop")) == 0) {
            SetLoop(item.NextInt(true, 0) != 0);
        } else if (std::strcmp(listName, kCameraPathKeys("speed")) == 0) {
            speed = item.NextFloat(true, kDefaultSpeed);
            // Remembered only so that the warning below can name the file and line.
            speedList = list;
        } else if (std::strcmp(listName, kCameraPathKeys("next")) == 0) {
            SetNext(item.NextString(false, nullptr));
        } else if (std::strcmp(listName, kCameraPathKeys("keys")) == 0) {
            while (item.Next()) {
                ParconList* keyList = item.CurrentList();
                if (!keyList) continue;
                Vec3 position = {0.0f, 0.0f, 0.0f};
                float rx = 0.0f, ry = 0.0f, wait = 0.0f;
                ReadKey(keyList, &position, &rx, &ry, &wait);
                // AddKey inserts after the selected key and selects the new one, so on an empty
                // path the keys keep the order of the file.
                AddKey(position, rx, ry, false)->wait = wait;
            }
        }
    }
    // Written as a negated test so that a speed that is not a number is replaced too.
    if (!(speed > 0.0f)) {
        // No speed would make a pass endless (0) or run backwards (below 0).
        debugLog->Warning(speedList ? speedList->sourceFile : nullptr, speedList ? speedList->line : 0,
                          "camera path \"%s\": speed %g is not above 0, %g is used", name ? name : "",
                          static_cast<double>(speed), static_cast<double>(kDefaultSpeed));
        speed = kDefaultSpeed;
    }
    Compile();
}

void CameraPath::Write(Stream& out) const {
    if (name) StreamPrintf(out, "   (name \"%s\")\n", name);
    // Loop and speed are written even at their defaults, because ReadPath requires a value for
    // them.
    StreamPrintf(out, "   (loop %d)\n", IsLoop() ? 1 : 0);
    StreamPrintf(out, "   (speed %.1f)\n", speed);
    if (next) StreamPrintf(out, "   (next \"%s\")\n", next);
    if (keys.count == 0) return;
    out.WriteText("   (keys\n");
    for (const CameraPathKey* key : keys) {
        const SplinePoint* point = key->point;
        if (!point) continue;
        out.WriteText("    [\n");
        StreamPrintf(out, "     (pos %.2f %.2f %.2f)\n", point->position.x, point->position.y, point->position.z);
        StreamPrintf(out, "     (rxry %.5f %.5f)\n", point->rx, point->ry);
        // A wait of 0 is left out, as a key without the list reads back as 0.
        if (key->wait != 0.0f) StreamPrintf(out, "     (wait %.2f)\n", key->wait);
        out.WriteText("    ]\n");
    }
    out.WriteText("   )\n");
}
