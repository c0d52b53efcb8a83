// Vertex colour blocks from arbitrary bytes, read from a stream and located in a buffer: no read
// outside the data, every block either taken whole or leaving the colours as they were, and the
// stream and the buffer walked forward only.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/files/file_stream.h"
#include "models/mesh/mesh_instance.h"

namespace fuzz_colour_block {

namespace {

constexpr uint32_t kUntouched = 0x5A5A5A5A;

// Instances of 0, 3 and 3 + 5 vertices, taking blocks in turn.
struct Instances {
    MeshInstance meshes[3];

    Instances() {
        meshes[1].AppendSubMesh(3);
        meshes[2].AppendSubMesh(3);
        meshes[2].AppendSubMesh(5);
        Paint();
    }
    void Paint() {
        for (MeshInstance& mesh : meshes)
            for (SubMesh* p = mesh.First(); p; p = p->next)
                for (int i = 0; i < p->vertexCount; ++i) p->vertices[i].colour = kUntouched;
    }
    // Taken whole (every colour from the block) or not at all.
    static void CheckColours(const MeshInstance& mesh, bool taken, const uint8_t* block) {
        int k = 0;
        for (const SubMesh* p = mesh.First(); p; p = p->next)
            for (int i = 0; i < p->vertexCount; ++i, ++k) {
                uint32_t expected = kUntouched;
                if (taken) {
                    const uint8_t* c = block + 4 * k;
                    expected = uint32_t{c[0]} | uint32_t{c[1]} << 8 | uint32_t{c[2]} << 16 | uint32_t{c[3]} << 24;
                }
                if (p->vertices[i].colour != expected) std::abort();
            }
    }
};

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const int32_t end = static_cast<int32_t>(size);
    Instances set;

    FileStream stream;
    stream.OpenMemory(data, end);
    for (int turn = 0; turn < 64 && stream.status == Stream::kUsable; ++turn) {
        MeshInstance& mesh = set.meshes[turn % 3];
        const int32_t before = stream.Tell();
        set.Paint();
        const bool taken = mesh.ReadColoursFromStream(stream);
        if (stream.Tell() < before) std::abort();
        Instances::CheckColours(mesh, taken, data + before + 2);
    }

    int32_t position = 0;
    for (int turn = 0; position < end; ++turn) {
        MeshInstance& mesh = set.meshes[turn % 3];
        const int32_t before = position;
        mesh.LocateColours(data, &position, end);
        if (position <= before && !(before == end && position == end)) std::abort();
        if (mesh.colourOffset >= 0) {
            if (mesh.colourOffset != before + 2 || mesh.colourOffset + 4 * mesh.totalVertexCount > end) std::abort();
            set.Paint();
            mesh.ApplyLocatedColours(data, nullptr, nullptr);
            Instances::CheckColours(mesh, true, data + mesh.colourOffset);
        }
        if (position > end) position = end;
    }
    return 0;
}

}  // namespace fuzz_colour_block
