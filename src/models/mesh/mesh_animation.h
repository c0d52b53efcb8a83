#pragma once
// Vertex animations of mesh models: a sequence of whole mesh files, one per key frame, with the node
// structure of the model they animate, shown by blending the vertex positions of two neighbouring
// key frames. A model definition declares them by name (an anim list in its rig); a model instance
// plays a private copy, which keeps the playing state while the frames and the sound events stay
// with the declared animation.

#include <cstdint>
#include <string>
#include <vector>

#include "models/skeletal/model_animation.h"

class MeshInstance;
class MeshModel;
class ParconCursor;

class MeshAnimation {
public:
    // An animation names at most this many key frames through one frames key; more is refused
    // with a message: a damaged range (0 .. 2000000000) would have the loader try a file name for
    // every number, hanging the load and filling memory with references.
    static constexpr int64_t kMaxFrames = 4096;
    // Key frames shown for less than this (a thousand a second) are no animation: every frame would
    // pass thousands of cycles and fire their events that many times.
    static constexpr float kMinFrameTime = 0.001f;

    MeshAnimation() = default;
    // Gives every key frame back to the mesh model cache.
    ~MeshAnimation();
    MeshAnimation(const MeshAnimation&) = delete;
    MeshAnimation& operator=(const MeshAnimation&) = delete;

    // (anim NAME KEY...): the cursor stands on the list's name. False when the animation cannot be
    // played: fewer than two key frames loaded, or no frame time (frameTime or frameRate) of at
    // least kMinFrameTime.
    bool Read(ParconCursor& cursor);
    // A playing copy of a declared animation: its frames (one more cache reference each), name,
    // box setting, timing and events (shared, each with its own fire count), stopped at frame 0.
    void CopyFrom(const MeshAnimation& declared);
    // Back to frames 0 and 1, blend 0, stopped.
    void Reset();
    // Plays loops cycles (for loops > 0; otherwise the timing stays) at the given speed.
    void Start(float loops, float speed);
    // Starts so that the pose of the animation played before goes on: at the pair of key frames it
    // was blending (in either order), else from the start. With randomStart (or no previous
    // animation) it starts afresh, at a random point of its cycle with randomStart.
    void StartFrom(const MeshAnimation* previous, float loops, float speed, bool randomStart);
    // Moves on by dt seconds of game time times the speed; true when that gave a new pose.
    bool Advance(float dt);
    // Writes the blended pose into the instance's sub-meshes: vertex positions and boxes, node by
    // node. A key frame with fewer nodes or vertices than the model poses only the part they share.
    void ApplyPose(MeshInstance& instance) const;
    bool IsPlaying() const { return state == kPlaying; }
    // The next event whose time has passed in a cycle it has not fired in yet, counted as fired; null
    // when none is left. Set cursor to 0 before the first call of a frame; a cycle passed several
    // times in one frame fires its events that many times.
    const AnimationEvent* NextDueEvent(int32_t& cursor);

    enum : int32_t { kStopped = 0, kPlaying = 1 };

    std::string name;
    int32_t state = kStopped;
    float frameTime = 0;  // seconds per key frame
    float duration = 0;   // (frames - 1) x frameTime
    float endTime = 0;    // loops x duration
    float position = 0;   // time inside the cycle
    float elapsed = 0;    // time played since the start
    std::vector<MeshModel*> frames;  // one cache reference each
    bool changed = false;
    MeshModel* currentFrame = nullptr;
    MeshModel* nextFrame = nullptr;
    float blend = 0;  // weight of nextFrame
    float speed = 1.0f;
    bool updateBox = false;
    std::vector<AnimationEvent> events;  // sound events of a declared animation, in file order
    const std::vector<AnimationEvent>* eventList = nullptr;  // the declared animation's events; null: none
    std::vector<int32_t> fireCounts;  // per event, in a copy

private:
    // Takes the mesh model of path when it loads.
    void AddFrame(const char* path);
    void ReleaseFrames();
};
