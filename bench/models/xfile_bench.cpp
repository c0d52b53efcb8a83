// .x import of a 10,000-triangle mesh with normals, texture coordinates and two materials.
// XTextLoad compares the whole import of the text form with a bare strtof pass over the same file's
// numbers (the least any text reader must do); XBinaryLoad imports the same mesh in binary form.

#include <benchmark/benchmark.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "models/xfile/xfile_scene.h"
#include "x_file_writer.h"

namespace {

// Builds one terrain mesh in memory, writes it out in text and binary form, and times importing
// it. File creates both images once from Terrain, and Import loads the chosen one into a new scene
// on every pass. The text reference scans the same bytes for numbers without building anything, so
// the gap between the two text results is the cost of everything beyond number parsing.
constexpr int kColumns = 100, kRows = 50;  // 100 x 50 quads, two triangles each

// The grid has one more vertex than quads each way, 101 x 51 = 5,151, so neighbouring quads share
// their corners.
XMeshDesc Terrain() {
    XMeshDesc mesh;
    mesh.name = "Terrain";
    for (int z = 0; z <= kRows; ++z) {
        for (int x = 0; x <= kColumns; ++x) {
            const float height = 3.0f * std::sin(static_cast<float>(x) * 0.3f) * std::cos(static_cast<float>(z) * 0.2f);
            mesh.positions.insert(mesh.positions.end(),
                                  {static_cast<float>(x) * 1.25f, height, static_cast<float>(z) * 1.25f});
            // Every vertex gets this same unit normal (0.01 + 0.98 + 0.01 = 1); it does not follow
            // the height.
            mesh.normals.insert(mesh.normals.end(), {0.1f, 0.98994949f, 0.1f});
            mesh.texCoords.insert(mesh.texCoords.end(),
                                  {static_cast<float>(x) / kColumns, static_cast<float>(z) / kRows});
        }
    }
    for (uint32_t z = 0; z < kRows; ++z) {
        for (uint32_t x = 0; x < kColumns; ++x) {
            // A row holds kColumns + 1 vertices, so the vertex one row down is 101 further on: for
            // x = 1, z = 1 the corners are a = 102, b = 103, c = 203, d = 204.
            const uint32_t a = z * (kColumns + 1) + x, b = a + 1, c = a + kColumns + 1, d = c + 1;
            // Each face is its corner count followed by that many indices.
            mesh.faces.insert(mesh.faces.end(), {3, a, c, b, 3, b, c, d});
            // One material index per triangle, in the order of the faces. Every seventh column
            // gives its first triangle material 1, so both materials are in use; the indices
            // follow the order of mesh.materials.
            mesh.faceMaterials.insert(mesh.faceMaterials.end(), {x % 7 == 0 ? 1u : 0u, 0u});
        }
    }
    XMaterialDesc grass, rock;
    grass.texture = "grass.tga";
    rock.texture = "rock.tga";
    mesh.materials = {grass, rock};
    return mesh;
}

// The first call builds both forms, whichever is asked for. Callers fetch the string before their
// timed loop, which keeps the writing out of the measurement.
const std::string& File(XFileWriter::Form form) {
    static const std::string text = [] {
        XFileWriter writer(XFileWriter::Form::Text);
        WriteXMesh(writer, Terrain());
        return writer.Finish();
    }();
    static const std::string binary = [] {
        XFileWriter writer(XFileWriter::Form::Binary);
        WriteXMesh(writer, Terrain());
        return writer.Finish();
    }();
    return form == XFileWriter::Form::Text ? text : binary;
}

void Import(benchmark::State& state, const std::string& file) {
    for (auto _ : state) {
        // The scene lives inside the loop, so its destruction is timed along with the load.
        XFileScene scene;
        if (scene.Load(file.data(), file.size()) != kXFileOk) state.SkipWithError(scene.error.c_str());
        benchmark::DoNotOptimize(scene.root.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}

void XTextLoad_ours(benchmark::State& state) { Import(state, File(XFileWriter::Form::Text)); }

void XTextLoad_ref(benchmark::State& state) {
    const std::string& file = File(XFileWriter::Form::Text);
    for (auto _ : state) {
        float sum = 0.0f;
        const char* p = file.c_str() + 16;
        const char* end = file.c_str() + file.size();
        while (p < end) {
            if (std::isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == '.') {
                char* next = nullptr;
                sum += std::strtof(p, &next);
                // strtof leaves next at p when no number follows, as for a lone '-'; stepping one
                // character then keeps the scan from standing still.
                p = next > p ? next : p + 1;
            } else {
                ++p;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}

void XBinaryLoad_ours(benchmark::State& state) { Import(state, File(XFileWriter::Form::Binary)); }

}  // namespace

BENCHMARK(XTextLoad_ours)->Name("XTextLoad/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(XTextLoad_ref)->Name("XTextLoad/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(XBinaryLoad_ours)->Name("XBinaryLoad/ours")->Unit(benchmark::kMillisecond);
