// Drawing a skeletal instance: its submeshes in a render pass from the vertex cache, an
// environment-mapped shine on chosen submeshes, the skeleton for the editor, and the copy of the pose
// into a sub-mesh chain for holders that draw and test the model through that class.
#include <cstring>
#include <string>

#include "app/draw/draw_colours.h"
#include "app/draw/immediate_draw.h"
#include "foundation/draw/debug_draw.h"
#include "foundation/draw/texture_ref.h"
#include "models/mesh/mesh_instance.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "platform/render/render_device.h"

namespace {

// A pass is compared as a whole value, not as a set of bits, so a number other than these three
// draws nothing.
constexpr int kPassOpaque = 1;
constexpr int kPassBlended = 8;
constexpr int kPassAll = 63;
constexpr int kSelectableSubmeshes = 32;  // the width of a reflection mask

// Grows to the largest piece RefreshFrameMesh had to keep colours of.
std::vector<SharedVertex> frameMeshScratch;

// Expects blended to be settled already from both the vertex colour and the material.
bool DrawnInPass(int pass, bool blended) {
    switch (pass) {
        case kPassOpaque: return !blended;
        case kPassBlended: return blended;
        case kPassAll: return true;
        default: return false;
    }
}

// Reads map 0 of whichever submesh the renderer has selected, so it must follow a successful
// SelectMeshSubmesh. Null means the submesh has no map or its map holds no texture.
TextureRef* SelectedMaterial(LibraryRenderer& renderer) {
    MaterialMapWord* word = renderer.MapWord(0);
    return word ? word->texture.get() : nullptr;
}

}  // namespace

void FreeFrameMeshScratch() {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<SharedVertex>().swap(frameMeshScratch);
}

void SubmeshCopy::Draw(RenderDevice& device) const {
    device.DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, sharedVertexBuffer, start, count, faces, faceCount * 3);
}

// On true the shared buffer is still locked and the caller must unlock it before drawing, which
// lets RenderReflection edit the vertices first. On false nothing is left locked by this call.
bool SkeletalModelInstance::LockSubmeshCopy(int mesh, int submesh, SubmeshCopy* copy) {
    const SubmeshCache* cache = CacheOf(mesh, submesh);
    if (!cache) return false;
    // Room for what the copy writes: the whole record.
    copy->vertices = static_cast<SharedVertex*>(renderDevice->LockVertexBuffer(
        sharedVertexBuffer, &copy->start, static_cast<int>(cache->vertices.size())));
    if (!copy->vertices) return false;
    copy->count = CopySubmeshVertices(copy->vertices, mesh, submesh, &copy->faces, &copy->faceCount);
    return true;
}

void SkeletalModelInstance::Render(const Mat34& world, int pass, std::span<Texture* const> overrides) {
    RenderDevice* device = renderDevice;
    if (!device) return;
    Mat34 placed;
    device->SetWorldMatrix(*Mat34Multiply(&placed, identityMatrix, world));
    // A partly transparent vertex colour turns every submesh into a blended one: pass 1 then draws
    // none of them and pass 8 draws them all.
    const bool translucent = HasPartialAlpha(vertexColour);
    LibraryRenderer& renderer = model.Renderer();
    if (!renderer.BeginRendering()) return;
    int k = -1;
    bool reached = false;
    for (int mesh = 0; mesh < renderer.MeshCount(); ++mesh) {
        for (int submesh = 0; submesh < renderer.SubmeshCount(mesh); ++submesh) {
            if (!renderer.SelectMeshSubmesh(mesh, submesh)) continue;
            // Counted before the pass test, so a submesh keeps its override slot in every pass.
            // With submesh 0 opaque and submesh 1 blended, pass 8 skips the first and still takes
            // overrides[1] for the second.
            ++k;
            TextureRef* material = SelectedMaterial(renderer);
            const bool blended = translucent || (material && (material->stateKey & kStateKeyBlend));
            if (!DrawnInPass(pass, blended)) continue;
            reached = true;
            SubmeshCopy copy;
            if (!LockSubmeshCopy(mesh, submesh, &copy)) continue;
            device->UnlockVertexBuffer(sharedVertexBuffer);
            const size_t slot = static_cast<size_t>(k);
            // The span may be shorter than the model; submeshes past its end get no override.
            Texture* override = slot < overrides.size() ? overrides[slot] : nullptr;
            if (material)
                BindTexture(material, material->stateKey, override);
            else
                device->SetTexture(0, override ? override->handle : 0);
            copy.Draw(*device);
        }
    }
    renderer.EndRendering();
    // A call whose pass matched no submesh leaves the flag as it was for the next pass.
    if (reached) verticesDirty = 0;
}

// Draws the submeshes chosen by mask with texture coordinates computed from position and normal.
// No texture is bound here, so the caller must set it beforehand. The new coordinates and colour
// are written into the locked shared buffer.
void SkeletalModelInstance::RenderReflection(const Mat34& world, const Mat3& basis, uint8_t alpha, uint32_t mask,
                                             float du, float dv, float scale) {
    RenderDevice* device = renderDevice;
    if (!device) return;
    // The basis's first two columns carried back into model space: P = Rᵀ basis.
    const float* r = world.rot.m;
    const float* b = basis.m;
    Vec3 axisU, axisV;
    // Each pointer is indexed 0 to 2 below, so x, y and z must stay adjacent and in that order in
    // Vec3.
    float* columns[2] = {&axisU.x, &axisV.x};
    for (int column = 0; column < 2; ++column) {
        for (int row = 0; row < 3; ++row) {
            columns[column][row] =
                scale * (r[row] * b[column] + r[3 + row] * b[3 + column] + r[6 + row] * b[6 + column]);
        }
    }
    // White with the given alpha: 128 gives 0x80FFFFFF.
    const uint32_t colour = uint32_t{alpha} << 24 | 0x00FFFFFFu;
    device->SetWorldMatrix(world);
    LibraryRenderer& renderer = model.Renderer();
    if (!renderer.BeginRendering()) return;
    int i = 0;
    for (int mesh = 0; mesh < renderer.MeshCount() && i < kSelectableSubmeshes; ++mesh) {
        // Here i also advances over submeshes that are skipped or cannot be selected, unlike the
        // slot count in Render. If the first mesh has 3 submeshes, the first one of the second
        // mesh is bit 3, mask 0x8. The limit keeps the shift below the 32 bits of the mask.
        for (int submesh = 0; submesh < renderer.SubmeshCount(mesh) && i < kSelectableSubmeshes; ++submesh, ++i) {
            if (!(mask & (1u << i)) || !renderer.SelectMeshSubmesh(mesh, submesh)) continue;
            SubmeshCopy copy;
            if (!LockSubmeshCopy(mesh, submesh, &copy)) continue;
            for (int v = 0; v < copy.count; ++v) {
                SharedVertex& p = copy.vertices[v];
                // Adding part of the position makes the coordinates vary across flat areas, where
                // the normal alone would give one point. For position (1, 0, 0), normal (0, 0, 1)
                // and axisU (1, 0, 0), q is (0.6, 0, 1) and u is (0.6 + 1) * 0.5 = 0.8 before du.
                // The v coordinate is flipped, so it falls as q moves along axisV.
                const Vec3 q{p.x * 0.6f + p.nx, p.y * 0.6f + p.ny, p.z * 0.6f + p.nz};
                p.u = (q.x * axisU.x + q.y * axisU.y + q.z * axisU.z + 1) * 0.5f + du;
                p.v = (1 - (q.x * axisV.x + q.y * axisV.y + q.z * axisV.z)) * 0.5f + dv;
                p.colour = colour;
            }
            device->UnlockVertexBuffer(sharedVertexBuffer);
            copy.Draw(*device);
        }
    }
    renderer.EndRendering();
    verticesDirty = 0;
}

void SkeletalModelInstance::DrawSkeleton(const Mat34& world) {
    RenderDevice* device = renderDevice;
    if (!device) return;
    std::vector<BoneChain> chains;
    GetBoneChains(&chains);
    // Bone positions are carried into the world one by one below, so the device must not transform
    // them again.
    device->SetWorldMatrix(identityMatrix);
    device->SetTexture(0, 0);

    uint32_t axes = 0xFFFF0000u, firstAxes = 0xFFFF8800u, highlight = 0xFF66CCFFu;
    uint32_t chainColour = highlightBone ? 0xFFAFFF00u : 0xFFFFFF00u;
    // A vertex colour other than 0 or opaque white replaces the whole palette.
    if (vertexColour != 0 && vertexColour != 0xFFFFFFFFu) axes = firstAxes = highlight = chainColour = vertexColour;

    for (const BoneChain& chain : chains) {
        uint32_t c = chainColour;
        // A chain is highlighted through its first bone only; choosing a later bone of the chain
        // does not match.
        if (highlightBone && FindBone((chain.name + "_0").c_str()) == highlightBone) c = highlight;
        Vec3 previous{0, 0, 0};
        bool hasPrevious = false;
        // The suffixes tried run from 0 to count - 1, so a count of 3 looks for _0, _1 and _2. A
        // number that is not found is skipped, and the next bone is joined to the last one found.
        for (int32_t j = 0; j < chain.count; ++j) {
            CalBone* bone = FindBone((chain.name + "_" + std::to_string(j)).c_str());
            if (!bone) continue;
            Mat34 m;
            GetBoneMatrix(&m, bone);
            Vec3 p = m.pos;
            world.Transform(&p);
            // A bone is joined to the one drawn before it in its chain.
            if (j > 0 && hasPrevious) {
                DrawLine3D(p, previous, c);
                if (c == highlight) {
                    // A vertical segment would be parallel to (0, 1, 0) and leave the beam no
                    // sideways direction, so it gets a tilted up vector.
                    const Vec3 up = p.x == previous.x && p.z == previous.z ? Vec3{1, 1, 0} : Vec3{0, 1, 0};
                    DrawBeam(p, previous, up, c, 0.05f);
                }
            }
            const float size = j == 0 ? 0.26f : 0.16f;
            DrawAxes(p, m.rot, j == 0 ? firstAxes : axes, size, size, size);
            previous = p;
            hasPrevious = true;
        }
    }
}

// Appends one piece for each submesh that can be selected, in mesh and submesh order.
// RefreshFrameMesh later pairs pieces with submeshes by that order alone, so the two loops must
// keep skipping the same ones. The target comes back unchanged when it is null or rendering cannot
// begin.
MeshInstance* SkeletalModelInstance::ExportToFrameMesh(MeshInstance* target) {
    LibraryRenderer& renderer = model.Renderer();
    if (!target || !renderer.BeginRendering()) return target;
    verticesDirty = 1;
    for (int mesh = 0; mesh < renderer.MeshCount(); ++mesh) {
        for (int submesh = 0; submesh < renderer.SubmeshCount(mesh); ++submesh) {
            if (!renderer.SelectMeshSubmesh(mesh, submesh)) continue;
            SubMesh* piece = target->AppendSubMesh(renderer.VertexCount());
            renderer.GetVerticesNormalsAndTexCoords(piece->vertices, vertexColour);
            piece->SetIndices(renderer.GetFacesRaw(), renderer.FaceCount() * 3);
            if (TextureRef* material = SelectedMaterial(renderer)) {
                // The model keeps the texture reference; the piece's content flags follow its key.
                piece->material.Assign(*material, false);
                piece->ApplyMaterialFlags();
            }
        }
    }
    UpdateBox(false);
    verticesDirty = 0;
    renderer.EndRendering();
    return target;
}

// Writes the current pose into pieces made by ExportToFrameMesh, walking the list from first until
// the pieces or the submeshes run out. Indices and materials are not touched. If rendering cannot
// begin, the result only tells whether there was a first piece.
bool SkeletalModelInstance::RefreshFrameMesh(SubMesh* first, bool keepColors) {
    LibraryRenderer& renderer = model.Renderer();
    if (!renderer.BeginRendering()) return first != nullptr;
    SubMesh* piece = first;
    for (int mesh = 0; mesh < renderer.MeshCount() && piece; ++mesh) {
        for (int submesh = 0; submesh < renderer.SubmeshCount(mesh) && piece; ++submesh) {
            if (!renderer.SelectMeshSubmesh(mesh, submesh)) continue;
            // A piece too small for the submesh (not made from this model) is left as it is.
            const int32_t count = piece->vertexCount;
            if (renderer.VertexCount() <= count) {
                if (keepColors) {
                    if (frameMeshScratch.size() < static_cast<size_t>(count)) {
                        frameMeshScratch.resize(static_cast<size_t>(count));
                    }
                    // Fetching the vertices also writes vertexColour into them, so the old records
                    // are saved whole and their colours put back afterwards.
                    std::memcpy(frameMeshScratch.data(), piece->vertices,
                                static_cast<size_t>(count) * sizeof(SharedVertex));
                    renderer.GetVerticesNormalsAndTexCoords(piece->vertices, vertexColour);
                    for (int32_t i = 0; i < count; ++i) {
                        piece->vertices[i].colour = frameMeshScratch[static_cast<size_t>(i)].colour;
                    }
                } else {
                    renderer.GetVerticesNormalsAndTexCoords(piece->vertices, vertexColour);
                }
            }
            // Moves on even when the piece was too small, so that the following pieces stay paired
            // with their own submeshes.
            piece = piece->next;
        }
    }
    UpdateBox(false);
    renderer.EndRendering();
    return true;
}
