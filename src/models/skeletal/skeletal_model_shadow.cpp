// The shadows of a skeletal instance: its edge mesh built from its own skinned submeshes, from a
// low-detail shadow model, or read from a file, then moved with the pose every frame it is shown.
#include "foundation/logging/debug_log.h"
#include "models/mesh/mesh_model.h"
#include "models/mesh/mesh_model_instance.h"
#include "models/skeletal/edge_mesh.h"
#include "models/skeletal/skeletal_model_instance.h"

namespace {

int32_t CachedVertexTotal(const std::vector<std::vector<SubmeshCache>>& cache) {
    int32_t total = 0;
    for (const std::vector<SubmeshCache>& list : cache) {
        for (const SubmeshCache& submesh : list) total += submesh.vertexCount;
    }
    return total;
}

// The first cached vertex, in cache order, within the squared distance tolerance of p, with its
// number over all submesh caches; null when there is none.
const SharedVertex* FirstCachedNear(const std::vector<std::vector<SubmeshCache>>& cache, const Vec3& p,
                                    float tolerance, int32_t* number) {
    // The counter runs on across submeshes and lists instead of restarting. With caches of 10 and
    // 5 vertices, vertex 2 of the second has number 12, the number that CachedVertex turns back
    // into the same vertex.
    int32_t g = 0;
    for (const std::vector<SubmeshCache>& list : cache) {
        for (const SubmeshCache& submesh : list) {
            for (int32_t j = 0; j < submesh.vertexCount; ++j, ++g) {
                const SharedVertex& c = submesh.vertices[static_cast<size_t>(j)];
                const float dx = c.x - p.x, dy = c.y - p.y, dz = c.z - p.z;
                // The tolerance is compared with the squared distance, so 0.01 accepts vertices up
                // to 0.1 away. The search stops at the first hit, which need not be the nearest.
                if (dx * dx + dy * dy + dz * dz <= tolerance) {
                    *number = g;
                    return &c;
                }
            }
        }
    }
    return nullptr;
}

}  // namespace

// Undoes the numbering over all submesh caches by taking off each submesh's count in turn: with
// caches of 10 and 5 vertices, number 12 passes the first as 2 and names vertex 2 of the second.
// The result points into the cache itself, so it shows the latest skinned position. Null for a
// number past the last vertex.
SharedVertex* SkeletalModelInstance::CachedVertex(int32_t number) {
    // A negative number would pass the comparison below and become a huge index in the cast.
    if (number < 0) return nullptr;
    for (std::vector<SubmeshCache>& list : vertexCache) {
        for (SubmeshCache& submesh : list) {
            if (number < submesh.vertexCount) return &submesh.vertices[static_cast<size_t>(number)];
            number -= submesh.vertexCount;
        }
    }
    return nullptr;
}

// Uses the skinned submeshes themselves as the shadow's shape. The old edge mesh goes first and
// the new one is moved in only after welding succeeds, so every early return leaves the instance
// without a shadow, which the update and render methods accept.
void SkeletalModelInstance::BuildEdgeMesh() {
    edgeMesh.reset();
    // Source indices are signed 16-bit: a larger cache cannot be followed.
    const int32_t total = CachedVertexTotal(vertexCache);
    if (total >= EdgeMesh::kMaxSourceVertices) return;
    auto mesh = std::make_unique<EdgeMesh>();
    int32_t n = 0, k = 0;
    for (const std::vector<SubmeshCache>& list : vertexCache) {
        for (const SubmeshCache& submesh : list) {
            const int32_t base = n;
            mesh->AddVertices(submesh.vertexCount);
            for (int32_t j = 0; j < submesh.vertexCount; ++j, ++n) {
                const SharedVertex& v = submesh.vertices[static_cast<size_t>(j)];
                // Each vertex is its own source, so n serves as both its number here and its cache
                // number. No source pointer is given; TransformEdgeMesh looks up a missing one by
                // number.
                mesh->SetVertex(n, {v.x, v.y, v.z}, n, nullptr);
            }
            // Face lists are local to their submesh; base makes them name its vertices in the whole.
            if (submesh.faceCount > 0 && !submesh.faces) return;
            mesh->AddIndices(submesh.faceCount * 3);
            for (int32_t f = 0; f < submesh.faceCount * 3; ++f, ++k) {
                const int32_t index = submesh.faces[f];
                if (index >= submesh.vertexCount) return;
                mesh->SetIndex(k, static_cast<uint16_t>(base + index));
            }
        }
    }
    if (mesh->WeldAndBuild()) edgeMesh = std::move(mesh);
}

// Takes the shape from the shadow model and the movement from this instance: each shadow vertex is
// tied to a cached vertex lying close to it. The comparison uses the cache as it stands at the
// call, so the cache must then hold the pose in which the shadow model was made.
void SkeletalModelInstance::BuildEdgeMeshFromModel(const MeshModelInstance* shadowModel, float tolerance) {
    edgeMesh.reset();
    if (!shadowModel || !shadowModel->model) return;
    if (CachedVertexTotal(vertexCache) >= EdgeMesh::kMaxSourceVertices) return;
    auto mesh = std::make_unique<EdgeMesh>();
    int32_t n = 0, k = 0;
    for (const Mesh* part = shadowModel->model->meshes; part; part = part->next) {
        const int32_t base = n;
        // Vertex numbers are 16-bit.
        if (part->vertexCount > EdgeMesh::kMaxVertices - base) return;
        mesh->AddVertices(part->vertexCount);
        for (int32_t i = 0; i < part->vertexCount; ++i, ++n) {
            const Vec3& p = part->Position(i);
            int32_t number = 0;
            const SharedVertex* match = FirstCachedNear(vertexCache, p, tolerance, &number);
            if (!match) return;  // the shadow model does not fit this model: no shadow
            // The shadow model's own position p serves for the welding. Once the mesh is moved
            // with the pose, a projecting vertex takes its source's position, so an offset within
            // the tolerance disappears.
            mesh->SetVertex(n, p, number, match);
        }
        const auto indexCount = static_cast<int32_t>(part->indices.size());
        mesh->AddIndices(indexCount);
        for (int32_t i = 0; i < indexCount; ++i, ++k) {
            const int32_t index = part->indices[static_cast<size_t>(i)];
            if (index >= part->vertexCount) return;
            mesh->SetIndex(k, static_cast<uint16_t>(base + index));
        }
    }
    if (mesh->WeldKeepingSources()) edgeMesh = std::move(mesh);
}

// The vertex cache must be built before this call, because every source index in the file is
// checked against it. A failure also discards the edge mesh the instance had before.
bool SkeletalModelInstance::LoadEdgeMesh(const char* path) {
    if (!edgeMesh) edgeMesh = std::make_unique<EdgeMesh>();
    std::string reason;
    bool loaded = edgeMesh->Load(path, &reason);
    if (loaded) {
        for (const EdgeVertex& v : edgeMesh->vertices) {
            if (CachedVertex(v.sourceIndex)) continue;
            reason = "source index " + std::to_string(v.sourceIndex) + " names no vertex of the model";
            loaded = false;
            break;
        }
    }
    if (!loaded) {
        debugLog->Warning(path ? path : "", 0, "edge mesh: %s", reason.c_str());
        edgeMesh.reset();
        return false;
    }
    LinkEdgeMesh();
    return true;
}

// Positions are set in model space here; the world matrix comes in with TransformEdgeMesh.
void SkeletalModelInstance::LinkEdgeMesh() {
    if (!edgeMesh) return;
    for (EdgeVertex& v : edgeMesh->vertices) {
        if (!v.hasProjection) continue;
        const SharedVertex* source = CachedVertex(v.sourceIndex);
        if (!source) continue;
        v.source = source;
        v.position = {source->x, source->y, source->z};
    }
}

// Linking after the copy ties the vertices to this instance's own cache, so the shadow follows
// this pose and not the other instance's. A null other leaves the present edge mesh as it was.
bool SkeletalModelInstance::CopyEdgeMesh(const EdgeMesh* other) {
    if (!other) return false;
    if (!edgeMesh) edgeMesh = std::make_unique<EdgeMesh>();
    edgeMesh->CopyFrom(*other);
    LinkEdgeMesh();
    return true;
}

bool SkeletalModelInstance::SaveEdgeMesh(const char* path) const {
    return edgeMesh && edgeMesh->Save(path);
}

// Needs an edge mesh; both callers test for one first. Each call starts again from the skinned
// source position, so the world matrix does not pile up from frame to frame.
void SkeletalModelInstance::TransformEdgeMesh(const Mat34& world) {
    for (EdgeVertex& v : edgeMesh->vertices) {
        if (!v.hasProjection) continue;
        if (!v.source) {
            v.source = CachedVertex(v.sourceIndex);
            if (!v.source) continue;
        }
        v.position = {v.source->x, v.source->y, v.source->z};
        world.Transform(&v.position);
    }
}

// The vertices are moved before the silhouette is sought, so light and groundY must be in the same
// space as the result of world. Call it after the frame's skinning, or the shadow shows the
// previous pose.
void SkeletalModelInstance::UpdateShadowVolume(const Mat34& world, const Vec3& light, float groundY) {
    if (!edgeMesh) return;
    TransformEdgeMesh(world);
    edgeMesh->FindSilhouette(light, groundY);
}

void SkeletalModelInstance::RenderShadowVolume() {
    if (edgeMesh) edgeMesh->DrawExtrusion();
}

bool SkeletalModelInstance::UpdateProjectedShadow(const Mat34& world, const Vec3& light, float groundY) {
    if (!edgeMesh) return false;
    TransformEdgeMesh(world);
    edgeMesh->ProjectOntoGround(light, groundY);
    return true;
}

// Draws what the last UpdateProjectedShadow left, so that call comes first in a frame. False means
// there is no edge mesh.
bool SkeletalModelInstance::RenderProjectedShadow(uint32_t color) {
    if (!edgeMesh) return false;
    edgeMesh->DrawFlat(color);
    return true;
}
