#pragma once
// Sub-mesh chains made in a few lines for the tests: triangles at given corners, each piece with its
// own colour and material holder, on a Null-backend device whose textures can be told apart in the
// trace.

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/draw_test_util.h"
#include "foundation/images/image_desc.h"
#include "models/mesh/mesh_instance.h"

class MeshTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        cachedStateKey = 0;
        reverseCulling = 0;
    }
    void TearDown() override {
        cachedStateKey = 0;
        DrawTest::TearDown();
    }

    // A holder of the given name and render-state key, showing texture when given. Names must be
    // literals or outlive the test: pieces share them.
    const TextureRef& Holder(const char* name, uint32_t key = 0, Texture* texture = nullptr) {
        TextureRef& holder = holders.emplace_back();
        holder.SetName(name, false);
        holder.stateKey = key;
        holder.texture = texture;
        return holder;
    }
    // A texture record with a device texture of its own, so the trace names it.
    Texture* DeviceTexture(const char* name) {
        uint32_t pixels[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        ImageDesc image;
        ImageCreate(image, pixelFormatA8R8G8B8, 2, 2, 1, false);
        image.levels[0].data = reinterpret_cast<uint8_t*>(pixels);
        image.levels[0].pitch = 8;
        Texture& texture = textures.emplace_back();
        texture.name = name;
        texture.handle = d.CreateTexture(0, image, -1, 0x204);
        return &texture;
    }
    // The backend id the trace shows for a texture.
    uint32_t TraceId(const Texture* texture) const { return d.BackendTexture(texture->handle); }

    // Appends a piece with one vertex per corner (normal up, u = its place, v = 0), one triangle per
    // three corners, the colour on every vertex, and the holder as its material.
    SubMesh* Add(MeshInstance& mesh, std::initializer_list<Vec3> corners, uint32_t colour,
                 const TextureRef* holder = nullptr) {
        SubMesh* piece = mesh.AppendSubMesh(static_cast<int32_t>(corners.size()));
        std::vector<uint16_t> indices;
        int i = 0;
        for (const Vec3& c : corners) {
            piece->vertices[i] = {c.x, c.y, c.z, 0, 1, 0, colour, static_cast<float>(i), 0};
            indices.push_back(static_cast<uint16_t>(i++));
        }
        piece->SetIndices(indices.data(), static_cast<int32_t>(indices.size() / 3 * 3));
        piece->SetMaterial(holder ? *holder : Holder("plain"));
        return piece;
    }
    // A triangle standing at x .. x + 1 from height y0 to y1.
    SubMesh* Triangle(MeshInstance& mesh, float x, float y0, float y1, uint32_t colour,
                      const TextureRef* holder = nullptr) {
        return Add(mesh, {Vec3{x, y0, 0}, Vec3{x + 1, y0, 0}, Vec3{x, y1, 0}}, colour, holder);
    }

    static std::vector<uint32_t> Colours(const SubMesh& piece) {
        std::vector<uint32_t> out;
        for (int i = 0; i < piece.vertexCount; ++i) out.push_back(piece.vertices[i].colour);
        return out;
    }
    static Mat34 Translation(float x, float y, float z) { return {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {x, y, z}}; }

    std::deque<TextureRef> holders;
    std::deque<Texture> textures;
};
