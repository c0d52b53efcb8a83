/*
 * Parses the material sets of sub-meshes and turns their materials into per-object states. A set
 * reads each material, which builds its texture object according to the key found, and Insert
 * keeps the materials sorted so that Find can search them by halves. The instance methods choose a
 * material and pass it to StateOf, which applies it to a new state; Update then advances that
 * state by the frame time. Materials are not changed by this, so many states can share one, but
 * each state points back to its material, which must therefore outlive it.
 */
#include "models/mesh/sub_mesh_materials.h"

#include <cmath>
#include <cstring>

#include "app/shell/frame_loop.h"
#include "app/textures/load_pending_textures.h"
#include "app/textures/texture_manager.h"
#include "foundation/containers/binary_search.h"
#include "foundation/text/checked_format.h"
#include "foundation/formats/parcon.h"
#include "foundation/formats/parcon_place.h"
#include "models/mesh/material_state.h"
#include "models/mesh/sub_mesh.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a sub-mesh's material set and its materials.
constexpr auto kMaterialSetKeys = MakeKeyTable(
    "model sub-mesh materials",
    "*.model *.actor *.hero *.helper *.demon *.item *.weapon *.magicitem *.missile *.groundmissile *.dynamic "
    "*.todestroy",
    "txr",
    "txrAnim",
    "color",
    "moveUV",
    "mat");
const KeyTableRegistration kMaterialSetKeysRegistered(kMaterialSetKeys);

}  // namespace

namespace {

// Insert and Find both rely on this one order; searching with another would miss materials that
// are in the set.
int CompareSubMeshMaterialName(const char* name, const std::unique_ptr<ModelMaterial>& material) {
    return std::strcmp(name, material->name.c_str());
}

// Frame texture names are cut here, as the texture manager's names are.
constexpr size_t kMaxFrameName = 255;

}  // namespace

// --- Textures ---

void MaterialTexture::Read(ParconCursor& cursor) {
    std::string buffer;
    path = cursor.NextPath(&buffer, true, "");
}

void MaterialTexture::Create(MaterialState& state) const {
    // Frames are appended below, so the previous textures must go first or they would stay at the
    // front of the list.
    state.ReleaseTextures();
    Texture* texture = textureManager.GetTexture(0, path.c_str());
    LoadPendingTextures();
    state.currentTexture = texture;
    state.frameTextures.Append(texture);
    state.frame = 0;
}

void MaterialTextureAnim::Read(ParconCursor& cursor) {
    MaterialTexture::Read(cursor);
    // With a pattern alone the range stays 0..0, which is one frame numbered 0.
    first = last = 0;
    frameTimes.clear();
    if (cursor.Next()) {
        first = cursor.AsInt(0);
        last = cursor.NextInt(true, 0);
    }
    // Counted in 64 bits, as the difference of two extreme ints would overflow. A range of 1..8
    // gives 8 frames, and 5..4 gives 0, so no times are stored.
    const int64_t count = static_cast<int64_t>(last) - first + 1;
    if (count < 1) return;
    if (count > kMaxFrames) {
        ReportAt(cursor.list, "txrAnim \"%s\" names %lld frames (at most %lld); it shows no texture", path.c_str(),
                 static_cast<long long>(count), static_cast<long long>(kMaxFrames));
        // The times are still empty here, so FrameCount is 0 and Create gives the state no
        // texture.
        return;
    }
    // Frames without a given time keep 0, which makes Update move on one frame per call.
    frameTimes.assign(static_cast<size_t>(count), 0.0f);
    if (!cursor.Next()) return;
    if (ParconList* times = cursor.CurrentList()) {
        ParconCursor item(times);
        float time = 0;
        // When the list runs out, the last time read carries on: 0.1 and 0.2 for four frames
        // become 0.1, 0.2, 0.2, 0.2. An empty list gives 0 throughout, and surplus times are
        // ignored.
        for (float& frameTime : frameTimes) {
            if (item.Next()) time = ParconAtof(item.CurrentText());
            frameTime = time;
        }
    } else {
        const float time = ParconAtof(cursor.CurrentText());
        for (float& frameTime : frameTimes) frameTime = time;
    }
}

// A pattern "fire%d" with first 3 gives "fire5" for i = 2.
std::string MaterialTextureAnim::FrameName(int32_t i) const {
    // The pattern is data: only one whole-number conversion is taken, anything else stands as text.
    return CheckedFormat(kMaxFrameName, path.c_str(), static_cast<int>(static_cast<int64_t>(first) + i));
}

void MaterialTextureAnim::Create(MaterialState& state) const {
    state.ReleaseTextures();
    const int32_t count = FrameCount();
    if (count < 1) return;
    for (int32_t i = 0; i < count; ++i) state.frameTextures.Append(textureManager.GetTexture(0, FrameName(i).c_str()));
    // One call after the loop serves all the frames requested in it.
    LoadPendingTextures();
    state.currentTexture = state.frameTextures.data[0];
    if (count > 1) state.frame = 0;
}

void MaterialTextureAnim::Update(MaterialState& state) const {
    const int32_t count = FrameCount();
    // A state not set up by this sequence, or not animating, is left alone; the frame number
    // indexes both the times and the textures below, so it must fit both.
    if (state.frame < 0 || state.frame >= count || state.frameTextures.count != count) return;
    // A time below 0 would grow the time left with every step and never end the loop.
    auto timeOf = [&](int32_t frame) {
        const float t = frameTimes[static_cast<size_t>(frame)];
        return t > 0 ? t : 0.0f;
    };
    state.frameTime += static_cast<float>(frameTime);
    // Whole cycles end on the frame they began with; taking them off at once keeps the loop short
    // however small the frames' times are.
    float cycle = 0;
    // Whole cycles may be taken off only if every frame has a time: a frame of time 0 ends the
    // loop below, so no cycle passes it within one update. It also ensures that the divisor of
    // fmod is above 0.
    bool everyFrameTimed = true;
    for (int32_t i = 0; i < count; ++i) {
        cycle += timeOf(i);
        everyFrameTimed = everyFrameTimed && timeOf(i) > 0;
    }
    // Three frames of 0.1 with 0.75 accumulated leave about 0.15, so the loop takes one step and
    // keeps about 0.05 for the next update.
    if (everyFrameTimed && state.frameTime > cycle) state.frameTime = std::fmod(state.frameTime, cycle);
    // The comparison is strict, so a frame stays until its time is exceeded.
    while (state.frameTime > timeOf(state.frame)) {
        const float t = timeOf(state.frame);
        state.frame = (state.frame + 1) % count;
        // Taking off 0 would not shorten the time left, so with all times at 0 the loop would
        // never end without this.
        if (t == 0) break;
        state.frameTime -= t;
    }
    state.currentTexture = state.frameTextures.data[state.frame];
}

// --- Materials ---

void ModelMaterial::Read(ParconCursor& cursor) {
    name.clear();
    if (!cursor.IsNextList()) {
        name = cursor.NextString(true, "");
        // The cursor advances only if the next item is a word; a key list that follows the name
        // directly is left for the loop below.
        if (cursor.IsNextString() && cursor.Next() && cursor.AsInt(0) != 0 && set) set->defaultMaterial = this;
    }
    DefinitionReadingPlace().ForEachNamedList(cursor, [&](const char* key, ParconList* list) {
        ParconCursor c(list);
        if (std::strcmp(key, kMaterialSetKeys("txr")) == 0) {
            texture = std::make_unique<MaterialTexture>();
            texture->Read(c);
        } else if (std::strcmp(key, kMaterialSetKeys("txrAnim")) == 0) {
            // Either texture key replaces the object made by an earlier one, so the last key in
            // the list decides.
            texture = std::make_unique<MaterialTextureAnim>();
            texture->Read(c);
        } else if (std::strcmp(key, kMaterialSetKeys("color")) == 0) {
            colour = ReadColourKey(list);
        } else if (std::strcmp(key, kMaterialSetKeys("moveUV")) == 0) {
            const float u = c.NextFloat(true, 0);
            uvSpeed = std::array<float, 2>{u, c.NextFloat(true, 0)};
        } else {
            ReadOverrideFlagKey(key, list, &overrideFlags, false);
        }
    });
}

void ModelMaterial::Apply(MaterialState& state) const {
    // Offsets exist only for a scrolling material; drawing takes their absence as no scroll.
    if (uvSpeed) {
        if (!state.uvOffsets) state.uvOffsets = std::make_unique<float[]>(2);
        state.uvOffsets[0] = state.uvOffsets[1] = 0;
    } else {
        state.uvOffsets.reset();
    }
    // Done even when this material has no texture, so that nothing of the state's former material
    // stays visible.
    state.ReleaseTextures();
    if (texture) texture->Create(state);
    state.colour = colour;
    state.material = const_cast<ModelMaterial*>(this);
}

void ModelMaterial::Update(MaterialState& state) const {
    if (uvSpeed) {
        if (!state.uvOffsets) state.uvOffsets = std::make_unique<float[]>(2);
        for (int axis = 0; axis < 2; ++axis) {
            const float speed = (*uvSpeed)[static_cast<size_t>(axis)];
            // A speed of 0.5 and a frame time of 0.02 add 0.01. The offset is not wrapped.
            if (speed != 0) state.uvOffsets[axis] += speed * static_cast<float>(frameTime);
        }
    }
    if (texture) texture->Update(state);
}

// --- Sets ---

void SubMeshMaterials::Read(ParconCursor& cursor) {
    subMeshIndex = cursor.NextInt(true, 0);
    DefinitionReadingPlace().ForEachNamedList(cursor, [&](const char* key, ParconList* list) {
        if (std::strcmp(key, kMaterialSetKeys("mat")) == 0) {
            auto material = std::make_unique<ModelMaterial>();
            // The set must be known before Read, which may register the material there as the
            // default.
            material->set = this;
            // The material starts from the set's flags as read so far; flag keys that come after
            // it in the set do not reach it.
            material->overrideFlags = overrideFlags;
            ParconCursor c(list);
            material->Read(c);
            // Sets are ordered and searched by name: a material without one cannot be found.
            if (material->name.empty())
                ReportAt(list, "a material of sub-mesh %d has no name; it is left out", subMeshIndex);
            else
                Insert(std::move(material));
        } else if (std::strcmp(key, kMaterialSetKeys("color")) == 0) {
            colour = ReadColourKey(list);
        } else {
            ReadOverrideFlagKey(key, list, &overrideFlags, true);
        }
    });
}

void SubMeshMaterials::Insert(std::unique_ptr<ModelMaterial> material) {
    int32_t index;
    // On a match index is the material's place; otherwise it is where the name belongs, and
    // inserting there keeps the order.
    if (BinarySearch(materials.data(), static_cast<int32_t>(materials.size()), material->name.c_str(), CompareSubMeshMaterialName,
                     &index)) {
        std::unique_ptr<ModelMaterial>& slot = materials[static_cast<size_t>(index)];
        // The default must not be left naming the material that goes.
        if (defaultMaterial == slot.get()) defaultMaterial = material.get();
        slot = std::move(material);
        return;
    }
    materials.insert(materials.begin() + index, std::move(material));
}

ModelMaterial* SubMeshMaterials::Find(const char* name) const {
    int32_t index;
    if (!name ||
        !BinarySearch(materials.data(), static_cast<int32_t>(materials.size()), name, CompareSubMeshMaterialName, &index))
        return nullptr;
    return materials[static_cast<size_t>(index)].get();
}

// Null passes through, so the result of a failed Find can be handed in directly.
std::unique_ptr<MaterialState> SubMeshMaterials::StateOf(const ModelMaterial* material) const {
    if (!material) return nullptr;
    auto state = std::make_unique<MaterialState>();
    material->Apply(*state);
    return state;
}

// Compares by address, not name; an unknown or null material gives -1, which the two callers treat
// as a case of its own.
int32_t SubMeshMaterials::IndexOf(const ModelMaterial* material) const {
    for (size_t i = 0; i < materials.size(); ++i)
        if (materials[i].get() == material) return static_cast<int32_t>(i);
    return -1;
}

// A name that is not found gives null and does not fall back to the default.
std::unique_ptr<MaterialState> SubMeshMaterials::CreateInstance(const char* name) const {
    return StateOf(name ? Find(name) : defaultMaterial);
}

std::unique_ptr<MaterialState> SubMeshMaterials::CreateNextInstance(const ModelMaterial* material) const {
    if (materials.empty()) return nullptr;
    const int32_t index = IndexOf(material);
    // In a set of three, index 2 leads to 3 % 3 = 0, and an unknown material starts at 0 too.
    const size_t next = index < 0 ? 0 : (static_cast<size_t>(index) + 1) % materials.size();
    return StateOf(materials[next].get());
}

std::unique_ptr<MaterialState> SubMeshMaterials::CreatePreviousInstance(const ModelMaterial* material) const {
    if (materials.empty()) return nullptr;
    const int32_t index = IndexOf(material);
    // Index 0 and the -1 of an unknown material both lead to the last one; testing before the cast
    // keeps the unsigned subtraction from wrapping.
    const size_t previous = index <= 0 ? materials.size() - 1 : static_cast<size_t>(index) - 1;
    return StateOf(materials[previous].get());
}
