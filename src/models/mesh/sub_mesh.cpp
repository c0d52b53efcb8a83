/*
 * Builds, edits, searches and frees a chain of geometry pieces, and moves its vertices into world
 * space and its colours to and from bytes. Building runs in one direction: vertices are sized
 * first, which empties the index list, then indices are set, then the material, whose flags may
 * build sort triangles from those indices. Each new index list drops the sort triangles, so the
 * two stay in step. Ownership follows the next links, so destroying or clearing a piece destroys
 * those behind it. The colour functions walk the chain in the same order at four bytes a vertex,
 * so what one writes another can read back.
 */
#include "models/mesh/sub_mesh.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "foundation/logging/exception.h"
#include "foundation/files/stream.h"
#include "foundation/math/view_tests.h"
#include "models/mesh/material_state.h"
#include "models/mesh/mesh_instance.h"
#include "models/definitions/model_definition.h"

namespace {

// Shifts rather than a memory copy fix the byte order on any machine: 0x11223344 is stored as 44
// 33 22 11, and GetColour reverses it.
void PutColour(uint8_t* out, uint32_t colour) {
    out[0] = static_cast<uint8_t>(colour);
    out[1] = static_cast<uint8_t>(colour >> 8);
    out[2] = static_cast<uint8_t>(colour >> 16);
    out[3] = static_cast<uint8_t>(colour >> 24);
}

uint32_t GetColour(const uint8_t* in) {
    return uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | uint32_t{in[3]} << 24;
}

// Blend factors of a transparent override: source alpha, inverse source alpha.
constexpr uint32_t kTransparentKey = MakeStateKey(true, 5, 6, false);
// Cleared from a key before kTransparentKey is or-ed in, since leftover factor bits would merge
// with the new ones: 2 or-ed with 5 gives 7.
constexpr uint32_t kBlendFactorBits = 0x00FF0000u;

// The special part a material name makes of a piece, or null for an ordinary name.
struct SpecialName {
    const char* name;
    uint8_t bits;
    // A pointer to member, so a table row can choose which field of the owner receives the piece.
    // Both cut path names share one field and differ in their bits.
    SubMesh* MeshInstance::*slot;
};
constexpr SpecialName kSpecialNames[] = {
    {"_cut_paths", kSpecialCutPaths, &MeshInstance::cutPathsPart},
    {"_cut_paths_force", kSpecialCutPaths | kSpecialForcedCutPaths, &MeshInstance::cutPathsPart},
    {"_paths", kSpecialPaths, &MeshInstance::pathsPart},
    {"_wall", 0, &MeshInstance::wallPart},
};

// The match is exact and minds case, unlike FindByName. The test of the first character turns away
// ordinary names before the table is searched.
const SpecialName* FindSpecialName(const char* name) {
    if (!name || name[0] != '_') return nullptr;
    for (const SpecialName& special : kSpecialNames)
        if (std::strcmp(name, special.name) == 0) return &special;
    return nullptr;
}

}  // namespace

// Sets the centre alone; BuildSortTriangles fills in the indices and the key.
void SortedTriangle::Init(const Vec3& a, const Vec3& b, const Vec3& c) {
    centre = {(a.x + b.x + c.x) / 3.0f, (a.y + b.y + c.y) / 3.0f, (a.z + b.z + c.z) / 3.0f};
}

// A centre 3 units away gives 100 x 9 = 900. One 5,000 units away gives 2.5 billion, past the
// int32 range, and takes INT32_MAX.
int32_t SortedTriangle::ComputeKey(const Vec3& point) {
    float dx = point.x - centre.x, dy = point.y - centre.y, dz = point.z - centre.z;
    float scaled = 100.0f * (dx * dx + dy * dy + dz * dz);
    // 2^31 is the first float the conversion cannot take; not-a-number counts as farthest.
    key = scaled < 2147483648.0f ? static_cast<int32_t>(scaled) : INT32_MAX;
    return key;
}

SubMesh::~SubMesh() {
    // Destroyed one by one rather than recursively, so a long chain cannot exhaust the stack.
    SubMesh* piece = next;
    next = nullptr;
    while (piece) {
        SubMesh* following = piece->next;
        // Unlinked before the delete, so the piece's own destructor finds nothing behind it and
        // does not recurse.
        piece->next = nullptr;
        delete piece;
        piece = following;
    }
    FreeData();
}

// Replaces whatever followed this piece, so a chain grows only when this is called on its last
// piece. The new piece starts without an owner; until one is set, SetMaterial treats special names
// as ordinary.
SubMesh* SubMesh::AppendSubMesh(int32_t vertexCount) {
    delete next;
    next = nullptr;
    auto* piece = new SubMesh;
    piece->AllocateVertices(vertexCount);
    piece->previous = this;
    next = piece;
    return piece;
}

void SubMesh::AllocateVertices(int32_t n) {
    // Keeps n x sizeof(MeshVertex) within int32, as vertexBytes is stored in that type.
    VELTOR_ASSERT(n >= 0 && n <= INT32_MAX / static_cast<int32_t>(sizeof(MeshVertex)));
    SetIndices(nullptr, 0);
    // Testing the pointer as well gives a fresh piece an array even when n is 0 and equals the old
    // count; the size of at least one element serves the same end.
    if (!vertices || n != vertexCount) {
        auto* grown = static_cast<MeshVertex*>(MemRealloc(vertices, std::max<size_t>(1, n) * sizeof(MeshVertex)));
        if (n > vertexCount) std::memset(grown + vertexCount, 0, (n - vertexCount) * sizeof(MeshVertex));
        vertices = grown;
        // A world copy keeps one entry per vertex, so it follows the vertex count.
        if (worldCopy) {
            auto* copy = static_cast<WorldVertex*>(MemRealloc(worldCopy, std::max<size_t>(1, n) * sizeof(WorldVertex)));
            if (n > vertexCount) std::fill_n(copy + vertexCount, n - vertexCount, WorldVertex{});
            worldCopy = copy;
            worldCopyBytes = n * static_cast<int32_t>(sizeof(WorldVertex));
        }
    }
    vertexCount = n;
    vertexBytes = n * static_cast<int32_t>(sizeof(MeshVertex));
}

// A null list with a positive count gives zeroed indices to fill in later. The old owned list is
// freed before the copy, so list must not point into it.
void SubMesh::SetIndices(const uint16_t* list, int32_t count) {
    VELTOR_ASSERT(count >= 0);
    if (ownsIndices) MemFree(indices);
    indices = nullptr;
    if (count > 0) {
        indices = static_cast<uint16_t*>(MemAlloc(static_cast<size_t>(count) * sizeof(uint16_t)));
        if (list) std::memcpy(indices, list, static_cast<size_t>(count) * sizeof(uint16_t));
        else std::memset(indices, 0, static_cast<size_t>(count) * sizeof(uint16_t));
    }
    ownsIndices = 1;
    indexCount = count;
    // Sorting rewrites the index list from the sort triangles, which belong to the old list.
    MemFree(sortTriangles);
    sortTriangles = nullptr;
    sortTriangleCount = 0;
}

// The owner must be set first, because without one a special name is not looked up. A special
// piece goes to the owner with the address of its field, and the material flags are not applied
// here.
void SubMesh::SetMaterial(const TextureRef& holder) {
    material.Assign(holder, false);
    const SpecialName* special = owner ? FindSpecialName(material.name) : nullptr;
    if (special)
        owner->DetachSpecialPart(&(owner->*special->slot), this, special->bits);
    else
        ApplyMaterialFlags();
}

void SubMesh::SetMaterialState(MaterialState* state) {
    // Passing the state already held just applies the flags again; without this test it would be
    // deleted and then used.
    if (state != materialState) delete materialState;
    materialState = state;
    ApplyMaterialFlags();
}

// The first source present decides, even when its flags are 0; later sources are not consulted.
// Zero flags leave renderKey 0, so the texture's own key is used.
void SubMesh::ApplyMaterialFlags() {
    contentFlags = (material.stateKey & kStateKeyBlend) ? kContentBlended : kContentOpaque;
    uint32_t flags = 0;
    if (materialState && materialState->material)
        flags = materialState->material->overrideFlags;
    else if (materialSet)
        flags = materialSet->overrideFlags;
    else if (owner && owner->definition)
        flags = owner->definition->overrideFlags;
    if (flags == 0) {
        renderKey = 0;
        return;
    }
    renderKey = material.stateKey;
    // Returns before the sort and transparency steps, which could otherwise put pass bits back and
    // make the piece drawn again.
    if (flags & kOverrideInvisible) {
        renderKey = 0;
        contentFlags = 0;
        return;
    }
    if ((flags & kOverrideSortFacesGiven) && (flags & kOverrideSortFaces)) {
        contentFlags |= kContentSortFaces;
        BuildSortTriangles();
    }
    if (flags & kOverrideTransparentGiven) {
        int16_t passes = (flags & kOverrideTransparent) ? static_cast<int16_t>(flags & kOverridePassBits) : kContentOpaque;
        // Only the pass bits are replaced, so face sorting survives: 0x208 with transparency given
        // as off becomes 0x201.
        contentFlags = static_cast<int16_t>((contentFlags & ~kContentPassBits) | passes);
        if (flags & kOverrideTransparent)
            renderKey = (renderKey & ~kBlendFactorBits) | kTransparentKey;
        else
            renderKey &= ~kStateKeyBlend;
    }
    if ((flags & kOverrideTwoSidedGiven) && (flags & kOverrideTwoSided)) renderKey |= kStateKeyTwoSided;
}

void SubMesh::BuildSortTriangles() {
    if (sortTriangles) return;
    // Indices beyond the last full triangle are ignored: 8 indices make 2 triangles. Centres are
    // taken from the local vertices as they stand now and do not follow later changes.
    int32_t count = indexCount / 3;
    if (count == 0) return;
    sortTriangles = static_cast<SortedTriangle*>(MemAlloc(static_cast<size_t>(count) * sizeof(SortedTriangle)));
    sortTriangleCount = count;
    // An index past the vertices (a damaged model) stands at the origin rather than reading outside.
    const Vec3 origin = {0, 0, 0};
    auto position = [&](uint16_t i) -> const Vec3& {
        // Reading a Vec3 at x relies on x, y and z lying side by side in the vertex.
        return i < vertexCount ? *reinterpret_cast<const Vec3*>(&vertices[i].x) : origin;
    };
    for (int32_t t = 0; t < count; ++t) {
        SortedTriangle& triangle = sortTriangles[t];
        const uint16_t* corner = indices + 3 * t;
        triangle.Init(position(corner[0]), position(corner[1]), position(corner[2]));
        std::memcpy(triangle.indices, corner, sizeof triangle.indices);
        triangle.key = 0;
    }
}

// This piece's own links are overwritten without a delete, so it must have no pieces behind it.
// Ownership flags move with their pointers, leaving one piece to free each array.
void SubMesh::TakeFrom(SubMesh& other) {
    FreeData();
    ownsIndices = std::exchange(other.ownsIndices, 0);
    vertices = std::exchange(other.vertices, nullptr);
    vertexBytes = std::exchange(other.vertexBytes, 0);
    worldCopy = std::exchange(other.worldCopy, nullptr);
    worldCopyBytes = std::exchange(other.worldCopyBytes, 0);
    vertexCount = std::exchange(other.vertexCount, 0);
    indices = std::exchange(other.indices, nullptr);
    indexCount = std::exchange(other.indexCount, 0);
    sortTriangles = std::exchange(other.sortTriangles, nullptr);
    sortTriangleCount = std::exchange(other.sortTriangleCount, 0);
    materialState = std::exchange(other.materialState, nullptr);
    boxValid = std::exchange(other.boxValid, 0);
    boxMin = other.boxMin;
    boxMax = other.boxMax;
    orientedBox = other.orientedBox;
    contentFlags = std::exchange(other.contentFlags, kContentOpaque);
    owner = other.owner;
    materialSet = std::exchange(other.materialSet, nullptr);
    renderKey = std::exchange(other.renderKey, 0);
    next = std::exchange(other.next, nullptr);
    previous = std::exchange(other.previous, nullptr);
    // The neighbours still point at other, so they are turned to this piece to keep the chain
    // whole in both directions.
    if (next) next->previous = this;
    if (previous) previous->next = this;
}

// Leaves the links alone, so a piece can be emptied while it stays in its chain. An index list it
// does not own is dropped, not freed.
void SubMesh::FreeData() {
    MemFree(vertices);
    vertices = nullptr;
    MemFree(worldCopy);
    worldCopy = nullptr;
    MemFree(sortTriangles);
    sortTriangles = nullptr;
    delete materialState;
    materialState = nullptr;
    material.Release();
    if (ownsIndices) MemFree(indices);
    indices = nullptr;
    ownsIndices = 0;
    vertexCount = vertexBytes = worldCopyBytes = indexCount = sortTriangleCount = 0;
    boxValid = 0;
}

void SubMesh::Clear() {
    delete next;
    next = nullptr;
    FreeData();
}

// When both the call and the piece have a name, the names alone decide: a piece named "door" is
// not found as "wall" even if its texture matches.
SubMesh* SubMesh::FindByName(const char* name, const char* textureName) {
    for (SubMesh* piece = this; piece; piece = piece->next) {
        const char* own = piece->material.name;
        bool hasName = own && own[0];
        if (name && hasName) {
            if (strcasecmp(name, own) == 0) return piece;
        } else if (textureName && piece->material.texture &&
                   strcasecmp(textureName, piece->material.texture->name.c_str()) == 0) {
            return piece;
        }
    }
    return nullptr;
}

SubMesh* SubMesh::GetAt(int32_t n) {
    if (n < 0) return nullptr;
    SubMesh* piece = this;
    while (piece && n-- > 0) piece = piece->next;
    return piece;
}

// Compares addresses and undoes GetAt. A null piece gives -1.
int32_t SubMesh::IndexOf(const SubMesh* piece) const {
    int32_t place = 0;
    for (const SubMesh* p = this; p; p = p->next, ++place)
        if (p == piece) return place;
    return -1;
}

void SubMesh::ComputeBox() {
    if (vertexCount == 0) return;
    // Starts from the first vertex, not from zero, which would stretch the box to the origin.
    boxMin = boxMax = Vec3{vertices[0].x, vertices[0].y, vertices[0].z};
    for (int32_t i = 1; i < vertexCount; ++i) {
        const MeshVertex& v = vertices[i];
        boxMin = {std::min(boxMin.x, v.x), std::min(boxMin.y, v.y), std::min(boxMin.z, v.z)};
        boxMax = {std::max(boxMax.x, v.x), std::max(boxMax.y, v.y), std::max(boxMax.z, v.z)};
    }
    boxValid = 1;
    orientedBox.FromCorners(boxMin, boxMax);
}

// An existing copy is reused, since AllocateVertices keeps its length equal to the vertex count.
void SubMesh::MakeWorldCopy() {
    if (!worldCopy)
        worldCopy = static_cast<WorldVertex*>(MemAlloc(std::max<size_t>(1, vertexCount) * sizeof(WorldVertex)));
    worldCopyBytes = vertexCount * static_cast<int32_t>(sizeof(WorldVertex));
    // The local vertices stand in until the first update carries them into the world.
    for (int32_t i = 0; i < vertexCount; ++i) {
        const MeshVertex& v = vertices[i];
        worldCopy[i] = {{v.x, v.y, v.z}, {v.nx, v.ny, v.nz}};
    }
    if (owner) owner->InvalidateWorldCache();
}

void SubMesh::MakeWorldCopyChain() {
    for (SubMesh* piece = this; piece; piece = piece->next) piece->MakeWorldCopy();
}

void SubMesh::UpdateWorldVertices(const Mat34& world) {
    for (SubMesh* piece = this; piece; piece = piece->next) {
        if (!piece->worldCopy) continue;
        for (int32_t i = 0; i < piece->vertexCount; ++i) {
            const MeshVertex& v = piece->vertices[i];
            WorldVertex& out = piece->worldCopy[i];
            out.position = {v.x, v.y, v.z};
            world.Transform(&out.position);
            world.TransformDirection(&out.normal, Vec3{v.nx, v.ny, v.nz});
            // A scaling matrix changes the normal's length, and WorldVertex promises unit length.
            Vec3Normalize(&out.normal);
        }
        // The world box comes from the local box, so that must be computed first if it is not yet
        // valid.
        if (!piece->boxValid) piece->ComputeBox();
        TransformBoundsTo(piece->boxMin, piece->boxMax, world, piece->worldBoxMin, piece->worldBoxMax, true);
    }
}

// With a = b = 4, a world point at x 2 and z 8 gets u = 2 and v = -0.5. Height has no effect, and
// neither divisor may be 0.
void SubMesh::ProjectTextureCoords(const Mat34& world, float a, float b) {
    for (int32_t i = 0; i < vertexCount; ++i) {
        MeshVertex& v = vertices[i];
        Vec3 p = {v.x, v.y, v.z};
        world.Transform(&p);
        v.u = p.z / a;
        v.v = -p.x / b;
    }
}

// The buffer needs GetColoursSize() bytes from *position on. Pieces of 3 and 2 vertices move it
// from 0 to 20, where another chain can continue.
void SubMesh::StoreColours(uint8_t* buffer, int32_t* position) {
    for (SubMesh* piece = this; piece; piece = piece->next)
        for (int32_t i = 0; i < piece->vertexCount; ++i, *position += 4)
            PutColour(buffer + *position, piece->vertices[i].colour);
}

void SubMesh::WriteColoursToFile(Stream& file) {
    std::vector<uint8_t> bytes;
    for (SubMesh* piece = this; piece; piece = piece->next) {
        bytes.resize(static_cast<size_t>(piece->vertexCount) * 4);
        for (int32_t i = 0; i < piece->vertexCount; ++i) PutColour(&bytes[4 * i], piece->vertices[i].colour);
        if (!bytes.empty()) file.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
}

// No length is passed, so colours must hold at least GetColoursSize() bytes.
void SubMesh::LoadColours(const uint8_t* colours) {
    for (SubMesh* piece = this; piece; piece = piece->next)
        for (int32_t i = 0; i < piece->vertexCount; ++i, colours += 4) piece->vertices[i].colour = GetColour(colours);
}

// The size comes from a qualified call, so a subclass override does not change how much is read,
// while LoadColours is still called virtually.
bool SubMesh::ReadColoursFromStream(Stream& stream) {
    // Read whole before any is taken, so a file that ends early leaves every colour as it was.
    std::vector<uint8_t> bytes(static_cast<size_t>(SubMesh::GetColoursSize()));
    if (!bytes.empty()) stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (stream.status != Stream::kUsable) return false;
    LoadColours(bytes.data());
    return true;
}

// Counts pieces that are hidden or not drawn too, as the store and load loops do; skipping one
// would shift the colours of those behind it.
int32_t SubMesh::GetColoursSize() const {
    int32_t size = 0;
    for (const SubMesh* piece = this; piece; piece = piece->next) size += 4 * piece->vertexCount;
    return size;
}
