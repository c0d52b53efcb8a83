/*
 * Computes where an airborne point is after a given flight time, and saves and restores such a
 * path halfway. A kind's Start sets the end points and launch values. After that each Advance
 * moves the clock through BeginStep and works the position out from the whole time flown, not from
 * the last point. Saving writes the common chunks before the kind's own. Loading runs each chunk
 * through the virtual ReadChunk, and the ballistic and jump kinds then recompute the values that
 * are not saved.
 */
#include "characters/objects/flight_path.h"

#include <cmath>

#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/math/fast_math.h"

namespace {

constexpr float kFlightPi = 3.14159265358979f;
// The first point of a ballistic path lies this far into the flight.
constexpr float kFirstFlightStep = 0.000001f;

Vec3 FlightMinus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vec3 ReadFlightVec3(const ChunkReader& reader, uint32_t first) {
    return {reader.FloatAt(first, 0.0f), reader.FloatAt(first + 1, 0.0f), reader.FloatAt(first + 2, 0.0f)};
}

}  // namespace

// --- FlightPath ---

void FlightPath::Begin(const Vec3& from, const Vec3& to, float pathGravity) {
    // All three points begin equal, so the first movement is measured from the start.
    position = previous = start = from;
    end = to;
    gravity = pathGravity;
    time = 0.0f;
}

bool FlightPath::BeginStep(float dt) {
    if (dt <= 0.0f) return false;
    // Time is scaled here, so dt 0.02 at speedFactor 2 adds 0.04. The current point must be copied
    // to previous before the kind overwrites position, since ballistic and jump steps are the
    // difference of the two.
    time += dt * speedFactor;
    previous = position;
    return true;
}

int FlightPath::Advance(float dt) { return BeginStep(dt) ? kFlying : kNoStep; }

void FlightPath::WriteSave(ChunkWriter& writer) {
    // The kind has to stay the first chunk: LoadFlightPath takes it by place, without looking at
    // the tag, to decide which class to create.
    writer.AddInt("type", kind);
    // ReadChunk finds these by offset: position at 0, previous at 3, start at 6, end at 9.
    const float points[12] = {position.x, position.y, position.z, previous.x, previous.y, previous.z,
                              start.x,    start.y,    start.z,    end.x,      end.y,      end.z};
    writer.AddFloatArray(12, "pos", points);
    writer.AddVec3("dir", &step.x);
    writer.AddChar("updD", turnToStep);
    writer.AddFloats(2, "dist", distance, maxDistance);
    writer.AddFloat("grav", gravity);
    writer.AddFloat("time", time);
    writer.AddFloat("spdF", speedFactor);
}

void FlightPath::ReadSave(ChunkReader& reader) {
    // ReadChunk is virtual, so the kind sees each tag first and hands the ones it doesn't know to
    // the base. The answer is ignored, which means an unknown chunk is skipped and loading goes
    // on.
    for (; !reader.AtEnd(); reader.Next()) ReadChunk(reader);
}

bool FlightPath::ReadChunk(ChunkReader& reader) {
    const uint32_t tag = reader.tag;
    if (tag == MakeTag("time")) {
        time = reader.GetFloat(0.0f, false);
    } else if (tag == MakeTag("dist")) {
        distance = reader.FloatAt(0, 0.0f);
        maxDistance = reader.FloatAt(1, 10000000.0f);
    } else if (tag == MakeTag("grav")) {
        gravity = reader.GetFloat(500.0f, false);
    } else if (tag == MakeTag("spdF")) {
        speedFactor = reader.GetFloat(1.0f, false);
    } else if (tag == MakeTag("dir")) {
        step = ReadFlightVec3(reader, 0);
    } else if (tag == MakeTag("pos")) {
        position = ReadFlightVec3(reader, 0);
        previous = ReadFlightVec3(reader, 3);
        start = ReadFlightVec3(reader, 6);
        end = ReadFlightVec3(reader, 9);
    } else if (tag == MakeTag("updD")) {
        turnToStep = reader.GetInt(0, false) != 0 ? 1 : 0;
    } else {
        return false;
    }
    return true;
}

// --- BallisticFlight ---

void BallisticFlight::Derive() {
    // Needs angle, start and end to be set. A delta of (3, 12, 4) gives horizontal 5 and distance
    // 13.
    sine = FastSin(angle);
    cosine = FastCos(angle);
    delta = FlightMinus(end, start);
    horizontal = std::sqrt(delta.x * delta.x + delta.z * delta.z);
    distance = std::sqrt(horizontal * horizontal + delta.y * delta.y);
}

bool BallisticFlight::Start(const Vec3& from, const Vec3& to, float angleDegrees, float pathGravity) {
    Begin(from, to, pathGravity);
    angle = angleDegrees * kFlightPi / 180.0f;
    Derive();
    // Straight above or below the start there is no arc: the horizontal distance divides below.
    if (!(horizontal > 0.0f)) return false;
    // Solves the arc for the squared speed that passes through the target. With gravity 500, 45
    // degrees and a level target 200 away this is about 500 * 40000 / 200 = 100000, a speed of
    // about 316. A target 250 higher at the same distance makes the divisor negative.
    const float squared = gravity * horizontal * horizontal /
                          ((horizontal * sine / cosine - delta.y) * 2.0f * cosine * cosine);
    // Negative: the target lies above the launch line; not finite: no arc at this angle.
    if (!std::isfinite(squared) || squared < 0.0f) return false;
    launchSpeed = std::sqrt(squared);
    // Takes step from the arc at once instead of leaving it at its initial zero.
    Advance(kFirstFlightStep);
    return true;
}

int BallisticFlight::Advance(float dt) {
    if (!BeginStep(dt)) return kNoStep;
    const float t = time;
    position.y = launchSpeed * t * sine - 0.5f * gravity * t * t + start.y;
    // The share of the horizontal way covered, which moves x and z along delta: at speed 316, 45
    // degrees and 0.5 seconds about 112 of 200, or 0.56. Start refuses a zero horizontal, but a
    // loaded path reaches this line without that check.
    const float s = horizontal > 0.0f ? launchSpeed * t * cosine / horizontal : 0.0f;
    position.x = start.x + s * delta.x;
    position.z = start.z + s * delta.z;
    step = FlightMinus(position, previous);
    // Being below the end height is not enough, because a rising point can be there too. The point
    // is not pulled back to end, so the last one may lie lower.
    return step.y < 0.0f && position.y <= end.y ? kArrived : kFlying;
}

void BallisticFlight::WriteSave(ChunkWriter& writer) {
    FlightPath::WriteSave(writer);
    writer.AddFloat("ang", angle);
    writer.AddFloat("v0", launchSpeed);
}

void BallisticFlight::ReadSave(ChunkReader& reader) {
    FlightPath::ReadSave(reader);
    // Has to follow the whole read, because angle, start and end come from separate chunks.
    Derive();
}

bool BallisticFlight::ReadChunk(ChunkReader& reader) {
    if (reader.tag == MakeTag("ang")) {
        angle = reader.GetFloat(0.0f, false);
    } else if (reader.tag == MakeTag("v0")) {
        launchSpeed = reader.GetFloat(0.0f, false);
    } else {
        return FlightPath::ReadChunk(reader);
    }
    return true;
}

// --- JumpFlight ---

bool JumpFlight::Start(const Vec3& from, float jumpHeight, float jumpLandHeight, float pathGravity) {
    // The launch speed takes the root of height / gravity: no jump without both.
    if (!(pathGravity > 0.0f) || !(jumpHeight >= 0.0f)) return false;
    // The end begins at the start and is then moved only in height, so x and z never change during
    // a jump.
    Begin(from, from, pathGravity);
    end.y += jumpLandHeight;
    // Capped at the apex: height 100 with a landing height of 150 keeps 100. A negative value
    // lands below the start.
    landHeight = jumpLandHeight < jumpHeight ? jumpLandHeight : jumpHeight;
    height = jumpHeight;
    descending = 0;
    currentHeight = 0.0f;
    // The apex of t (launchSpeed - g t) is then exactly the height.
    launchSpeed = 2.0f * gravity * std::sqrt(height / gravity);
    step = {0.0f, height > 0.0f ? 1.0f : -1.0f, 0.0f};
    return true;
}

int JumpFlight::Advance(float dt) {
    if (!BeginStep(dt)) return kNoStep;
    const float t = time;
    // Gravity is not halved here, unlike in the ballistic arc, and the launch speed formula in
    // Start and ReadSave is matched to that. Gravity 500 and height 125 give a launch speed of 500
    // and an apex at 0.5 seconds: 0.5 * (500 - 250) = 125.
    const float c = t * (launchSpeed - gravity * t);
    // Compares with the height of the last step, so currentHeight may only be updated afterwards.
    // Once set, the flag stays set for the rest of the jump.
    if (!descending && c <= currentHeight) descending = 1;
    currentHeight = c;
    position.y = start.y + c;
    step = FlightMinus(position, previous);
    return !descending || c > landHeight ? kFlying : kArrived;
}

void JumpFlight::WriteSave(ChunkWriter& writer) {
    FlightPath::WriteSave(writer);
    writer.AddFloats(3, "heig", height, landHeight, currentHeight);
    // Written only when set; a new path starts with 0, so a missing chunk means still rising.
    if (descending) writer.AddChar("back", 1);
}

void JumpFlight::ReadSave(ChunkReader& reader) {
    FlightPath::ReadSave(reader);
    // The launch speed is not saved, so it is rebuilt with Start's formula once gravity and height
    // are read. The checks keep a zero divisor or a negative root out of it.
    launchSpeed = gravity > 0.0f && height >= 0.0f ? gravity * 2.0f * std::sqrt(height / gravity) : 0.0f;
}

bool JumpFlight::ReadChunk(ChunkReader& reader) {
    if (reader.tag == MakeTag("heig")) {
        height = reader.FloatAt(0, 0.0f);
        landHeight = reader.FloatAt(1, 0.0f);
        currentHeight = reader.FloatAt(2, 0.0f);
    } else if (reader.tag == MakeTag("back")) {
        descending = 1;
    } else {
        return FlightPath::ReadChunk(reader);
    }
    return true;
}

// --- StraightFlight ---

bool StraightFlight::Start(const Vec3& from, const Vec3& to, float flightSpeed, float pathGravity) {
    // The flight time divides by the speed.
    if (!(flightSpeed > 0.0f)) return false;
    position = previous = start = from;
    end = to;
    speed = flightSpeed;
    gravity = pathGravity;
    const Vec3 way = FlightMinus(to, from);
    const float length = std::sqrt(way.x * way.x + way.y * way.y + way.z * way.z);
    // A velocity, not a single movement: from (0, 0, 0) to (30, 0, 40) at speed 100 the length is
    // 50, step is (60, 0, 80) and maxTime 0.5. With equal end points the step is zero and the
    // first advance arrives.
    step = length > 0.0f ? Vec3{way.x / length * speed, way.y / length * speed, way.z / length * speed}
                         : Vec3{0.0f, 0.0f, 0.0f};
    maxTime = length / speed;
    return true;
}

int StraightFlight::Advance(float dt) {
    if (!BeginStep(dt)) return kNoStep;
    // From the flight time, not by adding this step: an object nobody sees skips frames and only
    // adds their time, and a sum of steps would leave it behind.
    position.x = start.x + time * step.x;
    position.y = start.y + time * step.y;
    position.z = start.z + time * step.z;
    // Time decides the arrival and is not cut at maxTime, so the last point can lie past end.
    return time >= maxTime ? kArrived : kFlying;
}

void StraightFlight::WriteSave(ChunkWriter& writer) {
    FlightPath::WriteSave(writer);
    writer.AddFloat("sped", speed);
    writer.AddFloat("maxT", maxTime);
}

bool StraightFlight::ReadChunk(ChunkReader& reader) {
    if (reader.tag == MakeTag("sped")) {
        speed = reader.GetFloat(0.0f, false);
    } else if (reader.tag == MakeTag("maxT")) {
        maxTime = reader.GetFloat(0.0f, false);
    } else {
        return FlightPath::ReadChunk(reader);
    }
    return true;
}

// --- Creation ---

FlightPath* CreateFlightPath(int32_t kind) {
    // The caller owns the new path.
    switch (kind) {
        case FlightPath::kBallistic: return new BallisticFlight;
        case FlightPath::kJump: return new JumpFlight;
        case FlightPath::kStraight: return new StraightFlight;
        default: return nullptr;
    }
}

FlightPath* LoadFlightPath(Chunk* list) {
    if (!list) return nullptr;
    ChunkReader reader(list);
    if (reader.AtEnd()) return nullptr;
    FlightPath* path = CreateFlightPath(reader.GetInt(0, false));
    if (!path) return nullptr;
    // Moves past the kind, so that ReadSave starts at the path's own values.
    reader.Next();
    path->ReadSave(reader);
    return path;
}
