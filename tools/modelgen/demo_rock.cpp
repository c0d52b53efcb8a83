// The rock is an icosahedron split once into 80 triangles, its corners pushed in and out by a fixed
// pattern and its bottom flattened so it sits on the ground. Triangles facing up are moss, the rest
// stone (textured by rock_stone.rds). The rock brings its own normals (MeshNormals): each corner's is
// the mean of the directions its triangles face, worked out here as the importer would.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

#include "demo_models.h"
#include "mdl2_writer.h"
#include "rds_writer.h"
#include "x_file_writer.h"

namespace {

using Point = std::array<float, 3>;

Point Normalised(Point p) {
    const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    return {p[0] / length, p[1] / length, p[2] / length};
}

struct Sphere {
    std::vector<Point> points;
    std::vector<std::array<uint32_t, 3>> triangles;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;

    uint32_t Middle(uint32_t a, uint32_t b) {
        const auto key = std::minmax(a, b);
        if (auto found = middles.find(key); found != middles.end()) return found->second;
        const Point& p = points[a];
        const Point& q = points[b];
        points.push_back(Normalised({(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2}));
        return middles[key] = static_cast<uint32_t>(points.size() - 1);
    }
};

Sphere SplitIcosahedron() {
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    Sphere s;
    const Point corners[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                               {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (const Point& c : corners) s.points.push_back(Normalised(c));
    const uint32_t faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                   {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                   {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                   {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (const auto& f : faces) {
        const uint32_t ab = s.Middle(f[0], f[1]), bc = s.Middle(f[1], f[2]), ca = s.Middle(f[2], f[0]);
        s.triangles.push_back({f[0], ab, ca});
        s.triangles.push_back({f[1], bc, ab});
        s.triangles.push_back({f[2], ca, bc});
        s.triangles.push_back({ab, bc, ca});
    }
    return s;
}

}  // namespace

std::string MakeDemoRock() {
    Sphere sphere = SplitIcosahedron();
    XMeshDesc mesh;
    mesh.name = "RockMesh";
    for (size_t i = 0; i < sphere.points.size(); ++i) {
        const Point& p = sphere.points[i];
        // A fixed lumpiness per corner: the same rock on every build.
        const float bump = 0.85f + 0.15f * std::sin(static_cast<float>(i) * 2.3f) * std::cos(static_cast<float>(i) * 1.7f);
        const float radius = 40.0f * bump;
        const float up = std::max(p[1] * radius * 0.7f, -8.0f);  // flattened below
        // A .x file stands on its x-y plane with z up: the sphere's y becomes z, its z becomes -y.
        mesh.positions.insert(mesh.positions.end(), {p[0] * radius, -p[2] * radius * 0.8f, up + 8.0f});
        mesh.texCoords.insert(mesh.texCoords.end(), {0.5f + std::atan2(p[2], p[0]) / 6.2831853f, 0.5f - p[1] * 0.5f});
    }
    for (const auto& t : sphere.triangles) {
        mesh.faces.insert(mesh.faces.end(), {3, t[0], t[1], t[2]});
        const float up = sphere.points[t[0]][1] + sphere.points[t[1]][1] + sphere.points[t[2]][1];
        mesh.faceMaterials.push_back(up > 1.6f ? 1 : 0);
    }
    // The smooth normals: the unit directions of the triangles summed at their corners, then made unit.
    mesh.normals.assign(mesh.positions.size(), 0.0f);
    for (const auto& t : sphere.triangles) {
        const float* a = &mesh.positions[3 * size_t{t[0]}];
        const float* b = &mesh.positions[3 * size_t{t[1]}];
        const float* c = &mesh.positions[3 * size_t{t[2]}];
        const Point u = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
        const Point n = Normalised({u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]});
        for (const uint32_t corner : t)
            for (size_t axis = 0; axis < 3; ++axis) mesh.normals[3 * size_t{corner} + axis] += n[axis];
    }
    for (size_t i = 0; i < mesh.normals.size(); i += 3) {
        const Point n = Normalised({mesh.normals[i], mesh.normals[i + 1], mesh.normals[i + 2]});
        std::copy(n.begin(), n.end(), mesh.normals.begin() + static_cast<std::ptrdiff_t>(i));
    }
    XMaterialDesc stone;
    stone.name = "Stone";
    stone.colour[0] = 0.55f, stone.colour[1] = 0.53f, stone.colour[2] = 0.5f;
    // The loader textures a mesh by its first material; the moss keeps its colour for other readers.
    stone.texture = "rock_stone.rds";
    stone.power = 8.0f;
    stone.specular[0] = stone.specular[1] = stone.specular[2] = 0.1f;
    XMaterialDesc moss;
    moss.name = "Moss";
    moss.colour[0] = 0.3f, moss.colour[1] = 0.45f, moss.colour[2] = 0.2f;
    mesh.materials = {stone, moss};

    XFileWriter writer(XFileWriter::Form::Text);
    WriteXNamedMaterials(writer, mesh);
    writer.BeginObject("Frame", "Rock");
    writer.BeginObject("FrameTransformMatrix");
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    writer.Matrix(identity);
    writer.EndObject();
    WriteXMesh(writer, mesh);
    writer.EndObject();
    return writer.Finish();
}

std::string MakeDemoRockTexture() {
    // Grey stone speckled lighter and darker by a fixed hash of the texel, at 128 texels with its mip
    // chain (RDS): the boulders are what the texture quality setting visibly coarsens.
    constexpr int kSize = 128;
    std::vector<uint32_t> texels;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint32_t hash = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
            const uint32_t grey = 120u + (hash >> 7) % 48u;
            texels.push_back(0xFF000000u | grey << 16 | (grey - 4u) << 8 | (grey - 10u));
        }
    return WriteRds32WithMips(kSize, kSize, texels);
}
