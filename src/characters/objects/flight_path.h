#pragma once
// A point moving through the air over time: a thrown object's ballistic arc, a jump straight up and
// down, or a straight flight at constant speed. A path only computes points; its owner places
// itself at them and ends the flight on arrival.

#include <cstdint>

#include "foundation/math/vector.h"

struct Chunk;
class ChunkReader;
class ChunkWriter;

class FlightPath {
public:
    enum Kind : int32_t { kNone = 0, kBallistic = 1, kJump = 2, kStraight = 3 };
    // Answers of Advance.
    enum Step : int { kNoStep = 0, kFlying = 1, kArrived = 2 };

    FlightPath() = default;
    FlightPath(const FlightPath&) = delete;
    FlightPath& operator=(const FlightPath&) = delete;
    virtual ~FlightPath() = default;

    // kNoStep for dt <= 0 (nothing changes); else the new point is in position, previous and step.
    virtual int Advance(float dt);
    // The path's chunks into the list the caller opened.
    virtual void WriteSave(ChunkWriter& writer);
    // Every chunk from the reader's position to ReadChunk, then the kind's derived values.
    virtual void ReadSave(ChunkReader& reader);
    // One chunk at the reader's position; false for a tag the path does not know.
    virtual bool ReadChunk(ChunkReader& reader);

    int32_t kind = kNone;
    Vec3 position = {0.0f, 0.0f, 0.0f};  // current point
    Vec3 previous = {0.0f, 0.0f, 0.0f};  // point before the last step
    Vec3 start = {0.0f, 0.0f, 0.0f};
    Vec3 end = {0.0f, 0.0f, 0.0f};       // target or landing point
    Vec3 step = {0.0f, 0.0f, 0.0f};      // last movement; a straight flight's velocity
    uint8_t turnToStep = 1;              // the owner faces the step while flying
    float maxDistance = 10000000.0f;     // from the start; ends a demon's flight
    float distance = 0.0f;               // start to end (ballistic)
    float gravity = 500.0f;
    float time = 0.0f;                   // flight time so far
    float speedFactor = 1.0f;            // time runs at frame time x speedFactor

protected:
    // Starts at from towards to.
    void Begin(const Vec3& from, const Vec3& to, float pathGravity);
    // The first step of every kind's advance: false for dt <= 0, else time moves on and previous
    // keeps the current point.
    bool BeginStep(float dt);
};

class BallisticFlight : public FlightPath {
public:
    BallisticFlight() { kind = kBallistic; }
    // False when the target cannot be reached at that angle (above the launch line, or straight
    // above or below the start); the caller then deletes the path.
    bool Start(const Vec3& from, const Vec3& to, float angleDegrees, float pathGravity);
    int Advance(float dt) override;
    void WriteSave(ChunkWriter& writer) override;
    void ReadSave(ChunkReader& reader) override;
    bool ReadChunk(ChunkReader& reader) override;

    float angle = 0.0f;  // radians
    float sine = 0.0f, cosine = 1.0f;
    float launchSpeed = 0.0f;
    Vec3 delta = {0.0f, 0.0f, 0.0f};  // end - start
    float horizontal = 0.0f;          // horizontal length of delta

private:
    // sine, cosine, delta, horizontal and distance from angle, start and end.
    void Derive();
};

class JumpFlight : public FlightPath {
public:
    JumpFlight() {
        kind = kJump;
        turnToStep = 0;
    }
    // Up by height and down again, ending landHeight above the start. False for a gravity that is
    // not positive or a negative height.
    bool Start(const Vec3& from, float jumpHeight, float jumpLandHeight, float pathGravity);
    int Advance(float dt) override;
    void WriteSave(ChunkWriter& writer) override;
    void ReadSave(ChunkReader& reader) override;
    bool ReadChunk(ChunkReader& reader) override;

    float height = 0.0f;
    float landHeight = 0.0f;
    float currentHeight = 0.0f;
    float launchSpeed = 0.0f;
    uint8_t descending = 0;
};

class StraightFlight : public FlightPath {
public:
    StraightFlight() { kind = kStraight; }
    // False for a speed that is not positive.
    bool Start(const Vec3& from, const Vec3& to, float flightSpeed, float pathGravity);
    int Advance(float dt) override;
    void WriteSave(ChunkWriter& writer) override;
    bool ReadChunk(ChunkReader& reader) override;

    float speed = 0.0f;
    float maxTime = 0.0f;  // |to - from| / speed
};

// A new path of that kind (1 ballistic, 2 jump, 3 straight); null for any other.
FlightPath* CreateFlightPath(int32_t kind);
// A path from its saved list ("thrw"): the kind from the first child, the rest read by the path;
// null for an unknown kind.
FlightPath* LoadFlightPath(Chunk* list);
