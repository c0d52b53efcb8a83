/*
 * Plays a list of camera keys: the camera rests on a key for its wait, then moves in a straight
 * line at constant speed to the next one. ReadPath fills the path from a parsed list and Write
 * puts it out in the same form. Compile caches the travel length and the summed waits, and
 * Evaluate refreshes them when dirty is set, folds the time into one pass and lets EvaluateAt walk
 * the keys.
 */
#include "events/camera_path_placeholder.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/parcon.h"
#include "foundation/stream.h"

namespace {

// Null and empty text both give null, which Write takes as a reason to omit the entry. The caller
// owns the copy and frees it with delete[].
char* CopyText(const char* text) {
    if (!text || !*text) return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}


}  // namespace

void CameraPath::Destroy() {
    delete[] name;
    delete[] next;
    name = next = nullptr;
    keys.clear();
}

void CameraPath::SetName(const char* text) {
    // Copied before the old name is freed, so text may point into that name.
    char* copy = CopyText(text);
    delete[] name;
    name = copy;
}

void CameraPath::SetNext(const char* text) {
    char* copy = CopyText(text);
    delete[] next;
    next = copy;
}

void CameraPath::AddKey(const Vec3& position, float rx, float ry, float wait) {
    keys.push_back(Key{position, rx, ry, wait});
    dirty = 1;
}

// A looping path closes through the modulo: with 3 keys, i = 2 measures from key 2 to key 0. i
// must be a valid key index.
float CameraPath::SegmentLength(size_t i) const {
    if (i + 1 >= keys.size() && !loop) return 0.0f;
    const Vec3& a = keys[i].position;
    const Vec3& b = keys[(i + 1) % keys.size()].position;
    Vec3 d;
    Vec3Sub(&d, b, a);
    return Vec3Length(d);
}

void CameraPath::Compile() {
    length = 0.0f;
    totalWait = 0.0f;
    for (size_t i = 0; i < keys.size(); ++i) {
        length += SegmentLength(i);
        totalWait += keys[i].wait;
    }
    dirty = 0;
}

// c is the arrival time at key i and d the departure time. With speed 100, keys 200 apart, a wait
// of 1 on the first and t = 2, d is 1, f is 2 and e is 1, so u is 0.5: halfway.
bool CameraPath::EvaluateAt(float t, Vec3* position, float* rx, float* ry) const {
    float c = 0.0f;
    for (size_t i = 0; i < keys.size(); ++i) {
        const Key& key = keys[i];
        const float d = c + key.wait;
        if (d >= t) {
            *position = key.position;
            *rx = key.rx;
            *ry = key.ry;
            return true;
        }
        const float f = SegmentLength(i) / speed;
        const float e = t - d;
        c = d + f;
        // Past this test e is above 0 and at most f, so the division below cannot be by zero. Keys
        // at one place, and the last key of an open path, have f = 0 and are passed over here.
        if (e > f) continue;
        const Key& to = keys[(i + 1) % keys.size()];
        const float u = e / f;
        LerpVec3(position, key.position.x, key.position.y, key.position.z, to.position.x, to.position.y,
                 to.position.z, u);
        *rx = key.rx + (to.rx - key.rx) * u;
        *ry = key.ry + (to.ry - key.ry) * u;
        return true;
    }
    return false;
}

// Returns 1 while running, 2 once the time is up and the camera holds the end, and 0 when there is
// no position to give.
int CameraPath::Evaluate(float time, Vec3* position, float* rx, float* ry) {
    if (dirty) Compile();
    if (keys.empty() || !(speed > 0.0f)) return 0;  // a path without speed never gets anywhere
    const float pass = length / speed + totalWait;
    const float total = pass * repeats;
    int result;
    float t;
    if (time + 0.001f < total) {
        t = pass > 0.0f ? std::fmod(time, pass) : 0.0f;
        result = 1;
    } else {
        // Stepping back 0.001 keeps the camera at the end: with pass 3 and repeats 2, fmod(6, 3)
        // would be 0, the start, while fmod(5.999, 3) is 2.999.
        t = pass > 0.0f ? std::fmod(total - 0.001f, pass) : 0.0f;
        result = 2;
    }
    return EvaluateAt(t, position, rx, ry) ? result : 0;
}

// Keys are appended to those already there, and unknown entries are ignored.
void CameraPath::ReadPath(ParconCursor& cursor) {
    while (cursor.Next()) {
        ParconList* list = cursor.CurrentList();
        const char* listName = list ? list->Name() : nullptr;
        if (!listName) continue;
        ParconCursor item(list);
        if (std::strcmp(listName, "name") == 0) {
            SetName(item.NextString(false, nullptr));
        } else if (std::strcmp(listName, "loop") == 0) {
            loop = item.NextInt(true, 0) != 0;
            // The loop flag decides whether the closing segment counts in length. Speed needs no
            // such mark, since Evaluate divides by it afresh.
            dirty = 1;
        } else if (std::strcmp(listName, "speed") == 0) {
            speed = item.NextFloat(true, 250.0f);
        } else if (std::strcmp(listName, "next") == 0) {
            SetNext(item.NextString(false, nullptr));
        } else if (std::strcmp(listName, "keys") == 0) {
            while (item.Next()) {
                // The name of a key's list is not checked, as Write opens keys with a bare
                // bracket.
                ParconList* keyList = item.CurrentList();
                if (!keyList) continue;
                Vec3 position = {0.0f, 0.0f, 0.0f};
                // Values that the key leaves out stay 0, which matches Write omitting a zero wait.
                float rx = 0.0f, ry = 0.0f, wait = 0.0f;
                ParconCursor k(keyList);
                while (k.Next()) {
                    ParconList* value = k.CurrentList();
                    const char* valueName = value ? value->Name() : nullptr;
                    if (!valueName) continue;
                    ParconCursor v(value);
                    if (std::strcmp(valueName, "pos") == 0) {
                        position.x = v.NextFloat(false, 0.0f);
                        position.y = v.NextFloat(false, 0.0f);
                        position.z = v.NextFloat(false, 0.0f);
                    } else if (std::strcmp(valueName, "rxry") == 0) {
                        rx = v.NextFloat(false, 0.0f);
                        ry = v.NextFloat(false, 0.0f);
                    } else if (std::strcmp(valueName, "wait") == 0) {
                        wait = v.NextFloat(false, 0.0f);
                    }
                }
                AddKey(position, rx, ry, wait);
            }
        }
    }
    Compile();
}

// Writes the entries alone, without an enclosing list; repeats is not among them. Rounding makes a
// reread path slightly different: a coordinate of 1.234 comes back as 1.23.
void CameraPath::Write(Stream& out) const {
    if (name) StreamPrintf(out, "   (name \"%s\")\n", name);
    StreamPrintf(out, "   (loop %d)\n", loop ? 1 : 0);
    StreamPrintf(out, "   (speed %.1f)\n", speed);
    if (next) StreamPrintf(out, "   (next \"%s\")\n", next);
    if (keys.empty()) return;
    out.WriteText("   (keys\n");
    for (const Key& key : keys) {
        out.WriteText("    [\n");
        StreamPrintf(out, "     (pos %.2f %.2f %.2f)\n", key.position.x, key.position.y, key.position.z);
        StreamPrintf(out, "     (rxry %.5f %.5f)\n", key.rx, key.ry);
        if (key.wait != 0.0f) StreamPrintf(out, "     (wait %.2f)\n", key.wait);
        out.WriteText("    ]\n");
    }
    out.WriteText("   )\n");
}
