// Reading a model tree from a "model" list of an object or item definition.

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/formats/parcon.h"
#include "foundation/formats/parcon_place.h"
#include "models/definitions/definition_keys.h"
#include "models/mesh/mesh_model.h"
#include "models/mesh/mesh_model_instance.h"
#include "models/effects/model_effect_instance.h"
#include "models/nodes/model_layer_list.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/mesh/texture_animation.h"
#include "models/mesh/texture_animation_set.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a model list.
constexpr auto kModelListKeys = MakeKeyTable(
    "model list",
    "*.actor *.hero *.helper *.demon *.item *.weapon *.magicitem *.missile *.groundmissile *.dynamic "
    "*.todestroy",
    "shadow",
    "reflect",
    "txrAnim",
    "lights",
    "model",
    "invCatch",
    "layer",
    "forceScale");
const KeyTableRegistration kModelListKeysRegistered(kModelListKeys);

}  // namespace

namespace {

// The extension after the last '.', compared without letter case.
bool HasExtension(const std::string& path, const char* extension) {
    // Only the last dot counts: "a.b.sv" has the extension "sv".
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string tail = path.substr(dot + 1);
    if (tail.size() != std::strlen(extension)) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        // Only the path's letters are raised, so extension must be given in capitals. The cast
        // keeps characters above 127 from reaching toupper as negative values, which it does not
        // allow.
        if (std::toupper(static_cast<unsigned char>(tail[i])) != extension[i]) return false;
    }
    return true;
}

}  // namespace

// Reads the path first, since LoadModel empties the node and the key handlers need its instance.
// The keys then fill the node one by one, a "model" key coming back here for the child through
// LoadSubModel. The shadow edges wait until the whole list is read.
bool ModelNode::Load(ParconCursor& cursor) {
    std::string path;
    const char* modelPath = cursor.NextPath(&path, true, nullptr);
    if (!modelPath || !LoadModel(modelPath)) return false;

    // Set by LoadShadow but used only at the end, when there are edges to write.
    std::string exportPath;
    ReadingPlace& place = DefinitionReadingPlace();
    place.ForEachNamedList(cursor, [&](const char* key, ParconList* list) {
        ParconCursor values(list);
        if (std::strcmp(key, kModelListKeys("shadow")) == 0) {
            LoadShadow(values, exportPath);
        } else if (std::strcmp(key, kModelListKeys("reflect")) == 0) {
            // The count includes the list's name, so a bare "reflect" selects every submesh.
            if (list->count < 2) {
                reflectMask = 0xFFFFFFFFu;
            } else {
                reflectMask = 0;
                while (values.Next()) {
                    int32_t bit = values.AsInt(0);
                    // Out-of-range numbers are clamped, as a shift by 32 or more is undefined: -3
                    // becomes bit 0 and 40 becomes bit 31. The values 0 and 2 together give the
                    // mask 5.
                    bit = bit < 0 ? 0 : (bit > 31 ? 31 : bit);
                    reflectMask |= 1u << bit;
                }
            }
            InvalidateReflections();
        } else if (std::strcmp(key, kModelListKeys("txrAnim")) == 0) {
            LoadTextureAnimation(values);
        } else if (std::strcmp(key, kModelListKeys("lights")) == 0) {
            useLights = values.NextInt(true, 0) != 0;
        } else if (std::strcmp(key, kModelListKeys("model")) == 0) {
            LoadSubModel(values);
        } else if (std::strcmp(key, kModelListKeys("invCatch")) == 0) {
            mirror = values.NextInt(true, 0) != 0;
        } else if (std::strcmp(key, kModelListKeys("layer")) == 0) {
            LoadLayer(values);
        } else if (std::strcmp(key, kModelListKeys("forceScale")) == 0) {
            forceScale = values.NextFloat(true, 0);
        }
    });

    // An edge mesh loaded from a file is kept as it is.
    if (!instance->edgeMesh) {
        // A separate shadow mesh goes before the node's own model, which serves only when a shadow
        // is wanted and no such mesh was given.
        if (shadowModel) {
            instance->BuildEdgeMeshFromModel(shadowModel.get(), shadowWeldTolerance);
        } else if (castsShadow) {
            instance->BuildEdgeMesh();
        }
    }
    // A failed export is reported but does not fail the load.
    if (!exportPath.empty() && !instance->SaveEdgeMesh(exportPath.c_str()))
        ReportAt(cursor.list, "the shadow edges could not be written to %s", exportPath.c_str());
    return true;
}

// Handles four forms: the bare key switches the shadow off, an empty path leaves the edges to be
// built from the node's own model, an SV file brings finished edges, and any other path is a mesh
// to build them from. Only the mesh form reads on, for a weld tolerance and then an export path.
void ModelNode::LoadShadow(ParconCursor& values, std::string& exportPath) {
    castsShadow = 1;
    // A later "shadow" key replaces the mesh of an earlier one.
    shadowModel.reset();
    if (values.list->count < 2) {
        castsShadow = 0;
        return;
    }
    std::string buffer;
    const char* resolved = values.NextPath(&buffer, false, "");
    const std::string path = resolved ? resolved : "";
    if (path.empty()) return;
    if (HasExtension(path, "SV")) {
        instance->LoadEdgeMesh(path.c_str());
        return;
    }
    shadowModel = std::make_unique<MeshModelInstance>();
    shadowModel->LoadModel(path.c_str());
    MeshModel* model = shadowModel->model;
    if (!model || !model->meshes) {
        ReportAt(values.list, "the shadow model %s has no mesh", path.c_str());
        shadowModel.reset();
        return;
    }
    // The cache shares the model: only a first load is scaled, so that a second node loading the
    // same shadow model does not scale it again.
    const Vec3& s = instance->scale;
    // The matrix has the model's scale on its diagonal, so it stretches instead of turning: a
    // scale of (2, 1, 1) doubles x alone. This brings the shadow vertices to the size of the model
    // they are joined to.
    if (model->refCount == 1 && (s.x != 1 || s.y != 1 || s.z != 1)) model->RotateVertices(Mat3{{s.x, 0, 0, 0, s.y, 0, 0, 0, s.z}});
    if (values.Next()) {
        const char* text = values.CurrentText();
        // The value is a squared distance: 0.0001 joins vertices up to 0.01 apart.
        shadowWeldTolerance = text ? ParconAtof(text) : 0.0f;
        if (values.Next()) {
            const char* exported = values.AsPath(&buffer, nullptr);
            exportPath = exported ? exported : "";
        }
    }
}

void ModelNode::LoadTextureAnimation(ParconCursor& values) {
    if (!textureAnimations) {
        if (!instance) return;
        // Made by the first "txrAnim" key with one slot per submesh; later keys add to the same
        // set.
        textureAnimations = std::make_unique<TextureAnimationSet>(instance->CountSubmeshes());
    }
    const int32_t slot = values.NextInt(true, 0);
    // A model of 3 submeshes takes slots 0 to 2; for a slot of 3 the rest of the list is left
    // unread.
    if (slot < 0 || slot >= textureAnimations->SlotCount()) {
        ReportAt(values.list, "texture animation slot %d is not a submesh of the model (0..%d)", slot,
                 textureAnimations->SlotCount() - 1);
        return;
    }
    std::string name;
    // The name is optional and must be taken off first, so that Read starts at the animation's own
    // values.
    if (values.IsNextString()) {
        values.Next();
        name = values.CurrentText();
    }
    auto animation = std::make_unique<TextureAnimation>();
    animation->Read(values);
    // An unnamed animation goes straight into its slot, a named one is stored for
    // StartTextureAnimation to find.
    if (name.empty()) {
        textureAnimations->SetSlot(slot, std::move(animation));
    } else {
        textureAnimations->AddNamed(slot, name.c_str(), std::move(animation));
    }
}

// The list holds the parent's bone, the child's bone, an optional mirror flag and then an ordinary
// model list, which the child reads with the same cursor. A failure costs only this child: it is
// reported, and the parent goes on loading.
void ModelNode::LoadSubModel(ParconCursor& values) {
    const std::string parentBoneName = values.NextString(true, "");
    const std::string attachBoneName = values.NextString(true, "");
    bool flag = false;
    if (values.IsNextString()) {
        // The next value may be the flag or already the child's model path. A copy of the cursor
        // looks ahead, and values moves on only for a number, so that the child's Load still finds
        // its path.
        ParconCursor peek = values;
        peek.Next();
        if (peek.IsNumber()) {
            values = peek;
            flag = values.AsInt(0) != 0;
        }
    }
    // Held here until it is attached, so that both failure paths delete it with whatever it has
    // loaded.
    auto child = std::make_unique<ModelNode>();
    if (!child->Load(values)) {
        ReportAt(values.list, "the sub-model could not be loaded");
        return;
    }
    if (AttachChildByName(child.get(), parentBoneName.c_str(), attachBoneName.c_str(), flag)) {
        child.release();  // the tree owns it now
    } else {
        ReportAt(values.list, "the sub-model cannot hang from %s by %s", parentBoneName.c_str(), attachBoneName.c_str());
    }
}

void ModelNode::LoadLayer(ParconCursor& values) {
    const char* name = values.NextString(true, "");
    // Starts the layer at once with its default time; a name given twice renews the effect already
    // running.
    ModelEffectInstance* effect = AddModelEffect(name, 0);
    if (!effect) {
        ReportAt(values.list, "no model effect is named %s", name);
        return;
    }
    if (!layers) layers = new ModelLayerList;
    // The definition is kept, not the instance, so that RefreshLayers can start the layer again
    // after its effect has ended.
    layers->Insert(effect->definition);
}
