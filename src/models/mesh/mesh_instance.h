#pragma once
// A placed object's own copy of a model: its SubMesh part is the first piece of the drawn chain, and
// it owns the chain and the pieces taken out of it as collision and path geometry ("_cut_paths",
// "_cut_paths_force", "_paths", "_wall"), which are never drawn and never counted.
//
// Building: AppendSubMesh for each piece (fill its vertices, then SetIndices and SetMaterial), then
// RefreshContentFlags(true) once; world copies and boxes follow.

#include <cstdint>

#include "models/mesh/sub_mesh.h"

class ModelDefinition;

// specialMask bits. A wall part adds none.
constexpr uint8_t kSpecialCutPaths = 0x1;
constexpr uint8_t kSpecialForcedCutPaths = 0x2;
constexpr uint8_t kSpecialPaths = 0x4;

// Told where an instance's colours lie in a colour buffer before they are taken from it.
using ColourBlockFunction = void (*)(int32_t offset, int32_t size, void* user);

class MeshInstance : public SubMesh {
public:
    // The largest vertex count a colour block can name; a larger instance stores an empty block.
    static constexpr int32_t kMaxColourBlockVertices = 0xFFFF;

    MeshInstance();
    // Destroys the special parts, then the chain.
    ~MeshInstance() override;

    // The next piece of the drawn chain with room for vertexCount vertices; the first one is the
    // instance's own piece.
    SubMesh* AppendSubMesh(int32_t vertexCount) override;
    // Stored lighting of the drawn chain; with world copies they are brought up to date first.
    void ComputeColours(const Mat34& world, VertexColourFunction callback, void* user,
                        const uint32_t* colourList) override;
    void LightVertices(const LightManager* lights) override;
    // Fades the drawn chain by world height over the band from the instance's base + low to
    // base + high, the top clipped to the instance's top (base and top: the lower and the higher
    // world height of its local origin and of its box maximum).
    void FadeByHeight(const Mat34& world, float low, float high, float fade) override;
    // The colour block: a little-endian uint16 vertex count, then the drawn chain's colours.
    void StoreColours(uint8_t* buffer, int32_t* position) override;
    void WriteColoursToFile(Stream& file) override;
    // Reads a block; one whose count differs is skipped whole and answers false, colours unchanged.
    bool ReadColoursFromStream(Stream& stream) override;
    // 2 + 4 x totalVertexCount; 2 when the count does not fit the block.
    int32_t GetColoursSize() const override;
    // Recomputes the world copies unless world is bit for bit the matrix they were computed with.
    // Nothing when the instance's own piece has no world copy.
    void UpdateWorldVertices(const Mat34& world) override;

    // The union of the drawn pieces' content flags, their material flags applied first when reapply.
    int RefreshContentFlags(bool reapply);
    // Takes the last piece of the drawn chain out into the slot (destroying what the slot held)
    // and adds bits to specialMask. A null piece only empties the slot and clears the bits.
    void DetachSpecialPart(SubMesh** slot, SubMesh* piece, uint8_t bits);
    // Back to the empty instance: parts, chain and counts gone.
    void Clear();
    // The first piece of the drawn chain; null while it is empty.
    SubMesh* First() { return last ? this : nullptr; }
    const SubMesh* First() const { return last ? this : nullptr; }
    int32_t CountTriangles() const;

    // Boxes of every drawn piece and of the cut-paths and paths parts, and their union.
    void ComputeBox();
    // The union of the boxes as they stand (after an animation moved them).
    void UniteBoxes();
    // Whether the instance's box can be seen under world; world becomes the device's world matrix.
    bool IsVisible(const Mat34& world);
    // The next UpdateWorldVertices recomputes whatever the matrix.
    void InvalidateWorldCache();

    // Remembers where this instance's block starts in a colour buffer of end bytes and advances
    // position past it; a block of another count, or a buffer too short, leaves no position.
    void LocateColours(const uint8_t* buffer, int32_t* position, int32_t end);
    // Takes the colours found by LocateColours, telling callback first.
    void ApplyLocatedColours(const uint8_t* buffer, ColourBlockFunction callback, void* user);

    // world becomes the device's world matrix; the drawn chain is drawn with box tests.
    void Render(const Mat34& world, int contentMask, const uint32_t* colourList, const LightManager* lights);
    // Orders the triangles of every piece that sorts its faces far to near from eye.
    void SortFaces(const Mat34& world, const Vec3& eye);

    // Segment tests in world space (sub_mesh_segment_test.cpp). world is the instance's current
    // world matrix; start, end and hitOut are world points. With maxDistanceSquared a hit counts only
    // when its squared world distance from start is at most *maxDistanceSquared, which then takes it
    // (hitOut too); without it any hit answers and hitOut is left alone.
    // The whole drawn chain (pieces sharing a bit with a non-zero contentMask).
    SubMesh* SegmentTest(const Mat34& world, const Vec3& start, const Vec3& end, Vec3* hitOut,
                         float* maxDistanceSquared, int contentMask);
    // The first eight drawn pieces chosen by the definition's collision mask, hidden or not.
    SubMesh* SegmentTestCollision(const Mat34& world, const Vec3& start, const Vec3& end, Vec3* hitOut,
                                  float* maxDistanceSquared);
    // One piece alone, normally a special part; triangleOut takes the triangle hit.
    bool SegmentTestPart(SubMesh* part, const Mat34& world, const Vec3& start, const Vec3& end, Vec3* hitOut,
                         float* maxDistanceSquared, int32_t* triangleOut);

    // --- Data, in the order of the model ---
    int32_t subMeshCount = 0;
    int32_t totalVertexCount = 0;
    uint8_t instanceBoxValid = 0;  // the box of the whole instance in local space
    Vec3 instanceMin = {0, 0, 0};
    Vec3 instanceMax = {0, 0, 0};
    OrientedBox instanceBox = {};
    int16_t contentUnion = kContentOpaque;
    SubMesh* last = nullptr;
    ModelDefinition* definition = nullptr;  // not owned
    SubMesh* cutPathsPart = nullptr;        // owned
    SubMesh* pathsPart = nullptr;
    SubMesh* wallPart = nullptr;
    uint8_t specialMask = 0;
    Mat34 cachedWorld;
    int32_t colourOffset = -1;

private:
    void UniteBox(const SubMesh* piece, bool* first);
    void FinishBox(bool empty);
};
