#pragma once
// The camera of a location. In play it orbits a target that follows the hero: the player turns it
// with the camera bindings, the screen edges or the wheel and zooms it between fixed distances, and
// the location's obstacle test limits its pitch and distance. In the editor it flies freely. Every
// frame it places its eye from the target, the angles and the distance (eye = target - direction x
// distance), adds the shake, and publishes eye and direction through the background's view.
//
// The camera also keeps the location's camera paths and plays one at a time, and it reads and
// writes its own settings, the standard settings file and its saved-game chunks (camera_paths.cpp).
// In the editor's path mode it edits its current path key by key (camera_path_editing.cpp).

#include <cstdint>

#include "foundation/containers/dyn_array.h"
#include "foundation/containers/weak_ref.h"
#include "foundation/math/vector.h"

class CameraPath;
class ChunkWriter;
class FlagSet;
class Location;
class ParconCursor;
class Stream;
struct Chunk;

class Camera {
public:
    static constexpr float kLowestPitch = -1.5697963f;         // 0.001 - pi/2
    static constexpr float kHighestPitchPathMode = 1.5697963f;  // pi/2 - 0.001, editor with paths
    static constexpr float kHighestPitchFreeMode = -0.001f;     // editor
    static constexpr float kHighestPitchPlay = -0.22f;
    static constexpr float kPlayMinDistance = 160.0f, kPlayMaxDistance = 400.0f;
    static constexpr float kEditorMinDistance = 30.0f, kEditorMaxDistance = 1000.0f;
    static constexpr float kRotationFactor = 3.1415927f;  // k; times kSlowFactor in slow mode
    static constexpr float kSlowFactor = 0.07f;
    static constexpr float kEditorSpeed = 500.0f, kEditorSlowSpeed = 80.0f;  // units per second
    static constexpr float kNoZoomLimit = 100000.0f;
    static constexpr float kNoPathAngle = 2000.0f;

    // Control modes, recomputed every frame.
    enum Mode { kPlayMode = 0, kFreeMode = 1, kPathMode = 2 };

    Camera();
    ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // Clears the pitch limit, its delay and state, both editor flags and the zoom limit.
    void ResetState();
    // The per-frame step.
    void Update();
    // Pitch and target pitch = standard pitch; distance = standard distance.
    void ResetAngles();
    // The standard values become the current pitch and distance.
    void StoreStandard();
    // Pitch = angle; clears the pitch limit.
    void SetPitch(float angle);
    // Upper limit of the pitch from the terrain test; the second value is not used.
    void SetPitchLimit(float angle, float unused);
    // Largest distance obstacles allow, from now on growing back.
    void SetZoom(float distance);

    // target - DirectionFromAngles(pitch, yaw) x distance (without the zoom limit).
    void EyeForAngles(Vec3& out, float pitchAngle, float yawAngle) const;
    // The listening point: eye + direction x distance.
    void FocusPoint(Vec3& out) const;
    Vec3& Eye() { return eye; }
    Vec3& Direction() { return direction; }

    // With a point, target = point; then UpdateView.
    void SetTarget(const Vec3* point);
    // Direction and angles from the argument; the view is applied with a 45 degree field of view.
    void SetDirection(const Vec3& newDirection);
    // The same with the eye; raises the owner's view-changed flag only.
    void SetEyeAndDirection(const Vec3& newEye, const Vec3& newDirection);
    // SetEyeAndDirection, then target = eye + direction x distance.
    void LookAt(const Vec3& newEye, const Vec3& newDirection);
    // Hands the current eye back in out and republishes the view from it.
    void ApplyFixedView(Vec3& out, bool raiseFlag);
    // Publishes eye and direction without shake or flags (the location becoming current).
    void ApplyToView();
    // Reflects the eye and the direction at the water height (the reflection pass, twice).
    void MirrorAtHeight(float height);

    // direction from the angles; eye = target - direction x min(distance, zoom limit).
    void UpdateDirectionFromAngles();
    // Eye (with shake) and direction into the background's view, applied; raises the flags.
    void ApplyView();
    void UpdateView();
    void AddShakeOffset(Vec3& viewEye) const;

    // A shake weaker than the running one is ignored.
    void Shake(float strength, float duration, float frequency);
    // A shake weakened by the distance from the target to the point; none outside the radius.
    void ShakeFromEffect(const Vec3& point, float radius, float strength, float duration, float frequency);
    void UpdateShake(float t);

    // The target marker of the editor.
    void DrawCameraMarker() const;
    // The path the editor's path mode shows and edits: the one made current last, else the first
    // path; null without paths.
    CameraPath* EditedPath() const;
    // That path with its key markers, in path mode while no path flies.
    void DrawEditedPath();

    static void AnglesFromDirection(const Vec3& v, float* outPitch, float* outYaw);

    // Camera paths (camera_paths.cpp).
    void LoadPaths(ParconCursor& cursor);
    void SavePaths(Stream& out, const char* listName) const;
    // The last path whose name equals name exactly; null for a null name.
    CameraPath* FindPath(const char* name) const;
    bool StartPathByName(const char* name, FlagSet* flags, int passes);
    void StartPath(CameraPath* path, FlagSet* flags, int passes);
    bool StopPath();
    bool IsPathPlaying(const char* name) const;
    // The frame's playback; true when a path was played (the update then does nothing else).
    bool PlayPath(float t);
    void SetDirectionFromAngles(float pitchAngle, float yawAngle);

    // The location file's "cam" list, and the standard settings file.
    void ReadSettings(ParconCursor& cursor);
    void WriteSettings(Stream& out) const;
    bool WriteStandard(const char* path) const;
    // A missing or damaged file, or one that is no plain file, raises its error before any value
    // changes; the script function through which a person or a script asked for it refuses the file.
    bool ReadStandard(const char* path);

    // Saved games: the children of the "cam" list.
    void SaveState(ChunkWriter& writer) const;
    void LoadState(Chunk* list);

    uint8_t moved = 1;
    uint8_t enabled = 1;  // the scripts' switch; nothing else reads it
    Vec3 eye = {0.0f, 250.0f, 400.0f};
    Vec3 direction = {0.0f, -1.0f, -1.0f};
    Vec3 target = {0.0f, 0.0f, 0.0f};
    float pitch = 0.0f, yaw = 0.0f;
    float targetPitch = 0.0f, targetYaw = 0.0f;
    float pathPitch = kNoPathAngle, pathYaw = kNoPathAngle;
    float distance = 290.0f;
    float zoomLimit = kNoZoomLimit;
    float zoomLimitAge = 0.3f;
    float pitchLimit = 0.0f;
    float pitchLimitDelay = 0.0f;
    int8_t pitchLimitState = 0;  // 0 settled, 1 the pitch must fall, 2 it may rise
    uint8_t reservedFlag = 0;
    float standardPitch = -0.686425f;
    float standardDistance = 290.0f;
    uint8_t editorTookMouse = 0, editorTookKeys = 0;
    Location* owner = nullptr;

    DynArray<CameraPath*> paths;  // owned, in file order
    CameraPath* playingPath = nullptr;
    // The flags the playing path reports to: its starter event's, which a reload of the events deletes.
    WeakRef<FlagSet> pathFlags;
    CameraPath* editedPath = nullptr;  // one of paths, or null: see EditedPath

    float shakeStrength = 0.0f, shakeInitialStrength = 0.0f, shakeDecay = 0.0f, shakeSpeed = 0.0f;
    float shakeOffsetY = 0.0f, shakeAmplitudeY = 0.0f;
    uint8_t shakeDownY = 0;
    float shakeOffsetX = 0.0f, shakeAmplitudeX = 0.0f;
    uint8_t shakeLeftX = 0;

private:
    int ControlMode() const;
    void FollowHero(float dt);
    void HandleMoveAndZoom(float dt, int mode, bool slow);
    void HandleRotation(float dt, int mode, bool slow);
    // Path mode, Ctrl held: the edited path's keys are added, deleted, selected, raised, lowered and
    // turned, another path is chosen or the path flown. The view's own keys among them (Ins .. Page
    // Down) still move the view as well.
    void EditPathKeys(float dt);
    // The key under the pointer becomes the hovered one; a click selects it.
    void HoverPathKey();
    // The wanted pitch and its difference to the pitch; gives the state.
    int8_t PitchLimitState(float* wanted, float* diff) const;
    void ApproachPitchLimit(float dt);
    void RecoverZoomLimit(float dt);
    void RaiseViewChanged();
    void DestroyPaths();
};

// Yaw of a vector: -atan2(v.x, -v.z); a yaw of 0 looks along -z.
float YawOfVector(const Vec3& v);
// Moves current toward target by the frame's turn; close enough, the target is reduced modulo 2 pi,
// stored back and returned.
float ApproachAngle(float current, float& target, float dt);
