// Drawing of the terrain rects: ground, texture layers, the depth tint under water, the water
// surface, the editor overlays and the top-down map image. The ground keeps its vertices in the
// location's ground store and draws in batches of rects that share a texture; everything else draws
// at once through the shared dynamic vertex buffers. The caller sets render states, the world matrix
// and the water textures before each pass.

#include <algorithm>
#include <cmath>

#include "app/shell/device_surfaces.h"
#include "app/shell/frame_loop.h"
#include "app/draw/light_manager.h"
#include "app/shell/shell_state.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/draw/debug_draw.h"
#include "foundation/draw/texture_ref.h"
#include "models/mesh/mesh_instance.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "world/location/location.h"
#include "world/terrain/terrain_ground_store.h"
#include "world/terrain/terrain_node.h"
#include "world/terrain/terrain_texture_library.h"
#include "world/terrain/tile_instance.h"

namespace {

// This and kWaterRgb leave the top byte at zero, because AlphaColour ORs the alpha into it. The
// two constants named Colour carry their own alpha there.
constexpr uint32_t kDepthTintRgb = 0x28424D;
constexpr uint32_t kMirroredWaterColour = 0xB2AAD6EF;
constexpr uint32_t kWaterRgb = 0x081818;
constexpr uint32_t kMapWaterColour = 0x9928424D;
// Raises overlay lines and quads off the ground they trace, so that they don't share its depth and
// flicker through it.
constexpr float kOverlayLift = 0.5f;
// Two triangles over corners numbered around the quad, both sharing the diagonal from 0 to 2.
constexpr uint16_t kQuadList[6] = {2, 1, 0, 3, 2, 0};
// Row-ordered points of each quarter's quad.
constexpr int kQuarterQuads[4][4] = {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 7, 6}, {4, 5, 8, 7}};

// One vertex of sharedVertexBuffer2 (format 0x252, 44 bytes): the water texture's pair, then the
// reflection's.
struct WaterVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u0, v0, u1, v1;
};
// The vertices are written straight into the locked buffer, so padding or a new field would shift
// every vertex after the first.
static_assert(sizeof(WaterVertex) == 44);

void SetStageTexture(const Texture* texture) {
    if (renderDevice) renderDevice->SetTexture(0, texture ? texture->handle : 0);
}

void SetLayerTexture(const TileTexture* layer) { SetStageTexture(layer ? layer->texture : nullptr); }

// Clamps alpha to 0..1 and truncates it to a byte: 0.5 gives 127, or 0x7F in the top byte. The rgb
// argument must have its top byte clear, since the two are ORed.
uint32_t AlphaColour(float alpha, uint32_t rgb) {
    const float a = std::clamp(alpha, 0.0f, 1.0f);  // NaN stays out of the conversion below
    return (static_cast<uint32_t>(a == a ? a * 255.0f : 0.0f) << 24) | rgb;
}

// The tint of a point at height y under water: transparent at waterLevel - waterTintOffset,
// 0.985 opaque one tint depth lower and below.
uint32_t DepthTint(const Location& location, float y) {
    const float depth = location.waterTintDepth;
    // Written as a negated test so that NaN is caught along with zero and negative depths. All of
    // them give a fully transparent tint instead of a division by zero below.
    if (!(depth > 0.0f)) return AlphaColour(0.0f, kDepthTintRgb);
    const float r = location.waterLevel - location.waterTintOffset;
    // With waterLevel 100, offset 10 and depth 50, r is 90. A point at 65 lies 25 below it and
    // gets alpha 0.4925, byte 125; from 40 downward it stays at 0.985, byte 251.
    return AlphaColour(0.985f / depth * std::max(0.0f, std::min(r - y, depth)), kDepthTintRgb);
}

Vec3 Lifted(const Vec3& p) { return Vec3{p.x, p.y + kOverlayLift, p.z}; }

void DrawLifted(const Vec3& a, const Vec3& b, uint32_t colour) { DrawLine3D(Lifted(a), Lifted(b), colour); }

const float* PlainQuadPairs() { return &tileUVQuadPlain[0].u; }

// The outermost Render call of the tree draws the ground batch the rects left queued, so that the
// pass is on the device when the call returns.
class RenderCall {
public:
    // The counter is shared by branches and rects, so nested Render calls only raise and lower it.
    // A rect rendered on its own is the outermost call and flushes for itself.
    RenderCall() { ++depth_; }
    ~RenderCall() {
        if (--depth_ == 0) TerrainGroundStore::FlushPending();
    }
    // A copy would lower the counter without having raised it, and the flush would then come too
    // early or not at all.
    RenderCall(const RenderCall&) = delete;
    RenderCall& operator=(const RenderCall&) = delete;

private:
    static inline int depth_ = 0;
};

}  // namespace

// ---- the tree ----

void TerrainBranch::Render(int flags) {
    // The visibility found here is what the children rely on: a hidden branch returns before its
    // subtree is visited or the call counter is touched.
    if (!CurrentVisibility()) return;
    const RenderCall call;
    for (TerrainNode* child : children)
        if (child) child->Render(flags);
}

void TerrainBranch::RenderOverlay(int flags) {
    if (!CurrentVisibility() || flags == 0) return;
    for (TerrainNode* child : children)
        if (child) child->RenderOverlay(flags);
}

// Adds to the caller's totals and never resets them, so the caller zeroes both before the first
// call.
void TerrainBranch::CountGeometry(int32_t& vertexCount, int32_t& triangleCount) {
    if (!CurrentVisibility()) return;
    for (TerrainNode* child : children)
        if (child) child->CountGeometry(vertexCount, triangleCount);
}

// ---- the rect ----

void TerrainRect::DrawCell(const Vec3 points[9], const uint32_t cellColours[9], const TileUV uvs[9]) const {
    // Takes nine points in row order, three to a row, and draws them as eight triangles (24
    // indices). The texture must be bound already. If the buffer can't be locked, the cell is left
    // out for this frame.
    int start = 0;
    SharedVertex* v = LockSharedVertices(9, &start);
    if (!v) return;
    for (int k = 0; k < 9; ++k) {
        SetVertex(v[k], points[k], cellColours[k], uvs[k].u, uvs[k].v);
        v[k].ny = 1.0f;
    }
    UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLELIST, start, 9, cellTriangles, 24);
}

// Layers are packed from slot 0, and the first empty slot ends the list: with slots 0, 1 and 3
// filled the result is 2. The drawing loops stop at a gap in the same way.
int TerrainRect::LayerCount() const {
    int n = 0;
    while (n < 4 && layers[n]) ++n;
    return n;
}

void TerrainRect::BaseUVGrid(TileUV out[9]) const {
    for (int k = 0; k < 9; ++k) out[k] = TileUV{baseUVs[k][0], baseUVs[k][1]};
}

void TerrainRect::Render(int flags) {
    if (!CurrentVisibility() || !owner) return;
    const RenderCall call;
    // One call draws one pass. The ground bit wins over the others, so a caller that wants ground,
    // layers and water makes a separate call for each.
    if (flags & 1) {
        DrawGround();
        return;
    }
    // A tile draws no blend layers, so it enters this pass only for its water tint. When this test
    // fails, control falls through to the water surface bit.
    if ((flags & 8) && ((!tile && layers[1]) || waterSource)) {
        DrawLayers();
        return;
    }
    if ((flags & 0x400) && waterSource) DrawWaterSurface();
}

void TerrainRect::DrawGround() {
    LightManager* lights = owner->lightManager;
    // Picks the dynamic lights that reach this rect. The selection is state held by the light
    // manager, so both paths below clear it before they leave, or it would carry over to whatever
    // is lit next.
    const bool lit = lights && lights->SelectDynamicLights(orientedBox.centre, radius, 8) > 0;
    if (tile) {
        // The ground queued so far goes first, as it was drawn first.
        TerrainGroundStore::FlushPending();
        if (tile->bent && drawnGround) drawnGround->push_back(this);
        // Box tests only for a rect the view cuts; the world matrix is the caller's identity.
        if (tile->bent)
            static_cast<SubMesh*>(tile->bent)->Render(kContentOpaque, CurrentVisibility() == 1, nullptr,
                                                      lit ? lights : nullptr, nullptr);
        if (lights) lights->ClearSelection();
        return;
    }
    // Fills the rect's colours, which DrawLayers reads later so that the blend layers are lit like
    // the ground beneath them. It runs before the check for a base texture, so the colours are
    // current even when no ground is drawn. kRowOrder turns row order into the index in vertices.
    for (int k = 0; k < 9; ++k) {
        const TerrainVertex* vertex = vertices[kRowOrder[k]];
        colours[k] = lit ? lights->LightTerrainVertices(positions[k], vertex->normal, vertex->colour) : vertex->colour;
    }
    if (lights) lights->ClearSelection();
    if (!layers[0]) return;
    // drawnGround is an optional list: when it is set, it collects the rects that drew ground in
    // this pass.
    if (drawnGround) drawnGround->push_back(this);
    TileUV uvs[9];
    BaseUVGrid(uvs);
    // The store is created by the first rect that needs it and sized to the location's grid, since
    // rects are filed by column and row.
    if (!owner->groundStore) owner->groundStore = new TerrainGroundStore(owner->cellsX, owner->cellsZ);
    const Texture* texture = layers[0]->texture;
    // A rect the store accepts is drawn later with its batch, at the latest when the outermost
    // RenderCall ends. Only a refused rect goes on to the direct draw below.
    if (owner->groundStore->Add(column, row, positions, colours, uvs, texture ? texture->handle : 0)) return;
    // Flushed before the texture is bound, because the queued rects draw with textures of their
    // own and come earlier in the order.
    TerrainGroundStore::FlushPending();
    SetLayerTexture(layers[0]);
    DrawCell(positions, colours, uvs);
}

// Draws the blend layers over the ground, then the depth tint. It uses the colours left by
// DrawGround, so the ground pass has to come first in the frame.
void TerrainRect::DrawLayers() {
    if (!tile) {
        for (int i = 1; i < 4 && layers[i]; ++i) {
            SetLayerTexture(layers[i]);
            // The low two bits of the rotation choose one of four turned coordinate grids; a value
            // of 5 picks grid 1.
            DrawCell(positions, colours, tileUVGrids[layerRotation[i] & 3].data());
        }
    }
    if (!waterSource) return;
    // With no texture bound, the tint comes from the vertex colours alone.
    SetStageTexture(nullptr);
    const float tintTop = owner->waterLevel - owner->waterTintOffset;
    if (!tile) {
        // The lowest point of the rect is above the height where the tint begins, so every tint
        // would have zero alpha.
        if (boxMin.y > tintTop) return;
        uint32_t tint[9];
        for (int k = 0; k < 9; ++k) tint[k] = DepthTint(*owner, positions[k].y);
        DrawCell(positions, tint, tileUVGridPlain.data());
        return;
    }
    if (!tile->bent || !renderDevice) return;
    // A tile's mesh is a chain of pieces, each redrawn with its own vertices and indices so that
    // the tint lies exactly on the visible surface.
    for (SubMesh* piece = tile->bent->First(); piece; piece = piece->next) {
        // A piece has to fit into the shared buffer in one lock; larger ones, and those without
        // vertices or indices, get no tint.
        if (piece->vertexCount <= 0 || piece->vertexCount > kSharedVertexCapacity || !piece->indices) continue;
        float lowest = piece->vertices[0].y;
        for (int32_t i = 1; i < piece->vertexCount; ++i) lowest = std::min(lowest, piece->vertices[i].y);
        // Skips pieces wholly above the tint's start, which saves a lock and a draw that would
        // show nothing.
        if (!(lowest < tintTop)) continue;
        int start = 0;
        SharedVertex* v = LockSharedVertices(piece->vertexCount, &start);
        if (!v) return;
        for (int32_t i = 0; i < piece->vertexCount; ++i) {
            v[i] = piece->vertices[i];
            // Only the colour is replaced. Position and the rest stay those of the piece, so the
            // tint covers the same triangles as the tile itself.
            v[i].colour = DepthTint(*owner, v[i].y);
        }
        UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLELIST, start, piece->vertexCount, piece->indices,
                      piece->indexCount);
    }
}

void TerrainRect::DrawWaterSurface() {
    Vec3 corners[4];
    // The surface is one flat quad at the water level. Only x and z come from the rect's corners;
    // their heights are ignored.
    for (int k = 0; k < 4; ++k) corners[k] = Vec3{vertices[k]->position.x, owner->waterLevel, vertices[k]->position.z};
    if (waterReflection) {
        if (!renderDevice) return;
        int start = 0;
        auto* v = static_cast<WaterVertex*>(renderDevice->LockVertexBuffer(sharedVertexBuffer2, &start, 4));
        if (!v) return;
        // The reflection texture was drawn with the mirrored view; for points on the water plane that
        // view and the current one agree, so the current projection finds them in it.
        Mat34 projection;
        ProjectWithDeviceMatrix(projection, renderDevice->reflectMatrix);
        const auto time = static_cast<float>(gameTime);
        for (int k = 0; k < 4; ++k) {
            // The normals are those of the ground vertices below, not straight up, so they vary
            // across the flat surface.
            const Vec3& n = vertices[k]->normal;
            float u1 = 0.0f, v1 = 0.0f;
            ProjectToTexture(u1, v1, corners[k], projection);
            // Column and row enter the first pair, so the water texture runs on across rects
            // instead of restarting in each. Time scrolls it four times as fast along u as along
            // v. The second pair is the corner's place in the reflection texture.
            v[k] = WaterVertex{corners[k].x, corners[k].y, corners[k].z, n.x, n.y, n.z, kMirroredWaterColour,
                               (static_cast<float>(column) + tileUVQuadPlain[k].u) * 0.15f + time * 0.08f,
                               (static_cast<float>(row) + tileUVQuadPlain[k].v) * 0.15f + time * 0.02f, u1, v1};
        }
        UnlockAndDraw(sharedVertexBuffer2, D3DPT_TRIANGLELIST, start, 4, kQuadList, 6);
        return;
    }
    const Vec3 eye = owner->camera.Eye();
    uint32_t quadColours[4];
    for (int k = 0; k < 4; ++k) {
        const float dx = corners[k].x - eye.x, dy = corners[k].y - eye.y, dz = corners[k].z - eye.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Alpha grows with distance from the eye: 0.5 close by, about 0.6 at 250 units, and 0.8
        // from 750 units on, where the min takes over.
        quadColours[k] = AlphaColour(std::min(d / 2500.0f, 0.3f) + 0.5f, kWaterRgb);
    }
    DrawQuad3DReversed(corners[0], corners[1], corners[2], corners[3], quadColours, PlainQuadPairs());
}

void TerrainRect::RenderOverlay(int flags) {
    if (!CurrentVisibility() || !owner) return;
    // Neighbouring rects share their border lines. Each rect draws its low x and low z sides, and
    // only the last column and row add the high ones, so no line is drawn twice.
    const bool lastColumn = column == owner->cellsX - 1;
    const bool lastRow = row == owner->cellsZ - 1;
    auto at = [this](int k) -> const Vec3& { return vertices[k]->position; };
    if (flags & 1) {
        // Every fifth grid line counted from the origin stands out.
        auto colourOf = [](int line, int cells) { return (line - cells / 2) % 5 == 0 ? 0xFFFFFF88u : 0xFFFFFFFFu; };
        const uint32_t lowZ = colourOf(row, owner->cellsZ), lowX = colourOf(column, owner->cellsX);
        // Each side is drawn in two halves through its middle vertex, so the line follows a bend
        // in the ground. Vertices 4 to 7 are the side middles and 8 is the centre.
        DrawLifted(at(0), at(4), lowZ);
        DrawLifted(at(1), at(4), lowZ);
        DrawLifted(at(0), at(7), lowX);
        DrawLifted(at(3), at(7), lowX);
        if (lastColumn) {
            const uint32_t highX = colourOf(column + 1, owner->cellsX);
            DrawLifted(at(1), at(5), highX);
            DrawLifted(at(2), at(5), highX);
        }
        if (lastRow) {
            const uint32_t highZ = colourOf(row + 1, owner->cellsZ);
            DrawLifted(at(3), at(6), highZ);
            DrawLifted(at(2), at(6), highZ);
        }
    }
    if (flags & 2)
        for (int k = 4; k < 8; ++k) DrawLifted(at(k), at(8), 0xFF888888u);
    if (flags & 4) {
        auto normalLine = [&](int k) {
            const Vec3& p = at(k);
            const Vec3& n = vertices[k]->normal;
            // The line is 15 units long for a unit normal. Both ends are lifted alike, so its
            // direction stays true.
            DrawLifted(p, Vec3{p.x + 15.0f * n.x, p.y + 15.0f * n.y, p.z + 15.0f * n.z}, 0xFFFF00FFu);
        };
        for (int k : {0, 4, 7, 8}) normalLine(k);
        if (lastColumn) normalLine(1), normalLine(5);
        if (lastRow) normalLine(3), normalLine(6);
        if (lastColumn && lastRow) normalLine(2);
        if (tile && tile->bent) tile->bent->DrawNormals(7.0f, 0xFF8888FFu);
    }
    if (flags & kOverlayVertices) {
        // Each vertex once: a rect marks its low sides, the last column and row the high ones too.
        for (int k : {0, 4, 7, 8}) vertices[k]->DrawDebug();
        if (lastColumn) vertices[1]->DrawDebug(), vertices[5]->DrawDebug();
        if (lastRow) vertices[3]->DrawDebug(), vertices[6]->DrawDebug();
        if (lastColumn && lastRow) vertices[2]->DrawDebug();
    }
    auto drawQuarter = [this](int quarter, uint32_t colour) {
        const int* q = kQuarterQuads[quarter];
        const uint32_t quadColours[4] = {colour, colour, colour, colour};
        DrawQuad3D(Lifted(positions[q[0]]), Lifted(positions[q[1]]), Lifted(positions[q[2]]), Lifted(positions[q[3]]),
                   quadColours, PlainQuadPairs());
    };
    if ((flags & 8) && quarterMarks) {
        const TerrainTextureLibrary* library = owner->terrainTextureLibrary;
        for (int quarter = 0; quarter < 4; ++quarter) {
            // Two bits per quarter, quarter 0 lowest: 0x80 shifted right by 6 gives mark 2 for
            // quarter 3. Marks 1 and 2 index the forced textures from zero; 0 and 3 draw nothing.
            const int mark = (quarterMarks >> (2 * quarter)) & 3;
            if (mark != 1 && mark != 2) continue;
            if (library && library->forcedTextures[mark - 1]) SetStageTexture(library->forcedTextures[mark - 1]);
            drawQuarter(quarter, 0xFFFFFFFFu);
        }
    }
    if ((flags & 16) && quarterZones) {
        for (int quarter = 0; quarter < 4; ++quarter) {
            const int zone = QuarterZone(quarter);
            // Zones count from 1, with 0 for none, so the preset is at zone - 1 and the range
            // check must come before the lookup.
            if (zone < 1 || zone > EnviroPresetTable::kPresets) continue;
            const EnviroPreset& preset = owner->enviroPresets.presets[zone - 1];
            if (!preset.enabled) continue;
            SetStageTexture(nullptr);
            // The preset's own alpha is dropped for a fixed 0xAA, which keeps the ground visible
            // through the zone colour.
            drawQuarter(quarter, (preset.displayColour & 0xFFFFFF) | 0xAA000000u);
        }
    }
}

void TerrainRect::CountGeometry(int32_t& vertexCount, int32_t& triangleCount) {
    if (!CurrentVisibility()) return;
    const int n = LayerCount();
    // Each layer draws the whole nine-point cell again, so three layers count 27 vertices and 24
    // triangles. Water adds its single quad.
    vertexCount += 9 * n;
    triangleCount += 8 * n;
    if (waterSource) {
        vertexCount += 4;
        triangleCount += 2;
    }
}

// Shrinks a coordinate grid toward its middle by a share of its span. With 0.06 on a grid from 0
// to 1, 0 becomes 0.06, 0.5 stays and 1 becomes 0.94. The span and the middle are read before
// anything is written, so in and out may be the same array.
void ShiftBlendUVs(const TileUV in[9], float amount, TileUV out[9]) {
    float minU = in[0].u, maxU = minU, minV = in[0].v, maxV = minV;
    for (int k = 1; k < 9; ++k) {
        minU = std::min(minU, in[k].u), maxU = std::max(maxU, in[k].u);
        minV = std::min(minV, in[k].v), maxV = std::max(maxV, in[k].v);
    }
    const float du = (maxU - minU) * amount, dv = (maxV - minV) * amount;
    const TileUV middle = in[4];
    // The outer columns and rows step toward the middle, whichever way the grid is turned.
    for (int k = 0; k < 9; ++k) {
        TileUV p = in[k];
        if (p.u < middle.u) p.u += du;
        else if (p.u > middle.u) p.u -= du;
        if (p.v < middle.v) p.v += dv;
        else if (p.v > middle.v) p.v -= dv;
        out[k] = p;
    }
}

void TerrainRect::DrawMapCell(const Vec3 points[9], const uint32_t cellColours[9], const TileUV uvs[9],
                              const MapView& view) const {
    int start = 0;
    ScreenVertex* v = LockScreenVertices(9, &start);
    if (!v) return;
    const float range = view.top - view.bottom;
    for (int k = 0; k < 9; ++k) {
        // World x and z become screen x and y, and height becomes depth: with top 200 and bottom
        // 0, a point at 50 gets 0.75. Higher ground gets the smaller depth. An empty height range
        // puts everything at 0 instead of dividing by zero.
        v[k] = ScreenVertex{(points[k].x - view.originX) * view.scale, (points[k].z - view.originZ) * view.scale,
                            range != 0.0f ? (view.top - points[k].y) / range : 0.0f, 1.0f, cellColours[k], uvs[k].u,
                            uvs[k].v};
    }
    UnlockAndDraw(screenVertexBuffer, D3DPT_TRIANGLELIST, start, 9, cellTriangles, 24);
}

void TerrainRect::DrawToMap(int flags, float originX, float originZ, float top, float bottom, float scale,
                            bool useVertexColours) {
    const MapView view = {originX, originZ, top, bottom, scale};
    // The layers take the ground's colours too: the rect's own colours are those of its last ground
    // pass, and a rect the view never showed has none.
    uint32_t cellColours[9];
    for (int k = 0; k < 9; ++k) cellColours[k] = useVertexColours ? vertices[kRowOrder[k]]->colour : 0xFFFFFFFFu;
    if (flags & 1) {
        if (tile) {
            if (tile->bent)
                tile->bent->RenderTopView(kContentPassBits, originX, originZ, top, bottom, scale,
                                          useVertexColours ? 0u : 0xFFFFFFFFu);
        } else if (layers[0]) {
            SetLayerTexture(layers[0]);
            TileUV uvs[9];
            BaseUVGrid(uvs);
            DrawMapCell(positions, cellColours, uvs, view);
        }
    }
    if ((flags & 8) && ((!tile && layers[1]) || waterSource)) {
        if (!tile) {
            for (int i = 1; i < 4 && layers[i]; ++i) {
                SetLayerTexture(layers[i]);
                TileUV uvs[9];
                ShiftBlendUVs(tileUVGrids[layerRotation[i] & 3].data(), 0.06f, uvs);
                DrawMapCell(positions, cellColours, uvs, view);
            }
        }
        if (waterSource && useVertexColours && owner) {
            Vec3 surface[9];
            for (int k = 0; k < 9; ++k) {
                // The surface keeps the water's real height, so its map depth compares correctly
                // with the ground drawn before it.
                surface[k] = Vec3{positions[k].x, owner->waterLevel, positions[k].z};
                colours[k] = kMapWaterColour;
            }
            SetStageTexture(nullptr);
            DrawMapCell(surface, colours, tileUVGridPlain.data(), view);
        }
    }
}
