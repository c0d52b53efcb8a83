#pragma once
// Reads the skinned meshes of a library model for drawing: the selected submesh's vertices in the
// shared vertex buffer's 36-byte format, its faces as 16-bit indices, and its material's map words.
// Every call but BeginRendering needs a selected submesh (none: 0, null or nothing written).

#include <cstdint>

#include "foundation/draw/basic_draw.h"

class CalModel;
class CalSubmesh;
class CoreModelRecord;
struct MaterialMapWord;

class LibraryRenderer {
public:
    LibraryRenderer() = default;
    LibraryRenderer(CalModel* model, CoreModelRecord* core) : model_(model), core_(core) {}

    // False when the model has nothing to draw.
    bool BeginRendering();
    void EndRendering();
    int MeshCount() const;
    int SubmeshCount(int mesh) const;
    bool SelectMeshSubmesh(int mesh, int submesh);

    int VertexCount() const;
    int FaceCount() const;
    // Three indices per face, local to the submesh; valid while the core model lives.
    const uint16_t* GetFacesRaw() const;
    // Writes VertexCount() vertices: skinned position and normal, colour (ARGB), and the first
    // texture coordinate pair (0, 0 for a submesh without one). Answers the count written.
    int GetVerticesNormalsAndTexCoords(SharedVertex* out, uint32_t colour);
    // The word of map mapId of the selected submesh's material; null when it has none.
    MaterialMapWord* MapWord(int mapId) const;

private:
    CalModel* model_ = nullptr;
    CoreModelRecord* core_ = nullptr;
    CalSubmesh* selected_ = nullptr;
};
