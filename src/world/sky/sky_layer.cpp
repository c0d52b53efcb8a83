// The sky layers' meshes, text form and drawing; the dome itself is in sky_dome.cpp.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/shell/frame_loop.h"
#include "app/textures/load_pending_textures.h"
#include "app/draw/render_state_string.h"
#include "app/textures/texture_manager.h"
#include "foundation/logging/debug_log.h"
#include "foundation/math/fast_math.h"
#include "foundation/math/float_to_byte.h"
#include "foundation/formats/parcon.h"
#include "foundation/files/stream.h"
#include "foundation/draw/texture_ref.h"
#include "platform/render/render_device.h"
#include "platform/render/render_types.h"
#include "world/sky/sky_dome.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a sky dome's layer and the words of its mapping.
constexpr auto kSkyLayerKeys = MakeKeyTable("location sky layer", "*.trn *.col",
    "name",
    "txr",
    "color",
    "transparent",
    "mapUV",
    "CYLINDER",
    "uTile",
    "ang",
    "angMin",
    "angMax",
    "numDivH",
    "numDivV",
    "numDivTAlpha",
    "numDivBAlpha",
    "rot",
    "csOnly");
const KeyTableRegistration kSkyLayerKeysRegistered(kSkyLayerKeys);

}  // namespace

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// A band's vertices go into the shared vertex buffer in one lock and are reached by 16-bit indices.
constexpr int64_t kMaxBandVertices = kSharedVertexCapacity;

// Null and empty text both give null, so an absent name has a single form and WriteText can leave
// its key out with a plain pointer test.
std::unique_ptr<char[]> CopyName(const char* text) {
    if (!text || !*text) return nullptr;
    const size_t length = std::strlen(text);
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), text, length + 1);
    return copy;
}

// Mixes each of the four bytes on its own, alpha included. The channels are widened to int first
// because b - a may be negative: from 200 to 100 at f = 0.25 gives 200 - 25 = 175.
uint32_t MixColour(uint32_t from, uint32_t to, float f) {
    f = std::clamp(f, 0.0f, 1.0f);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((from >> shift) & 0xFF), b = static_cast<int>((to >> shift) & 0xFF);
        out |= uint32_t{FloatToByte(static_cast<float>(a) + f * static_cast<float>(b - a))} << shift;
    }
    return out;
}

// A band's divisions after clamping; apex means that the first ring shrinks to a single vertex.
struct BandShape {
    float angStart;
    int rows;
    int columns;
    bool apex;
};

// Used by both counting functions and by Build, so the array sizes match what the loops write.
// Three columns are the fewest that enclose an area. The apex test follows the clamp, so a
// negative start angle also makes an apex.
BandShape Clamped(float angStart, int rows, int columns) {
    angStart = std::max(angStart, 0.0f);
    return {angStart, std::max(rows, 1), std::max(columns, 3), angStart == 0.0f};
}

}  // namespace

// Each ring has one vertex more than its columns, to close the texture seam. With 2 rows and 4
// columns that is 3 * 5 = 15 vertices, or 2 * 5 + 1 = 11 with an apex.
int64_t DomeBand::VertexCount(float angStart, int rows, int columns) {
    const BandShape b = Clamped(angStart, rows, columns);
    const int64_t ring = int64_t{b.columns} + 1;
    return int64_t{b.rows} * ring + (b.apex ? 1 : ring);
}

// A quad takes 6 indices and an apex triangle 3. With 2 rows and 4 columns that is 24 + 24 = 48
// indices, or 24 + 12 = 36 with an apex.
int64_t DomeBand::IndexCount(float angStart, int rows, int columns) {
    const BandShape b = Clamped(angStart, rows, columns);
    return (int64_t{b.rows} - 1) * b.columns * 6 + int64_t{b.columns} * (b.apex ? 3 : 6);
}

// Lays out rings from angStart to angEnd, then joins neighbouring rings with triangles. The caller
// must have checked VertexCount against the limit, as SkyLayer::Build does, because the counts are
// narrowed to 32 bits and the indices to 16 bits here.
void DomeBand::Build(float angStart, float angEnd, int rows, int columns, int mapping, float vStart, float vEnd,
                     float uTile, uint32_t colourStart, uint32_t colourEnd, bool blend) {
    const BandShape b = Clamped(angStart, rows, columns);
    angStart = b.angStart;
    // Pi is straight down, the last angle at which the sphere still has a ring.
    angEnd = std::min(angEnd, kPi);
    rows = b.rows;
    columns = b.columns;
    vertexCount = static_cast<int32_t>(VertexCount(angStart, rows, columns));
    indexCount = static_cast<int32_t>(IndexCount(angStart, rows, columns));
    vertexBytes = vertexCount * static_cast<int32_t>(sizeof(Vertex));
    vertices = std::make_unique<Vertex[]>(static_cast<size_t>(vertexCount));
    indices = std::make_unique<uint16_t[]>(static_cast<size_t>(indexCount));
    blending = blend ? 1 : 0;

    const bool cylinder = mapping == SkyLayer::kCylinder;
    Vertex* out = vertices.get();
    for (int j = 0; j <= rows; ++j) {
        const float a = angStart + static_cast<float>(j) * (angEnd - angStart) / static_cast<float>(rows);
        // The pole gets one vertex instead of a full ring. The index code below relies on it being
        // vertex 0.
        if (j == 0 && b.apex) {
            *out++ = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, kWhite, cylinder ? uTile * 0.5f : 0.5f,
                      cylinder ? 0.0f : 0.5f};
            continue;
        }
        const float f = static_cast<float>(j) / static_cast<float>(rows);
        const float v = vStart + f * (vEnd - vStart);
        // The first ring gets colourStart and the last colourEnd, so a fade runs evenly over the
        // rows.
        const uint32_t ringColour = MixColour(colourStart, colourEnd, f);
        const float sinA = FastSin(a), cosA = FastCos(a);
        // The last column repeats the position of the first but carries u = uTile. Sharing the
        // first vertex instead would squeeze the whole texture backwards into the final quad.
        for (int k = 0; k <= columns; ++k) {
            const float q = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(columns);
            const float sinQ = FastSin(q), cosQ = FastCos(q);
            Vertex& vertex = *out++;
            // A point on the unit sphere: the cosine gives the height, the sine the ring's radius.
            // Size and position come later from the dome's world matrix.
            vertex = {-sinA * sinQ, cosA, sinA * cosQ, 0.0f, 0.0f, 0.0f, ringColour, 0.0f, 0.0f};
            if (cylinder) {
                vertex.u = static_cast<float>(k) / static_cast<float>(columns) * uTile;
                vertex.v = v;
            } else {
                // Here v acts as the distance from the texture's centre: v = 0 maps to (0.5, 0.5),
                // and v = 1 lies on the circle touching the texture's edges.
                vertex.u = (-v * sinQ) * 0.5f + 0.5f;
                vertex.v = (v * cosQ) * 0.5f + 0.5f;
            }
        }
    }

    uint16_t* index = indices.get();
    const int n = columns;
    int i = 0;
    int quadRings = rows;
    if (b.apex) {
        // A fan around vertex 0: the first full ring occupies vertices 1 to n + 1, and triangle m
        // joins m and m + 1 to the apex.
        for (int m = 1; m <= n; ++m) {
            *index++ = 0;
            *index++ = static_cast<uint16_t>(m + 1);
            *index++ = static_cast<uint16_t>(m);
        }
        // Quads start after the apex vertex, and there is one ring of them fewer because the fan
        // already covers the first row.
        i = 1;
        quadRings = rows - 1;
    }
    // The outer loop advances i once more to step over the repeated seam vertex. With 4 columns
    // and no apex, ring 0 uses i = 0 .. 3 and ring 1 starts at 5.
    for (int ring = 0; ring < quadRings; ++ring, ++i) {
        for (int column = 0; column < n; ++column, ++i) {
            const uint16_t i0 = static_cast<uint16_t>(i), i1 = static_cast<uint16_t>(i + 1);
            // A ring holds n + 1 vertices, so adding that number reaches the same column one ring
            // further down.
            const uint16_t below = static_cast<uint16_t>(i + n + 1), belowNext = static_cast<uint16_t>(i + n + 2);
            *index++ = i0;
            *index++ = belowNext;
            *index++ = i1;
            *index++ = i0;
            *index++ = below;
            *index++ = belowNext;
        }
    }
}

void DomeBand::Render(float alpha) const {
    if (alpha == 0.0f || vertexCount == 0) return;
    // An alpha within 0.001 of 1 counts as full, which spares the per-vertex pass below.
    const bool scaled = std::fabs(alpha - 1.0f) > 0.001f;
    // Even an opaque band must be blended while a fade gives it partial alpha.
    ApplyBlendString(blending || scaled ? "sa 1-sa" : "1 0");
    int start = 0;
    SharedVertex* room = LockSharedVertices(vertexCount, &start);
    // Without buffer space the band is left out of this draw; its own mesh is unaffected.
    if (!room) return;
    std::memcpy(static_cast<void*>(room), vertices.get(), static_cast<size_t>(vertexBytes));
    // Only the copy in the shared buffer is scaled, so the mesh keeps its full alpha and repeated
    // draws do not darken it step by step. A vertex alpha of 200 at alpha 0.5 becomes 100.
    if (scaled) {
        for (int32_t i = 0; i < vertexCount; ++i) {
            const float a = static_cast<float>(room[i].colour >> 24) * alpha;
            const uint32_t byte = FloatToByte(a);
            room[i].colour = (room[i].colour & 0xFFFFFFu) | (byte << 24);
        }
    }
    UnlockAndDraw(sharedVertexBuffer, D3DPT_TRIANGLELIST, start, vertexCount, indices.get(), indexCount);
}

SkyLayer::~SkyLayer() { Unbuild(); }

// Holding a texture is not enough: its handle can still be 0, and until it is set the layer
// neither turns nor draws.
bool SkyLayer::TextureLoaded() const { return texture && texture->handle != 0; }

void SkyLayer::FreeMeshes() {
    for (DomeBand* band : meshes) delete band;
    meshes.Clear();
}

// Clearing the pointer lets this run again, for instance from the destructor, without releasing
// the same reference twice.
void SkyLayer::Unbuild() {
    FreeMeshes();
    if (texture) textureManager.ReleaseTexture(texture);
    texture = nullptr;
}

// Splits the rows into a fade-in, a middle and a fade-out band, each with its own mesh, then
// fetches the texture. It may be called on a layer that is already built: the old meshes are freed
// first and the old texture reference is released before a new one is taken.
void SkyLayer::Build() {
    FreeMeshes();
    // The fade-out rows are served first and the fade-in rows get what is left, so the middle
    // cannot go negative for a valid row count. With 4 rows and 3 wanted at each end, the bottom
    // keeps 3, the top gets 1 and the middle 0. The clamped values stay in the settings, so
    // WriteText saves them.
    bottomFadeRows = std::clamp(bottomFadeRows, 0, std::max(rows, 0));
    topFadeRows = std::clamp(topFadeRows, 0, std::max(rows - bottomFadeRows, 0));
    const int middleRows = rows - bottomFadeRows - topFadeRows;
    // Transparency 0 means opaque and gives 255; any other value is itself the alpha, so 128 draws
    // at about half strength.
    const uint32_t alphaMax = transparency ? transparency : 255u;
    const uint32_t rgb = colour & 0xFFFFFFu;
    const uint32_t solid = rgb | (alphaMax << 24);

    struct Band {
        int rows;
        uint32_t from, to;
        bool blending;
    };
    // The fading ends use the same colour with alpha 0, so only the opacity changes across them
    // and the hue stays constant.
    const Band bands[3] = {{topFadeRows, rgb, solid, true},
                           {middleRows, solid, solid, transparency != 0},
                           {bottomFadeRows, solid, rgb, true}};
    // Each band covers its share of the angle and v ranges, from angMin downwards.
    const float angleStep = rows > 0 ? (angMax - angMin) / static_cast<float>(rows) : 0.0f;
    // With no rows the step is 0, which avoids a division by zero; no band is built in that case.
    const float vStep = rows > 0 ? (vEnd - vStart) / static_cast<float>(rows) : 0.0f;
    bool fits = true;
    int first = 0;
    // All bands are checked before any is built, so an oversized layer ends up with no meshes
    // rather than with part of the sky.
    for (const Band& band : bands) {
        if (band.rows > 0) {
            const float start = angMin + angleStep * static_cast<float>(first);
            const int64_t count = DomeBand::VertexCount(start, band.rows, columns);
            if (count > kMaxBandVertices) {
                debugLog->Printf("%s: sky layer \"%s\" with %d rows and %d columns needs %lld vertices in one band "
                                 "(at most %lld); the layer is not drawn\n",
                                 sourceFile.empty() ? "sky dome" : sourceFile.c_str(),
                                 textureName ? textureName.get() : "", rows, columns, static_cast<long long>(count),
                                 static_cast<long long>(kMaxBandVertices));
                fits = false;
                break;
            }
        }
        first += std::max(band.rows, 0);
    }
    if (fits) {
        first = 0;
        for (const Band& band : bands) {
            if (band.rows <= 0) continue;
            // The start of a band uses the same formula as the end of the one before, so their
            // edges meet. With the default 7 rows over 90 degrees and 1 fade-out row, the middle
            // band runs from 0 to about 77.1 degrees and the fade covers the rest.
            const float a0 = angMin + angleStep * static_cast<float>(first);
            const float a1 = angMin + angleStep * static_cast<float>(first + band.rows);
            const float v0 = vStart + vStep * static_cast<float>(first);
            const float v1 = vStart + vStep * static_cast<float>(first + band.rows);
            auto* mesh = new DomeBand;
            mesh->Build(a0, a1, band.rows, columns, mapping, v0, v1, uTile, band.from, band.to, band.blending);
            meshes.Append(mesh);
            first += band.rows;
        }
    }
    // Derived from the game time instead of being added up, so a rebuilt or cloned layer continues
    // at the angle the original has reached.
    rotation = static_cast<float>(rotationSpeed * gameTime);

    if (texture) textureManager.ReleaseTexture(texture);
    texture = textureName ? textureManager.GetTexture(0, textureName.get()) : nullptr;
    LoadPendingTextures();
}

// Copies settings only, so the result must be built before it can be drawn. A new setting has to
// be added here too, or it is lost in CopyFrom and at the start of each cross-fade.
std::unique_ptr<SkyLayer> SkyLayer::Clone(SkyDome* owner) const {
    auto copy = std::make_unique<SkyLayer>(owner);
    copy->textureName = CopyName(textureName.get());
    copy->mapping = mapping;
    copy->vStart = vStart;
    copy->vEnd = vEnd;
    copy->uTile = uTile;
    copy->colour = colour;
    copy->angMin = angMin;
    copy->angMax = angMax;
    copy->rows = rows;
    copy->columns = columns;
    copy->topFadeRows = topFadeRows;
    copy->bottomFadeRows = bottomFadeRows;
    copy->transparency = transparency;
    copy->rotationSpeed = rotationSpeed;
    copy->rotationOffset = rotationOffset;
    copy->cutSceneOnly = cutSceneOnly;
    copy->blendRole = blendRole;
    copy->blendAlpha = blendAlpha;
    copy->name = CopyName(name.get());
    copy->sourceFile = sourceFile;
    return copy;
}

// Takes the angle from the absolute game time, so skipped updates cause no drift.
void SkyLayer::Update() {
    if (TextureLoaded() && rotationSpeed != 0.0f) rotation = static_cast<float>(rotationSpeed * gameTime);
}

void SkyLayer::Render() {
    if (!TextureLoaded() || meshes.count == 0 || !dome || !renderDevice) return;
    // Set for each layer in turn, since every layer may have its own rotation.
    dome->SetWorldMatrix(rotationOffset + rotation);
    renderDevice->SetTexture(0, texture->handle);
    // The fade alpha counts only while the layer has a blend role, and the dome's alpha applies on
    // top. The layer's transparency is not included because Build has already put it into the
    // vertex colours.
    const float layerAlpha = (blendRole != kNormal ? blendAlpha : 1.0f) * dome->alpha;
    for (const DomeBand* band : meshes) band->Render(layerAlpha);
}

// Fills in settings only; meshes and texture need a Build afterwards. Keys are applied in file
// order, so a later one overrides an earlier one, and a key that is absent leaves its field as it
// was. Angles are given in degrees and kept in radians.
void SkyLayer::ReadText(ParconCursor cursor) {
    if (cursor.list && cursor.list->sourceFile) sourceFile = cursor.list->sourceFile;
    while (cursor.Next()) {
        ParconList* list = cursor.CurrentList();
        if (!list) continue;
        ParconCursor key(list);
        const char* keyName = list->Name();
        if (IsKey(keyName, kSkyLayerKeys("name"))) {
            name = CopyName(key.NextString(true, nullptr));
        } else if (IsKey(keyName, kSkyLayerKeys("txr"))) {
            textureName = CopyName(key.NextString(true, nullptr));
        } else if (IsKey(keyName, kSkyLayerKeys("color"))) {
            // The top byte is forced to full so that white compares equal to kWhite in WriteText.
            // Build takes the opacity from transparency instead.
            colour = key.NextColor(true, kWhite) | 0xFF000000u;
        } else if (IsKey(keyName, kSkyLayerKeys("transparent"))) {
            // Stored in one byte, so the usable range is 0 to 255.
            transparency = static_cast<uint8_t>(key.NextInt(true, 0));
        } else if (IsKey(keyName, kSkyLayerKeys("mapUV"))) {
            const char* word = key.NextString(true, nullptr);
            // A missing or unknown word selects the hemisphere mapping.
            mapping = word && std::strcmp(word, kSkyLayerKeys("CYLINDER")) == 0 ? kCylinder : kHemisphere;
            // The v range is optional as a pair: without it vStart and vEnd keep their values.
            if (key.Next()) {
                const char* text = key.CurrentText();
                vStart = text ? ParconAtof(text) : 0.0f;
                vEnd = key.NextFloat(true, 0.0f);
            }
        } else if (IsKey(keyName, kSkyLayerKeys("uTile"))) {
            uTile = key.NextFloat(true, 0.0f);
        } else if (IsKey(keyName, kSkyLayerKeys("ang"))) {
            angMin = key.NextFloat(true, 0.0f) * kDegreesToRadians;
            angMax = key.NextFloat(true, 0.0f) * kDegreesToRadians;
        } else if (IsKey(keyName, kSkyLayerKeys("angMin"))) {
            angMin = key.NextFloat(true, 0.0f) * kDegreesToRadians;
        } else if (IsKey(keyName, kSkyLayerKeys("angMax"))) {
            angMax = key.NextFloat(true, 0.0f) * kDegreesToRadians;
        } else if (IsKey(keyName, kSkyLayerKeys("numDivH"))) {
            // The H divisions are the rows from the zenith downwards and the V divisions the
            // columns around it; WriteText must keep the same pairing.
            rows = key.NextInt(true, 0);
        } else if (IsKey(keyName, kSkyLayerKeys("numDivV"))) {
            columns = key.NextInt(true, 0);
        } else if (IsKey(keyName, kSkyLayerKeys("numDivTAlpha"))) {
            topFadeRows = key.NextInt(true, 0);
        } else if (IsKey(keyName, kSkyLayerKeys("numDivBAlpha"))) {
            bottomFadeRows = key.NextInt(true, 0);
        } else if (IsKey(keyName, kSkyLayerKeys("rot"))) {
            rotationOffset = key.NextFloat(true, 0.0f) * kDegreesToRadians;
            // The speed may be left out, which gives a layer that stands still at its offset.
            rotationSpeed = key.NextFloat(false, 0.0f) * kDegreesToRadians;
        } else if (IsKey(keyName, kSkyLayerKeys("csOnly"))) {
            cutSceneOnly = key.NextInt(true, 0) != 0 ? 1 : 0;
        }
    }
}

// The counterpart of ReadText, with angles turned back into degrees. Keys are left out only where
// the value matches a new layer's default, so reading the text into a fresh layer restores it, up
// to the printed decimals.
void SkyLayer::WriteText(Stream& file) const {
    if (name) StreamPrintf(file, "  (name \"%s\")\n", ParconEscapeQuoted(name.get()).c_str());
    if (textureName) StreamPrintf(file, "  (txr \"%s\")\n", ParconEscapeQuoted(textureName.get()).c_str());
    if (colour != kWhite) StreamPrintf(file, "  (color %x)\n", colour);
    if (transparency != 0) StreamPrintf(file, "  (transparent %d)\n", transparency);
    StreamPrintf(file, "  (mapUV %s %.3f %.3f)\n", mapping == kCylinder ? "CYLINDER" : "HEMISPHERE", vStart, vEnd);
    // A difference of up to 0.005 would disappear in the two decimals printed, so such a value is
    // treated as the default of 1.
    if (std::fabs(uTile - 1.0f) > 0.005f) StreamPrintf(file, "  (uTile %.2f)\n", uTile);
    StreamPrintf(file, "  (ang %.1f %.1f)\n", angMin * kRadiansToDegrees, angMax * kRadiansToDegrees);
    StreamPrintf(file, "  (numDivV %d)\n", columns);
    StreamPrintf(file, "  (numDivH %d)\n", rows);
    // Always written: a missing key reads back as the default of one fade-out row, not as none.
    StreamPrintf(file, "  (numDivBAlpha %d)\n", bottomFadeRows);
    // May be omitted at 0, because that is also the default for the fade-in rows.
    if (topFadeRows != 0) StreamPrintf(file, "  (numDivTAlpha %d)\n", topFadeRows);
    // Offset and speed share one key and are told apart by position, so both are written when
    // either is set.
    if (rotationOffset != 0.0f || rotationSpeed != 0.0f)
        StreamPrintf(file, "  (rot %.3f %.3f)\n", rotationOffset * kRadiansToDegrees,
                     rotationSpeed * kRadiansToDegrees);
    if (cutSceneOnly) StreamPrintf(file, "  (csOnly 1)\n");
}
