#pragma once
// A tile model placed on one terrain cell. It owns a private copy of the model's meshes bent onto
// the cell's four corner points, so a slope or cliff piece modelled once on a flat unit cell
// follows the real heights and normals of the terrain, and it picks the texture of each mesh part
// by the model's part modes: the model's own (or an alternate keyed by the cell's terrain type), a
// slot of a shared atlas, a random whole texture of a terrain type, or the cell's own terrain
// texture projected from above.
//
// Corner points P0..P3 and normals N0..N3 are those of the cell's corners 0..3: P0 and P1 share
// one z, P1 and P2 share one x, P3 lies across from P1.

#include <cstdint>
#include <vector>

#include "foundation/math/matrix.h"
#include "foundation/math/vector.h"

class MeshInstance;
class MeshModel;
class TerrainRect;
class TileModel;
struct Texture;
struct TileAtlas;
struct TileTexture;

class TileInstance {
public:
    TileInstance() = default;
    ~TileInstance() { Release(); }
    TileInstance(const TileInstance&) = delete;
    TileInstance& operator=(const TileInstance&) = delete;

    // Binds the model (its mesh taken from the model cache), gives parts with a texture type a
    // random whole texture of that type (only with a cell) and bends the copy onto the corners.
    // The cell passes its corner points at its own level less the model's base level.
    void Place(TileModel* tileModel, int32_t quarterTurns, const Vec3 points[4], const Vec3 normals[4],
               TerrainRect* cell);
    // Bends the copy onto new corners; the model, the part textures and the parts' texture
    // coordinates stay.
    void Bend(const Vec3 points[4], const Vec3 normals[4], TerrainRect* cell);
    // Model space into the world: the model's x onto the turned right, y up, z onto the turned
    // forward, scaled by the cell size times the mesh's own scale, moved to the centre's x and z.
    void BuildPlacementMatrix(Mat34* out) const;
    // Turns the normals along the outer band (a 40th of the extent) of a shared mesh so that
    // neighbouring tiles meet without a seam in their shading. Running it twice changes nothing.
    static void FixTileEdgeNormals(MeshModel* shared);

    // Texture coordinates projected from above over the cell for the parts with a texture type or
    // the terrain texture; only for models with options. With onlyFollowing only the parts
    // without a texture of their own are redone (the cell's terrain texture changed).
    void ProjectPartTextures(TerrainRect* cell, bool onlyFollowing);
    // The model-texture parts show the model's alternate for the terrain type, else their own
    // texture. A tile with an atlas keeps it unless forced; forced, it leaves the atlas and its
    // parts take back the model's own u.
    void ApplyTextureSet(int32_t typeNumber, bool force);
    // The model-texture parts show the atlas with their u range squeezed into the slot's column.
    // Leaves any atlas held before; a slot outside the atlas leaves the tile without one.
    void SetAtlasSlot(TileAtlas* newAtlas, int32_t slot);
    void LeaveAtlas();
    // Steps every part's own texture to the library's next (previous) variant; a part without one
    // shows defaultTexture (the cell's).
    void NextPartTextures(Texture* defaultTexture);
    void PreviousPartTextures(Texture* defaultTexture);

    // The nearest crossing of the segment from..to with the bent copy (world space). With
    // bestDistanceSquared only a crossing nearer than it counts, and hit and the distance take it;
    // without it the first crossing found answers and hit is left alone.
    bool RayPick(const Vec3& from, const Vec3& to, Vec3* hit, float* bestDistanceSquared) const;
    // Frees the copy and the part textures, gives the mesh back to the cache and leaves the atlas.
    void Release();

    int32_t PartCount() const { return static_cast<int32_t>(partTextures.size()); }

    TileModel* model = nullptr;   // not owned
    MeshModel* mesh = nullptr;    // one reference held through the model cache
    MeshInstance* bent = nullptr; // owned; piece i is part i (the file's i-th mesh), in world space
    int8_t rotation = 0;          // quarter turns, as placed
    Vec3 boundsMin = {0, 0, 0};
    Vec3 boundsMax = {0, 0, 0};
    std::vector<TileTexture*> partTextures;  // one per part; null for a part without its own
    Vec3 centre = {0, 0, 0};      // the mean of the four corner points
    TileAtlas* atlas = nullptr;   // one reference held
    uint8_t atlasSlot = 0;

private:
    void StepPartTextures(Texture* defaultTexture, int32_t step);
    void CopyMesh();
};
