/*
 * Builds the node tree of an imported scene and turns the raw 32-bit words of mesh records into
 * vertices, triangles and normals. InitGeometry has to come first, because AppendTriangles checks
 * corners against the vertices and the copy methods fill only vertices that exist. BuildNormals
 * reads the index list, so it belongs after the last AppendTriangles. The index list and the
 * slots' indexCount values describe each other and must change together.
 */
#include "models/xfile/xfile_node.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "foundation/math/polygon_list.h"

namespace {
float FloatAt(std::span<const uint32_t> words, size_t i) { return std::bit_cast<float>(words[i]); }
}  // namespace

XFileNode::XFileNode(std::string_view name) : name(name.substr(0, kNameLimit)) {}

XFileNode::~XFileNode() {
    // Children are still destroyed recursively, so the recursion depth follows the depth of the
    // tree.
    child.reset();
    // The sibling chain is taken apart in a loop: a frame with thousands of meshes must not recurse
    // once per sibling.
    std::unique_ptr<XFileNode> sibling = std::move(next);
    while (sibling) sibling = std::move(sibling->next);
}

void XFileNode::AppendChild(std::unique_ptr<XFileNode> node) {
    if (!child) {
        child = std::move(node);
    } else {
        child->AppendSibling(std::move(node));
    }
}

void XFileNode::AppendSibling(std::unique_ptr<XFileNode> node) {
    // Walks the whole chain on each call, so adding many siblings one by one takes quadratic time.
    XFileNode* last = this;
    while (last->next) last = last->next.get();
    last->next = std::move(node);
}

void XFileNode::InitGeometry(std::span<const uint32_t> positions, std::span<const uint32_t> faces, uint32_t faceCount) {
    const size_t count = positions.size() / 3;
    vertices.assign(count, XVertex{});
    for (size_t i = 0; i < count; ++i) {
        vertices[i].x = FloatAt(positions, 3 * i);
        vertices[i].y = FloatAt(positions, 3 * i + 1);
        vertices[i].z = FloatAt(positions, 3 * i + 2);
    }
    indices.clear();
    // Only room is reserved here; the indices come from AppendTriangles.
    indices.reserve(PolygonListIndexCount(faces, faceCount));
    hasMesh = true;
}

void XFileNode::AppendTriangles(uint32_t slot, std::span<const uint32_t> faces, uint32_t n) {
    if (slot >= kSlotCount) return;
    if (materialCount < slot + 1) materialCount = slot + 1;
    size_t at = 0;
    // The sum includes the slot itself, so new triangles go behind its existing ones. With index
    // counts 6, 3 and 9, an addition to slot 1 is inserted at 6 + 3 = 9, before slot 2.
    for (uint32_t s = 0; s <= slot; ++s) at += materials[s].indexCount;
    const size_t first = at;

    std::vector<uint16_t> added;
    size_t face = 0;
    for (uint32_t f = 0; f < n; ++f) {
        // Stops at a face that runs past the words. The first test keeps the subtraction from
        // wrapping, and comparing with the words left avoids an overflow from adding a huge count.
        if (face >= faces.size() || faces[face] > faces.size() - face - 1) break;
        const uint32_t k = faces[face];
        const std::span<const uint32_t> corner = faces.subspan(face + 1, k);
        // Moves on before the face is judged, so a rejected face is skipped and the next one is
        // still read from its proper start.
        face += size_t{1} + k;
        bool inside = k >= 3;
        for (uint32_t i = 0; i < k && inside; ++i) inside = corner[i] < vertices.size();
        if (!inside) continue;
        // A quad 0 1 2 3 gives the triangles 0 1 2 and 0 2 3.
        for (uint32_t j = 2; j < k; ++j) {
            // Indices keep their low 16 bits: larger meshes are not supported.
            added.push_back(static_cast<uint16_t>(corner[0]));
            added.push_back(static_cast<uint16_t>(corner[j - 1]));
            added.push_back(static_cast<uint16_t>(corner[j]));
        }
    }
    // Inserted rather than written at a fixed place, so a slot filled out of order moves the later
    // slots up instead of overwriting them.
    indices.insert(indices.begin() + static_cast<std::ptrdiff_t>(first), added.begin(), added.end());
    materials[slot].indexCount += static_cast<uint32_t>(added.size());
}

void XFileNode::StoreMaterial(uint32_t number, const XMaterialSlot& material) {
    if (number >= kSlotCount) return;
    XMaterialSlot& slot = materials[number];
    // The count belongs to AppendTriangles and is carried over the assignment, so materials and
    // triangles may arrive in either order.
    const uint32_t indexCount = slot.indexCount;
    slot = material;
    slot.indexCount = indexCount;
    if (slot.texture.size() > kTextureNameLimit) slot.texture.resize(kTextureNameLimit);
    if (!(material.diffuse[3] >= 1.0f)) hasAlpha = true;
}

void XFileNode::BuildNormals() {
    std::vector<float> sums(vertices.size() * 3, 0.0f);
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const XVertex& a = vertices[indices[t]];
        const XVertex& b = vertices[indices[t + 1]];
        const XVertex& c = vertices[indices[t + 2]];
        const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        // Taken from b rather than a, which gives the same cross product: a (0,0,0), b (1,0,0), c
        // (0,1,0) yields (0, 0, 1).
        const float vx = c.x - b.x, vy = c.y - b.y, vz = c.z - b.z;
        float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        // Scaling to unit length gives each triangle equal weight at a vertex, whatever its area.
        if (length > 0.0f) {
            nx /= length;
            ny /= length;
            nz /= length;
        } else {
            // A face without area has no direction; it marks its vertices as having none either.
            nx = ny = nz = std::numeric_limits<float>::quiet_NaN();
        }
        for (size_t corner = 0; corner < 3; ++corner) {
            float* sum = &sums[3 * size_t{indices[t + corner]}];
            sum[0] += nx;
            sum[1] += ny;
            sum[2] += nz;
        }
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        float x = sums[3 * i], y = sums[3 * i + 1], z = sums[3 * i + 2];
        float length = std::sqrt(x * x + y * y + z * z);
        // Written as a negated >= so that a NaN sum also takes the default. A vertex touching even
        // one face without area therefore gets (0, 0, 1).
        if (!(length >= 0.1f)) {
            x = 0.0f;
            y = 0.0f;
            z = 1.0f;
            length = 1.0f;
        }
        vertices[i].nx = x / length;
        vertices[i].ny = y / length;
        vertices[i].nz = z / length;
    }
}

void XFileNode::CopyNormals(std::span<const uint32_t> normals) {
    // Surplus normals are ignored, and vertices beyond the supplied ones keep what they had. The
    // values are stored as they are, without normalising.
    const size_t count = std::min(vertices.size(), normals.size() / 3);
    for (size_t i = 0; i < count; ++i) {
        vertices[i].nx = FloatAt(normals, 3 * i);
        vertices[i].ny = FloatAt(normals, 3 * i + 1);
        vertices[i].nz = FloatAt(normals, 3 * i + 2);
    }
}

void XFileNode::CopyTexCoords(std::span<const uint32_t> coordinates) {
    const size_t count = std::min(vertices.size(), coordinates.size() / 2);
    for (size_t i = 0; i < count; ++i) {
        vertices[i].u = FloatAt(coordinates, 2 * i);
        vertices[i].v = FloatAt(coordinates, 2 * i + 1);
    }
}
