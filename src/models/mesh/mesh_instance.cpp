/*
 * Keeps a chain of drawn pieces in which the instance itself is the first piece, and applies
 * boxes, world copies, stored colours, fading and drawing to that chain. First() derives from last
 * whether the chain holds anything, so last must be right after each append, detach or clear. Many
 * methods do the work for the whole instance and then call the SubMesh form by its qualified name,
 * because a virtual call on the first piece would come back to the override. Boxes and world
 * copies are cached and recomputed on demand; colours from a shared buffer are first located, then
 * applied.
 */
#include "models/mesh/mesh_instance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "app/draw/light_manager.h"
#include "foundation/files/stream.h"
#include "foundation/math/view_tests.h"
#include "platform/render/render_device.h"

MeshInstance::MeshInstance() {
    owner = this;
    InvalidateWorldCache();
}

MeshInstance::~MeshInstance() {
    colourOffset = -1;
    delete cutPathsPart;
    delete pathsPart;
    delete wallPart;
    cutPathsPart = pathsPart = wallPart = nullptr;
}

// Setting last to null is what makes First() answer null, so the other methods see an empty chain.
// The definition pointer is kept.
void MeshInstance::Clear() {
    delete cutPathsPart;
    delete pathsPart;
    delete wallPart;
    cutPathsPart = pathsPart = wallPart = nullptr;
    SubMesh::Clear();
    subMeshCount = totalVertexCount = 0;
    instanceBoxValid = 0;
    contentFlags = contentUnion = kContentOpaque;
    renderKey = 0;
    hidden = 0;
    materialSet = nullptr;
    last = nullptr;
    specialMask = 0;
    colourOffset = -1;
    InvalidateWorldCache();
}

SubMesh* MeshInstance::AppendSubMesh(int32_t vertexCount) {
    ++subMeshCount;
    totalVertexCount += vertexCount;
    SubMesh* piece;
    if (last) {
        // The base form: when last is the instance's own piece, the override would come back here.
        piece = last->SubMesh::AppendSubMesh(vertexCount);
    } else {
        AllocateVertices(vertexCount);
        piece = this;
    }
    last = piece;
    piece->owner = this;
    return piece;
}

void MeshInstance::DetachSpecialPart(SubMesh** slot, SubMesh* piece, uint8_t bits) {
    // Refuses a piece that is not at the end of the chain, and one already in the slot, which the
    // delete below would destroy. A null piece passes only when last is null too.
    if (piece != last || *slot == piece) return;
    delete *slot;
    *slot = nullptr;
    if (!piece) {
        // Only reachable while the drawn chain is empty: nothing is taken out, nothing counted.
        specialMask &= static_cast<uint8_t>(~bits);
        return;
    }
    --subMeshCount;
    totalVertexCount -= piece->vertexCount;
    specialMask |= bits;
    // The instance is the head of the chain, so being last as well means it is the only piece, and
    // the drawn chain is empty afterwards.
    if (piece == this) {
        // The instance cannot leave its own chain: a new piece takes its data and stands for it.
        auto* taken = new SubMesh;
        taken->TakeFrom(*this);
        piece = taken;
    }
    SubMesh* before = piece->previous;
    if (before) before->next = piece->next;
    if (piece->next) piece->next->previous = before;
    piece->next = piece->previous = nullptr;
    *slot = piece;
    // When no piece stood before it, last becomes null and the next AppendSubMesh fills the
    // instance's own piece again.
    last = before;
}

int MeshInstance::RefreshContentFlags(bool reapply) {
    uint16_t all = 0;
    for (SubMesh* piece = First(); piece; piece = piece->next) {
        if (reapply) piece->ApplyMaterialFlags();
        // The cast to 16 unsigned bits keeps a set top bit from spreading through the int result:
        // 0x8000 stays 0x8000 instead of turning negative.
        all |= static_cast<uint16_t>(piece->contentFlags);
    }
    contentUnion = static_cast<int16_t>(all);
    return all;
}

int32_t MeshInstance::CountTriangles() const {
    int32_t indicesInAll = 0;
    for (const SubMesh* piece = First(); piece; piece = piece->next) indicesInAll += piece->indexCount;
    return indicesInAll / 3;
}

void MeshInstance::UniteBox(const SubMesh* piece, bool* first) {
    if (!piece || !piece->boxValid) return;
    // The first valid box is copied, not united, so an earlier instance box or the zero box of an
    // empty instance cannot stretch the new one.
    if (*first) {
        instanceMin = piece->boxMin;
        instanceMax = piece->boxMax;
        *first = false;
        return;
    }
    instanceMin = {std::min(instanceMin.x, piece->boxMin.x), std::min(instanceMin.y, piece->boxMin.y),
                   std::min(instanceMin.z, piece->boxMin.z)};
    instanceMax = {std::max(instanceMax.x, piece->boxMax.x), std::max(instanceMax.y, piece->boxMax.y),
                   std::max(instanceMax.z, piece->boxMax.z)};
}

// An empty instance gets a point at the origin and still counts as valid, so IsVisible does not
// compute it again on each call.
void MeshInstance::FinishBox(bool empty) {
    if (empty) instanceMin = instanceMax = {0, 0, 0};
    instanceBoxValid = 1;
    instanceBox.FromCorners(instanceMin, instanceMax);
}

void MeshInstance::ComputeBox() {
    for (SubMesh* piece = First(); piece; piece = piece->next) piece->SubMesh::ComputeBox();
    if (cutPathsPart) cutPathsPart->ComputeBox();
    if (pathsPart) pathsPart->ComputeBox();
    UniteBoxes();
}

void MeshInstance::UniteBoxes() {
    bool empty = true;
    for (SubMesh* piece = First(); piece; piece = piece->next) UniteBox(piece, &empty);
    // The wall is left out: it stands beside the model, not inside its box.
    UniteBox(cutPathsPart, &empty);
    UniteBox(pathsPart, &empty);
    FinishBox(empty);
}

bool MeshInstance::IsVisible(const Mat34& world) {
    if (!instanceBoxValid) ComputeBox();
    if (!renderDevice) return false;
    renderDevice->SetWorldMatrix(world);
    return renderDevice->IsBoxVisible(instanceMin, instanceMax, 0) != 0;
}

void MeshInstance::InvalidateWorldCache() {
    // No world matrix is all not-a-number, so this never equals one.
    const float none = std::numeric_limits<float>::quiet_NaN();
    for (float& value : cachedWorld.rot.m) value = none;
    cachedWorld.pos = {none, none, none};
}

// The cache knows only the matrix, compared byte by byte. After the vertices themselves change,
// InvalidateWorldCache has to be called, or an object that stands still keeps its old world copy.
void MeshInstance::UpdateWorldVertices(const Mat34& world) {
    if (!worldCopy || std::memcmp(&world, &cachedWorld, sizeof(Mat34)) == 0) return;
    cachedWorld = world;
    if (SubMesh* first = First()) first->SubMesh::UpdateWorldVertices(world);
}

void MeshInstance::ComputeColours(const Mat34& world, VertexColourFunction callback, void* user,
                                  const uint32_t* colourList) {
    SubMesh* first = First();
    if (!first) return;
    if (worldCopy) UpdateWorldVertices(world);
    first->SubMesh::ComputeColours(world, callback, user, colourList);
}

void MeshInstance::LightVertices(const LightManager* lights) {
    if (!lights || lights->selection.count == 0) return;
    if (SubMesh* first = First()) first->SubMesh::LightVertices(lights);
}

void MeshInstance::FadeByHeight(const Mat34& world, float low, float high, float fade) {
    SubMesh* first = First();
    if (!first) return;
    if (!instanceBoxValid) ComputeBox();
    Vec3 top = instanceMax;
    world.Transform(&top);
    // A rotation can carry the box maximum below the origin, hence min and max. With the origin at
    // height 10, the top at 14, low 1 and high 6, the band runs from 11 to 14, as 16 is cut to the
    // top.
    float base = std::min(world.pos.y, top.y);
    float ceiling = std::max(world.pos.y, top.y);
    float fromY = base + low;
    float toY = std::min(base + high, ceiling);
    if (worldCopy) {
        UpdateWorldVertices(world);
        first->FadeByWorldHeight(fromY, toY, fade);
    } else {
        first->SubMesh::FadeByHeight(world, fromY, toY, fade);
    }
}

int32_t MeshInstance::GetColoursSize() const {
    if (totalVertexCount > kMaxColourBlockVertices) return 2;
    return 2 + 4 * totalVertexCount;
}

void MeshInstance::StoreColours(uint8_t* buffer, int32_t* position) {
    // A count the block cannot hold would wrap and misalign every block after it: such an instance
    // stores an empty block, which no reader takes.
    bool fits = totalVertexCount <= kMaxColourBlockVertices;
    // The low byte goes first: 300 vertices, 0x012C, are stored as 2C 01.
    uint16_t count = fits ? static_cast<uint16_t>(totalVertexCount) : 0;
    buffer[*position] = static_cast<uint8_t>(count);
    buffer[*position + 1] = static_cast<uint8_t>(count >> 8);
    *position += 2;
    if (fits && First()) First()->SubMesh::StoreColours(buffer, position);
}

void MeshInstance::WriteColoursToFile(Stream& file) {
    bool fits = totalVertexCount <= kMaxColourBlockVertices;
    uint16_t count = fits ? static_cast<uint16_t>(totalVertexCount) : 0;
    const uint8_t head[2] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
    file.Write(head, 2);
    if (fits && First()) First()->SubMesh::WriteColoursToFile(file);
}

bool MeshInstance::ReadColoursFromStream(Stream& stream) {
    uint8_t head[2];
    stream.Read(head, 2);
    if (stream.status != Stream::kUsable) return false;
    int32_t count = head[0] | head[1] << 8;
    if (count != totalVertexCount) {
        // Skips the colours of the foreign block, four bytes per vertex, so that the stream stands
        // at the next instance's block.
        stream.Seek(stream.Tell() + 4 * count);
        return false;
    }
    SubMesh* first = First();
    return first ? first->SubMesh::ReadColoursFromStream(stream) : true;
}

void MeshInstance::LocateColours(const uint8_t* buffer, int32_t* position, int32_t end) {
    colourOffset = -1;
    // The size test runs before the count is read, with the difference taken in 64 bits. For 3
    // vertices at position 10 and end 24, the 14 bytes just fit: colourOffset becomes 12 and
    // position 24. A foreign count may carry position past end; the next call then fails this test
    // and sets it back to end.
    if (int64_t{end} - *position < GetColoursSize() || *position < 0) {
        *position = end;
        return;
    }
    int32_t count = buffer[*position] | buffer[*position + 1] << 8;
    *position += 2;
    if (count == totalVertexCount) colourOffset = *position;
    *position += 4 * count;
}

// The buffer must be the one LocateColours walked, since colourOffset counts from its start. The
// offset is kept, so the colours can be applied again.
void MeshInstance::ApplyLocatedColours(const uint8_t* buffer, ColourBlockFunction callback, void* user) {
    if (colourOffset < 0) return;
    if (callback) callback(colourOffset, 4 * totalVertexCount, user);
    if (SubMesh* first = First()) first->LoadColours(buffer + colourOffset);
}

void MeshInstance::Render(const Mat34& world, int contentMask, const uint32_t* colourList,
                          const LightManager* lights) {
    if (!renderDevice) return;
    renderDevice->SetWorldMatrix(world);
    SubMesh::Render(contentMask, 1, colourList, lights, &world);
}

void MeshInstance::SortFaces(const Mat34& world, const Vec3& eye) {
    // The eye carried into local space; a singular matrix leaves it where it is.
    Mat34 inverse;
    // A world point is R x local + pos, so the way back is the inverse of R applied to the point,
    // minus the inverse of R applied to pos. That second term is built in inverse.pos and negated.
    if (Mat3Inverse(world.rot, &inverse.rot)) {
        inverse.TransformDirection(&inverse.pos, world.pos);
        inverse.pos.Scale(-1.0f);
    } else {
        inverse.pos = {0, 0, 0};
    }
    Vec3 local = eye;
    inverse.Transform(&local);
    ForEachLastFirst([&](SubMesh& piece, int32_t) {
        if (!piece.sortTriangles || !(piece.contentFlags & kContentSortFaces)) return;
        SortedTriangle* triangles = piece.sortTriangles;
        // Limits the sort to triangles that the index array really holds, as the sorted order is
        // copied back over it.
        int32_t count = std::min(piece.sortTriangleCount, piece.indexCount / 3);
        for (int32_t t = 0; t < count; ++t) triangles[t].ComputeKey(local);
        std::sort(triangles, triangles + count,
                  [](const SortedTriangle& a, const SortedTriangle& b) { return a.key > b.key; });
        // Six bytes are the three 16-bit indices of one triangle, written back in sorted order
        // from the start of the index array.
        for (int32_t t = 0; t < count; ++t) std::memcpy(piece.indices + 3 * t, triangles[t].indices, 6);
    });
}
