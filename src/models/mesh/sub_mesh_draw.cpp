// Drawing and vertex colouring of sub-mesh chains. Colours set for one draw (material state, colour
// list, software lights) change only the copy in the vertex buffer, so stored colours stay intact.

#include <algorithm>
#include <cstring>

#include "app/draw/light_manager.h"
#include "foundation/math/view_tests.h"
#include "models/mesh/material_state.h"
#include "models/mesh/sub_mesh.h"
#include "platform/render/render_device.h"

namespace {

// factor x 255, clamped to 0..255 and truncated.
uint8_t AlphaOf(float factor) {
    float alpha = factor * 255.0f;
    // The negated test also catches a factor that is not a number, which would otherwise reach the
    // cast, where its result is undefined. A factor of 0.5 gives 127.5 and so 127.
    if (!(alpha > 0.0f)) return 0;
    return alpha >= 255.0f ? 255 : static_cast<uint8_t>(alpha);
}

// Alpha is the top byte of the colour; the mask keeps the three colour bytes below it.
void SetAlphaByte(uint32_t& colour, uint8_t alpha) { colour = (colour & 0x00FFFFFFu) | uint32_t{alpha} << 24; }

void ReplaceColours(MeshVertex* v, int32_t count, uint32_t colour) {
    for (int32_t i = 0; i < count; ++i) v[i].colour = colour;
}

void ReplaceColours(ScreenVertex* v, int32_t count, uint32_t colour) {
    for (int32_t i = 0; i < count; ++i) v[i].colour = colour;
}

// Stored lighting of a chain: pieces never drawn are left alone; a non-zero colour list entry colours
// its whole piece; otherwise each vertex takes the callback's colour at the position and normal
// that locate gives. The list advances one entry per piece, skipped or not.
template <typename Locate>
void ColourPieces(SubMesh* first, const uint32_t* colourList, VertexColourFunction callback, void* user,
                  Locate locate) {
    int32_t place = 0;
    for (SubMesh* piece = first; piece; piece = piece->next, ++place) {
        if (piece->contentFlags == 0) continue;
        if (colourList && colourList[place]) {
            ReplaceColours(piece->vertices, piece->vertexCount, colourList[place]);
            continue;
        }
        for (int32_t i = 0; i < piece->vertexCount; ++i) {
            Vec3 position, normal;
            locate(*piece, i, &position, &normal);
            // The callback's value replaces the whole stored colour, alpha included, so an earlier
            // fade is lost here while the hidden flag stays as that fade left it.
            piece->vertices[i].colour = callback(position, normal, user);
        }
    }
}

}  // namespace

// Picks the best source for a vertex: the world copy when there is one, in which case world is
// ignored, or else the stored vertex carried through world. With neither, the stored values come
// back unchanged.
void SubMesh::VertexInWorld(int32_t i, const Mat34* world, Vec3* position, Vec3* normal) const {
    if (worldCopy) {
        *position = worldCopy[i].position;
        *normal = worldCopy[i].normal;
        return;
    }
    const MeshVertex& v = vertices[i];
    *position = {v.x, v.y, v.z};
    *normal = {v.nx, v.ny, v.nz};
    if (world) {
        world->Transform(position);
        world->TransformDirection(normal, *normal);
        // A matrix that scales would leave the normal longer or shorter than 1, so its length is
        // restored.
        Vec3Normalize(normal);
    }
}

// Each piece passes through the shared vertex buffer: its vertices are copied in, changed there
// and drawn from there. Colours are layered in order, later ones winning: stored colour, material
// colour, then either the colour list or the software lights.
void SubMesh::Render(int contentMask, int boxTest, const uint32_t* colourList, const LightManager* lights,
                     const Mat34* world) {
    RenderDevice* device = renderDevice;
    if (!device) return;
    // Passing a colour list switches the software lights off for the whole chain, even for pieces
    // whose entry is 0.
    const bool software = !colourList && lights && lights->selection.count > 0;
    ForEachLastFirst([&](SubMesh& piece, int32_t place) {
        if (piece.hidden || !(piece.contentFlags & contentMask)) return;
        // A piece without a valid box cannot be tested, so it is drawn.
        if (boxTest == 1 && piece.boxValid && !device->IsBoxVisible(piece.boxMin, piece.boxMax, 0)) return;
        int start = 0;
        // The lock reports in start where this piece's vertices begin in the buffer; the draw call
        // below needs the same number.
        auto* out = static_cast<MeshVertex*>(device->LockVertexBuffer(sharedVertexBuffer, &start, piece.vertexCount));
        if (!out) return;
        const int32_t n = piece.vertexCount;
        std::memcpy(out, piece.vertices, static_cast<size_t>(n) * sizeof(MeshVertex));
        // A geometry-only pass leaves texture, culling and colours alone, and draws with the
        // stored colours and whatever texture is bound already.
        if (!(contentMask & kRenderGeometryOnly)) {
            if (const MaterialState* state = piece.materialState) {
                // The state holds the running scroll total, so it is added to the fresh copy at
                // every draw; added to the stored vertices it would pile up.
                if (const float* offset = state->uvOffsets.get()) {
                    for (int32_t i = 0; i < n; ++i) {
                        if (offset[0] != 0.0f) out[i].u += offset[0];
                        if (offset[1] != 0.0f) out[i].v += offset[1];
                    }
                }
                if (state->colour) ReplaceColours(out, n, state->colour);
                // A layer texture takes precedence over the texture the material state currently
                // shows.
                BindTexture(&piece.material, piece.renderKey, piece.layerTexture ? piece.layerTexture : state->currentTexture);
            } else {
                BindTexture(&piece.material, piece.renderKey, piece.layerTexture);
            }
            if (contentMask & kRenderNoCulling) SetCulling(true);
            if (colourList) {
                if (colourList[place]) ReplaceColours(out, n, colourList[place]);
            } else if (software) {
                for (int32_t i = 0; i < n; ++i) {
                    Vec3 position, normal;
                    piece.VertexInWorld(i, world, &position, &normal);
                    // The lights are handed the colour already in the buffer, so a material colour
                    // set above is their starting value.
                    out[i].colour = lights->LightTerrainVertices(position, normal, out[i].colour);
                }
            }
        }
        // The buffer must be unlocked before the device can draw from it.
        device->UnlockVertexBuffer(sharedVertexBuffer);
        device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, sharedVertexBuffer, start, n, piece.indices,
                                       piece.indexCount);
    });
}

// Draws the chain as a flat map: world x and z become screen x and y, and height becomes depth, 0
// at topY and 1 at bottomY. No box test is made.
void SubMesh::RenderTopView(int contentMask, float originX, float originZ, float topY, float bottomY, float scale,
                            uint32_t colour, const Mat34* world) {
    RenderDevice* device = renderDevice;
    if (!device) return;
    // A band of no height would divide by zero: everything then lies at the top.
    const float depthScale = topY != bottomY ? 1.0f / (topY - bottomY) : 0.0f;
    ForEachLastFirst([&](SubMesh& piece, int32_t) {
        if (piece.hidden || !(piece.contentFlags & contentMask)) return;
        int start = 0;
        auto* out = static_cast<ScreenVertex*>(device->LockVertexBuffer(screenVertexBuffer, &start, piece.vertexCount));
        if (!out) return;
        const int32_t n = piece.vertexCount;
        for (int32_t i = 0; i < n; ++i) {
            const MeshVertex& v = piece.vertices[i];
            // The position is chosen as in VertexInWorld: the world copy first, then the stored
            // vertex through world if given.
            Vec3 p = piece.worldCopy ? piece.worldCopy[i].position : Vec3{v.x, v.y, v.z};
            if (!piece.worldCopy && world) world->Transform(&p);
            // With topY 100 and bottomY 0, a height of 75 gets depth (100 - 75) x 0.01 = 0.25.
            // Heights outside the band are not clamped: 120 gives -0.2.
            out[i] = {scale * (p.x - originX), scale * (p.z - originZ), (topY - p.y) * depthScale, 1.0f, v.colour,
                      v.u, v.v};
        }
        // A non-zero colour argument overrules the material's colour, which is why the test below
        // checks it again.
        if (colour) ReplaceColours(out, n, colour);
        if (const MaterialState* state = piece.materialState) {
            if (!colour && state->colour) ReplaceColours(out, n, state->colour);
            BindTexture(&piece.material, piece.renderKey, piece.layerTexture ? piece.layerTexture : state->currentTexture);
        } else {
            BindTexture(&piece.material, piece.renderKey, piece.layerTexture);
        }
        if (contentMask & kRenderNoCulling) SetCulling(true);
        device->UnlockVertexBuffer(screenVertexBuffer);
        device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, screenVertexBuffer, start, n, piece.indices,
                                       piece.indexCount);
    });
}

void SubMesh::ComputeColours(const Mat34& world, VertexColourFunction callback, void* user,
                             const uint32_t* colourList) {
    ColourPieces(this, colourList, callback, user, [&](const SubMesh& piece, int32_t i, Vec3* p, Vec3* n) {
        piece.VertexInWorld(i, &world, p, n);
    });
}

// Unlike ComputeColours, this hands the callback the stored local position and normal, even for a
// piece that has a world copy.
void SubMesh::ColourVertices(VertexColourFunction callback, void* user, const uint32_t* colourList) {
    ColourPieces(this, colourList, callback, user, [](const SubMesh& piece, int32_t i, Vec3* p, Vec3* n) {
        const MeshVertex& v = piece.vertices[i];
        *p = {v.x, v.y, v.z};
        *n = {v.nx, v.ny, v.nz};
    });
}

// Writes into the stored colours, unlike the lighting in Render. The lights receive the colour
// already stored, so a second call starts from the result of the first; colour the chain anew
// before lighting it again.
void SubMesh::LightVertices(const LightManager* lights) {
    if (!lights || lights->selection.count == 0) return;
    for (SubMesh* piece = this; piece; piece = piece->next) {
        if (piece->contentFlags == 0) continue;
        for (int32_t i = 0; i < piece->vertexCount; ++i) {
            Vec3 position, normal;
            piece->VertexInWorld(i, nullptr, &position, &normal);
            piece->vertices[i].colour = lights->LightTerrainVertices(position, normal, piece->vertices[i].colour);
        }
    }
}

void SubMesh::SetPieceAlpha(uint8_t alpha) {
    if (contentFlags == 0) return;
    for (int32_t i = 0; i < vertexCount; ++i) SetAlphaByte(vertices[i].colour, alpha);
    // The flag follows the alpha both ways: 0 makes the render methods skip the piece, and any
    // other value brings it back.
    hidden = alpha == 0;
}

// Because AlphaOf truncates, a small factor can hide the chain outright: 0.003 gives 0.765 and so
// alpha 0.
void SubMesh::SetAlpha(float factor) {
    uint8_t alpha = AlphaOf(factor);
    for (SubMesh* piece = this; piece; piece = piece->next) piece->SetPieceAlpha(alpha);
}

void SubMesh::ResetAlpha() {
    for (SubMesh* piece = this; piece; piece = piece->next) piece->SetPieceAlpha(255);
}

// Vertices up to fromY stay opaque, those from toY upwards get the full fade, and those between
// are blended by height. The box limits must enclose the heights used below, since they alone
// decide the two shortcuts.
void SubMesh::FadePiece(float fromY, float toY, float fade, float boxLow, float boxHigh, const Mat34* world) {
    if (contentFlags == 0) return;
    // A fade of 0.75 leaves 0.25 x 255 = 63.75, so alpha 63; a fade of 1 leaves 0.
    const uint8_t faded = AlphaOf(1.0f - fade);
    if (boxLow > toY) return SetPieceAlpha(faded);
    if (boxHigh < fromY) return SetPieceAlpha(255);
    bool anyShown = false;
    for (int32_t i = 0; i < vertexCount; ++i) {
        const MeshVertex& v = vertices[i];
        float y;
        // Only the height matters, so just the y row of the matrix is worked out. Here world takes
        // precedence over the world copy, the reverse of VertexInWorld.
        if (world)
            y = world->rot.m[3] * v.x + world->rot.m[4] * v.y + world->rot.m[5] * v.z + world->pos.y;
        else
            y = worldCopy ? worldCopy[i].position.y : v.y;
        uint8_t alpha;
        // With fromY 10, toY 20 and fade 1, a height of 15 gives 1 - 5 / 10 = 0.5, so alpha 127.
        // When fromY equals toY, one of the first two tests takes every height, so the division by
        // zero is never reached.
        if (y <= fromY) alpha = 255;
        else if (y >= toY) alpha = faded;
        else alpha = AlphaOf(1.0f - fade * (y - fromY) / (toY - fromY));
        SetAlphaByte(vertices[i].colour, alpha);
        anyShown = anyShown || alpha != 0;
    }
    // Across the band no one alpha hides the piece. One that an earlier fade hid and that now
    // shows a vertex is drawn again: left hidden it would stay away, partly visible, until the fade
    // ends.
    if (anyShown) hidden = 0;
}

// Passing no matrix makes FadePiece read heights from the world copy, so the world box must belong
// to that same copy.
void SubMesh::FadeByWorldHeight(float fromY, float toY, float fade) {
    for (SubMesh* piece = this; piece; piece = piece->next)
        piece->FadePiece(fromY, toY, fade, piece->worldBoxMin.y, piece->worldBoxMax.y, nullptr);
}

void SubMesh::FadeByHeight(const Mat34& world, float fromY, float toY, float fade) {
    for (SubMesh* piece = this; piece; piece = piece->next) {
        // The height range comes from the local box, so a missing box is computed first.
        if (!piece->boxValid) piece->ComputeBox();
        float low = 0.0f, high = 0.0f;
        TransformedHeightRange(piece->boxMin, piece->boxMax, world, &low, &high);
        piece->FadePiece(fromY, toY, fade, low, high, &world);
    }
}

// Lines start at the stored positions with no matrix or world copy applied, and hidden pieces are
// drawn too.
void SubMesh::DrawNormals(float length, uint32_t colour) {
    for (SubMesh* piece = this; piece; piece = piece->next) {
        for (int32_t i = 0; i < piece->vertexCount; ++i) {
            const MeshVertex& v = piece->vertices[i];
            DrawLine3D(Vec3{v.x, v.y, v.z}, Vec3{v.x + length * v.nx, v.y + length * v.ny, v.z + length * v.nz},
                       colour);
        }
    }
}
