/*
 * Plays vertex animation by blending neighbouring key frames on a clock. Read fills a declared
 * animation from its definition list; CopyFrom makes a playing copy with its own frame references
 * but the declared object's event list, so the declared object must outlive its copies. Start or
 * StartFrom sets the clock going. Each frame, Advance turns the time into two key frames and a
 * blend, which ApplyPose writes into an instance, while NextDueEvent compares the elapsed time
 * with the event times.
 */
#include "models/mesh/mesh_animation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/text/checked_format.h"
#include "foundation/formats/parcon.h"
#include "foundation/formats/parcon_place.h"
#include "foundation/math/random.h"
#include "models/definitions/definition_keys.h"
#include "models/mesh/mesh_instance.h"
#include "models/mesh/mesh_model.h"
#include "models/mesh/mesh_model_cache.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a mesh model's vertex animation.
constexpr auto kMeshAnimationKeys = MakeKeyTable("model anim", "*.model",
    "frameRate",
    "frameTime",
    "frame",
    "frames",
    "updateBox",
    "updateOutOfScreen",
    "sound");
const KeyTableRegistration kMeshAnimationKeysRegistered(kMeshAnimationKeys);

}  // namespace

namespace {

constexpr float kEpsilon = 1e-6f;
constexpr size_t kMaxFrameName = 255;

float Lerp(float a, float b, float t) { return a + t * (b - a); }

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)}; }

}  // namespace

MeshAnimation::~MeshAnimation() { ReleaseFrames(); }

// Each pointer in frames holds one cache reference, taken by Get in AddFrame or counted up in
// CopyFrom, so each is released exactly once here.
void MeshAnimation::ReleaseFrames() {
    for (MeshModel* frame : frames) meshModelCache.Release(frame);
    frames.clear();
    currentFrame = nextFrame = nullptr;
}

void MeshAnimation::AddFrame(const char* path) {
    MeshModel* model = meshModelCache.Get(path);
    // The cache keeps a file it could not read as an empty model: that is no key frame.
    if (!model->meshes) {
        meshModelCache.Release(model);
        return;
    }
    frames.push_back(model);
}

bool MeshAnimation::Read(ParconCursor& cursor) {
    name = cursor.NextString(true, "");
    DefinitionReadingPlace().ForEachNamedList(cursor, [&](const char* key, ParconList* list) {
        ParconCursor c(list);
        std::string buffer;
        if (std::strcmp(key, kMeshAnimationKeys("frameRate")) == 0) {
            // A rate of 25 gives 0.04 seconds per frame. A rate of 0 gives infinity, which the
            // isfinite test after the loop refuses.
            frameTime = 1.0f / c.NextFloat(true, 0);
        } else if (std::strcmp(key, kMeshAnimationKeys("frameTime")) == 0) {
            frameTime = c.NextFloat(true, 0);
        } else if (std::strcmp(key, kMeshAnimationKeys("frame")) == 0) {
            AddFrame(c.NextPath(&buffer, true, ""));
        } else if (std::strcmp(key, kMeshAnimationKeys("frames")) == 0) {
            const std::string pattern = c.NextPath(&buffer, true, "");
            int64_t from = 0, to = 0;
            // One number is a count, two are an inclusive range: 10 alone gives the numbers 0 to
            // 9, while 3 and 7 give 3 to 7. With no number, from and to stay 0 and the pattern is
            // tried once, for 0. The 64-bit type keeps to - from + 1 from overflowing.
            if (c.Next()) {
                const int32_t n = c.AsInt(0);
                if (c.IsNextString() || c.IsNextList()) {
                    from = n;
                    to = c.NextInt(false, 0);
                } else {
                    to = static_cast<int64_t>(n) - 1;
                }
            }
            if (to - from + 1 > kMaxFrames) {
                ReportAt(list, "frames \"%s\" names %lld key frames (at most %lld); none is taken", pattern.c_str(),
                         static_cast<long long>(to - from + 1), static_cast<long long>(kMaxFrames));
                return;
            }
            // The pattern is data: only one whole-number conversion is taken, anything else stands as text.
            for (int64_t i = from; i <= to; ++i)
                AddFrame(CheckedFormat(kMaxFrameName, pattern.c_str(), static_cast<int>(i)).c_str());
        } else if (std::strcmp(key, kMeshAnimationKeys("updateBox")) == 0) {
            updateBox = c.NextInt(true, 0) != 0;
        } else if (std::strcmp(key, kMeshAnimationKeys("updateOutOfScreen")) == 0) {
            c.NextInt(true, 0);  // accepted; playback does not depend on it
        } else if (std::strcmp(key, kMeshAnimationKeys("sound")) == 0) {
            AnimationEvent event;
            event.time = c.NextFloat(true, 0);
            event.animationId = 0;
            event.type = kEventSound;
            auto sound = std::make_unique<SoundEventData>();
            ReadSoundEventArguments(c, *sound);
            event.payload = std::move(sound);
            events.push_back(std::move(event));
        }
    });
    eventList = events.empty() ? nullptr : &events;
    // Without a frame time the cycle has no length: playing it would divide by zero and fire its
    // events without end.
    if (frames.size() < 2 || !(frameTime >= kMinFrameTime) || !std::isfinite(frameTime)) return false;
    // The last key frame closes the cycle and has no span of its own: 5 frames at 0.1 seconds last
    // 0.4, not 0.5.
    duration = static_cast<float>(frames.size() - 1) * frameTime;
    Reset();
    return true;
}

void MeshAnimation::CopyFrom(const MeshAnimation& declared) {
    if (&declared == this) return;
    ReleaseFrames();
    frames = declared.frames;
    for (MeshModel* frame : frames) ++frame->refCount;
    name = declared.name;
    updateBox = declared.updateBox;
    frameTime = declared.frameTime;
    duration = declared.duration;
    endTime = position = elapsed = 0;
    eventList = declared.eventList;
    // One counter per shared event. NextDueEvent goes no further than the shorter of the two
    // lists, so a declared animation, which has no counters, reports no events.
    fireCounts.assign(eventList ? eventList->size() : 0, 0);
    Reset();
}

void MeshAnimation::Reset() {
    currentFrame = frames.empty() ? nullptr : frames[0];
    nextFrame = frames.size() < 2 ? currentFrame : frames[1];
    blend = 0;
    changed = true;
    state = kStopped;
}

// With loops at 0 or below this only resumes: endTime, position, elapsed and speed stay, so a run
// already at its end stops again in Advance.
void MeshAnimation::Start(float loops, float speed_) {
    if (loops > 0) {
        endTime = loops * duration;
        position = elapsed = 0;
        speed = speed_;
    }
    state = kPlaying;
}

void MeshAnimation::StartFrom(const MeshAnimation* previous, float loops, float speed_, bool randomStart) {
    if (!previous || randomStart) {
        Start(loops, speed_);
        if (randomStart) Advance(RandomWhole(0, 1) * speed_ * duration);
        return;
    }
    endTime = loops * duration;
    float start = 0;
    MeshModel* a = frames.empty() ? nullptr : frames.back();
    MeshModel* b = a;
    const bool stoodStill = previous->currentFrame == previous->nextFrame;
    for (size_t i = 1; i < frames.size(); ++i) {
        a = frames[i - 1];
        b = frames[i];
        if (a == previous->currentFrame && (stoodStill || b == previous->nextFrame)) {
            start = static_cast<float>(i - 1) * frameTime;
            blend = stoodStill ? 0 : previous->blend;
            start += frameTime * blend;
            break;
        }
        if (b == previous->currentFrame && a == previous->nextFrame) {
            // The same pair of key frames in the other order, so the weights swap. If the previous
            // animation was 0.3 of the way from B to A, and A and B are frames 2 and 3 here, blend
            // becomes 0.7 and, at 0.1 seconds per frame, start is 0.27.
            blend = 1 - previous->blend;
            start = (static_cast<float>(i - 1) + blend) * frameTime;
            break;
        }
        a = b = frames.back();
    }
    currentFrame = a;
    nextFrame = b;
    if (start == 0 || start > endTime) {
        Start(loops, speed_);
        return;
    }
    position = elapsed = start;
    speed = speed_;
    state = kPlaying;
}

bool MeshAnimation::Advance(float dt) {
    float step = dt * speed;
    // Written as a negation so that a not-a-number step also counts as no step. A zero dt leaves
    // the state playing.
    if (state != kPlaying || !(step > kEpsilon)) {
        changed = false;
        return false;
    }
    // The stop comes one call after the end is reached, so the call that arrives at endTime still
    // reports its final pose as new.
    if (elapsed >= endTime) {
        state = kStopped;
        changed = false;
        return false;
    }
    step = std::min(step, endTime - elapsed);
    if (std::fabs(step) < kEpsilon) {
        position = endTime - elapsed;
        elapsed = endTime;
    } else {
        position += step;
        elapsed += step;
    }
    // Wraps into the cycle: with duration 0.4, a position of 0.5 becomes 0.1. The tolerance leaves
    // a position equal to duration on the last key frame instead of jumping back to the first.
    if (position > duration + kEpsilon) position = std::fmod(position, duration);
    const float last = static_cast<float>(frames.size() - 1);
    const float f = position / frameTime;
    // Clamped as floats first: a position past the last frame must not become an index past it.
    const float low = std::clamp(std::floor(f), 0.0f, last);
    const float high = std::clamp(std::ceil(f), 0.0f, last);
    // Position 0.25 at 0.1 seconds per frame gives f 2.5: frames 2 and 3, blend 0.5. On a key
    // frame itself low equals high and blend is 0.
    blend = low == high ? 0 : std::clamp((position - low * frameTime) / frameTime, 0.0f, 1.0f);
    currentFrame = frames[static_cast<size_t>(low)];
    nextFrame = frames[static_cast<size_t>(high)];
    changed = true;
    return true;
}

// Walks the pieces and both mesh chains in step and stops at the shortest. The instance's union
// box and world copies are not updated here: UniteBoxes gathers the moved boxes, and
// InvalidateWorldCache makes UpdateWorldVertices recompute under an unchanged matrix.
void MeshAnimation::ApplyPose(MeshInstance& instance) const {
    if (!currentFrame || !nextFrame) return;
    const Mesh* a = currentFrame->meshes;
    const Mesh* b = nextFrame->meshes;
    for (SubMesh* piece = instance.First(); piece && a && b; piece = piece->next, a = a->next, b = b->next) {
        // Key frames are meant to match the model; when one does not, only what all three share moves.
        const int32_t n = std::min({piece->vertexCount, a->vertexCount, b->vertexCount});
        for (int32_t i = 0; i < n; ++i) {
            const Vec3 p = Lerp(a->Position(i), b->Position(i), blend);
            MeshVertex& v = piece->vertices[i];
            v.x = p.x;
            v.y = p.y;
            v.z = p.z;
        }
        piece->boxMin = Lerp(a->boxMin, b->boxMin, blend);
        piece->boxMax = Lerp(a->boxMax, b->boxMax, blend);
        // Segment tests reject pieces by the oriented box, so it follows the pose too.
        piece->orientedBox.FromCorners(piece->boxMin, piece->boxMax);
    }
}

const AnimationEvent* MeshAnimation::NextDueEvent(int32_t& cursor) {
    if (!eventList) return nullptr;
    const int32_t count = static_cast<int32_t>(std::min(eventList->size(), fireCounts.size()));
    while (cursor >= 0 && cursor < count) {
        const AnimationEvent& event = (*eventList)[static_cast<size_t>(cursor)];
        int32_t& fired = fireCounts[static_cast<size_t>(cursor)];
        // The cursor stays after a hit, so the next call tests the same event one cycle later.
        // With duration 1, time 0.3 and elapsed 2.5, the due times 0.3, 1.3 and 2.3 each return
        // it; 3.3 is not due and the cursor moves on.
        if (static_cast<float>(fired) * duration + event.time < elapsed) {
            ++fired;
            return &event;
        }
        ++cursor;
    }
    return nullptr;
}
