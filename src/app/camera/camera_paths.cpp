// The camera's paths and their playback, its settings in the location file, the standard settings
// file and its saved-game chunks.

#include "app/camera/camera_paths.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/camera/camera.h"
#include "events/camera/camera_path.h"
#include "events/dialogue/flag_set.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/saved_values.h"
#include "foundation/files/file_stream.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"
#include "foundation/files/stream.h"
#include "game/session/game_session.h"
#include "platform/path_resolver.h"
#include "platform/user_folder.h"
#include "world/location/location.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a location's camera.
constexpr auto kCameraPathKeys = MakeKeyTable("location camera", "*.trn",
    "tracePos",
    "dirLen",
    "rxry",
    "standRx",
    "standDirLen");
const KeyTableRegistration kCameraPathKeysRegistered(kCameraPathKeys);

}  // namespace

namespace {

constexpr const char kStandardList[] = "standardCamRxDirLen";

void HookName(const char* prefix, const char* pathName, std::string& out) {
    out = prefix;
    for (const char* p = pathName; p && *p; ++p)
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
}


bool NameIs(const ParconList* list, const char* name) {
    const char* listName = list ? list->Name() : nullptr;
    return listName && std::strcmp(listName, name) == 0;
}

// True when something is at the host path. Something there that is no plain file (a folder, a FIFO, a
// device, a link to one) is refused before anything opens it: a FIFO or a device would keep the
// reader waiting, or reading without end.
bool FileThere(const std::string& host, const char* path) {
    struct stat info;
    if (::stat(host.c_str(), &info) != 0) return false;
    if (!S_ISREG(info.st_mode))
        FatalErrorAt(path, 0, "Camera::ReadStandard() : \"%s\" is no plain file (a folder, a FIFO or a device)", path);
    return true;
}

// Three required numbers of a list.
Vec3 ReadPoint(ParconCursor& c) {
    Vec3 v;
    v.x = c.NextFloat(true, 0.0f);
    v.y = c.NextFloat(true, 0.0f);
    v.z = c.NextFloat(true, 0.0f);
    return v;
}

}  // namespace

void CameraStartHookName(const char* pathName, std::string& out) { HookName("__CAM_START_", pathName, out); }
void CameraStopHookName(const char* pathName, std::string& out) { HookName("__CAM_STOP_", pathName, out); }

void Camera::DestroyPaths() {
    playingPath = nullptr;
    pathFlags = nullptr;
    editedPath = nullptr;
    for (CameraPath* path : paths) delete path;  // the path's destructor frees its names and keys
    paths.Clear();
}

void Camera::LoadPaths(ParconCursor& cursor) {
    DestroyPaths();
    while (cursor.Next()) {
        ParconList* list = cursor.CurrentList();
        if (!list) continue;
        auto path = std::make_unique<CameraPath>();
        ParconCursor inner(list);
        path->ReadPath(inner);
        CameraPath* added = path.release();
        paths.Append(added);
    }
}

void Camera::SavePaths(Stream& out, const char* listName) const {
    if (paths.count == 0) return;
    StreamPrintf(out, "(%s\n", listName);
    for (const CameraPath* path : paths) {
        out.WriteText(" [\n");
        path->Write(out);
        out.WriteText(" ]\n");
    }
    out.WriteText(")\n");
}

CameraPath* Camera::FindPath(const char* name) const {
    if (!name) return nullptr;
    for (int32_t i = paths.count - 1; i >= 0; --i)
        if (paths[i]->name && std::strcmp(paths[i]->name, name) == 0) return paths[i];
    return nullptr;
}

bool Camera::StartPathByName(const char* name, FlagSet* flags, int passes) {
    CameraPath* path = FindPath(name);
    if (!path) return false;
    StartPath(path, flags, passes);
    return true;
}

void Camera::StartPath(CameraPath* path, FlagSet* flags, int passes) {
    StopPath();
    playingPath = path;
    pathFlags = flags;
    editedPath = path;  // the editor goes on with the path made current last
    if (flags && path->name) {
        std::string flagName;
        CameraStartHookName(path->name, flagName);
        flags->GetOrAdd(flagName.c_str(), 1, nullptr);
        CameraStopHookName(path->name, flagName);
        flags->GetOrAdd(flagName.c_str(), 0, nullptr);
    }
    if (path->dirty) path->Compile();
    path->elapsed = 0.0f;
    path->startLength = path->length;
    path->repeats = passes > 0 ? static_cast<float>(passes) : 1000000.0f;
    pathPitch = pathYaw = kNoPathAngle;
}

bool Camera::StopPath() {
    if (!playingPath) return false;
    if (pathFlags && playingPath->name) {
        std::string flagName;
        CameraStopHookName(playingPath->name, flagName);
        pathFlags->GetOrAdd(flagName.c_str(), 1, nullptr);
    }
    playingPath = nullptr;
    pathFlags = nullptr;  // the set belongs to whoever started the path
    return true;
}

bool Camera::IsPathPlaying(const char* name) const {
    if (!playingPath) return false;
    if (!name || !*name) return true;
    if (!playingPath->name) return false;
    return std::strcmp(playingPath->name, name) == 0;
}

void Camera::SetDirectionFromAngles(float pitchAngle, float yawAngle) {
    DirectionFromAngles(&direction, pitchAngle, yawAngle);
}

bool Camera::PlayPath(float t) {
    if (!playingPath) return false;
    if (owner && owner->editMode && !(owner->editorTool & 0x80)) return false;
    CameraPath* path = playingPath;
    if (!gameSession.IsPaused()) path->elapsed += t;
    path->hovered = -1;
    float rx = 0.0f, ry = 0.0f;
    const int result = path->Evaluate(path->elapsed, &eye, &rx, &ry);
    if (result == 0) {
        StopPath();
        return false;
    }
    pathPitch = rx;
    pathYaw = ry;
    SetDirectionFromAngles(pathPitch, pathYaw);
    ApplyView();
    if (result != 2) return true;
    // The next path's name belongs to this path, which stays alive after it stopped.
    const char* nextName = path->next;
    StopPath();
    return StartPathByName(nextName, nullptr, 1);
}

void Camera::ReadSettings(ParconCursor& cursor) {
    const Vec3 newEye = ReadPoint(cursor);
    const Vec3 newDirection = ReadPoint(cursor);
    LookAt(newEye, newDirection);
    while (cursor.Next()) {
        ParconList* list = cursor.CurrentList();
        if (!list || !list->Name()) continue;
        ParconCursor c(list);
        if (NameIs(list, kCameraPathKeys("tracePos"))) {
            target = ReadPoint(c);
        } else if (NameIs(list, kCameraPathKeys("dirLen"))) {
            distance = c.NextFloat(true, 0.0f);
        } else if (NameIs(list, kCameraPathKeys("rxry"))) {
            pitch = targetPitch = c.NextFloat(true, 0.0f);
            yaw = targetYaw = c.NextFloat(true, 0.0f);
            UpdateView();
        } else if (NameIs(list, kCameraPathKeys("standRx"))) {
            standardPitch = c.NextFloat(true, 0.0f);
        } else if (NameIs(list, kCameraPathKeys("standDirLen"))) {
            standardDistance = c.NextFloat(true, 0.0f);
        }
    }
}

void Camera::WriteSettings(Stream& out) const {
    StreamPrintf(out, " %.3f %.3f %.3f %.5f %.5f %.5f\n", eye.x, eye.y, eye.z, direction.x, direction.y,
                   direction.z);
    StreamPrintf(out, " (tracePos %.3f %.3f %.3f)\n", target.x, target.y, target.z);
    StreamPrintf(out, " (dirLen %.1f)\n", distance);
    StreamPrintf(out, " (rxry %.4f %.4f)\n", pitch, yaw);
    StreamPrintf(out, " (standRx %.4f)\n", standardPitch);
    StreamPrintf(out, " (standDirLen %.1f)\n", standardDistance);
}

bool Camera::WriteStandard(const char* path) const {
    // Scripts name the file: it may only land inside the user's folder, never over data or
    // anywhere else on the system.
    std::string host;
    if (!path || !*path || !IsSafeGamePath(path) || !EnsureUserDataFolder() ||
        !ResolvePathIn(UserDataFolder(), path, host))
        return false;
    std::error_code error;
    const std::filesystem::path hostPath(host);
    std::filesystem::create_directories(hostPath.parent_path(), error);
    if (!std::filesystem::is_directory(hostPath.parent_path(), error)) return false;
    // Renamed over the target once complete, so a failed write leaves the previous settings whole.
    return ReplaceFile(host, [&](Stream& stream) {
        char line[512];  // two floats in %f take at most some 100 characters
        const int length = std::snprintf(line, sizeof line, "(%s %.6f %.3f)\n", kStandardList, pitch, distance);
        if (length <= 0 || length >= static_cast<int>(sizeof line)) return false;
        stream.Write(line, length);
        return true;
    });
}

bool Camera::ReadStandard(const char* path) {
    // The file as the user saved it (the user's folder), else as the data ship it. Scripts name it, so
    // only a game path is read; the data's stream refuses any other as a missing file.
    Parcon parcon;
    std::string host;
    const bool gamePath = path && IsSafeGamePath(path);
    if (gamePath && ResolvePathIn(UserDataFolder(), path, host) && FileThere(host, path)) {
        parcon.LoadHostFile(host.c_str(), true);
    } else {
        if (gamePath && ResolvePath(path, host)) FileThere(host, path);
        parcon.Load(path ? path : "", true);
    }
    // Every list of the settings counts, the last one standing; words and other lists between them are
    // passed by. All are read before any value is taken, so a file that stops at a missing value
    // leaves the camera as it was.
    bool found = false;
    float newPitch = 0.0f, newDistance = 0.0f;
    ParconCursor top(parcon.root);
    while (top.Next()) {
        ParconList* list = top.CurrentList();
        if (!NameIs(list, kStandardList)) continue;
        ParconCursor c(list);
        newPitch = c.NextFloat(true, 0.0f);
        newDistance = c.NextFloat(true, 0.0f);
        found = true;
    }
    if (found) {
        standardPitch = pitch = targetPitch = newPitch;
        standardDistance = distance = newDistance;
    }
    UpdateView();
    return true;
}

void Camera::SaveState(ChunkWriter& writer) const {
    writer.AddFloats(6, "pos", eye.x, eye.y, eye.z, target.x, target.y, target.z);
    writer.AddFloats(7, "dir", direction.x, direction.y, direction.z, pitch, yaw, targetPitch, targetYaw);
    writer.AddFloats(3, "dirL", distance, zoomLimit, zoomLimitAge);
    writer.AddFloats(2, "rxMW", pitchLimit, pitchLimitDelay);
    writer.AddChars(2, "rxC", reservedFlag, pitchLimitState);
    writer.AddFloats(2, "std", standardPitch, standardDistance);
    if (shakeStrength == 0.0f) return;
    writer.BeginList("shak", 0);
    writer.AddFloats(4, "forc", shakeStrength, shakeInitialStrength, shakeDecay, shakeSpeed);
    // The two direction flags travel as the bit patterns of the integers 0 and 1.
    auto bits = [](uint8_t flag) {
        const int32_t value = flag ? 1 : 0;
        float f;
        std::memcpy(&f, &value, 4);
        return f;
    };
    const float xy[6] = {shakeOffsetX, shakeAmplitudeX, bits(shakeLeftX), shakeOffsetY, shakeAmplitudeY, bits(shakeDownY)};
    writer.AddFloatArray(6, "xy", xy);
    writer.EndList();
}

void Camera::LoadState(Chunk* list) {
    if (!list || list->type != 'L') return;
    // Points and distances within what a location holds, angles and times within what a game
    // reaches: a damaged value would reach the frame's distances as no number an int takes.
    constexpr float kFar = kFarthestSavedCoordinate, kTurn = kWidestSavedAngle, kTime = kLongestSavedTime;
    for (ChunkReader r(list); !r.AtEnd(); r.Next()) {
        if (r.tag == MakeTag("pos")) {
            eye = SavedVec3At(r, 0, eye, -kFar, kFar);
            target = SavedVec3At(r, 3, target, -kFar, kFar);
        } else if (r.tag == MakeTag("dir")) {
            direction = SavedVec3At(r, 0, direction, -kFar, kFar);
            pitch = SavedFloatAt(r, 3, pitch, -kTurn, kTurn);
            yaw = SavedFloatAt(r, 4, yaw, -kTurn, kTurn);
            targetPitch = SavedFloatAt(r, 5, targetPitch, -kTurn, kTurn);
            targetYaw = SavedFloatAt(r, 6, targetYaw, -kTurn, kTurn);
        } else if (r.tag == MakeTag("dirL")) {
            distance = SavedFloatAt(r, 0, distance, -kFar, kFar);
            zoomLimit = SavedFloatAt(r, 1, zoomLimit, -kFar, kFar);
            zoomLimitAge = SavedFloatAt(r, 2, zoomLimitAge, -kTime, kTime);
        } else if (r.tag == MakeTag("rxMW")) {
            pitchLimit = SavedFloatAt(r, 0, pitchLimit, -kTurn, kTurn);
            pitchLimitDelay = SavedFloatAt(r, 1, pitchLimitDelay, -kTime, kTime);
        } else if (r.tag == MakeTag("rxC")) {
            reservedFlag = r.GetInt(reservedFlag, true) != 0;
            pitchLimitState = static_cast<int8_t>(r.GetInt(pitchLimitState, true));
        } else if (r.tag == MakeTag("std")) {
            standardPitch = SavedFloatAt(r, 0, standardPitch, -kTurn, kTurn);
            standardDistance = SavedFloatAt(r, 1, standardDistance, -kFar, kFar);
        } else if (r.tag == MakeTag("shak")) {
            Chunk* shake = r.Current();
            if (shake->type != 'L') continue;
            for (ChunkReader s(shake); !s.AtEnd(); s.Next()) {
                if (s.tag == MakeTag("forc")) {
                    // The strengths and the offsets are distances, the decay and the speed rates.
                    shakeStrength = SavedFloatAt(s, 0, shakeStrength, -kFar, kFar);
                    shakeInitialStrength = SavedFloatAt(s, 1, shakeInitialStrength, -kFar, kFar);
                    shakeDecay = SavedFloatAt(s, 2, shakeDecay, -kFar, kFar);
                    shakeSpeed = SavedFloatAt(s, 3, shakeSpeed, -kTurn, kTurn);
                } else if (s.tag == MakeTag("xy")) {
                    // Per axis the offset, the amplitude and the bits of its direction flag.
                    shakeOffsetX = SavedFloatAt(s, 0, shakeOffsetX, -kFar, kFar);
                    shakeAmplitudeX = SavedFloatAt(s, 1, shakeAmplitudeX, -kFar, kFar);
                    s.readPos = 2;
                    shakeLeftX = s.GetIntBits(shakeLeftX, true) != 0;
                    shakeOffsetY = SavedFloatAt(s, 3, shakeOffsetY, -kFar, kFar);
                    shakeAmplitudeY = SavedFloatAt(s, 4, shakeAmplitudeY, -kFar, kFar);
                    s.readPos = 5;
                    shakeDownY = s.GetIntBits(shakeDownY, true) != 0;
                }
            }
        }
    }
}
