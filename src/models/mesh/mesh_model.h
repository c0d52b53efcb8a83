#pragma once
// Static, unskinned models: a chain of meshes, each with positions, normals, texture coordinates,
// vertex colours, 16-bit triangle indices and one textured material. They come from the program's
// own binary files (magic "MDL2") or from .x files, take their textures by mesh name from the
// model's folder, and an optional ".mat" file beside the model sets blending, sorting and
// two-sidedness of named materials. Models are shared through MeshModelCache
// (models/mesh/mesh_model_cache.h); drawing, picking and conversion into sub-mesh chains live in
// mesh_model_draw.cpp.
//
// Frames: an MDL2 file's (x, y, z) is (x, z, -y) here; an .x file's is (0.01 x, 0.01 z, 0.01 y),
// with the winding of its triangles reversed.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/math/matrix.h"
#include "foundation/draw/texture_ref.h"

class LightManager;
class MeshInstance;
class Stream;
class SubMesh;
struct Texture;

// One drawable part of a model. A mesh owns the meshes after it.
class Mesh {
public:
    static constexpr int kMaxUvSets = 4;
    // The two names share one 64-byte block: the texture name, then the material name when the
    // texture name is shorter than this.
    static constexpr int kNameBlock = 64;
    static constexpr int kLongTextureName = 62;

    Mesh() = default;
    // Destroys the rest of the chain too (iteratively: chains read from files can be long).
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // One mesh record of an MDL2 file. Counts that the rest of the stream cannot hold, more than
    // four texture-coordinate sets or no position frame fail the record with error set; triangles
    // naming a vertex the mesh does not have are dropped.
    bool Read(Stream& stream, std::string& error);
    // Room for nv vertices (one frame, one texture-coordinate set, no colours) and ni indices.
    bool CreateEmpty(int32_t nv, int32_t ni);
    // The texture name (and no material name) of an .x mesh, cut to fit the block.
    void SetTextureNameOnly(const std::string& texture);
    // Frees the arrays and gives the material's texture back.
    void FreeData();

    // Frame-0 vertex i.
    const Vec3& Position(int32_t i) const { return positions[static_cast<size_t>(i)]; }
    bool HasUvSet0() const { return uvSetCount > 0 && uvSets[0].size() >= static_cast<size_t>(vertexCount) * 2; }

    char names[kNameBlock + 1] = {};  // one byte more, always 0, so a full block still ends
    const char* textureName = names;
    const char* materialName = nullptr;  // null when the texture name fills the block
    TextureRef material;                 // texture and render-state key; its name is materialName
    Vec3 boxMin = {0, 0, 0};
    Vec3 boxMax = {0, 0, 0};
    int32_t vertexCount = 0;
    int32_t indexCount = 0;  // three per triangle
    int32_t uvSetCount = 0;
    int32_t frameCount = 0;            // stored position frames; only frame 0 is used
    std::vector<Vec3> positions;       // vertexCount x frameCount
    std::vector<Vec3> normals;         // vertexCount x frameCount; frame 0 unit length
    std::vector<float> uvSets[kMaxUvSets];  // (u, v) pairs, vertexCount each
    std::vector<uint32_t> colours;     // ARGB per vertex; empty for .x meshes
    std::vector<uint16_t> indices;
    Mesh* next = nullptr;  // owned
};

// Per-mesh texture-coordinate shift of MeshModel::Render.
struct UvShift {
    float du, dv;
};

// Render groups of MeshModel::Render: which materials a call draws. 2 counts as 1.
constexpr int kMeshGroupOpaque = 0;
constexpr int kMeshGroupBlended = 1;
constexpr int kMeshGroupAll = -1;  // any value but 0, 1 and 2

// The options of MeshModel::Render; every one left as it stands here is "none".
struct MeshRenderOptions {
    int group = kMeshGroupOpaque;
    const uint32_t* const* vertexColours = nullptr;  // one colour array per mesh
    uint32_t colour = 0;       // one colour for every vertex; 0 none
    uint8_t alpha = 255;       // not 255: every material counts as blended, vertex alpha scaled
    uint32_t keyOverride = 0;  // not 0: replaces every mesh's material key
    bool untextured = false;   // texture stage 0 cleared after the material is bound
    Texture* const* textureOverrides = nullptr;  // per mesh; a null entry keeps the mesh's texture
    const UvShift* uvShifts = nullptr;           // per mesh
    const Vec3* bend = nullptr;                  // displacement at full height
    int bendFromTop = 0;                         // 1: the bend weight grows from the top
    const Mesh* poseSource = nullptr;  // a chain whose frame-0 positions and boxes replace the meshes'
    const uint32_t* meshColours = nullptr;  // per mesh, used when colour is 0
    bool cull = false;                      // skip meshes whose box is out of view
    const LightManager* lights = nullptr;   // software lighting of per-vertex colours
};

class MeshModel {
public:
    MeshModel() = default;
    ~MeshModel();
    MeshModel(const MeshModel&) = delete;
    MeshModel& operator=(const MeshModel&) = delete;

    // Back to the new, empty model (the reference count included).
    void Clear();
    // An MDL2 file through the file system, then its textures and materials. False only when the
    // file cannot be opened; a damaged file gives the meshes read before the damage. Either way the
    // model keeps path as its fileName and error says what went wrong.
    bool Load(const char* path);
    // An .x file. A file that cannot be opened gives an empty model (true); one the import rejects
    // gives an empty model (false).
    bool LoadX(const char* path);
    // The MDL2 body. False (error set) for another magic or a mesh record that cannot be read; the
    // meshes read before it stay.
    bool Read(Stream& stream);
    // Each mesh takes its texture folder + textureName from the texture manager (none with an empty
    // textureName: it is drawn untextured); the first mesh of
    // each material name enters materials. The queued textures are loaded at once.
    void LoadTextures(const std::string& folder);
    // Applies a ".mat" file to materials: each line names a material (exact, case-sensitive) whose
    // key is reset and then takes the options "blendFunc" SOURCE DESTINATION, "sort" and "twosided".
    // Lines for materials the model lacks are ignored. A missing file changes nothing; a bad option
    // is a fatal error naming the file and line.
    void LoadMataterials(const char* path);
    // The same from an open stream; path names the file in the errors.
    void LoadMataterials(Stream& stream, const char* path);

    // --- Drawing, picking and conversion (mesh_model_draw.cpp) ---
    // Draws every mesh through sharedVertexBuffer with M as the device's world matrix.
    void Render(const Mat34* M, const MeshRenderOptions& options);
    // The nearest crossing of the segment from..to with a triangle (strictly through its plane,
    // strictly inside its edges). Without distanceSq the first crossing found answers true and hit
    // is left alone. With it, a crossing farther than *distanceSq answers false; otherwise hit and
    // *distanceSq take the crossing. Distances are squared, in world units.
    bool RayPick(const Mat34* M, const Vec3& from, const Vec3& to, Vec3& hit, float* distanceSq) const;
    MeshInstance* CreateMeshInstance() const;
    // Clears the instance and fills it with one piece per mesh, in chain order.
    MeshInstance* BuildMeshInstance(MeshInstance* instance) const;
    // Frame-0 positions and normals into the pieces at the same places; false at the first piece
    // whose vertex count differs (earlier ones stay written).
    bool WritePoseTo(SubMesh* chain) const;
    // Frame-0 positions and normals times r; normals back to unit length.
    void RotateVertices(const Mat3& r);
    // With axisCode 0, 1, 2 (or 120, 121, 122) the frame-0 positions and normals are mirrored in
    // that axis first; then every triangle's first and third index swap.
    void FlipWinding(int axisCode);
    // Mesh boxes from their frame-0 positions, the model box their union.
    void UpdateBounds();

    Vec3 boxMin = {0, 0, 0};
    Vec3 boxMax = {0, 0, 0};
    int32_t meshCount = 0;
    Mesh* meshes = nullptr;               // owned chain
    std::vector<TextureRef*> materials;   // one per material name, sorted byte-wise; point into meshes
    std::string fileName;                 // the path loaded; the cache's sort key
    int32_t refCount = 0;                 // references held through the cache
    Vec3 offset = {0, 0, 0};              // kept with the model; nothing uses it
    float modelScale = 1.0f;              // extra scale of ModelObject and MeshModelInstance
    uint8_t edgeNormalFlag = 0;           // terrain tiles' edge-normal fix; MDL2 files carry none
    std::string error;                    // why the last load came out empty or partial; "" when clean

private:
    void FinishLoad(const char* path);
};

// The world matrix of a placed model: diag(modelScale x scale) turned by angles (Rz Rx Ry, radians)
// and moved to position.
void PlaceModelMatrix(Mat34& out, float modelScale, const Vec3& scale, const Vec3& angles, const Vec3& position);
