/*
 * Fits a shared tile mesh to one terrain cell by rewriting the positions and normals of a private
 * copy, then sets the texture of its parts. Place binds model and mesh, fills partTextures and
 * ends in Bend, which sets the centre, lets CopyMesh rebuild the copy if its pieces no longer
 * match, moves the vertices and projects textures. Texture and atlas methods work on that copy, so
 * they need a placed tile. Pieces, parts and partTextures share one index, the mesh's place in
 * file order. The model's u range, measured in Place, is what SetAtlasSlot later scales by.
 */
#include "world/terrain/tile_instance.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/textures/texture_manager.h"
#include "foundation/math/quaternion.h"
#include "models/mesh/mesh_instance.h"
#include "models/mesh/mesh_model.h"
#include "models/mesh/mesh_model_cache.h"
#include "world/terrain/terrain_model_library.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/terrain/terrain_vertex.h"

namespace {

// The shared mesh's own u of vertex i, 0 for a mesh without texture coordinates.
float OwnU(const Mesh& part, int32_t i) {
    return part.HasUvSet0() ? part.uvSets[0][static_cast<size_t>(i) * 2] : 0.0f;
}

// Zero stays zero: a normal (0.6, 0.8, 0) on an x edge has no z to follow, so it loses its slope
// and becomes straight up.
float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// The meshes of a model in file order: part i of a tile model is the file's i-th mesh, while the
// loaded chain runs the other way.
std::vector<Mesh*> PartsOf(const MeshModel* model) {
    std::vector<Mesh*> parts;
    // Inserting at the front reverses the chain: C, B, A becomes A, B, C. A null model gives an
    // empty list, so loops over the parts simply do not run.
    if (model)
        for (Mesh* m = model->meshes; m; m = m->next) parts.insert(parts.begin(), m);
    return parts;
}

// Atlas references go back to the library of the model's type; a null model, or one without type
// or library, falls back to the global library.
TerrainModelLibrary& LibraryOf(const TileModel* model) {
    return model && model->type && model->type->library ? *model->type->library : terrainModelLibrary;
}

}  // namespace

void TileInstance::Place(TileModel* tileModel, int32_t quarterTurns, const Vec3 points[4], const Vec3 normals[4],
                         TerrainRect* cell) {
    // The new mesh is taken before the old one goes back, so placing the same model again does not
    // load it again.
    MeshModel* next = tileModel ? meshModelCache.Get(tileModel->path.c_str()) : nullptr;
    // Must run while model still names the old tile model, because leaving the atlas looks up the
    // library through it.
    Release();
    model = tileModel;
    mesh = next;
    // With a null model or no mesh from the cache the tile stays empty: no copy and no part
    // textures, which the other methods test for before they touch a piece.
    if (!mesh) return;
    // This edits the mesh held by the cache, so every tile using it sees the change. It has to
    // come before Bend, which reads these normals.
    if (mesh->edgeNormalFlag) FixTileEdgeNormals(mesh);

    // Computed once per model and kept in the library entry; a range of zero width is computed again,
    // which finds the same.
    if (model->uMin == model->uMax) {
        bool first = true;
        const std::vector<Mesh*> parts = PartsOf(mesh);
        for (int32_t part = 0; part < static_cast<int32_t>(parts.size()); ++part) {
            // Only parts showing the model's own texture count, since they are the ones
            // SetAtlasSlot squeezes into a slot. Without such a part the range is left as it was.
            if (model->PartMode(part) != kTilePartModelTexture) continue;
            const Mesh* m = parts[static_cast<size_t>(part)];
            for (int32_t i = 0; i < m->vertexCount; ++i) {
                const float u = OwnU(*m, i);
                model->uMin = first ? u : std::min(model->uMin, u);
                model->uMax = first ? u : std::max(model->uMax, u);
                first = false;
            }
        }
    }

    // Sized before Bend runs, because ProjectPartTextures looks up each part's entry here. A null
    // entry makes the part follow the cell's first texture layer.
    partTextures.assign(static_cast<size_t>(mesh->meshCount), nullptr);
    if (cell) {
        for (int32_t part = 0; part < mesh->meshCount; ++part) {
            const int16_t mode = model->PartMode(part);
            if (mode < 1 || mode >= kTilePartTerrainTexture) continue;
            // The turn found is not kept: ProjectPartTextures asks for the rectangle of a part's
            // own texture with turn 0.
            uint8_t foundRotation = 0;
            partTextures[static_cast<size_t>(part)] =
                terrainTextureLibrary.FindByCorners(mode, 1, 1, 1, 1, &foundRotation, nullptr, 0, 0);
        }
    }
    // BuildPlacementMatrix reads the rotation from the member, so it is stored before Bend.
    rotation = static_cast<int8_t>(quarterTurns);
    centre = {0, 0, 0};
    Bend(points, normals, cell);
}

// Builds the axes by cross products from the turned forward vector. With rotation 0 forward is (0,
// 0, 1), right becomes (1, 0, 0) and up (0, 1, 0), which leaves a plain scaling.
void TileInstance::BuildPlacementMatrix(Mat34* out) const {
    Vec3 forward;
    RotateAroundY(&forward, Vec3{0, 0, 1}, -90.0f * static_cast<float>(rotation), Vec3{0, 0, 0});
    Vec3Normalize(&forward);
    Vec3 right;
    Vec3Cross(&right, Vec3{0, 1, 0}, forward);
    Vec3Normalize(&right);
    Vec3 up;
    Vec3Cross(&up, forward, right);
    const float scale = kTerrainCellSize * (mesh ? mesh->modelScale : 1.0f);
    const Vec3 columns[3] = {right, up, forward};
    for (int c = 0; c < 3; ++c) {
        // The axes are the columns of a matrix stored row by row, so each one is spread over
        // elements c, 3 + c and 6 + c.
        out->rot.m[c] = columns[c].x * scale;
        out->rot.m[3 + c] = columns[c].y * scale;
        out->rot.m[6 + c] = columns[c].z * scale;
    }
    // The height stays 0 here; Bend adds a separate lift to each vertex instead.
    out->pos = {centre.x, 0, centre.z};
}

void TileInstance::CopyMesh() {
    // A copy whose pieces still match the mesh keeps its textures and texture coordinates (atlas
    // slots, alternates, projections): only positions and normals are written again.
    const std::vector<Mesh*> parts = PartsOf(mesh);
    bool matches = bent && bent->First();
    const SubMesh* piece = matches ? bent->First() : nullptr;
    // Runs one step past the last part to catch surplus pieces: with two parts and three pieces, k
    // = 2 still finds a piece and the copy is rebuilt. Only the piece count and vertex counts are
    // compared.
    for (size_t k = 0; matches && k <= parts.size(); ++k, piece = piece ? piece->next : nullptr) {
        if (k == parts.size())
            matches = piece == nullptr;
        else
            matches = piece && piece->vertexCount == parts[k]->vertexCount;
    }
    if (matches) return;

    // Pieces in part order, which is the reverse of the model's own copies.
    delete bent;
    bent = new MeshInstance;
    for (const Mesh* m : parts) {
        SubMesh* copy = bent->AppendSubMesh(m->vertexCount);
        const bool coloured = m->colours.size() >= static_cast<size_t>(m->vertexCount);
        for (int32_t i = 0; i < m->vertexCount; ++i) {
            const auto k = static_cast<size_t>(i);
            // Position and normal are placeholders that Bend overwrites right after. The v axis is
            // flipped, so a stored 0.25 becomes 0.75, and a mesh with too few colours gets opaque
            // white.
            copy->vertices[i] = {0, 0, 0, 0, 1, 0, coloured ? m->colours[k] : 0xFFFFFFFFu, OwnU(*m, i),
                                 m->HasUvSet0() ? 1.0f - m->uvSets[0][k * 2 + 1] : 0.0f};
        }
        copy->SetIndices(m->indices.data(), m->indexCount);
        copy->SetMaterial(m->material);
    }
    bent->RefreshContentFlags(true);
}

void TileInstance::Bend(const Vec3 points[4], const Vec3 normals[4], TerrainRect* cell) {
    centre = {(points[0].x + points[1].x + points[2].x + points[3].x) * 0.25f,
              (points[0].y + points[1].y + points[2].y + points[3].y) * 0.25f,
              (points[0].z + points[1].z + points[2].z + points[3].z) * 0.25f};
    // The bounds grow from the centre, so they always contain it, and a tile without a mesh keeps
    // a box of a single point.
    boundsMin = boundsMax = centre;
    if (!mesh) return;

    Mat34 placement;
    // Needs the centre computed above, which supplies the x and z of the placement.
    BuildPlacementMatrix(&placement);
    const float width = std::fabs(points[1].x - points[0].x);
    const float depth = std::fabs(points[2].z - points[1].z);
    const float low = std::min({points[0].y, points[1].y, points[2].y, points[3].y});
    CopyMesh();

    const std::vector<Mesh*> parts = PartsOf(mesh);
    SubMesh* piece = bent->First();
    for (size_t k = 0; k < parts.size() && piece; ++k, piece = piece->next) {
        const Mesh* m = parts[k];
        for (int32_t i = 0; i < piece->vertexCount; ++i) {
            // Reads the shared mesh and not the bent copy, so bending again starts from the flat
            // shape and does not add up.
            Vec3 p = m->Position(i);
            placement.Transform(&p);
            // Degenerate corners (no width or depth) put every vertex on the first corner's side.
            const float fx = width > 0 ? std::fabs(p.x - points[0].x) / width : 0.0f;
            const float fz = depth > 0 ? std::fabs(points[2].z - p.z) / depth : 0.0f;
            float w[4] = {fz * (1 - fx), fz * fx, (1 - fz) * fx, (1 - fz) * (1 - fx)};
            // The four products add up to 1 by construction, so the division only takes out
            // rounding error.
            const float sum = w[0] + w[1] + w[2] + w[3];
            if (sum != 0)
                for (float& weight : w) weight /= sum;

            Vec3 n;
            // The matrix also scales, so the direction has to be normalised before it is turned.
            placement.TransformDirection(&n, m->normals[static_cast<size_t>(i)]);
            Vec3Normalize(&n);
            Vec3 blended = {0, 0, 0};
            float lift = low;
            for (int c = 0; c < 4; ++c) {
                blended.x += w[c] * normals[c].x;
                blended.y += w[c] * normals[c].y;
                blended.z += w[c] * normals[c].z;
                lift += w[c] * (points[c].y - low);
            }
            Vec3Normalize(&blended);
            Quat turn;
            // The rotation that carries straight up onto the blended corner normal tilts the
            // model's normal by the same amount; on level ground it changes nothing.
            QuatFromTo(&turn, Vec3{0, 1, 0}, blended);
            QuatRotateVector(turn, &n);
            Vec3Normalize(&n);
            // The lift is added to the model's own height, so a tall piece keeps its shape above
            // the ground.
            p.y += lift;

            MeshVertex& v = piece->vertices[i];
            v.x = p.x, v.y = p.y, v.z = p.z;
            v.nx = n.x, v.ny = n.y, v.nz = n.z;
        }
        piece->ComputeBox();
        // An empty piece has no extent to contribute, so its box is kept out of the bounds.
        if (piece->vertexCount == 0) continue;
        boundsMin = {std::min(boundsMin.x, piece->boxMin.x), std::min(boundsMin.y, piece->boxMin.y),
                     std::min(boundsMin.z, piece->boxMin.z)};
        boundsMax = {std::max(boundsMax.x, piece->boxMax.x), std::max(boundsMax.y, piece->boxMax.y),
                     std::max(boundsMax.z, piece->boxMax.z)};
    }
    bent->ComputeBox();
    // Comes last because the projection reads the world x and z just written.
    ProjectPartTextures(cell, false);
}

void TileInstance::FixTileEdgeNormals(MeshModel* shared) {
    if (!shared || !shared->meshes) return;
    bool first = true;
    float xMin = 0, xMax = 0, zMin = 0, zMax = 0;
    // The extent is taken over all meshes together, so an edge means the edge of the whole tile
    // and not of a single part.
    for (const Mesh* m = shared->meshes; m; m = m->next) {
        for (int32_t i = 0; i < m->vertexCount; ++i) {
            const Vec3& p = m->Position(i);
            xMin = first ? p.x : std::min(xMin, p.x);
            xMax = first ? p.x : std::max(xMax, p.x);
            zMin = first ? p.z : std::min(zMin, p.z);
            zMax = first ? p.z : std::max(zMax, p.z);
            first = false;
        }
    }
    // An extent of 1 gives a band of 0.025. The comparisons below are strict, so a mesh flat along
    // one axis has a band of 0 and no edge vertices on that axis.
    const float xBand = (xMax - xMin) / 40.0f, zBand = (zMax - zMin) / 40.0f;
    for (Mesh* m = shared->meshes; m; m = m->next) {
        for (int32_t i = 0; i < m->vertexCount; ++i) {
            const Vec3& p = m->Position(i);
            const bool xEdge = std::fabs(p.x - xMin) < xBand || std::fabs(p.x - xMax) < xBand;
            const bool zEdge = std::fabs(p.z - zMin) < zBand || std::fabs(p.z - zMax) < zBand;
            if (!xEdge && !zEdge) continue;
            Vec3& n = m->normals[static_cast<size_t>(i)];
            // Only the slope across the edge stays, so both sides of a seam share the same normal.
            const float horizontal = std::sqrt(n.x * n.x + n.z * n.z);
            // At a corner two seams meet, so only straight up suits both. On an x edge the full
            // steepness moves into z: (0.6, 0.64, 0.48) has a horizontal length of 0.768 and
            // becomes (0, 0.64, 0.768).
            if (xEdge && zEdge)
                n = {0, 1, 0};
            else if (xEdge)
                n = {0, n.y, Sign(n.z) * horizontal};
            else
                n = {Sign(n.x) * horizontal, n.y, 0};
            Vec3Normalize(&n);
        }
    }
}

void TileInstance::ProjectPartTextures(TerrainRect* cell, bool onlyFollowing) {
    if (!model || !model->hasOptions || !bent) return;
    // The low corner of the cell, from which the projection measures.
    const float x0 = centre.x - kTerrainCellSize / 2, z0 = centre.z - kTerrainCellSize / 2;
    int32_t part = 0;
    for (SubMesh* piece = bent->First(); piece; piece = piece->next, ++part) {
        if (model->PartMode(part) <= 0) continue;
        TileTexture* own = part < PartCount() ? partTextures[static_cast<size_t>(part)] : nullptr;
        if (onlyFollowing && own) continue;

        // These defaults stand when there is no cell, or when neither the part nor the cell's
        // first layer has a texture; the piece then gets a null texture.
        float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
        bool exchange = false;
        Texture* texture = nullptr;
        if (cell && own) {
            texture = own->texture;
            own->UVRect(0, cell->column, cell->row, &u0, &u1, &v0, &v1);
        } else if (cell && cell->layers[0]) {
            const TileTexture* terrain = cell->layers[0];
            const int32_t turns = cell->layerRotation[0];
            texture = terrain->texture;
            if (terrain->IsGrid()) {
                terrain->UVRectOfCellByte(turns, cell->gridCell, &u0, &u1, &v0, &v1);
                // For a grid texture an odd quarter turn swaps the axes, so u then runs along z
                // and v along x.
                exchange = (turns & 1) != 0;
            } else {
                terrain->UVRect(turns, cell->column, cell->row, &u0, &u1, &v0, &v1);
            }
        }
        piece->material.SetTexture(texture, false);
        for (int32_t i = 0; i < piece->vertexCount; ++i) {
            MeshVertex& v = piece->vertices[i];
            // Both run from 0 to 1 across the cell. A vertex a quarter of the way along x, with u0
            // = 0.5 and u1 = 1, gets u = 0.25 * 0.5 + 0.5 = 0.625.
            const float a = (v.x - x0) / kTerrainCellSize, b = (v.z - z0) / kTerrainCellSize;
            v.u = (exchange ? b : a) * (u1 - u0) + u0;
            v.v = (exchange ? a : b) * (v1 - v0) + v0;
        }
    }
}

void TileInstance::ApplyTextureSet(int32_t typeNumber, bool force) {
    if (!model || !mesh || !bent) return;
    if (atlas && !force) return;
    bool anyModelTexture = false;
    for (int32_t part = 0; part < mesh->meshCount; ++part)
        anyModelTexture = anyModelTexture || model->PartMode(part) == kTilePartModelTexture;
    // Leaves before the lookup below, so no alternate is fetched that no part would show.
    if (!anyModelTexture) return;

    // The lookup hands over a reference, which is given back at the end once the pieces have been
    // set.
    Texture* alternate = model->FindAlternateTexture(static_cast<uint8_t>(typeNumber));
    const std::vector<Mesh*> parts = PartsOf(mesh);
    SubMesh* piece = bent->First();
    for (int32_t part = 0; part < static_cast<int32_t>(parts.size()) && piece; piece = piece->next, ++part) {
        const Mesh* m = parts[static_cast<size_t>(part)];
        if (model->PartMode(part) != kTilePartModelTexture) continue;
        // The atlas squeezed u into one slot, so the model's own u is restored. LeaveAtlas clears
        // the pointer tested here and therefore waits until after the loop.
        if (atlas)
            for (int32_t i = 0; i < piece->vertexCount && i < m->vertexCount; ++i) piece->vertices[i].u = OwnU(*m, i);
        if (alternate)
            piece->material.SetTexture(alternate, true);
        else
            piece->material.SetTexture(m->material.texture, false);
    }
    if (atlas) LeaveAtlas();
    if (alternate) textureManager.ReleaseTexture(alternate);
}

void TileInstance::SetAtlasSlot(TileAtlas* newAtlas, int32_t slot) {
    const bool usable = newAtlas && slot >= 0 && slot < newAtlas->slots && model && mesh && bent;
    // Taken before the old atlas is left: setting the atlas the tile already holds must not free it.
    if (usable) ++newAtlas->refs;
    LeaveAtlas();
    if (!usable) return;

    const float slots = static_cast<float>(newAtlas->slots);
    const float range = model->uMax - model->uMin;
    bool changed = false;
    const std::vector<Mesh*> parts = PartsOf(mesh);
    SubMesh* piece = bent->First();
    for (int32_t part = 0; part < static_cast<int32_t>(parts.size()) && piece; piece = piece->next, ++part) {
        const Mesh* m = parts[static_cast<size_t>(part)];
        if (model->PartMode(part) != kTilePartModelTexture) continue;
        piece->material.SetTexture(newAtlas->texture, false);
        for (int32_t i = 0; i < piece->vertexCount && i < m->vertexCount; ++i) {
            // A model whose u range has no width maps onto the slot's left edge.
            const float t = range != 0 ? (OwnU(*m, i) - model->uMin) / range : 0.0f;
            // With 4 slots, slot 2 and a u halfway through the range, this gives 0.5 * 0.25 + 0.5
            // = 0.625. It starts from the mesh's own u, so moving between slots does not shrink it
            // further.
            piece->vertices[i].u = t * (1.0f / slots) + static_cast<float>(slot) / slots;
        }
        changed = true;
    }
    if (changed) {
        atlas = newAtlas;
        atlasSlot = static_cast<uint8_t>(slot);
    } else {
        // No part took the atlas, so the reference counted at the top goes back.
        LibraryOf(model).ReleaseAtlas(newAtlas);
    }
}

// Gives back the reference and clears the slot only. The pieces keep their texture and u, which
// ApplyTextureSet rewrites itself before calling this.
void TileInstance::LeaveAtlas() {
    if (!atlas) return;
    LibraryOf(model).ReleaseAtlas(atlas);
    atlas = nullptr;
    atlasSlot = 0;
}

void TileInstance::NextPartTextures(Texture* defaultTexture) { StepPartTextures(defaultTexture, 1); }
void TileInstance::PreviousPartTextures(Texture* defaultTexture) { StepPartTextures(defaultTexture, -1); }

// Changes textures only; the projected coordinates stay. A part's new variant is stored in
// partTextures, so the next step continues from it.
void TileInstance::StepPartTextures(Texture* defaultTexture, int32_t step) {
    if (!model || !bent) return;
    int32_t part = 0;
    for (SubMesh* piece = bent->First(); piece; piece = piece->next, ++part) {
        if (model->PartMode(part) <= 0) continue;
        TileTexture* own = part < PartCount() ? partTextures[static_cast<size_t>(part)] : nullptr;
        if (!own) {
            piece->material.SetTexture(defaultTexture, false);
            continue;
        }
        TileTexture* variant =
            step > 0 ? terrainTextureLibrary.NextVariant(own) : terrainTextureLibrary.PreviousVariant(own);
        // An entry the library no longer holds has no neighbours: the part keeps it.
        if (variant) own = partTextures[static_cast<size_t>(part)] = variant;
        piece->material.SetTexture(own->texture, false);
    }
}

bool TileInstance::RayPick(const Vec3& from, const Vec3& to, Vec3* hit, float* bestDistanceSquared) const {
    // Returns before the test when there is nothing to hit, leaving hit and bestDistanceSquared
    // untouched.
    if (!bent || !bent->First()) return false;
    SubMesh* first = bent;
    return first->SegmentTest(from, to, hit, bestDistanceSquared, 0, true, nullptr) != nullptr;
}

void TileInstance::Release() {
    // First, while model still leads to the library that takes the atlas reference back.
    LeaveAtlas();
    delete bent;
    // Cleared so that a second Release, such as the destructor's, does not free the copy again.
    bent = nullptr;
    partTextures.clear();
    meshModelCache.Release(mesh);
    mesh = nullptr;
}
