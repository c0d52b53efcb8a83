#pragma once
// One piece of a model's drawable geometry and the chain it starts: vertices, triangles, material,
// boxes and run-time material state. Every placed object owns its own copy of its model as such a
// chain, so stored lighting, fades and material changes stay per object. A piece owns the pieces
// after it; MeshInstance (models/mesh/mesh_instance.h) is the first piece of its chain.
//
// Operations named "chain" below act on this piece and every piece after it.

#include <cstdint>

#include "foundation/draw/basic_draw.h"
#include "foundation/math/collision.h"
#include "foundation/draw/texture_ref.h"

class LightManager;
class MaterialState;
class MeshInstance;
class Stream;
class SubMeshMaterials;

// A vertex of a piece has the layout of sharedVertexBuffer, so drawing copies it as it stands.
using MeshVertex = SharedVertex;

// A vertex carried into world space.
struct WorldVertex {
    Vec3 position;
    Vec3 normal;  // unit length
};

// A triangle of a piece whose faces are drawn far to near.
struct SortedTriangle {
    Vec3 centre;
    uint16_t indices[3];
    int32_t key;

    // centre = the mean of the three corners.
    void Init(const Vec3& a, const Vec3& b, const Vec3& c);
    // key = 100 x the squared distance from point to the centre, truncated. Keys beyond the int32
    // range (about 4,600 units away) saturate, so far triangles still sort behind near ones.
    int32_t ComputeKey(const Vec3& point);
};

// Content flags of a piece: the drawing passes it takes part in (0: never drawn).
constexpr int16_t kContentOpaque = 0x1;
constexpr int16_t kContentPassBits = 0xFF;  // the passes: 1 opaque; 4, 8 and 0x10 blended
constexpr int16_t kContentBlended = 0x8;    // the pass of a texture whose key blends
constexpr int16_t kContentSortFaces = 0x200;

// Modifiers of a drawing call's content mask, beside the pass bits.
constexpr int kRenderNoCulling = 0x1000;
constexpr int kRenderGeometryOnly = 0x2000;  // no texture, no colour changes

// The colour of a vertex at a world position with a unit normal.
using VertexColourFunction = uint32_t (*)(const Vec3& position, const Vec3& normal, void* user);

class SubMesh {
public:
    SubMesh() = default;
    SubMesh(const SubMesh&) = delete;
    SubMesh& operator=(const SubMesh&) = delete;

    // --- Virtual operations, in this order; subclasses only add ---
    // Frees the piece's data and destroys the pieces after it.
    virtual ~SubMesh();
    // Destroys the pieces after this one and links a new piece with room for vertexCount vertices
    // behind it; returns it.
    virtual SubMesh* AppendSubMesh(int32_t vertexCount);
    // Stored lighting of the chain: each vertex colour = callback(world position, world unit normal,
    // user), from the piece's world copy when it has one, else its vertex carried by world. Pieces
    // with content flags 0 are left alone. With a colour list (one entry per piece, taken by every
    // piece), a non-zero entry becomes the colour of every vertex of its piece instead.
    virtual void ComputeColours(const Mat34& world, VertexColourFunction callback, void* user,
                                const uint32_t* colourList);
    // Each vertex colour of the chain's drawn pieces moved toward the lights' selected lights, from
    // the world copy when there is one, else the local vertex. Nothing without selected lights.
    virtual void LightVertices(const LightManager* lights);
    // Alpha by height over the chain (see FadeByWorldHeight), the world box and the heights
    // computed under world.
    virtual void FadeByHeight(const Mat34& world, float fromY, float toY, float fade);
    // Alpha by world height over the chain: 255 at or below fromY, fa = (1 - fade) x 255 at or
    // above toY, linear between. A piece wholly above toY or wholly below fromY takes one alpha on
    // every vertex and is hidden when that is 0; one across the band is no longer hidden once a
    // vertex shows. Pieces with content flags 0 are left alone.
    virtual void FadeByWorldHeight(float fromY, float toY, float fade);
    // Every vertex alpha of the chain's drawn pieces = factor x 255 (clamped); hidden when 0.
    virtual void SetAlpha(float factor);
    // The chain's vertex colours, 4 bytes little-endian each, at buffer + *position; advances it.
    virtual void StoreColours(uint8_t* buffer, int32_t* position);
    virtual void WriteColoursToFile(Stream& file);
    // Each piece of the chain takes its next vertexCount colours.
    virtual void LoadColours(const uint8_t* colours);
    // Reads the chain's colours; false (and the colours unchanged) when the stream ran out.
    virtual bool ReadColoursFromStream(Stream& stream);
    // 4 x the chain's vertex count.
    virtual int32_t GetColoursSize() const;
    // World copies of the chain's pieces that have one, and their world boxes, computed under world.
    virtual void UpdateWorldVertices(const Mat34& world);

    // --- Building ---
    // Room for n vertices (the first min(old, n) keep their contents, new ones are zero); the index
    // list becomes an empty owned list and sort triangles are dropped.
    void AllocateVertices(int32_t n);
    // An owned copy of count indices (three per triangle). Sort triangles made from the old list
    // are dropped.
    void SetIndices(const uint16_t* list, int32_t count);
    // Takes the holder's texture, key and name without a reference of its own. The exact names
    // "_cut_paths", "_cut_paths_force", "_paths" and "_wall" make the owner take the piece out of
    // the drawn chain as a collision or path part; any other name applies the material flags.
    void SetMaterial(const TextureRef& holder);
    // Replaces (and deletes) the material state, then applies the material flags again.
    void SetMaterialState(MaterialState* state);
    // Content flags and render key from the texture's key and the override flags of the material
    // state's material, else the material set, else the owner's definition.
    void ApplyMaterialFlags();
    // One sorted triangle per triangle, when the piece has none yet.
    void BuildSortTriangles();
    // Takes other's geometry, state and links; other keeps its texture holder, world box and hidden
    // flag and is left empty.
    void TakeFrom(SubMesh& other);
    // Frees the arrays and the material state, releases the texture holder; counts become 0.
    void FreeData();
    // FreeData, and destroys the pieces after this one.
    void Clear();

    // --- Lookup ---
    // The first piece of the chain named name (ignoring case); a piece without a name, or a call
    // without one, matches by its texture's name instead.
    SubMesh* FindByName(const char* name, const char* textureName);
    // The piece n places along the chain; null past its end or for negative n.
    SubMesh* GetAt(int32_t n);
    // The place of piece along the chain, or -1.
    int32_t IndexOf(const SubMesh* piece) const;

    // --- Boxes and world space ---
    // Local box of the vertex positions, and its oriented box; nothing without vertices.
    void ComputeBox();
    // A world copy of this piece (computed by the next UpdateWorldVertices); MakeWorldCopyChain for
    // every piece of the chain.
    void MakeWorldCopy();
    void MakeWorldCopyChain();
    // u = (world p).z / a, v = -(world p).x / b for every vertex of this piece.
    void ProjectTextureCoords(const Mat34& world, float a, float b);

    // --- Segment tests (sub_mesh_segment_test.cpp) ---
    // Where the segment start..end (local space) first crosses a triangle of this piece, and with
    // wholeChain of the pieces after it (tested first, so of two hits at one distance the later piece
    // wins). Without bestDistanceSquared the first crossing found answers and hitOut is left alone;
    // with it, only a crossing strictly nearer than *bestDistanceSquared (squared) is taken: hitOut,
    // the distance and triangleOut (this piece's triangle number) follow it. A non-zero contentMask
    // skips pieces whose content flags share no bit with it. Answers the piece hit, or null.
    SubMesh* SegmentTest(const Vec3& start, const Vec3& end, Vec3* hitOut, float* bestDistanceSquared,
                         int contentMask, bool wholeChain, int32_t* triangleOut);

    // --- Drawing ---
    // Draws the chain, the last piece first, into sharedVertexBuffer. Each piece takes its entry of
    // the colour list, drawn or not. boxTest skips pieces whose box is out of view under the device's
    // current world matrix; world carries vertices for software lighting when they have no world copy.
    void Render(int contentMask, int boxTest, const uint32_t* colourList, const LightManager* lights,
                const Mat34* world);
    // Draws the chain seen from straight above into screenVertexBuffer: x and z scaled from the
    // origin, depth from topY (0) to bottomY (1). A non-zero colour replaces every vertex colour.
    // Pieces without a world copy are carried by world when given (a placed model's local mesh).
    void RenderTopView(int contentMask, float originX, float originZ, float topY, float bottomY, float scale,
                       uint32_t colour, const Mat34* world = nullptr);
    // ComputeColours on the local positions and normals (for geometry already in world space).
    void ColourVertices(VertexColourFunction callback, void* user, const uint32_t* colourList);
    // Alpha 255 on every vertex of the chain's drawn pieces; none hidden.
    void ResetAlpha();
    // A line along each vertex normal of the chain.
    void DrawNormals(float length, uint32_t colour);

    // --- Data, in the order of the model ---
    uint8_t ownsIndices = 0;
    MeshVertex* vertices = nullptr;
    int32_t vertexBytes = 0;
    WorldVertex* worldCopy = nullptr;
    int32_t worldCopyBytes = 0;
    int32_t vertexCount = 0;
    uint16_t* indices = nullptr;
    int32_t indexCount = 0;  // three per triangle
    SortedTriangle* sortTriangles = nullptr;
    int32_t sortTriangleCount = 0;
    SubMesh* next = nullptr;      // owned
    SubMesh* previous = nullptr;  // not owned
    TextureRef material;
    uint8_t boxValid = 0;
    Vec3 boxMin = {0, 0, 0};
    Vec3 boxMax = {0, 0, 0};
    Vec3 worldBoxMin = {0, 0, 0};
    Vec3 worldBoxMax = {0, 0, 0};
    OrientedBox orientedBox = {};
    int16_t contentFlags = kContentOpaque;
    MeshInstance* owner = nullptr;
    SubMeshMaterials* materialSet = nullptr;  // not owned
    MaterialState* materialState = nullptr;  // owned
    uint32_t renderKey = 0;                   // 0: the texture holder's own key
    uint8_t hidden = 0;                       // every vertex alpha was made 0
    const Texture* layerTexture = nullptr;    // a texture layer drawn in place of the piece's own (not owned)

protected:
    // Each piece of the chain with its place, the last piece first.
    template <typename Visit>
    void ForEachLastFirst(Visit&& visit) {
        SubMesh* piece = this;
        int32_t place = 0;
        while (piece->next) {
            piece = piece->next;
            ++place;
        }
        for (;;) {
            visit(*piece, place);
            if (piece == this || !piece->previous) break;
            piece = piece->previous;
            --place;
        }
    }
    // A vertex position and unit normal in world space: from the world copy when there is one, else
    // carried by world when given, else as stored.
    void VertexInWorld(int32_t i, const Mat34* world, Vec3* position, Vec3* normal) const;
    // The alpha byte of every vertex; hidden when it is 0. Nothing for content flags 0.
    void SetPieceAlpha(uint8_t alpha);
    void FadePiece(float fromY, float toY, float fade, float boxLow, float boxHigh, const Mat34* world);
};
