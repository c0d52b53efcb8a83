/*
 * Drives one instance of a shared skeletal model: its world matrix, its animation track, its
 * events and its skinned vertices. Update and UpdateMixer advance the library model, and
 * FinishUpdate then copies the track time, counts loops and picks the bounding box.
 * NextAnimationEvent compares that track's time with per-event counters, which PlayAnimation
 * resets and SetAnimationTime recomputes. A moved pose only sets verticesDirty; the vertices are
 * read from the library later, through RefreshSubmesh. BuildVertexCache has to run before any
 * vertex request, because a submesh without a cache record yields nothing.
 */
#include "models/skeletal/skeletal_model_instance.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "app/draw/draw_colours.h"
#include "app/shell/frame_loop.h"
#include "foundation/math/fast_math.h"
#include "models/skeletal/animation_group.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/edge_mesh.h"
#include "models/skeletal/model_animation.h"
#include "models/skeletal/single_track_mixer.h"
#include "models/skeletal/skeletal_model.h"
#include "models/skeletal/skeletal_model_manager.h"

namespace {

// Null-tolerant on both levels, so callers need no checks of their own; the 0 it then returns is
// handled by them as an animation without length.
float Duration(const ModelAnimation* animation) {
    return animation && animation->coreAnimation ? animation->coreAnimation->Duration() : 0.0f;
}

// Truncated toward zero; NaN gives 0, and values past what loop counters can hold stop there, so
// the counter arithmetic below cannot overflow.
int32_t TruncToInt(float value) {
    constexpr float kLimit = 1 << 30;
    // Both limit tests are negated so that NaN, which fails every comparison, is caught here and
    // never reaches the cast, which is undefined for NaN and for values outside int32_t.
    if (!(value > -kLimit)) return std::isnan(value) ? 0 : -(1 << 30);
    if (!(value < kLimit)) return 1 << 30;
    return static_cast<int32_t>(value);
}

// Completed loops at track time t. An animation without length has none: every time lies in its
// first loop.
int32_t LoopsAt(float t, float duration) {
    // A track time of 5 with a duration of 2 gives 2 completed loops. The test on duration also
    // keeps a zero out of the division.
    return duration > 0 ? TruncToInt(t / duration) : 0;
}

}  // namespace

SkeletalModelInstance::SkeletalModelInstance() {
    worldMatrix = Mat34{};
    worldMatrix.rot.m[0] = worldMatrix.rot.m[4] = worldMatrix.rot.m[8] = 1;
}

SkeletalModelInstance::~SkeletalModelInstance() {
    Release();
}

// Can run twice, as when a holder calls it before the destructor does: skeletalModel is null by
// then, so the use is given back to the manager only once.
void SkeletalModelInstance::Release() {
    // The library model goes before the model it was made from, which the release may unload; so do
    // the cached faces and materials, which belong to that model.
    model.Destroy();
    vertexCache.clear();
    currentAnimation = nullptr;
    track = TrackRecord();
    highlightBone = nullptr;
    if (skeletalModel && manager) manager->ReleaseModel(skeletalModel);
    skeletalModel = nullptr;
    ResetEventCounters(nullptr, 0);
    edgeMesh.reset();
}

ModelAnimation* SkeletalModelInstance::FindAnimation(std::string_view name) const {
    return skeletalModel ? skeletalModel->FindAnimation(name) : nullptr;
}

// ---- Placement

const Mat34& SkeletalModelInstance::GetWorldMatrix() {
    // The cached matrix is returned until someone clears matrixValid, so a change to position,
    // angles or scale has no effect before that.
    if (matrixValid) return worldMatrix;
    float* m = worldMatrix.rot.m;
    std::memset(m, 0, sizeof worldMatrix.rot.m);
    m[0] = 1;
    if (skeletalModel && skeletalModel->rotate90) {
        // A quarter turn back about x: models made lying down stand up.
        const float c = FastCos(-kTwoPi / 4);
        const float s = FastSin(-kTwoPi / 4);
        // With sine -1 and cosine 0, row 1 becomes (0, 0, 1) and row 2 becomes (0, -1, 0).
        m[4] = c;
        m[5] = -s;
        m[7] = s;
        m[8] = c;
    } else {
        m[4] = 1;
        m[8] = 1;
    }
    const float modelScale = skeletalModel ? skeletalModel->scale : 1.0f;
    // The factors apply to whole rows after the quarter turn, so for a turned model scale.y
    // multiplies m[5], not m[4]. A model scale of 2 and a scale.y of 3 multiply row 1 by 6.
    const float rowScale[3] = {modelScale * scale.x, modelScale * scale.y, modelScale * scale.z};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) m[row * 3 + column] *= rowScale[row];
    }
    EulerToMatrix(&worldMatrix.rot, angles.x, angles.y, angles.z);
    worldMatrix.pos = position;
    matrixValid = 1;
    return worldMatrix;
}

// ---- Updates

int SkeletalModelInstance::FinishUpdate(bool moved) {
    // Without movement everything stays as it was, including lastUpdateTime and the dirty flag,
    // which may still be set from an earlier pose.
    if (!moved) return 0;
    verticesDirty = 1;
    int result = 1;
    if (currentAnimation) {
        if (SingleTrackMixer* mixer = model.Mixer()) track.time = mixer->TrackTime(0);
        const int32_t loops = LoopsAt(track.time, Duration(currentAnimation));
        // With a duration of 2, a step from 3.9 to 4.1 takes the count from 1 to 2 and answers 2.
        // A step over several loops also answers 2 just once.
        if (loops != loopCount) {
            loopCount = loops;
            result = 2;
        }
    }
    lastUpdateTime = static_cast<float>(gameTime);
    UpdateBox(false);
    return result;
}

int SkeletalModelInstance::Update(float dt) {
    if (paused) return 0;
    return FinishUpdate(model.Update(dt));
}

int SkeletalModelInstance::UpdateMixer(float dt) {
    if (paused) return 0;
    return FinishUpdate(model.UpdateMixer(dt));
}

// Needed after UpdateMixer, which leaves the bones behind the mixer. RefreshSubmesh calls it too,
// so vertices are not read from an outdated skeleton.
bool SkeletalModelInstance::UpdateSkeleton() {
    if (paused || !model.UpdateSkeletonIfMust()) return false;
    verticesDirty = 1;
    UpdateBox(false);
    return true;
}

void SkeletalModelInstance::UpdateBox(bool force) {
    if (!currentAnimation) return;
    // SetAnimationTime passes force because a jump must move the box even when the track is not
    // running.
    if (!IsAnimating(0) && !force) return;
    const std::vector<BoundingBox>& boxes = currentAnimation->boxes;
    const int32_t n = static_cast<int32_t>(boxes.size());
    if (n <= 0) return;
    const SingleTrackMixer* mixer = model.Mixer();
    const float duration = Duration(currentAnimation);
    const float at = mixer ? mixer->ActionTime(0) : 0.0f;
    // The boxes are spread evenly over the duration; the nearest one, halves away from zero.
    const float x = duration > 0 ? at / duration * static_cast<float>(n - 1) : 0.0f;
    // With 5 boxes, a duration of 2 and an action time of 0.9, x is 0.45 * 4 = 1.8, and adding 0.5
    // before truncating selects box 2.
    const int32_t i = x < 0 ? TruncToInt(x - 0.5f) : TruncToInt(x + 0.5f);
    // A time outside the animation can give an index beyond the list; the previous box then stays.
    if (i < 0 || i >= n) return;
    boxMin = boxes[static_cast<size_t>(i)].min;
    boxMax = boxes[static_cast<size_t>(i)].max;
}

// ---- Animation control

void SkeletalModelInstance::PlayAnimation(int trackNumber, ModelAnimation* animation, float fadeIn, float playTime,
                                          float speed, const char* /*name*/) {
    if (!animation) return;
    paused = 0;
    StopAnimation(trackNumber);
    // Recorded before playTime is replaced below, so the track keeps the caller's negative value
    // and not kForever.
    track = TrackRecord{animation, 0, speed, playTime};
    if (playTime < 0) playTime = SingleTrackMixer::kForever;
    const float duration = Duration(animation);
    // Written as a negation so that a NaN fade also becomes the duration. A fade of 3 on an
    // animation of 2 becomes 2.
    if (!(fadeIn < duration)) fadeIn = duration;
    const float effectiveSpeed = speed * animation->speed;
    if (SingleTrackMixer* mixer = model.Mixer()) {
        mixer->ExecuteAction(trackNumber, animation->animationId, fadeIn, 0, effectiveSpeed, playTime);
    }
    currentAnimation = animation;
    // Shared by every instance of the model: the last one to play it wins.
    animation->startTime = static_cast<float>(gameTime);
    animation->effectiveSpeed = effectiveSpeed;
    animation->fadeIn = fadeIn;
    loopCount = 0;
    // The counters must match the new animation's event list in number and order, because both are
    // read with the same index.
    ResetEventCounters(&animation->events, trackNumber);
}

// An exact animation name wins over a group of the same name. The small cut from playTime also
// turns a request for 0 into a negative value, which PlayAnimation treats as endless.
bool SkeletalModelInstance::PlayAnimationByName(int trackNumber, std::string_view name, float fadeIn, float playTime,
                                                float speed) {
    ModelAnimation* animation = FindAnimation(name);
    // Just short of the asked time, so that a whole number of loops ends before the next one starts.
    playTime -= 0.001f;
    AnimationGroup* group = nullptr;
    float repeat = 1;
    if (!animation && skeletalModel) animation = skeletalModel->PickFromGroup(name, &group, &repeat);
    if (!animation) return false;
    PlayAnimation(trackNumber, animation, fadeIn, playTime, speed);
    // Only a pick from a group sets playLength: a duration of 2 with a repeat of 3 gives 6. An
    // animation found by its own name keeps the value it had.
    if (group) animation->playLength = Duration(animation) * repeat;
    // Written even when null, so that an animation played directly does not keep the group of an
    // earlier pick.
    animation->sourceGroup = group;
    animation->playTime = playTime;
    loopCount = 0;
    return true;
}

void SkeletalModelInstance::StopAnimation(int trackNumber) {
    if (SingleTrackMixer* mixer = model.Mixer()) mixer->Stop(trackNumber);
}

bool SkeletalModelInstance::SetAnimationSpeed(int trackNumber, float speed) {
    if (!currentAnimation) return false;
    const float effectiveSpeed = speed * currentAnimation->speed;
    if (SingleTrackMixer* mixer = model.Mixer()) mixer->SetSpeed(trackNumber, effectiveSpeed);
    // This field belongs to the shared animation, so other instances playing it see the new value
    // as well, while the mixer change affects this instance alone.
    currentAnimation->effectiveSpeed = effectiveSpeed;
    return true;
}

bool SkeletalModelInstance::SetAnimationTime(int trackNumber, float time) {
    const bool changed = model.SetAnimTime(trackNumber, time);
    verticesDirty = changed ? 1 : 0;
    if (!changed || !currentAnimation) return changed;
    // Read back from the mixer instead of using the argument, so the box and the counters follow
    // the time the library really holds.
    track.time = model.Mixer()->TrackTime(trackNumber);
    lastUpdateTime = static_cast<float>(gameTime);
    UpdateBox(true);
    RefreshVertices();
    // The events before the new time within its loop have fired once more than the loops done.
    const float duration = Duration(currentAnimation);
    const int32_t loops = LoopsAt(track.time, duration);
    const float within = track.time - static_cast<float>(loops) * duration;
    const std::vector<AnimationEvent>& events = currentAnimation->events;
    for (size_t i = 0; i < events.size() && i < eventCounters.size(); ++i) {
        // With a duration of 2 and a jump to 5, loops is 2 and within is 1. An event at 0.5 gets 3
        // and is next due at 6.5; one at 1.5 gets 2 and is due at 5.5. An event exactly at within
        // counts as not yet fired, so the next query returns it.
        eventCounters[i] = events[i].time < within ? loops + 1 : loops;
    }
    return changed;
}

bool SkeletalModelInstance::IsAnimating(int trackNumber) const {
    const SingleTrackMixer* mixer = model.Mixer();
    return mixer && mixer->IsAnimating(trackNumber);
}

// ---- Events

const AnimationEvent* SkeletalModelInstance::NextAnimationEvent(int* eventIndex, int* trackNumber, uint32_t tag) {
    // Only track 0 is searched. When it is exhausted, trackNumber becomes 1 and further calls
    // return null until the caller starts again from 0.
    while (*trackNumber < 1) {
        if (currentAnimation && IsAnimating(*trackNumber)) {
            const float duration = Duration(currentAnimation);
            const float t = model.Mixer()->TrackTime(*trackNumber);
            const std::vector<AnimationEvent>& events = currentAnimation->events;
            while (*eventIndex >= 0 && static_cast<size_t>(*eventIndex) < events.size() &&
                   static_cast<size_t>(*eventIndex) < eventCounters.size()) {
                const AnimationEvent& event = events[static_cast<size_t>(*eventIndex)];
                int32_t& fired = eventCounters[static_cast<size_t>(*eventIndex)];
                // Due once per loop; an animation without length has one loop, so each event once.
                const bool due = duration > 0 ? static_cast<float>(fired) * duration + event.time <= t
                                              : fired == 0 && event.time <= t;
                // An event skipped for its tag keeps its counter, so it stays due for a caller
                // that asks with the matching tag.
                if ((event.tag == 0 || event.tag == tag) && due) {
                    // eventIndex is not advanced here, so the next call tests the same event
                    // again. With a duration of 2, an event at 0.5 and a track time of 5, it is
                    // due at 0.5, 2.5 and 4.5 and returned three times; then 6.5 fails and the
                    // search moves on.
                    fired += 1;
                    return &event;
                }
                *eventIndex += 1;
            }
        }
        *trackNumber += 1;
    }
    return nullptr;
}

int SkeletalModelInstance::CountAnimationEvents(int32_t type) const {
    if (!currentAnimation) return 0;
    int count = 0;
    for (const AnimationEvent& event : currentAnimation->events) {
        if (event.type == type) ++count;
    }
    return count;
}

void SkeletalModelInstance::ResetEventCounters(const std::vector<AnimationEvent>* events, int /*track*/) {
    eventCounters.clear();
    // For null or an empty list no counters remain, and the size checks in the event search then
    // return nothing.
    if (events && !events->empty()) eventCounters.assign(events->size(), 0);
}

// ---- Vertex cache

bool SkeletalModelInstance::BuildVertexCache() {
    LibraryRenderer& renderer = model.Renderer();
    // When rendering cannot begin, the old cache stays in place.
    if (!renderer.BeginRendering()) return false;
    vertexCache.clear();
    for (int mesh = 0; mesh < renderer.MeshCount(); ++mesh) {
        // Each mesh gets a list even if nothing in it is drawable, which keeps the outer index
        // equal to the renderer's mesh number. The reference holds because vertexCache does not
        // grow during the inner loop.
        std::vector<SubmeshCache>& list = vertexCache.emplace_back();
        for (int submesh = 0; submesh < renderer.SubmeshCount(mesh); ++submesh) {
            if (!renderer.SelectMeshSubmesh(mesh, submesh)) continue;
            SubmeshCache& cache = list.emplace_back();
            cache.vertexCount = renderer.VertexCount();
            cache.byteSize = cache.vertexCount * static_cast<int32_t>(sizeof(SharedVertex));
            cache.vertices.resize(static_cast<size_t>(cache.vertexCount));
            cache.layerVertices.resize(static_cast<size_t>(cache.vertexCount));
            cache.faceCount = renderer.FaceCount();
            // The face pointer and the texture pointer below are borrowed, not owned; they must
            // not be used once their model is gone.
            cache.faces = renderer.GetFacesRaw();
            MaterialMapWord* word = renderer.MapWord(0);
            cache.material = word ? word->texture.get() : nullptr;
        }
    }
    renderer.EndRendering();
    verticesDirty = 1;
    // The edge mesh followed the old records; it links itself again at its next update.
    if (edgeMesh) {
        for (EdgeVertex& v : edgeMesh->vertices) v.source = nullptr;
    }
    return true;
}

// The returned pointer leads into vertexCache and is invalid after the next BuildVertexCache or
// Release.
SubmeshCache* SkeletalModelInstance::CacheOf(int mesh, int submesh) {
    if (mesh < 0 || static_cast<size_t>(mesh) >= vertexCache.size()) return nullptr;
    std::vector<SubmeshCache>& list = vertexCache[static_cast<size_t>(mesh)];
    if (submesh < 0 || static_cast<size_t>(submesh) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(submesh)];
}

// The mesh and submesh numbers choose only the cache record. The vertices come from whatever the
// renderer has selected, so both must name the same submesh.
SubmeshCache* SkeletalModelInstance::RefreshSubmesh(int mesh, int submesh) {
    SubmeshCache* cache = CacheOf(mesh, submesh);
    if (!cache) return nullptr;
    UpdateSkeleton();
    // The flag is read here but not cleared, because it covers all submeshes: clearing it after
    // the first would leave the others in the old pose.
    if (verticesDirty) {
        LibraryRenderer& renderer = model.Renderer();
        // The library writes the selected submesh's whole count; never more than the cache holds.
        if (renderer.VertexCount() <= static_cast<int>(cache->vertices.size())) {
            cache->vertexCount = renderer.GetVerticesNormalsAndTexCoords(cache->vertices.data(), vertexColour);
        }
    }
    return cache;
}

SharedVertex* SkeletalModelInstance::GetSubmeshVertices(int mesh, int submesh, int* count, const uint16_t** faces,
                                                        int* faceCount) {
    SubmeshCache* cache = RefreshSubmesh(mesh, submesh);
    // Outside the cache only count is written; faces and faceCount keep the caller's values.
    if (!cache) {
        if (count) *count = 0;
        return nullptr;
    }
    if (count) *count = cache->vertexCount;
    if (faces) *faces = cache->faces;
    if (faceCount) *faceCount = cache->faceCount;
    return cache->vertices.data();
}

int SkeletalModelInstance::CopySubmeshVertices(SharedVertex* destination, int mesh, int submesh,
                                               const uint16_t** faces, int* faceCount) {
    SubmeshCache* cache = RefreshSubmesh(mesh, submesh);
    if (!cache) return 0;
    if (!cache->vertices.empty()) {
        // Copies the whole allocated array, not just the vertexCount returned below, so
        // destination needs room for the count found when the cache was built.
        std::memcpy(destination, cache->vertices.data(), cache->vertices.size() * sizeof(SharedVertex));
    }
    if (faces) *faces = cache->faces;
    if (faceCount) *faceCount = cache->faceCount;
    return cache->vertexCount;
}

bool SkeletalModelInstance::RefreshVertices() {
    LibraryRenderer& renderer = model.Renderer();
    if (!renderer.BeginRendering()) return false;
    // Forces a read even if the pose has not changed since the last one; without it RefreshSubmesh
    // would hand back the cached vertices.
    verticesDirty = 1;
    for (int mesh = 0; mesh < renderer.MeshCount(); ++mesh) {
        for (int submesh = 0; submesh < renderer.SubmeshCount(mesh); ++submesh) {
            if (renderer.SelectMeshSubmesh(mesh, submesh)) GetSubmeshVertices(mesh, submesh, nullptr);
        }
    }
    UpdateBox(false);
    // Cleared only after the loop has offered every submesh, and after UpdateSkeleton, called on
    // the way, may have set it again.
    verticesDirty = 0;
    renderer.EndRendering();
    return true;
}

int SkeletalModelInstance::CountSubmeshes() const {
    int count = 0;
    for (const std::vector<SubmeshCache>& list : vertexCache) count += static_cast<int>(list.size());
    return count;
}

int SkeletalModelInstance::GetSubmeshVertexCount(int mesh, int submesh) const {
    // CacheOf only looks the record up, so the cast changes nothing; unlike GetSubmeshVertices,
    // this never reads from the library.
    SubmeshCache* cache = const_cast<SkeletalModelInstance*>(this)->CacheOf(mesh, submesh);
    return cache ? cache->vertexCount : 0;
}
