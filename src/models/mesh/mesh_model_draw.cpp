// Drawing, picking and conversion of static models. Drawing writes each mesh straight into the shared
// vertex buffer and draws it with one indexed call; nothing is kept between frames.

#include <cstring>
#include <utility>

#include "app/draw/light_manager.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/math/view_tests.h"
#include "level/intersect_segment_triangle.h"
#include "models/mesh/mesh_instance.h"
#include "models/mesh/mesh_model.h"
#include "platform/render/render_device.h"

namespace {

// Sends a model's meshes to the device, tests a segment against their triangles, copies them into
// instance pieces and edits their frame-0 vertices in place. Each operation walks the owned chain
// through next, so position in the chain is what pairs a mesh with its per-mesh options, its pose
// or its piece. Rendering and picking take a world matrix and leave the stored vertices in model
// space. Rotating and flipping rewrite those vertices but not the boxes, so UpdateBounds has to
// run afterwards: Render culls by the mesh boxes and bends by the model box.
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The bend weight of a point: 0 at the bottom of the box, 1 at its top (or the other way round).
// A box without height gives no weight.
float BendWeight(float z, const Vec3& boxMin, const Vec3& boxMax, bool fromTop) {
    const float height = boxMax.z - boxMin.z;
    // Avoids dividing by zero for a flat model.
    if (height == 0.0f) return 0.0f;
    // With a box from z 0 to 10, a point at z 2.5 weighs 0.25, or 0.75 when measured from the top.
    return (fromTop ? boxMax.z - z : z - boxMin.z) / height;
}

// Truncates the scaled alpha and caps it at 255, leaving the colour bits alone: alpha 128 with
// factor 128/255 gives 64.
void ScaleAlpha(uint32_t& colour, float factor) {
    const auto alpha = static_cast<uint32_t>(static_cast<float>(colour >> 24) * factor);
    colour = (colour & 0x00FFFFFFu) | (alpha > 255 ? 255u : alpha) << 24;
}

}  // namespace

// M may not be null when lights are selected, because the lighting step reads it here on the CPU.
// Per-mesh option arrays need an entry for every mesh of the chain, including the ones that end up
// skipped.
void MeshModel::Render(const Mat34* M, const MeshRenderOptions& o) {
    RenderDevice* device = renderDevice;
    if (!device) return;
    device->SetWorldMatrix(M);
    const bool blended = o.alpha != 255;
    const float alphaFactor = blended ? static_cast<float>(o.alpha) / 255.0f : 1.0f;
    const bool software = o.lights && o.lights->selection.count > 0;
    const Mesh* pose = o.poseSource;
    int m = 0;
    // m and pose advance in the loop header so that every continue below still keeps them in step
    // with the mesh.
    for (Mesh* mesh = meshes; mesh; mesh = mesh->next, ++m, pose = pose ? pose->next : nullptr) {
        // A pose entry stands in for the mesh only when it has the mesh's vertices.
        const Mesh* own = pose && pose->vertexCount >= mesh->vertexCount && !pose->positions.empty() ? pose : nullptr;
        // An override key also decides the group tests, not just the state that is bound.
        const uint32_t key = o.keyOverride ? o.keyOverride : mesh->material.stateKey;
        const bool blendKey = (key & kStateKeyBlend) != 0;
        // An alpha other than 255 moves every mesh to the blended group, so an opaque pass then
        // draws nothing. kMeshGroupAll passes both tests.
        if (o.group == kMeshGroupOpaque && (blendKey || blended)) continue;
        if ((o.group == kMeshGroupBlended || o.group == 2) && !blendKey && !blended) continue;
        // A posed mesh is skipped only when both its pose box and its own box are out of view.
        if (o.cull && !(own && device->IsBoxVisible(own->boxMin, own->boxMax, 0)) &&
            !device->IsBoxVisible(mesh->boxMin, mesh->boxMax, 0))
            continue;
        const int32_t n = mesh->vertexCount;
        if (n == 0 || mesh->indexCount == 0) continue;

        BindTexture(&mesh->material, o.keyOverride, o.textureOverrides ? o.textureOverrides[m] : nullptr);
        // Has to follow BindTexture, which would otherwise put the mesh's texture back.
        if (o.untextured) device->SetTexture(0, 0);
        // Colour precedence: the call's colour, then the mesh's entry in meshColours, then the
        // per-vertex array, then white. Zero means "not given" at each of the first two steps.
        const uint32_t meshColour = o.meshColours && o.colour == 0 ? o.meshColours[m] : o.colour;
        const UvShift shift = o.uvShifts ? o.uvShifts[m] : UvShift{0.0f, 0.0f};
        int start = 0;
        auto* out = static_cast<SharedVertex*>(device->LockVertexBuffer(sharedVertexBuffer, &start, n));
        // A failed lock loses only this mesh; the rest are still tried.
        if (!out) continue;
        const Vec3* positions = own ? own->positions.data() : mesh->positions.data();
        const uint32_t* perVertex = o.vertexColours && meshColour == 0 ? o.vertexColours[m] : nullptr;
        const bool uv = mesh->HasUvSet0();
        for (int32_t i = 0; i < n; ++i) {
            SharedVertex& v = out[i];
            Vec3 p = positions[i];
            uint32_t c;
            // Bending, lighting and alpha scaling happen only on this per-vertex path; a single
            // colour is written as it was given.
            if (perVertex) {
                c = perVertex[i];
                if (o.bend) {
                    // Squaring the weight makes the shift grow slowly near the fixed end. Halfway
                    // up, w is 0.5, so a bend of x 2 moves the point by 0.5. The model's box is
                    // used, not the mesh's, so that all meshes bend as one body.
                    const float w = BendWeight(p.z, boxMin, boxMax, o.bendFromTop == 1);
                    p = {p.x + o.bend->x * w * w, p.y + o.bend->y * w * w, p.z + o.bend->z * w * w};
                }
                // Lighting takes a world-space copy of the bent point; p itself stays in model
                // space because the device applies M when drawing.
                if (software) {
                    Vec3 world = p;
                    M->Transform(&world);
                    c = o.lights->LightVertices(world, c);
                }
                if (blended) ScaleAlpha(c, alphaFactor);
            } else {
                c = meshColour ? meshColour : kWhite;
            }
            // Normals come from the mesh even when a pose supplies the positions.
            const Vec3& normal = mesh->normals[static_cast<size_t>(i)];
            v.x = p.x, v.y = p.y, v.z = p.z;
            v.nx = normal.x, v.ny = normal.y, v.nz = normal.z;
            v.colour = c;
            // The file's v runs the other way.
            v.u = uv ? mesh->uvSets[0][static_cast<size_t>(i) * 2] + shift.du : 0.0f;
            // A stored v of 0.25 with a dv of 0.1 comes out as 0.85: the shift is added after the
            // flip.
            v.v = uv ? 1.0f - mesh->uvSets[0][static_cast<size_t>(i) * 2 + 1] + shift.dv : 0.0f;
        }
        device->UnlockVertexBuffer(sharedVertexBuffer);
        device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, sharedVertexBuffer, start, n, mesh->indices.data(),
                                       mesh->indexCount);
    }
}

// Moves the segment into model space once instead of moving every triangle into the world, so M
// must be invertible. The caller sets *distanceSq to the farthest squared distance it accepts;
// successive calls on several models can share it to keep the nearest hit.
bool MeshModel::RayPick(const Mat34* M, const Vec3& from, const Vec3& to, Vec3& hit, float* distanceSq) const {
    Mat34 inverse;
    Mat34Inverse(*M, &inverse);
    Vec3 a = from, b = to;
    inverse.Transform(&a);
    inverse.Transform(&b);
    float best = 1e9f;
    bool found = false;
    Vec3 nearest = {0, 0, 0};
    for (const Mesh* mesh = meshes; mesh; mesh = mesh->next) {
        for (int32_t t = 0; t + 2 < mesh->indexCount; t += 3) {
            const uint16_t* tri = &mesh->indices[static_cast<size_t>(t)];
            Vec3 point;
            if (!IntersectSegmentTriangle(&point, mesh->Position(tri[0]), mesh->Position(tri[1]),
                                          mesh->Position(tri[2]), a, b, 0.0f))
                continue;
            if (!distanceSq) return true;
            // Measured in model space, so it only ranks this model's crossings against each other.
            const float d = SquaredDistance(a, point);
            if (d < best) {
                best = d;
                nearest = point;
                found = true;
            }
        }
    }
    if (!found) return false;
    M->Transform(&nearest);
    // Measured again in world space, since M may scale: under a uniform scale of 2, a model-space
    // 9 becomes 36. A crossing exactly at the limit is accepted.
    const float d = SquaredDistance(from, nearest);
    if (d > *distanceSq) return false;
    *distanceSq = d;
    hit = nearest;
    return true;
}

// The caller owns the returned instance.
MeshInstance* MeshModel::CreateMeshInstance() const { return BuildMeshInstance(new MeshInstance); }

MeshInstance* MeshModel::BuildMeshInstance(MeshInstance* instance) const {
    instance->Clear();
    for (const Mesh* mesh = meshes; mesh; mesh = mesh->next) {
        SubMesh* piece = instance->AppendSubMesh(mesh->vertexCount);
        const bool uv = mesh->HasUvSet0();
        // Colours are used only when there is one for every vertex; otherwise the piece is white.
        const bool coloured = mesh->colours.size() >= static_cast<size_t>(mesh->vertexCount);
        for (int32_t i = 0; i < mesh->vertexCount; ++i) {
            const auto k = static_cast<size_t>(i);
            const Vec3& p = mesh->positions[k];
            const Vec3& n = mesh->normals[k];
            piece->vertices[i] = {p.x,
                                  p.y,
                                  p.z,
                                  n.x,
                                  n.y,
                                  n.z,
                                  coloured ? mesh->colours[k] : kWhite,
                                  uv ? mesh->uvSets[0][k * 2] : 0.0f,
                                  uv ? 1.0f - mesh->uvSets[0][k * 2 + 1] : 0.0f};
        }
        piece->SetIndices(mesh->indices.data(), mesh->indexCount);
        piece->SetMaterial(mesh->material);
    }
    instance->RefreshContentFlags(true);
    return instance;
}

// Leaves colours and texture coordinates as they are. When one chain is longer, its extra entries
// are ignored and the result is still true.
bool MeshModel::WritePoseTo(SubMesh* chain) const {
    for (const Mesh* mesh = meshes; mesh && chain; mesh = mesh->next, chain = chain->next) {
        if (chain->vertexCount != mesh->vertexCount) return false;
        for (int32_t i = 0; i < mesh->vertexCount; ++i) {
            const Vec3& p = mesh->Position(i);
            const Vec3& n = mesh->normals[static_cast<size_t>(i)];
            MeshVertex& v = chain->vertices[i];
            v.x = p.x, v.y = p.y, v.z = p.z;
            v.nx = n.x, v.ny = n.y, v.nz = n.z;
        }
    }
    return true;
}

void MeshModel::RotateVertices(const Mat3& r) {
    for (Mesh* mesh = meshes; mesh; mesh = mesh->next) {
        for (int32_t i = 0; i < mesh->vertexCount; ++i) {
            const auto k = static_cast<size_t>(i);
            r.Transform(&mesh->positions[k]);
            r.Transform(&mesh->normals[k]);
            // r may carry scale, which would leave the normals off unit length.
            Vec3Normalize(&mesh->normals[k]);
        }
    }
}

void MeshModel::FlipWinding(int axisCode) {
    // 121 becomes axis 1, which is y. A code outside both ranges mirrors nothing, and only the
    // winding changes.
    const int axis = axisCode >= 120 ? axisCode - 120 : axisCode;
    for (Mesh* mesh = meshes; mesh; mesh = mesh->next) {
        if (axis >= 0 && axis <= 2) {
            for (int32_t i = 0; i < mesh->vertexCount; ++i) {
                const auto k = static_cast<size_t>(i);
                (&mesh->positions[k].x)[axis] = -(&mesh->positions[k].x)[axis];
                (&mesh->normals[k].x)[axis] = -(&mesh->normals[k].x)[axis];
            }
        }
        // Mirroring turns triangles inside out; turning (0, 1, 2) into (2, 1, 0) makes them face
        // outward again.
        for (int32_t t = 0; t + 2 < mesh->indexCount; t += 3)
            std::swap(mesh->indices[static_cast<size_t>(t)], mesh->indices[static_cast<size_t>(t) + 2]);
    }
}

void MeshModel::UpdateBounds() {
    boxMin = boxMax = {0, 0, 0};
    for (Mesh* mesh = meshes; mesh; mesh = mesh->next) {
        // Starts from a real vertex, so the origin does not stretch the box.
        mesh->boxMin = mesh->boxMax = mesh->vertexCount > 0 ? mesh->Position(0) : Vec3{0, 0, 0};
        for (int32_t i = 1; i < mesh->vertexCount; ++i) ExpandBounds(mesh->Position(i), mesh->boxMin, mesh->boxMax);
        // The first mesh replaces the zero box set above instead of being merged with it, for the
        // same reason.
        if (mesh == meshes) {
            boxMin = mesh->boxMin;
            boxMax = mesh->boxMax;
        } else {
            ExpandBounds(mesh->boxMin, boxMin, boxMax);
            ExpandBounds(mesh->boxMax, boxMin, boxMax);
        }
    }
}

void PlaceModelMatrix(Mat34& out, float modelScale, const Vec3& scale, const Vec3& angles, const Vec3& position) {
    const float s = modelScale;
    // The scale goes in before the angles are applied, so it acts along the model's own axes. A
    // modelScale of 2 with scale (1, 1, 0.5) gives the diagonal 2, 2, 1.
    out.rot = Mat3{{s * scale.x, 0, 0, 0, s * scale.y, 0, 0, 0, s * scale.z}};
    EulerToMatrix(&out.rot, angles.x, angles.y, angles.z);
    out.pos = position;
}
