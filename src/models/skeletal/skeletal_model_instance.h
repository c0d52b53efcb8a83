#pragma once
// One animated copy of a shared skeletal model: the library's per-instance model (pose, mixer,
// meshes, renderer), its own placement and cached world matrix, the state of its single animation
// track (number 0), how often each event of the current animation has fired, the current bounds,
// and the skinned vertices of every submesh, read from the library once per changed pose.
//
// Only SkeletalModelManager::CreateInstance makes instances; destroying one gives its model back.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/math/matrix.h"
#include "foundation/math/vector.h"
#include "models/skeletal/library_model.h"
#include "models/skeletal/submesh_cache.h"

class CalBone;
class CalSkeleton;
class EdgeMesh;
class MeshInstance;
class MeshModelInstance;
class ModelAnimation;
class RenderDevice;
class SkeletalModel;
class SkeletalModelManager;
class SubMesh;
struct AnimationEvent;
struct Texture;

// Bones whose names share the part before their last underscore (tail_0, tail_1 ...).
struct BoneChain {
    std::string name;
    int32_t count = 0;
};

// A submesh's cached vertices copied into locked room of sharedVertexBuffer, with its faces.
struct SubmeshCopy {
    SharedVertex* vertices = nullptr;
    int start = 0;
    int count = 0;
    const uint16_t* faces = nullptr;
    int faceCount = 0;

    // An indexed triangle list of the copy (after the buffer was unlocked).
    void Draw(RenderDevice& device) const;
};

// The play record of track 0.
struct TrackRecord {
    ModelAnimation* animation = nullptr;
    float time = 0;      // the library's track time (summed over loops), copied after every update
    float speed = 0;     // as passed to PlayAnimation
    float playTime = 0;  // as passed to PlayAnimation, before a negative one means for ever
};

class SkeletalModelInstance {
public:
    SkeletalModelInstance();
    ~SkeletalModelInstance();
    SkeletalModelInstance(const SkeletalModelInstance&) = delete;
    SkeletalModelInstance& operator=(const SkeletalModelInstance&) = delete;

    // Gives the model back to its manager and drops the library model, the event counters and the
    // edge mesh.
    void Release();

    // Placement: the holder writes position, angles and scale and clears matrixValid. The model's
    // quarter turn and scale come first, then the angles (EulerToMatrix).
    const Mat34& GetWorldMatrix();

    // Advance by dt seconds: 0 when paused or nothing moved, 1 when the pose changed, 2 when it
    // changed and the current animation completed another loop. UpdateMixer leaves the skeleton
    // for later; UpdateSkeleton poses it when the mixer moved it.
    int Update(float dt);
    int UpdateMixer(float dt);
    bool UpdateSkeleton();
    // The current animation's box nearest the action time; while the track stands, only when forced.
    void UpdateBox(bool force);

    // Starts the animation on the track from its start (nothing for null). A negative playTime plays
    // for ever; fadeIn is at most the duration. Writes the animation's shared play state.
    void PlayAnimation(int track, ModelAnimation* animation, float fadeIn, float playTime, float speed,
                       const char* name = nullptr);
    // The animation of exactly that name, else a pick from the group of that name; false when
    // neither exists (the track is left as it was).
    bool PlayAnimationByName(int track, std::string_view name, float fadeIn, float playTime, float speed);
    // The track stops where it is; currentAnimation stays.
    void StopAnimation(int track);
    bool SetAnimationSpeed(int track, float speed);
    // Jumps the track to time (seconds, summed over loops) and sets the event counters so that the
    // events before it count as fired; answers whether the pose moved.
    bool SetAnimationTime(int track, float time);
    bool IsAnimating(int track) const;
    ModelAnimation* FindAnimation(std::string_view name) const;

    // The next event of the current animation that is due at the track's time and matches tag (an
    // event without a tag matches every caller); null when none is left. The caller starts both
    // integers at 0 and passes them back unchanged. An event is due once per loop, so after a step
    // over several loops it comes back once for each.
    const AnimationEvent* NextAnimationEvent(int* eventIndex, int* track, uint32_t tag);
    int CountAnimationEvents(int32_t type) const;
    // Drops the counters; with events, one counter of 0 per event.
    void ResetEventCounters(const std::vector<AnimationEvent>* events, int track);

    // Vertex cache. Callers that pass a mesh and submesh have begun the renderer's rendering and
    // selected that submesh.
    bool BuildVertexCache();
    // The submesh's skinned vertices, read again first when the pose changed; null outside the cache.
    SharedVertex* GetSubmeshVertices(int mesh, int submesh, int* count, const uint16_t** faces = nullptr,
                                     int* faceCount = nullptr);
    // The same, copied to destination; the vertex count (0 outside the cache).
    int CopySubmeshVertices(SharedVertex* destination, int mesh, int submesh, const uint16_t** faces = nullptr,
                            int* faceCount = nullptr);
    // Every submesh read again, and the box; false when the model has nothing to draw.
    bool RefreshVertices();
    int CountSubmeshes() const;
    int GetSubmeshVertexCount(int mesh, int submesh) const;

    // Bones, in the library's bone order; names compare exactly (letter case counts). With next and
    // n > 0, next receives the bone n places after the one found, when there is one.
    CalBone* FindBone(const char* name, CalBone** next = nullptr, int n = 0) const;
    Mat34* GetBoneMatrix(Mat34* out, CalBone* bone) const;
    // Appends the skeleton's bone chains; false without a skeleton.
    bool GetBoneChains(std::vector<BoneChain>* list) const;
    // Whether every bone's rest rotation is a unit quaternion (within 2%), so it can be animated;
    // prints a console line for each one that is not.
    bool CheckBones() const;

    // Drawing (skeletal_model_draw.cpp). Passes: 1 opaque, 8 blended, 63 all. A submesh is blended
    // when vertexColour is partly transparent or its material's key has the blend bit; the others
    // are opaque. overrides has a texture per drawable submesh in renderer order; a set entry
    // replaces that submesh's texture.
    void Render(const Mat34& world, int pass, std::span<Texture* const> overrides = {});
    // The submeshes whose bit is set in mask (bit i for the i-th submesh over all meshes; only the
    // first 32 can be chosen) with environment-map coordinates: each vertex's point 0.6 p + n read
    // along the axes that basis gives in model space, scaled, shifted by du, dv; the colour white
    // with alpha. The caller binds the texture and states.
    void RenderReflection(const Mat34& world, const Mat3& basis, uint8_t alpha, uint32_t mask, float du, float dv,
                          float scale);
    // Lines along the bone chains and axes at every bone, for the editor; the chain of highlightBone
    // in a beam of its own colour.
    void DrawSkeleton(const Mat34& world);
    // One piece per drawable submesh appended to target: the current skinned vertices, the faces
    // and the material. Answers target.
    MeshInstance* ExportToFrameMesh(MeshInstance* target);
    // The current skinned vertices written into the pieces from first on (made by ExportToFrameMesh);
    // with keepColors their vertex colours stay.
    bool RefreshFrameMesh(SubMesh* first, bool keepColors);

    // Shadows (skeletal_model_shadow.cpp). The builders replace any edge mesh; a mesh that cannot be
    // built leaves none, and the model casts no shadow.
    // From the instance's own cached submeshes.
    void BuildEdgeMesh();
    // From the meshes of a low-detail shadow model: each of its vertices follows the first cached
    // vertex within the squared distance tolerance; a vertex with none leaves no edge mesh.
    void BuildEdgeMeshFromModel(const MeshModelInstance* shadowModel, float tolerance);
    // An edge mesh file, linked to the cache; a file that does not load or names a vertex the cache
    // does not hold leaves no edge mesh (the reason goes to the debug log).
    bool LoadEdgeMesh(const char* path);
    // Every vertex of the edge mesh takes its cached vertex and that vertex's model-space position.
    void LinkEdgeMesh();
    // A copy of another instance's edge mesh, linked to this cache; false for none.
    bool CopyEdgeMesh(const EdgeMesh* other);
    bool SaveEdgeMesh(const char* path) const;
    // This frame's shadow volume: the edge mesh in world space under world, its silhouette along
    // light extruded down to the plane y = groundY.
    void UpdateShadowVolume(const Mat34& world, const Vec3& light, float groundY);
    void RenderShadowVolume();
    // This frame's flat shadow: the edge mesh in world space flattened along light onto y = groundY.
    // False without an edge mesh.
    bool UpdateProjectedShadow(const Mat34& world, const Vec3& light, float groundY);
    bool RenderProjectedShadow(uint32_t color);

    uint8_t paused = 0;
    float lastUpdateTime = 0;  // gameTime of the last update that moved the pose
    ModelAnimation* currentAnimation = nullptr;
    std::vector<int32_t> eventCounters;  // per event of currentAnimation: times it fired
    Vec3 position{0, 0, 0};
    Vec3 angles{0, 0, 0};
    Vec3 forward{0, 0, 1};
    Vec3 scale{1, 1, 1};
    Vec3 up{0, 1, 0};
    std::unique_ptr<EdgeMesh> edgeMesh;  // none until a shadow builder or loader makes one
    TrackRecord track;
    int32_t loopCount = 0;
    LibraryModel model;
    SkeletalModel* skeletalModel = nullptr;
    SkeletalModelManager* manager = nullptr;  // counts the use of skeletalModel
    CalBone* highlightBone = nullptr;
    Vec3 boxMin{0, 0, 0};
    Vec3 boxMax{0, 0, 0};
    Mat34 worldMatrix;
    uint8_t matrixValid = 0;
    std::vector<std::vector<SubmeshCache>> vertexCache;  // per mesh, per drawable submesh
    uint8_t verticesDirty = 1;
    uint32_t lastVertexColor = 0xFFFFFFFFu;

private:
    SubmeshCache* CacheOf(int mesh, int submesh);
    // The selected submesh's cached vertices (read again when dirty) copied into sharedVertexBuffer,
    // left locked; false outside the cache or when the lock fails.
    bool LockSubmeshCopy(int mesh, int submesh, SubmeshCopy* copy);
    // Reads the selected submesh's skinned vertices into its cache record when they are dirty.
    SubmeshCache* RefreshSubmesh(int mesh, int submesh);
    int FinishUpdate(bool moved);
    // The cached vertex numbered over every submesh cache in order, or null.
    SharedVertex* CachedVertex(int32_t number);
    // The edge mesh's vertices in world space under world, linking those not yet linked.
    void TransformEdgeMesh(const Mat34& world);
};

// The scratch copy of vertex colours that RefreshFrameMesh keeps; the manager frees it when it goes.
void FreeFrameMeshScratch();

// The bone's absolute rotation (the library's matrix, its storage order as rows) and translation,
// in the model's space.
Mat34* GetBoneMatrix(Mat34* out, CalBone* bone);
// The name of the bone's core bone, as the model's files give it.
const std::string& BoneName(CalBone* bone);
// For every bone with an underscore: the chain of the name before the last one counts it, in the
// order the names first occur.
void CollectBoneChains(CalSkeleton* skeleton, std::vector<BoneChain>* list);
