#pragma once
// The sky of a location: textured layers on a dome around the camera, drawn before the scene. Each
// layer is a zone of a sphere between two angles from the zenith, split into a fade-in band, an
// opaque band and a fade-out band. The location's dome is built (it owns meshes and textures); the
// domes of time-of-day environments only hold settings. Between two environments the location's dome
// cross-fades the layers of both.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/draw/basic_draw.h"
#include "foundation/containers/dyn_array.h"
#include "foundation/math/vector.h"

class ParconCursor;
class SkyDome;
class Stream;
struct Texture;

// One mesh of a layer: vertices in the shared vertex buffer's layout, 16-bit indices.
class DomeBand {
public:
    using Vertex = SharedVertex;

    // The vertex and index counts a band of these divisions needs (after the clamping Build does),
    // in 64 bits so that absurd divisions cannot wrap.
    static int64_t VertexCount(float angStart, int rows, int columns);
    static int64_t IndexCount(float angStart, int rows, int columns);

    // Angles in radians from the zenith; colours ramp from the first ring to the last. An angStart of
    // 0 makes an apex, always white.
    void Build(float angStart, float angEnd, int rows, int columns, int mapping, float vStart, float vEnd,
               float uTile, uint32_t colourStart, uint32_t colourEnd, bool blending);
    // Copies the vertices into the shared vertex buffer, the alpha bytes scaled by alpha, and draws.
    void Render(float alpha) const;

    std::unique_ptr<Vertex[]> vertices;
    int32_t vertexCount = 0;
    int32_t vertexBytes = 0;
    std::unique_ptr<uint16_t[]> indices;
    int32_t indexCount = 0;
    uint8_t blending = 0;
};

class SkyLayer {
public:
    enum Mapping : int32_t { kHemisphere = 0, kCylinder = 1 };
    enum BlendRole : int8_t { kNormal = 0, kIncoming = 1, kOutgoing = 2 };

    explicit SkyLayer(SkyDome* owner = nullptr) : dome(owner) {}
    ~SkyLayer();
    SkyLayer(const SkyLayer&) = delete;
    SkyLayer& operator=(const SkyLayer&) = delete;

    // Reads the layer's keys; unknown keys are ignored.
    void ReadText(ParconCursor cursor);
    void WriteText(Stream& file) const;
    // Meshes from the settings and the texture from the texture manager.
    void Build();
    // Frees the meshes and the texture.
    void Unbuild();
    // Every setting, with the blend role and alpha; no meshes, texture or current rotation.
    std::unique_ptr<SkyLayer> Clone(SkyDome* owner) const;
    void Update();
    void Render();

    bool IsTransparent() const { return transparency != 0; }
    bool TextureLoaded() const;

    std::unique_ptr<char[]> textureName;
    Texture* texture = nullptr;  // one reference while built
    int32_t mapping = kCylinder;
    float vStart = 0.0f, vEnd = 1.0f;
    float uTile = 1.0f;
    uint32_t colour = 0xFFFFFFFFu;
    float angMin = 0.0f, angMax = 1.5707964f;
    int32_t rows = 7;
    int32_t columns = 36;
    int32_t topFadeRows = 0;
    int32_t bottomFadeRows = 1;
    uint8_t transparency = 0;
    float rotationSpeed = 0.0f;   // radians per second
    float rotationOffset = 0.0f;  // radians
    float rotation = 0.0f;
    uint8_t cutSceneOnly = 0;
    DynArray<DomeBand*> meshes;
    SkyDome* dome = nullptr;
    std::unique_ptr<char[]> name;
    int8_t blendRole = kNormal;
    float blendAlpha = 0.0f;
    std::string sourceFile;  // where the layer was read, for the log

private:
    void FreeMeshes();
};

// The placements of both domes during a cross-fade.
struct SkyDomeBlend {
    // The dome's height for a camera at height y, mixed between both placements by the factor.
    float Height(float y) const;

    float sourcePosY = 0.0f;
    uint8_t sourcePosYParallax = 0;
    float sourceScale = 4000.0f;
    float targetPosY = 0.0f;
    uint8_t targetPosYParallax = 0;
    float targetScale = 4000.0f;
    float factor = 0.0f;
};

class SkyDome {
public:
    SkyDome() = default;
    ~SkyDome();
    SkyDome(const SkyDome&) = delete;
    SkyDome& operator=(const SkyDome&) = delete;

    // Over the children of a "skyDome" list; the old layers go first.
    void ReadText(ParconCursor cursor);
    // The dome's keys and layers; the caller writes the enclosing list when there are layers.
    void WriteText(Stream& file) const;
    // Takes the other dome's placement and copies of its layers; rebuilt when this dome is built.
    void CopyFrom(const SkyDome& other);
    // Deletes the layers and the blend state; posY back to 0.
    void Clear();
    bool IsEmpty() const { return layers.count == 0; }
    void Build();
    void Unbuild();
    void Update();
    void Render(const Vec3& camera, bool withCutSceneLayers);
    // Sets the world matrix of a layer turned by angle about the vertical axis.
    void SetWorldMatrix(float angle) const;

    // Cross-fade from the source dome's layers to the target's; the factor runs 0 .. 1.
    void BeginBlend(const SkyDome* source, const SkyDome* target);
    void SetBlend(float factor);
    void EndBlend();

    float posY = 0.0f;
    uint8_t posYParallax = 0;
    float scale = 4000.0f;
    DynArray<SkyLayer*> layers;
    uint8_t built = 0;
    Vec3 cameraPosition = {0.0f, 0.0f, 0.0f};
    float alpha = 1.0f;
    std::unique_ptr<SkyDomeBlend> blend;

private:
    void DeleteLayers(DynArray<SkyLayer*>& list);
    void BuildLayers();
};

// The dome's height for a camera at height y with one placement.
float SkyDomeHeight(float y, float posY, bool posYParallax, float scale);
