/*
 * Reads a model effect from a Parcon file and draws it over a skinned model. Load empties the
 * names and the texture, then passes each named list to ApplyKey, which writes the field belonging
 * to that key, so a field without a key keeps the value it had. Render builds the layer vertices
 * inside the model's own submesh caches, copies them through the shared vertex buffer and draws
 * them with the submesh's faces. It depends on the global renderDevice and draws nothing when that
 * is null.
 */
#include "models/effects/model_effect_definition.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/textures/load_pending_textures.h"
#include "app/draw/render_state_string.h"
#include "app/textures/texture_manager.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/files/file_names.h"
#include "foundation/math/float_to_byte.h"
#include "foundation/math/matrix.h"
#include "foundation/formats/parcon.h"
#include "foundation/formats/parcon_place.h"
#include "foundation/draw/texture_ref.h"
#include "models/definitions/definition_keys.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a model effect of the layers library and the words of its state.
constexpr auto kModelEffectKeys = MakeKeyTable("model effect", "models/layers/*",
    "REMOVE_ON_DIE",
    "FORCE_ALPHA",
    "HIDE_MODEL",
    "PARENT_ONLY",
    "name",
    "dist",
    "color",
    "lights",
    "addU",
    "addV",
    "texture",
    "modelAlpha",
    "level",
    "timeStart",
    "timeStop",
    "defaultTime",
    "onAttached",
    "state");
const KeyTableRegistration kModelEffectKeysRegistered(kModelEffectKeys);

}  // namespace

namespace {

// A colour component 0..1 as a byte: clamped, then truncated.
uint32_t ColourByte(float value) { return FloatToByte(value * 255.0f); }

}  // namespace

void ModelEffectDefinition::Release() {
    fileName.clear();
    name.clear();
    if (texture) textureManager.ReleaseTexture(texture);
    // Cleared once the reference has gone back, so a further call, such as the destructor's, does
    // not release the same texture twice.
    texture = nullptr;
}

uint8_t ModelEffectDefinition::ParseFlag(const char* word) {
    static constexpr struct {
        const char* word;
        uint8_t flag;
    } kFlags[] = {{kModelEffectKeys("REMOVE_ON_DIE"), kRemoveOnDie},
                  {kModelEffectKeys("FORCE_ALPHA"), kForceAlpha},
                  {kModelEffectKeys("HIDE_MODEL"), kHideModel},
                  {kModelEffectKeys("PARENT_ONLY"), kParentOnly}};
    // A null word must not reach strcmp. The 0 adds nothing when ApplyKey ORs it into flags.
    if (!word) return 0;
    for (const auto& f : kFlags)
        if (std::strcmp(word, f.word) == 0) return f.flag;
    return 0;
}

bool ModelEffectDefinition::Load(const char* path) {
    if (!path || !*path) return false;
    // Comes before the file is opened, so after a failed load the definition has neither names nor
    // texture.
    Release();
    Parcon parcon;
    if (!parcon.Load(path, false)) return false;
    bool named = false;
    ReadingPlace& place = DefinitionReadingPlace();
    place.Run([&] {
        ParconCursor cursor(parcon.root);
        place.ForEachNamedList(cursor, [&](const char* key, ParconList* list) {
            // The presence of the key counts, not its text: the name from the file is then never
            // replaced by the file name below.
            if (std::strcmp(key, kModelEffectKeys("name")) == 0) named = true;
            ApplyKey(key, list);
        });
    });
    // Lower case, because the library compares paths byte by byte and must find the same file
    // under any spelling of its letters.
    fileName = LowerCaseAscii(path);
    if (!named) name = FileNameOfPath(path, false);
    return true;
}

// The cursor starts at the key word, and each Next call reads the value after it, so the calls
// must follow the order of the values in the file. A key that matches no branch changes nothing.
void ModelEffectDefinition::ApplyKey(const char* key, ParconList* list) {
    ParconCursor c(list);
    if (std::strcmp(key, kModelEffectKeys("dist")) == 0) {
        dist = c.NextFloat(true, 0);
    } else if (std::strcmp(key, kModelEffectKeys("color")) == 0) {
        // One statement for each component keeps the reads in file order; inside a single
        // expression the compiler could evaluate them in any order. The values 1 0.5 0 0.2 become
        // 255, 127, 0 and 51, packed as 0x33FF7F00.
        const uint32_t r = ColourByte(c.NextFloat(true, 0));
        const uint32_t g = ColourByte(c.NextFloat(true, 0));
        const uint32_t b = ColourByte(c.NextFloat(true, 0));
        const uint32_t a = ColourByte(c.NextFloat(true, 0));
        color = a << 24 | r << 16 | g << 8 | b;
    } else if (std::strcmp(key, kModelEffectKeys("lights")) == 0) {
        // The sense is turned round: lights 0 stores 1 here, any other number stores 0.
        noLights = c.NextInt(true, 0) == 0 ? 1 : 0;
    } else if (std::strcmp(key, kModelEffectKeys("addU")) == 0) {
        addU = c.NextFloat(true, 0);
    } else if (std::strcmp(key, kModelEffectKeys("addV")) == 0) {
        addV = c.NextFloat(true, 0);
    } else if (std::strcmp(key, kModelEffectKeys("texture")) == 0) {
        std::string buffer;
        const char* path = c.NextPath(&buffer, true, "");
        // A second texture key replaces the first, whose reference goes back.
        if (texture) textureManager.ReleaseTexture(texture);
        texture = textureManager.GetTexture(0, path);
        LoadPendingTextures();
    } else if (std::strcmp(key, kModelEffectKeys("modelAlpha")) == 0) {
        modelAlpha = c.NextFloat(true, 0);
    } else if (std::strcmp(key, kModelEffectKeys("level")) == 0) {
        level = c.NextInt(true, 0);
    } else if (std::strcmp(key, kModelEffectKeys("timeStart")) == 0) {
        timeStart = c.NextFloat(true, 0);
    } else if (std::strcmp(key, kModelEffectKeys("timeStop")) == 0) {
        timeStop = c.NextFloat(true, 0);
    } else if (std::strcmp(key, kModelEffectKeys("defaultTime")) == 0) {
        defaultTime = c.NextFloat(true, 0);
    } else if (std::strcmp(key, kModelEffectKeys("onAttached")) == 0) {
        onAttached = static_cast<uint8_t>(c.NextInt(true, 0));
    } else if (std::strcmp(key, kModelEffectKeys("state")) == 0) {
        while (c.Next()) flags |= ParseFlag(c.CurrentText());
    } else if (std::strcmp(key, kModelEffectKeys("name")) == 0) {
        name = c.NextString(true, "");
    }
}

void ModelEffectDefinition::Render(SkeletalModelInstance& model, const Mat34& world, float elapsed, float alpha) {
    RenderDevice* device = renderDevice;
    if (!device) return;
    // Without a texture, handle 0 is set, so the stage does not keep the texture of an earlier
    // draw.
    device->SetTexture(0, texture ? texture->handle : 0);
    device->SetWorldMatrix(world);

    uint32_t colour = color;
    // A negative alpha means no scaling: the colour then keeps the alpha of the definition.
    if (alpha >= 0) {
        // An alpha above 1 saturates rather than spilling into the red byte.
        const float scaled = static_cast<float>(color >> 24) * alpha;
        // With the default colour the alpha byte is 0x33, or 51: an alpha of 0.5 gives 25.5, cut
        // to 25, and an alpha of 6 gives 306, held at 255.
        const uint32_t a = scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
        colour = (color & 0x00FFFFFFu) | a << 24;
    }
    // The shift grows with the time since the start: addU 0.2 after 3 seconds moves the texture by
    // 0.6.
    const float du = elapsed * addU;
    const float dv = elapsed * addV;
    // The push-out is measured in world units whatever the model's scale.
    const Vec3 scaleRow{world.rot.m[0], world.rot.m[1], world.rot.m[2]};
    // Fills layerVertices of every submesh, which the drawing loop below copies from; model is
    // changed by this.
    for (std::vector<SubmeshCache>& mesh : model.vertexCache)
        for (SubmeshCache& cache : mesh) cache.MakeLayerVertices(scaleRow, dist, colour, du, dv);

    // Saved before the render-state string below is applied, because the closing BindTexture call
    // needs the key that was current on entry.
    const uint32_t key = cachedStateKey;
    ApplyRenderStateString("cm1");
    for (const std::vector<SubmeshCache>& mesh : model.vertexCache) {
        for (const SubmeshCache& cache : mesh) {
            // The smaller of the two counts keeps memcpy inside layerVertices when that holds
            // fewer vertices than vertexCount says. Both are compared as 64-bit numbers, so the
            // size is not narrowed first.
            const int count = static_cast<int>(
                std::min<int64_t>(cache.vertexCount, static_cast<int64_t>(cache.layerVertices.size())));
            if (count <= 0) continue;
            int start = 0;
            // The lock reports in start where the reserved room begins in the shared buffer; the
            // draw call needs it, since the face indices count from the submesh's first vertex. A
            // failed lock skips only this submesh.
            void* room = device->LockVertexBuffer(sharedVertexBuffer, &start, count);
            if (!room) continue;
            std::memcpy(room, cache.layerVertices.data(), static_cast<size_t>(count) * sizeof(SharedVertex));
            device->UnlockVertexBuffer(sharedVertexBuffer);
            device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, sharedVertexBuffer, start, count, cache.faces,
                                           cache.faceCount * 3);
        }
    }
    BindTexture(nullptr, key, nullptr);
}
