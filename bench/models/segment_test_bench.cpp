// Where a segment first meets a placed model: SegmentTest/ours is MeshInstance::SegmentTest on a chain
// of 20 pieces of 1,000 triangles (20,000 in all), pieces side by side as a rolling ground;
// SegmentTest/ref is a brute-force Moller-Trumbore loop over the same triangles keeping the nearest
// hit. Each iteration casts the same 64 vertical segments at scattered points.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "models/mesh/mesh_instance.h"

namespace {

// Each piece has 10 x 50 quads of two triangles, so 1,000 triangles on 11 x 51 = 561 vertices, and
// 20 pieces give the 20,000 that both sides search.
constexpr int kPieces = 20;
constexpr int kColumns = 10;  // quads across a piece (x)
constexpr int kRows = 50;     // quads along a piece (z)
constexpr float kQuad = 0.5f;
constexpr int kSegments = 64;

// Holds the same ground twice, as the mesh chain and as a flat triangle list, together with the
// segments, so both benchmarks work on identical geometry.
struct Scene {
    MeshInstance mesh;
    TextureRef material;
    std::vector<Vec3> triangles;  // three corners each, for the reference
    std::vector<Vec3> starts, ends;

    Scene() {
        material.SetName("ground", false);
        const int across = kColumns + 1;
        std::vector<uint16_t> indices;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const auto v = static_cast<uint16_t>(r * across + c);
                // With 11 vertices to a row, the quad at v = 0 becomes triangles (0, 11, 1) and
                // (1, 11, 12), which share the diagonal 1-11 and leave no gap.
                const uint16_t quad[6] = {v, static_cast<uint16_t>(v + across), static_cast<uint16_t>(v + 1),
                                          static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + across),
                                          static_cast<uint16_t>(v + across + 1)};
                indices.insert(indices.end(), quad, quad + 6);
            }
        }
        for (int p = 0; p < kPieces; ++p) {
            SubMesh* piece = mesh.AppendSubMesh(across * (kRows + 1));
            for (int r = 0; r <= kRows; ++r) {
                for (int c = 0; c <= kColumns; ++c) {
                    // The last column of one piece lies on the first column of the next: piece 0
                    // with c = 10 and piece 1 with c = 0 both give x = 5. Height depends on x and
                    // z alone, so the seams close.
                    const float x = static_cast<float>(p * kColumns + c) * kQuad;
                    const float z = static_cast<float>(r) * kQuad;
                    const float y = std::sin(x * 0.7f) + std::cos(z * 0.4f);
                    piece->vertices[r * across + c] = {x, y, z, 0, 1, 0, 0xFF808080u, 0, 0};
                }
            }
            piece->SetIndices(indices.data(), static_cast<int32_t>(indices.size()));
            piece->SetMaterial(material);
            // Corners are copied out in index order, so each run of three entries is one triangle
            // and no index list is needed later.
            for (uint16_t i : indices) {
                const MeshVertex& v = piece->vertices[i];
                triangles.push_back({v.x, v.y, v.z});
            }
        }
        mesh.RefreshContentFlags(true);
        mesh.ComputeBox();
        // Scattered over the ground, from above to below it.
        unsigned seed = 12345;
        // A linear congruential generator with a fixed seed, so each run casts the same segments.
        // Unsigned overflow wraps by definition; the weak low 8 bits are dropped, and the result
        // stays below range, at most 0.9999 of it.
        auto next = [&seed](float range) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<float>((seed >> 8) % 10000) / 10000.0f * range;
        };
        for (int s = 0; s < kSegments; ++s) {
            const float x = next(kPieces * kColumns * kQuad), z = next(kRows * kQuad);
            // Heights of the ground stay within -2..2, so going from 5 to -5 crosses that whole
            // band. The slight lean can carry a segment that starts near the far edge past the
            // ground, which then counts as a miss.
            starts.push_back({x, 5, z});
            ends.push_back({x + 0.3f, -5, z + 0.2f});
        }
    }
};

// No rotation and no offset, so hits on the mesh compare directly with the untransformed triangle
// list.
const Mat34 kIdentity = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0}};

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The nearest hit's parameter along start..end (0..1), or -1.
float NearestMollerTrumbore(const std::vector<Vec3>& triangles, const Vec3& start, const Vec3& end) {
    // Left unnormalised, so the parameter s found below is a fraction of the segment and not a
    // length.
    Vec3 dir;
    Vec3Sub(&dir, end, start);
    float best = -1;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        Vec3 e1, e2, p, t, q;
        Vec3Sub(&e1, triangles[i + 1], triangles[i]);
        Vec3Sub(&e2, triangles[i + 2], triangles[i]);
        Vec3Cross(&p, dir, e2);
        const float det = Dot(e1, p);
        // The determinant nears zero when the segment runs parallel to the triangle or the
        // triangle has no area; skipping it avoids the division. Taking the absolute value accepts
        // hits from either side.
        if (std::fabs(det) < 1e-12f) continue;
        const float inv = 1.0f / det;
        Vec3Sub(&t, start, triangles[i]);
        const float u = Dot(t, p) * inv;
        if (u < 0 || u > 1) continue;
        Vec3Cross(&q, t, e1);
        const float v = Dot(dir, q) * inv;
        if (v < 0 || u + v > 1) continue;
        const float s = Dot(e2, q) * inv;
        // A negative best means nothing has been hit yet. After a hit at 0.6, one at 0.4 replaces
        // it, while a later one at 0.5 does not.
        if (s >= 0 && s <= 1 && (best < 0 || s < best)) best = s;
    }
    return best;
}

Scene& TheScene() {
    static Scene scene;
    return scene;
}

float Ours(Scene& scene, int s, Vec3* hit) {
    // Set anew for each call, far above the squared segment length of about 100.13. After a hit it
    // is read back as the squared distance from the start.
    float limit = 1e6f;
    return scene.mesh.SegmentTest(kIdentity, scene.starts[s], scene.ends[s], hit, &limit, 0) ? limit : -1;
}

void CheckAgreement(Scene& scene) {
    // The library may call a benchmark function several times while it settles the iteration
    // count; the flag keeps the comparison to one run per process.
    static bool checked = false;
    if (checked) return;
    checked = true;
    for (int s = 0; s < kSegments; ++s) {
        Vec3 hit;
        const float ours = Ours(scene, s, &hit);
        const float t = NearestMollerTrumbore(scene.triangles, scene.starts[s], scene.ends[s]);
        // Turns the fraction into a squared distance to match Ours: t = 0.4 gives 0.16 * 100.13,
        // about 16.02. A miss stays -1 on both sides.
        const float ref = t < 0 ? -1 : t * t * SquaredDistance(scene.starts[s], scene.ends[s]);
        if ((ours < 0) != (ref < 0) || std::fabs(ours - ref) > 1e-2f) {
            std::fprintf(stderr, "segment %d: ours %g, reference %g\n", s, ours, ref);
            std::abort();
        }
    }
}

void BM_SegmentTest_ours(benchmark::State& state) {
    Scene& scene = TheScene();
    CheckAgreement(scene);
    for (auto _ : state) {
        for (int s = 0; s < kSegments; ++s) {
            Vec3 hit;
            benchmark::DoNotOptimize(Ours(scene, s, &hit));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSegments);
}
BENCHMARK(BM_SegmentTest_ours)->Name("SegmentTest/ours");

void BM_SegmentTest_ref(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        for (int s = 0; s < kSegments; ++s) {
            benchmark::DoNotOptimize(NearestMollerTrumbore(scene.triangles, scene.starts[s], scene.ends[s]));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSegments);
}
BENCHMARK(BM_SegmentTest_ref)->Name("SegmentTest/ref");

}  // namespace
