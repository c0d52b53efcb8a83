#pragma once
// The level object of kind "MODEL": a static or animated model placed in a location. It shows one
// entry of a model definition file (with its materials per sub-mesh, child models, animations and
// what it does when it hides the hero) or a bare model file: a mesh model ("mdl", "x") or a skeletal
// model ("anim", "cal").
//
// Loading, definitions, children, transforms, the text form, editor lines and the saved state live
// in placed_model.cpp and placed_model_text.cpp; the per-frame life (animation, drawing, lighting,
// fading) in placed_model_frame.cpp; the walkable area, part tests, stored colours and material
// stepping in placed_model_paths.cpp.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/containers/dyn_array.h"
#include "foundation/containers/weak_ref.h"
#include "models/objects/animation_event_listener.h"
#include "models/objects/level_object.h"

class AnimatedModel;
class Area;
class ModelDefinition;
class ObjectContainer;
struct Texture;

// An animation asked for by a level action or a script, kept to be saved and to run its end event.
struct AnimationRequest {
    std::string name;
    float length = 0;
    float speed = 0;
    float time = 0;        // the animation time the instance reports every frame
    int32_t endEvent = 0;  // run once when the animation stops; 0 none
};

class PlacedModel : public LevelObject {
public:
    // animationFlags
    enum : uint8_t { kHasIdle = 1, kHasShake = 2 };
    // animationState
    enum : uint8_t { kIdle = 1, kShaking = 2 };
    // obstructState
    enum : uint8_t { kNotHiding = 0, kHidesHero = 1, kHiddenWithGroup = 2, kAboveFloor = 3 };
    // A definition file's colour list covers at most this many sub-meshes.
    static constexpr int kMaxColourList = 64;

    PlacedModel();
    // Frees the instance, the definition's file use, the replacement, the request and the area.
    // Registered children are given back to their manager; children never registered are destroyed.
    ~PlacedModel() override;

    // --- Loading ---
    // A ".model" entry (index -1 or out of range picks at random by weight) or a bare model file;
    // the extension is compared after lower-casing. False (nothing changed) for any other name,
    // and false with no instance for a definition file that cannot be had. loadProblem says why.
    bool Load(const char* fileName, int32_t index);
    // The instance made from the definition, bound to it, scaled, with its children attached.
    bool SetModelDefinition(ModelDefinition* newDefinition);
    void BindDefinition(ModelDefinition* newDefinition);
    void SetupObstruction();
    // Shares other's definition, clones its instance and children, takes its placement.
    void CopyModelFrom(const PlacedModel& other);
    // The definition file's name with the definition's index, or the model file's name with -1;
    // null without an instance.
    const char* GetModelFile(int32_t* index) const;
    uint8_t GetGroundType() const;

    // --- Animation ---
    bool PlayAnimation(const char* animationName, float length, float speed, int frameArgument, float fadeIn,
                       bool keepRequest);
    // False without a request.
    bool SetAnimationEndEvent(int32_t eventId);
    bool IsAnimationPlaying() const;

    // --- Hiding the hero ---
    // The building the object is a member of, with its level's number, the level's open flag and the
    // link's tag; null when it is not in a building.
    ObjectContainer* GetBuildingLevel(int* level, int* second, int* third);

    // --- Walkable area and parts ---
    bool BuildPathArea();
    void UpdatePathArea();
    void DrawPathArea();
    // Whether the segment meets the model's "_wall" part, which is never drawn: the camera's test of
    // the models that keep it from looking past them (kept nearest when squaredDistance is given).
    bool HitWallPart(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance);

    // --- GameObject ---
    void SetPosition(const Vec3& newPosition) override;
    void SetShiftY(float shift) override;
    void SetScale(const Vec3& newScale) override;
    Vec3& GetScale(Vec3& out) override;
    // arg1: a highlight colour for every sub-mesh (0 none); arg2: the place in the drawn chain plus
    // one of a sub-mesh drawn in arg3 instead (0 none).
    void Render(int passBits, int colour, int subMeshPlace, int subMeshColour) override;
    // The model seen from straight above into the map image: the pieces of pass (1, 4 or 8), x and z
    // scaled from the origin, depth from top (0) to bottom (1).
    void DrawToMap(int pass, float originX, float originZ, float top, float bottom, float scale);
    void Update() override;
    void Animate() override;
    void AnimateOffScreen() override;
    void UpdateScreenRect() override;
    GameObject* Clone() override;
    bool CheckVisible() override;
    bool GetBoundingBox(Vec3& min, Vec3& max, Mat34& matrix) override;
    // The place in the drawn chain plus one of the piece hit; 0 for none.
    int RayPick(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance, bool visibleOnly,
                int contentMask) override;
    GameObject* GetTopObject() override;
    GroupMemberLink* GetGroupLink() override;
    bool IsSaved() override { return parent == nullptr; }
    int GetRelation(GameObject* other) override;
    bool IsTransparent() override;
    void PrepareRender(const Vec3& eye) override;
    bool UsesRealTimeLights() override;
    void SelectLights(LightManager* lights) override;
    bool SetOff(bool off) override;
    // The editor's information lines; this form has no picked sub-mesh.
    const char* DebugText(int line, char* buffer, GameObject* context) override;
    // Line 3 describes subMesh when it is in the drawn chain.
    const char* DebugText(int line, char* buffer, const SubMesh* subMesh);
    const char* GetResourceName() override;
    bool TestContentFlags(int8_t bits) override;
    const char* GetTypeName(char* buffer) override;
    void SetLocation(Location* newLocation) override;
    uint8_t GetDefaultTimeMask() override;
    void AddGeometryCounts(int& vertices, int& faces) override;

    // --- LevelObject ---
    void SetAngles(const Vec3& newAngles) override;
    void SetAngleX(float angle) override;
    void SetAngleY(float angle) override;
    void SetAngleZ(float angle) override;
    void OnMovedBy(const Vec3& displacement) override;
    void CopyFrom(const LevelObject& other) override;
    void ComputeLighting() override;
    void OnRegistered() override;
    void OnUnregistered(bool destroying) override;
    void DetachFromGroup() override;
    bool OnTransformChanged() override;
    void CycleSubMeshMaterial(SubMesh* subMesh, bool forward) override;
    // The editor's step of a hovered part (a ray pick's answer): the materials of that piece.
    void StepPart(int32_t part, bool forward) override;
    const Mat34* GetLocalMatrix() override;
    void InvalidateMatrix() override;
    bool CastsShadow() override;
    void OnMoveStarted() override;
    void OnMoveStopped() override;
    void WriteText(FILE* file, int colourFile) override;
    bool ReadKey(ParconCursor& key, Stream* colours) override;
    void ApplyVertexColours(const uint8_t* buffer, VertexColourCallback callback, void* user) override;
    bool ReadVertexColours(Stream* stream) override;
    void StoreVertexColours(uint8_t* buffer, int& position) override;
    void WriteVertexColours(FILE* file) override;
    void LocateVertexColours(const uint8_t* buffer, int& position, int end) override;
    int GetVertexColoursSize() override;
    void OnPlaced() override;
    uint8_t GetCameraFlags() override;
    void CheckObstruction(const ScreenRect& heroRect) override;
    void UpdateFade() override;
    bool HitCollisionMesh(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance) override;
    bool HitCutPaths(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance) override;
    bool HitPaths(Vec3& hit, const Vec3& from, const Vec3& to, float* squaredDistance) override;
    int GetPathMeshFlags() override;
    float GetFadeAmount() override { return fade; }
    bool ShouldDiscard() override { return instance == nullptr; }
    bool HasSaveState() override { return request != nullptr; }
    void SaveState(ChunkWriter& writer) override;
    bool LoadStateElement(ChunkReader& reader) override;

    // The listener the instance reports its animation events to: sounds play at the object while it
    // is seen in either render pass.
    class Listener : public AnimationEventListener {
    public:
        explicit Listener(PlacedModel& owner_) : owner(owner_) {}
        bool OnAnimationEvent(int32_t type, AnimationEventData* payload) override;
        PlacedModel& owner;
    };

    Listener listener{*this};
    ModelDefinition* definition = nullptr;  // one use of its file
    std::unique_ptr<AnimatedModel> instance;
    PlacedModel* parent = nullptr;
    DynArray<PlacedModel*> children;  // registered objects of their own: not owned once registered
    uint16_t obstructFlags = 0;
    std::unique_ptr<AnimatedModel> replacement;  // shown instead while the object hides the hero
    float fade = 0;
    uint8_t obstructState = kNotHiding;
    uint8_t animationState = kIdle;
    uint8_t animationFlags = 0;
    // Refreshed by CheckVisible; read later in the frame, when an emptied group may have gone.
    WeakRef<ObjectContainer> group;
    WeakRef<ObjectContainer> building;  // group when it is a building
    uint8_t fading = 0;
    std::unique_ptr<AnimationRequest> request;
    std::unique_ptr<Area> pathArea;
    SubMesh* pathsPart = nullptr;  // of the instance
    // Why the last Load made no model, said of its file name ("has no extension"); null after a
    // Load that made one.
    const char* loadProblem = nullptr;
    // The texture a building lays on the floor mesh (drawn through that piece's layer), one reference
    // held; null takes it off.
    void SetFloorLayer(Texture* texture);
    Texture* floorLayer = nullptr;

private:
    // GetRelation through the parent and the children, never back to the one asking.
    int RelationFrom(GameObject* other, const PlacedModel* asker);
    // SetOff spreading over the parent and the children, never back to the caller.
    bool SetOffFrom(PlacedModel* caller, bool off);
    // Drops the instance, its replacement, walkable area and children.
    void ReleaseInstance();
    void ReleaseDefinition();
    // A mesh or skeletal instance of path by the family of its extension, asking this object for
    // its matrix; null when the model cannot be made.
    std::unique_ptr<AnimatedModel> MakeInstance(const std::string& path, bool skeletal);
    // Content flags of the instance refreshed (material flags applied when reapply) into contentFlags.
    void RefreshContentFlags(bool reapply);
    // The "idle" animation for ever, when the model has one.
    void PlayIdle();
    template <typename Visit>
    void ForEachChild(Visit&& visit) {
        for (int32_t i = 0; i < children.count; ++i) visit(*children[i]);
    }
    void ReadMaterials(ParconCursor& key);
    // Moves fade one frame step toward target (0 or 1) at rate per second; at once with atOnce.
    void StepFade(bool towardOne, float rate, bool atOnce);
    uint8_t OwnBuildingLevel();
    // A block of stored colours of this object alone (0 bytes without one).
    bool HasColourBlock() const;
};
