/*
 * Holds one selected submesh and reads it from two places: the library's renderer supplies skinned
 * vertices, the core record supplies faces and map words. The order is begin, select, read, end.
 * Both BeginRendering and EndRendering drop the selection, so each pass must select again.
 */
#include "models/skeletal/library_renderer.h"

#include <cal3d/coresubmesh.h>
#include <cal3d/mesh.h>
#include <cal3d/model.h>
#include <cal3d/renderer.h>
#include <cal3d/submesh.h>

#include "models/skeletal/core_model_record.h"

bool LibraryRenderer::BeginRendering() {
    selected_ = nullptr;
    return model_ && model_->getRenderer()->beginRendering();
}

void LibraryRenderer::EndRendering() {
    if (model_) model_->getRenderer()->endRendering();
    selected_ = nullptr;
}

int LibraryRenderer::MeshCount() const {
    return model_ ? static_cast<int>(model_->getVectorMesh().size()) : 0;
}

int LibraryRenderer::SubmeshCount(int mesh) const {
    if (mesh < 0 || mesh >= MeshCount()) return 0;
    return model_->getVectorMesh()[static_cast<size_t>(mesh)]->getSubmeshCount();
}

// The old selection goes first, so a failed call cannot leave readers on the previous submesh.
bool LibraryRenderer::SelectMeshSubmesh(int mesh, int submesh) {
    selected_ = nullptr;
    // SubmeshCount answers 0 for a missing model or a bad mesh number, so this one test also
    // guards the model_ uses below.
    if (submesh < 0 || submesh >= SubmeshCount(mesh)) return false;
    if (!model_->getRenderer()->selectMeshSubmesh(mesh, submesh)) return false;
    selected_ = model_->getVectorMesh()[static_cast<size_t>(mesh)]->getSubmesh(submesh);
    return selected_ != nullptr;
}

int LibraryRenderer::VertexCount() const {
    return selected_ ? selected_->getVertexCount() : 0;
}

int LibraryRenderer::FaceCount() const {
    const std::vector<uint16_t>* faces = selected_ ? core_->Faces(selected_->getCoreSubmesh()) : nullptr;
    return faces ? static_cast<int>(faces->size() / 3) : 0;
}

const uint16_t* LibraryRenderer::GetFacesRaw() const {
    const std::vector<uint16_t>* faces = selected_ ? core_->Faces(selected_->getCoreSubmesh()) : nullptr;
    return faces ? faces->data() : nullptr;
}

// out needs room for VertexCount() vertices; no size is passed to check against.
int LibraryRenderer::GetVerticesNormalsAndTexCoords(SharedVertex* out, uint32_t colour) {
    if (!selected_) return 0;
    CalRenderer* renderer = model_->getRenderer();
    // The library writes position and normal with the vertex stride; it would pack its own
    // coordinate pairs and shift the layout for a submesh without them, so those come from the core
    // submesh, which skinning does not change.
    const int count = renderer->getVerticesAndNormals(reinterpret_cast<float*>(out), sizeof(SharedVertex));
    if (count <= 0) return 0;
    const std::vector<std::vector<CalCoreSubmesh::TextureCoordinate>>& sets =
        selected_->getCoreSubmesh()->getVectorVectorTextureCoordinate();
    const std::vector<CalCoreSubmesh::TextureCoordinate>* uv = sets.empty() ? nullptr : &sets[0];
    for (int i = 0; i < count; ++i) {
        out[i].colour = colour;
        // A coordinate set may be shorter than the vertex count; the vertices past its end get 0,
        // 0.
        if (uv && static_cast<size_t>(i) < uv->size()) {
            out[i].u = (*uv)[static_cast<size_t>(i)].u;
            out[i].v = (*uv)[static_cast<size_t>(i)].v;
        } else {
            out[i].u = 0;
            out[i].v = 0;
        }
    }
    return count;
}

MaterialMapWord* LibraryRenderer::MapWord(int mapId) const {
    return selected_ ? core_->MapWord(selected_->getCoreMaterialId(), mapId) : nullptr;
}
