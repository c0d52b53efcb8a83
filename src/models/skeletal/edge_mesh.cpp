/*
 * Builds triangle meshes whose edges know their faces, then uses them to draw either a band from
 * the outline seen along a light down to a ground plane, or the whole mesh flattened onto it. A
 * mesh comes from added vertices and indices plus a weld, from Load or from CopyFrom; each path
 * ends in BuildEdges, without which FindSilhouette has no faces to test. FindSilhouette leaves
 * edge numbers, projections and slots that DrawExtrusion reads, so it must run first.
 * ProjectOntoGround overwrites the positions that DrawFlat then copies out. The meaning of a
 * vertex's slot changes from step to step.
 */
#include "models/skeletal/edge_mesh.h"

#include <cmath>

#include "foundation/files/file_stream.h"
#include "foundation/images/image_stream_util.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"

std::vector<uint16_t> EdgeMesh::shadowIndexBuffer;

// Resizing may move the storage, so a pointer into the buffer must be taken after this call, as
// DrawExtrusion does.
void GrowShadowIndexBuffer(int32_t n) {
    std::vector<uint16_t>& indices = EdgeMesh::shadowIndexBuffer;
    if (n > static_cast<int32_t>(indices.size())) indices.resize(static_cast<size_t>(n));
}

// Swapping with an empty temporary hands the memory to that temporary, which releases it; clear()
// would keep the capacity.
void FreeShadowIndexBuffer() {
    std::vector<uint16_t>().swap(EdgeMesh::shadowIndexBuffer);
}

// The shared shadow index buffer is left alone, since other meshes draw from it too.
void EdgeMesh::Clear() {
    vertices.clear();
    indices.clear();
    faceFlags.clear();
    edges.clear();
    silhouette.clear();
    vertexCount = indexCount = edgeCount = faceCount = silhouetteCount = outputCount = 0;
}

// ---- Building

void EdgeMesh::AddVertices(int32_t n) {
    // A count of 0 or less changes nothing, so Load and CopyFrom can pass an empty mesh's count
    // straight in.
    if (n <= 0) return;
    vertices.resize(static_cast<size_t>(vertexCount) + static_cast<size_t>(n));
    // Weld takes a vertex as a representative only while its slot equals its own number, so new
    // vertices start that way.
    for (int32_t i = vertexCount; i < vertexCount + n; ++i) vertices[static_cast<size_t>(i)].slot = i;
    vertexCount += n;
}

// i must be below vertexCount; there is no range check. A negative number leaves sourceIndex as it
// was but still goes into slot.
void EdgeMesh::SetVertex(int32_t i, const Vec3& position, int32_t number, const SharedVertex* source) {
    EdgeVertex& v = vertices[static_cast<size_t>(i)];
    v.position = position;
    v.slot = number;
    v.source = source;
    if (number >= 0) v.sourceIndex = static_cast<int16_t>(number);
}

void EdgeMesh::AddIndices(int32_t n) {
    if (n <= 0) return;
    indexCount += n;
    indices.resize(static_cast<size_t>(indexCount));
}

bool EdgeMesh::WeldAndBuild() { return Weld(false); }

bool EdgeMesh::WeldKeepingSources() { return Weld(true); }

// Works in four steps: point each duplicate at its representative, flag the representatives,
// renumber the indices, then move the kept vertices together. Every pair may be compared, so the
// cost grows with the square of the vertex count.
bool EdgeMesh::Weld(bool keepSources) {
    if (keepSources) {
        // SetVertex may have stored a source number in slot, which would fail the own-number test
        // below.
        for (int32_t i = 0; i < vertexCount; ++i) vertices[static_cast<size_t>(i)].slot = i;
    }
    auto close = [](float a, float b) { return std::fabs(a - b) < kWeldDistance; };
    for (int32_t i = 0; i < vertexCount; ++i) {
        EdgeVertex& v = vertices[static_cast<size_t>(i)];
        for (int32_t j = 0; j < i; ++j) {
            const EdgeVertex& w = vertices[static_cast<size_t>(j)];
            // Only representatives are compared, so a slot leads to its final vertex in one step
            // and chains cannot form. With x at 0, 0.000008 and 0.000016, the second joins the
            // first, and the third is tested against 0 alone and stays separate.
            if (w.slot != j) continue;
            if (close(v.position.x, w.position.x) && close(v.position.y, w.position.y) &&
                close(v.position.z, w.position.z)) {
                v.slot = j;
                if (keepSources) v.sourceIndex = w.sourceIndex;
                break;
            }
        }
    }
    for (int32_t i = 0; i < vertexCount; ++i) {
        EdgeVertex& v = vertices[static_cast<size_t>(i)];
        // Here hasProjection serves as the "kept" mark. It must be 0 beforehand, as AddVertices
        // leaves it, or a duplicate would survive the compaction.
        if (v.slot == i) v.hasProjection = 1;
    }
    // Indices move to representatives before those get new numbers, because a dropped vertex's
    // slot still holds the old numbering. If vertex 1 of 0..3 joins vertex 0, index 1 becomes 0
    // here, while index 3 stays 3 now and becomes 2 in the second pass.
    for (uint16_t& index : indices) index = static_cast<uint16_t>(vertices[index].slot);
    // Compact: the vertices kept take the numbers 0, 1, 2 ... in order.
    int32_t kept = 0;
    for (int32_t i = 0; i < vertexCount; ++i) {
        EdgeVertex& v = vertices[static_cast<size_t>(i)];
        if (v.hasProjection) v.slot = kept++;
    }
    for (uint16_t& index : indices) index = static_cast<uint16_t>(vertices[index].slot);
    for (int32_t i = 0; i < vertexCount; ++i) {
        const EdgeVertex& v = vertices[static_cast<size_t>(i)];
        // A new number is never above the old one, so going upwards overwrites only dropped
        // vertices or ones already moved.
        if (v.hasProjection && v.slot != i) vertices[static_cast<size_t>(v.slot)] = v;
    }
    vertexCount = kept;
    vertices.resize(static_cast<size_t>(kept));
    return BuildEdges();
}

// Also used by Load and CopyFrom, whose vertices need no weld. On refusal the vertices and indices
// stay, but with the counts at zero the silhouette steps find nothing to do.
bool EdgeMesh::BuildEdges() {
    // Indices left over after the last full triple make no face: 7 indices give 2 faces.
    const int32_t faces = indexCount / 3;
    faceFlags.clear();
    edges.clear();
    silhouette.clear();
    edgeCount = faceCount = silhouetteCount = outputCount = 0;
    // Face numbers are 16-bit in the edge records.
    if (faces > kMaxFaces) return false;
    faceCount = faces;
    faceFlags.assign(static_cast<size_t>(faces), 0);
    edges.reserve(static_cast<size_t>(faces) * 3);
    // Three entries per face is the most edges there can be, so FindSilhouette can fill this
    // without growing it.
    silhouette.assign(static_cast<size_t>(faces) * 3, 0);
    // Each pair of vertices has at most one edge, so a lookup by the pair finds the same edge as a
    // walk over the edges in order would.
    EdgeLookup lookup;
    lookup.reserve(static_cast<size_t>(faces) * 2);
    for (int32_t f = 0; f < faces; ++f) {
        const uint16_t* corner = &indices[static_cast<size_t>(f) * 3];
        AddEdge(corner[0], corner[1], f, lookup);
        AddEdge(corner[1], corner[2], f, lookup);
        AddEdge(corner[2], corner[0], f, lookup);
    }
    edgeCount = static_cast<int32_t>(edges.size());
    return true;
}

void EdgeMesh::AddEdge(uint16_t a, uint16_t b, int32_t face, EdgeLookup& lookup) {
    // Welding can collapse a side of a face to a single vertex; such a side has no direction and
    // makes no edge.
    if (a == b) return;
    // The smaller number goes in the high half, so both directions share a key: 5 to 3 and 3 to 5
    // both give 3 * 65536 + 5 = 196613.
    const uint32_t key = a < b ? (uint32_t{a} << 16 | b) : (uint32_t{b} << 16 | a);
    // The value is the size of edges before the append, which is the number the new edge is about
    // to take.
    auto [at, added] = lookup.try_emplace(key, static_cast<int32_t>(edges.size()));
    if (added) {
        MeshEdge& edge = edges.emplace_back();
        edge.startVertex = a;
        edge.endVertex = b;
        edge.faceCount = 1;
        edge.faces[0] = static_cast<uint16_t>(face);
        return;
    }
    MeshEdge& edge = edges[static_cast<size_t>(at->second)];
    if (edge.faceCount >= MeshEdge::kMaxFaces) return;  // a fifth face is not recorded
    // Where neighbouring faces are wound alike, the second runs the shared edge backwards and gets
    // 1. The first face keeps the default 0, since it set the direction.
    edge.reversed[edge.faceCount] = edge.startVertex == b ? 1 : 0;
    edge.faces[edge.faceCount] = static_cast<uint16_t>(face);
    edge.faceCount += 1;
}

// ---- Per frame

void EdgeMesh::FindSilhouette(const Vec3& light, float groundY) {
    for (int32_t f = 0; f < faceCount; ++f) {
        const uint16_t* corner = &indices[static_cast<size_t>(f) * 3];
        const Vec3& p0 = vertices[corner[0]].position;
        const Vec3& p1 = vertices[corner[1]].position;
        const Vec3& p2 = vertices[corner[2]].position;
        const Vec3 a{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
        const Vec3 b{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
        // The cross product of two sides is left unnormalised because only the sign of its dot
        // product with light matters.
        const Vec3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        // A face whose test cannot be decided (not a number) counts as facing the light.
        faceFlags[static_cast<size_t>(f)] = !(n.x * light.x + n.y * light.y + n.z * light.z < 0) ? 1 : 0;
    }

    silhouetteCount = 0;
    for (int32_t e = 0; e < edgeCount; ++e) {
        MeshEdge& edge = edges[static_cast<size_t>(e)];
        int marked = 0;
        for (int k = 0; k < edge.faceCount; ++k) {
            if (!faceFlags[edge.faces[k]]) continue;
            ++marked;
            edge.front = edge.reversed[k];
        }
        // One marked face means the outline passes here. This includes a border edge whose only
        // face is marked; two marked faces, or none, put the edge off the outline. It also means
        // that front came from that single face.
        if (marked != 1) continue;
        silhouette[static_cast<size_t>(silhouetteCount++)] = static_cast<uint16_t>(e);
        // All outline vertices are reset before any gets a slot, so the next loop can tell a
        // vertex shared by several edges from one not yet handled.
        vertices[edge.startVertex].slot = -1;
        vertices[edge.endVertex].slot = -1;
    }

    outputCount = 0;
    for (int32_t s = 0; s < silhouetteCount; ++s) {
        const MeshEdge& edge = edges[silhouette[static_cast<size_t>(s)]];
        for (uint16_t number : {edge.startVertex, edge.endVertex}) {
            EdgeVertex& v = vertices[number];
            if (v.slot >= 0) continue;
            // The limit of 16383 vertices gives at most 32766 output vertices, so the highest
            // slot, including the projected twin, is 32765.
            if (outputCount / 2 >= kMaxSilhouetteVertices) {
                // More than the volume's 16-bit vertex numbers can reach: no volume this frame.
                silhouetteCount = 0;
                outputCount = 0;
                return;
            }
            const Vec3& p = v.position;
            // The sum and difference keep only what float rounding leaves of light.y at this
            // height. If nothing is left, the division is skipped and the earlier projection
            // stays.
            const float d = (p.y + light.y) - p.y;
            const float h = groundY - p.y;
            if (d != 0) {
                if (h == 0) {
                    v.projection = p;
                } else {
                    // With p.y = 10, light.y = -2 and groundY = 0, d is -2, h is -10 and t is 5;
                    // p.x = 3 and light.x = 1 then land at x = 8.
                    const float t = h / d;
                    v.projection = {p.x + t * ((p.x + light.x) - p.x), groundY, p.z + t * ((p.z + light.z) - p.z)};
                }
            }
            // The vertex itself goes to slot and its projection to slot + 1, hence the step of
            // two.
            v.slot = outputCount;
            outputCount += 2;
        }
    }
}

void EdgeMesh::DrawExtrusion() {
    RenderDevice* device = renderDevice;
    if (!device || silhouetteCount == 0) return;
    // Each outline edge becomes two triangles, six indices.
    GrowShadowIndexBuffer(silhouetteCount * 6);
    int start = 0;
    auto* out = static_cast<SharedVertex*>(device->LockVertexBuffer(sharedVertexBuffer, &start, outputCount));
    if (!out) return;
    int32_t last = -1;
    uint16_t* index = shadowIndexBuffer.data();
    for (int32_t s = 0; s < silhouetteCount; ++s) {
        const MeshEdge& edge = edges[silhouette[static_cast<size_t>(s)]];
        for (uint16_t number : {edge.startVertex, edge.endVertex}) {
            const EdgeVertex& v = vertices[number];
            // Slots were handed out in this same walk, so a slot above last is a vertex not yet
            // written. After an edge with slots 0 and 2, an edge with 2 and 4 writes only 4 and
            // its twin 5.
            if (v.slot <= last) continue;
            last = v.slot;
            SharedVertex& top = out[v.slot];
            SharedVertex& bottom = out[v.slot + 1];
            top.x = v.position.x, top.y = v.position.y, top.z = v.position.z;
            bottom.x = v.projection.x, bottom.y = v.projection.y, bottom.z = v.projection.z;
        }
        const auto a = static_cast<uint16_t>(vertices[edge.startVertex].slot);
        const auto b = static_cast<uint16_t>(vertices[edge.endVertex].slot);
        const uint16_t a1 = static_cast<uint16_t>(a + 1), b1 = static_cast<uint16_t>(b + 1);
        // The band's winding follows the direction in which the marked face runs the edge.
        const uint16_t quad[6] = {a1, a, b, b1, a1, b};
        const uint16_t flipped[6] = {b1, b, a, a1, b1, a};
        const uint16_t* chosen = edge.front ? quad : flipped;
        for (int i = 0; i < 6; ++i) *index++ = chosen[i];
    }
    device->UnlockVertexBuffer(sharedVertexBuffer);
    device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, sharedVertexBuffer, start, outputCount,
                                   shadowIndexBuffer.data(), silhouetteCount * 6);
}

// The model's shape is lost here: positions must be set again before the next silhouette or
// projection. A light with no vertical part never reaches the plane, so nothing moves.
void EdgeMesh::ProjectOntoGround(const Vec3& light, float groundY) {
    if (light.y == 0) return;
    for (int32_t i = 0; i < vertexCount; ++i) {
        Vec3& p = vertices[static_cast<size_t>(i)].position;
        const float h = groundY - p.y;
        if (h == 0) continue;
        const float t = h / light.y;
        p.x += t * light.x;
        p.y = groundY;
        p.z += t * light.z;
    }
}

void EdgeMesh::DrawFlat(uint32_t color) {
    RenderDevice* device = renderDevice;
    if (!device || vertexCount == 0) return;
    int start = 0;
    auto* out = static_cast<SharedVertex*>(device->LockVertexBuffer(sharedVertexBuffer, &start, vertexCount));
    if (!out) return;
    for (int32_t i = 0; i < vertexCount; ++i) {
        const Vec3& p = vertices[static_cast<size_t>(i)].position;
        // Vertices are written in mesh order, so the mesh's own indices serve the draw call
        // unchanged.
        out[i].x = p.x, out[i].y = p.y, out[i].z = p.z;
        out[i].colour = color;
    }
    device->UnlockVertexBuffer(sharedVertexBuffer);
    device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, sharedVertexBuffer, start, vertexCount, indices.data(),
                                   indexCount);
}

// ---- Files

namespace {

// The low half goes first, as the little-endian format needs: 0x00012345 is stored as 0x2345, then
// 0x0001.
void PutU32(uint8_t* p, uint32_t v) {
    PutU16(p, v);
    PutU16(p + 2, v >> 16);
}

// Empties the mesh so that a failed load leaves no half-read data, and returns false so that
// callers can report and leave in one statement.
bool Refuse(EdgeMesh& mesh, std::string* error, const std::string& reason) {
    mesh.Clear();
    if (error) *error = reason;
    return false;
}

}  // namespace

bool EdgeMesh::Load(const char* path, std::string* error) {
    Clear();
    std::vector<uint8_t> bytes;
    if (!path || !TryReadFileBytes(path, &bytes)) return Refuse(*this, error, "cannot open the file");
    const size_t size = bytes.size();
    if (size < 4) return Refuse(*this, error, "the file ends inside its vertex count");
    const int32_t n = GetI32(bytes.data());
    if (n < 0) return Refuse(*this, error, "the vertex count is " + std::to_string(n));
    size_t at = 4;
    // Each length test comes before its read and keeps at no greater than size, so the unsigned
    // subtraction cannot wrap. It also stops a huge count before memory is reserved for it.
    if (size - at < 2 * static_cast<size_t>(n)) {
        return Refuse(*this, error, "the file holds fewer than its " + std::to_string(n) + " source indices");
    }
    AddVertices(n);
    for (EdgeVertex& v : vertices) {
        // The file holds only kept vertices, so they are marked as a weld would mark them; the
        // projections themselves come later.
        v.hasProjection = 1;
        v.sourceIndex = static_cast<int16_t>(GetU16(bytes.data() + at));
        at += 2;
    }
    if (size - at < 4) return Refuse(*this, error, "the file ends inside its index count");
    const int32_t m = GetI32(bytes.data() + at);
    at += 4;
    if (m < 0) return Refuse(*this, error, "the index count is " + std::to_string(m));
    if (size - at < 2 * static_cast<size_t>(m)) {
        return Refuse(*this, error, "the file holds fewer than its " + std::to_string(m) + " indices");
    }
    AddIndices(m);
    for (int32_t i = 0; i < m; ++i, at += 2) {
        const uint16_t v = GetU16(bytes.data() + at);
        // BuildEdges and the frame steps use vertex numbers without checking, so bad ones must
        // stop here. With 3 vertices, index 3 is already refused.
        if (v >= n) {
            return Refuse(*this, error,
                          "index " + std::to_string(i) + " names vertex " + std::to_string(v) + " of " +
                              std::to_string(n));
        }
        indices[static_cast<size_t>(i)] = v;
    }
    if (!BuildEdges()) {
        return Refuse(*this, error,
                      "it has " + std::to_string(m / 3) + " faces; at most " + std::to_string(kMaxFaces) + " fit");
    }
    return true;
}

bool EdgeMesh::Save(const char* path) const {
    // Definition data names the file: it may only land inside the data root.
    std::string host;
    if (!path || !IsSafeGamePath(path) || !ResolvePath(path, host)) return false;
    return ReplaceFile(host, [&](Stream& stream) {
        // Two 4-byte counts and two bytes per entry: 3 vertices and 3 indices take 20 bytes. The
        // loops below walk the vectors, so their sizes must match the counts.
        std::vector<uint8_t> bytes(8 + 2 * static_cast<size_t>(vertexCount) + 2 * static_cast<size_t>(indexCount));
        uint8_t* p = bytes.data();
        PutU32(p, static_cast<uint32_t>(vertexCount));
        p += 4;
        for (const EdgeVertex& v : vertices) {
            PutU16(p, static_cast<uint16_t>(v.sourceIndex));
            p += 2;
        }
        PutU32(p, static_cast<uint32_t>(indexCount));
        p += 4;
        for (uint16_t index : indices) {
            PutU16(p, index);
            p += 2;
        }
        stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        return true;
    });
}

void EdgeMesh::CopyFrom(const EdgeMesh& other) {
    // Clear would otherwise empty the mesh being copied.
    if (&other == this) return;
    Clear();
    // Gives each vertex its own number as slot; the other mesh's slots may hold output numbers
    // from its last silhouette.
    AddVertices(other.vertexCount);
    for (int32_t i = 0; i < vertexCount; ++i) {
        EdgeVertex& v = vertices[static_cast<size_t>(i)];
        const EdgeVertex& from = other.vertices[static_cast<size_t>(i)];
        v.sourceIndex = from.sourceIndex;
        v.hasProjection = from.hasProjection;
        if (from.hasProjection) v.projection = from.projection;
    }
    AddIndices(other.indexCount);
    indices = other.indices;
    BuildEdges();
}
