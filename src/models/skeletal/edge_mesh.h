#pragma once
// The shadow geometry of a skeletal instance: a welded triangle mesh with edge adjacency whose
// vertices follow vertices of the instance's skinned vertex cache. Each frame the vertices are taken
// to world space, and either the silhouette seen along the light is extruded down to a horizontal
// ground plane (a shadow volume for the stencil passes), or the whole mesh is flattened onto the
// plane and drawn in one colour.
//
// Counts are kept inside the 16-bit ranges that the index and edge records use: a mesh that would
// pass them is refused when it is built or loaded, and a frame whose silhouette would pass them casts
// no shadow volume.
//
// Edge mesh files ("SV"): int32 N, N int16 source indices, int32 M, M uint16 vertex numbers (three
// per face), little-endian, nothing else.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/draw/basic_draw.h"
#include "foundation/math/vector.h"

struct EdgeVertex {
    const SharedVertex* source = nullptr;  // the followed cached vertex; none until linked
    Vec3 position{0, 0, 0};                // model space after linking, world space after an update
    Vec3 projection{0, 0, 0};              // its point on the ground plane
    uint8_t hasProjection = 0;             // every vertex of a finished mesh has one
    // While building: the vertex it is welded to (its own number when it represents itself); after
    // compaction: its own number; during a silhouette: its first output vertex, -1 until given one.
    int32_t slot = 0;
    // The followed cached vertex, counting over every submesh cache of the instance in cache order.
    int16_t sourceIndex = 0;
};

struct MeshEdge {
    static constexpr int kMaxFaces = 4;

    uint16_t startVertex = 0;  // in the direction of the face that made the edge
    uint16_t endVertex = 0;
    int8_t faceCount = 0;
    uint16_t faces[kMaxFaces] = {};
    uint8_t reversed[kMaxFaces] = {};  // 1: face k runs the edge from endVertex to startVertex
    uint8_t front = 0;                 // reversed flag of the marked face at the last silhouette test
};

class EdgeMesh {
public:
    static constexpr int32_t kMaxFaces = 0xFFFF;
    static constexpr int32_t kMaxVertices = 0x10000;            // vertex numbers are 16-bit
    static constexpr int32_t kMaxSourceVertices = 0x8000;       // source indices are signed 16-bit
    static constexpr int32_t kMaxSilhouetteVertices = 0x3FFF;   // two output vertices each, signed 16-bit
    static constexpr float kWeldDistance = 0.00001f;

    // The index list of shadow volumes, shared by every edge mesh and grown to the largest need.
    static std::vector<uint16_t> shadowIndexBuffer;

    EdgeMesh() = default;
    EdgeMesh(const EdgeMesh&) = delete;
    EdgeMesh& operator=(const EdgeMesh&) = delete;

    // Back to the empty mesh.
    void Clear();

    // --- Building ---
    // n more vertices, each with slot = its number, no projection and no source.
    void AddVertices(int32_t n);
    // A number of 0 or more is also the vertex's source index.
    void SetVertex(int32_t i, const Vec3& position, int32_t number, const SharedVertex* source);
    void AddIndices(int32_t n);
    void SetIndex(int32_t i, uint16_t v) { indices[static_cast<size_t>(i)] = v; }
    // Vertices closer than kWeldDistance on every axis become one (the first of them), the rest are
    // dropped and the indices renumbered; then BuildEdges. The second form first makes every vertex
    // its own representative and lets a welded vertex take its representative's source index.
    bool WeldAndBuild();
    bool WeldKeepingSources();
    // Face flags, edges and silhouette room for the current indices. False (and nothing built) for
    // more than kMaxFaces faces.
    bool BuildEdges();

    // --- Per frame ---
    // Marks the faces whose normal does not point against light, collects the edges between marked
    // and unmarked faces and projects their vertices along light onto the plane y = groundY.
    void FindSilhouette(const Vec3& light, float groundY);
    // The silhouette's band down to its projection, as an indexed triangle list.
    void DrawExtrusion();
    // Every vertex moved along light onto the plane y = groundY.
    void ProjectOntoGround(const Vec3& light, float groundY);
    // The mesh in one colour.
    void DrawFlat(uint32_t color);

    // --- Files ---
    // An edge mesh file through the file system. False, with the mesh empty and the reason in *error,
    // when it cannot be opened, is shorter than its counts, has a negative count, a vertex number
    // past its vertices or more faces than a mesh can hold.
    bool Load(const char* path, std::string* error = nullptr);
    // Writes the file at a game path inside the data root, through a temporary file renamed over it.
    // False when the path would leave the root or the file cannot be written.
    bool Save(const char* path) const;
    // Vertex count, source indices, projections and indices of other; edges rebuilt. Positions and
    // sources stay for the new holder to link.
    void CopyFrom(const EdgeMesh& other);

    std::vector<EdgeVertex> vertices;  // vertexCount of them
    std::vector<uint16_t> indices;     // indexCount, three per face
    std::vector<uint8_t> faceFlags;    // one per face: marked by the last facing test
    std::vector<MeshEdge> edges;       // edgeCount used
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    int32_t edgeCount = 0;
    int32_t faceCount = 0;                 // indexCount / 3 when the edges were built
    std::vector<uint16_t> silhouette;      // edge numbers of the last silhouette
    int32_t silhouetteCount = 0;
    int32_t outputCount = 0;               // two output vertices per silhouette vertex

private:
    using EdgeLookup = std::unordered_map<uint32_t, int32_t>;  // both vertex numbers -> edge
    void AddEdge(uint16_t a, uint16_t b, int32_t face, EdgeLookup& lookup);
    bool Weld(bool keepSources);
};

// Room for n indices in EdgeMesh::shadowIndexBuffer; it never shrinks.
void GrowShadowIndexBuffer(int32_t n);
// Frees it (the game services' stop step).
void FreeShadowIndexBuffer();
