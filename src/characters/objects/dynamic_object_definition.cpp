// A dynamic object's definition file (model, shadow, radii, effects, model-effect calls, name) and
// the instance keys it carries in a location's dynamic-object list.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "characters/objects/dynamic_object.h"
#include "characters/objects/layer_call_table.h"
#include "foundation/formats/key_table.h"
#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"
#include "foundation/formats/parcon_place.h"
#include "foundation/files/stream.h"
#include "fx/core/fx_attachment.h"
#include "models/nodes/model_node.h"

namespace {

// The file's name without folder and extension (either slash ends a folder).
std::string DefinitionFileStem(const char* path) {
    std::string name = path ? path : "";
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

// The keys of every dynamic object's definition, below those of each kind, and the words they take.
constexpr auto kDynamicObjectKeys = MakeKeyTable("dynamic object",
    "*.actor *.hero *.helper *.demon *.todestroy *.dynamic *.item *.weapon *.magicitem *.missile *.groundmissile",
    "model", "shadow", "noShadowState", "LURK", "radius", "renderMirror", "fx", "fxCall", "layerCall", "name",
    "nameByFile");
const KeyTableRegistration kDynamicObjectKeysRegistered(kDynamicObjectKeys);

// The keys of an object's entry in a location's list of dynamic objects, below those of each kind.
constexpr auto kPlacementKeys = MakeKeyTable("placed object", "*.dyn", "id", "pos", "ang", "scale", "name", "off");
const KeyTableRegistration kPlacementKeysRegistered(kPlacementKeys);

}  // namespace

bool DynamicObject::LoadDefinitionFile(const char* path) {
    if (!path) return false;
    SetDefinitionPath(path);
    Parcon parcon;
    if (!parcon.Load(path, false) || !parcon.root) return false;
    ParconCursor top(parcon.root);
    ReadDefinitionNodes(top);
    return true;
}

void DynamicObject::ReadDefinitionNodes(ParconCursor& cursor) {
    while (SkipToNextList(cursor)) {
        const ParconList* list = cursor.CurrentList();
        ParconCursor key(cursor.CurrentList());
        try {
            ReadDefinition(key);
        } catch (const Exception& e) {
            // The file at fault and its line first, then this key, which named it.
            RethrowFromKey(e, list);
        }
    }
    OnDefinitionLoaded();
}

bool DynamicObject::ReadDefinition(ParconCursor& cursor) {
    ParconList* list = cursor.list;
    const char* key = list ? list->Name() : nullptr;
    if (!key) return false;
    if (IsKey(key, kDynamicObjectKeys("model"))) {
        // The old tree goes first: a list the tree cannot read leaves the object without a model.
        // Effects defined on its bones keep the bones' names, to be found again on the new one (the
        // permanent ones keep them from the start).
        if (model)
            for (auto& attachment : calledFx) attachment->KeepBoneNames();
        delete model;
        model = nullptr;
        worldMatrixValid = 0;
        auto tree = std::make_unique<ModelNode>();
        ParconCursor values(list);
        if (!tree->Load(values)) return false;
        model = tree.release();
        model->owner = this;
        model->SetFxOwner();
        dirtyFlags |= kDirtyModelMatrix | kDirtyPassFlags;
        return true;
    }
    if (IsKey(key, kDynamicObjectKeys("shadow"))) {
        castsShadow = static_cast<uint8_t>(cursor.NextInt(true, 1));
        return true;
    }
    if (IsKey(key, kDynamicObjectKeys("noShadowState"))) {
        while (cursor.Next()) {
            const char* word = cursor.CurrentText();
            if (word && std::strcmp(word, kDynamicObjectKeys("LURK")) == 0) noShadowStates |= 0x2000;
        }
        return true;
    }
    if (IsKey(key, kDynamicObjectKeys("radius"))) {
        radius = cursor.NextFloat(true, radius);
        radius2 = cursor.NextFloat(false, radius);
        radius3 = cursor.NextFloat(false, radius2);
        return true;
    }
    if (IsKey(key, kDynamicObjectKeys("renderMirror"))) {
        mirror = static_cast<int8_t>(cursor.NextInt(true, 0));
        return true;
    }
    if (IsKey(key, kDynamicObjectKeys("fx"))) {
        auto attachment = std::make_unique<FxAttachment>();
        if (!attachment->Parse(cursor, model ? model->instance : nullptr)) return true;
        attachment->stateFlags |= kFxDontSave;
        StartFx(attachment.get(), nullptr, 0, nullptr, nullptr, 0, 0, nullptr, nullptr);
        // The list is shared with every copy, each with a skeleton of its own (and this one may go
        // first): the definition keeps the bones' names, found again on the model of whoever starts it.
        attachment->KeepBoneNames();
        if (!permanentFx) permanentFx = std::make_shared<FxAttachmentList>();
        permanentFx->push_back(std::move(attachment));
        return true;
    }
    if (IsKey(key, kDynamicObjectKeys("fxCall"))) {
        // Read apart first: a list that throws half-way leaves the object's list as it was, sorted
        // and named.
        FxAttachmentList parsed;
        FxAttachment::ParseList(cursor, parsed, model ? model->instance : nullptr, 0);
        for (auto& entry : parsed)
            if (!entry->name.empty()) calledFx.push_back(std::move(entry));
        std::stable_sort(calledFx.begin(), calledFx.end(),
                         [](const std::unique_ptr<FxAttachment>& a, const std::unique_ptr<FxAttachment>& b) {
                             return FxAttachment::CompareByName(a.get(), b.get()) < 0;
                         });
        return true;
    }
    if (IsKey(key, kDynamicObjectKeys("layerCall"))) {
        if (!layerCalls) layerCalls = std::make_shared<LayerCallTable>();
        layerCalls->LoadFromCursor(ParconCursor(list));
        return true;
    }
    if (IsKey(key, kDynamicObjectKeys("name"))) {
        SetBaseName(cursor.NextString(true, nullptr));
        return true;
    }
    if (IsKey(key, kDynamicObjectKeys("nameByFile"))) {
        SetBaseName(DefinitionFileStem(list->sourceFile).c_str());
        return true;
    }
    return false;
}

bool DynamicObject::ReadInstance(ParconCursor* cursor) {
    const char* key = cursor && cursor->list ? cursor->list->Name() : nullptr;
    if (!key) return false;
    if (IsKey(key, kPlacementKeys("id"))) {
        fileId = cursor->NextInt(true, 0);
    } else if (IsKey(key, kPlacementKeys("pos"))) {
        Vec3 read;
        read.x = cursor->NextFloat(true, 0.0f);
        read.y = cursor->NextFloat(true, 0.0f);
        read.z = cursor->NextFloat(true, 0.0f);
        PlaceAt(nullptr, nullptr, read);
    } else if (IsKey(key, kPlacementKeys("ang"))) {
        SetYaw(cursor->NextFloat(true, 0.0f));
    } else if (IsKey(key, kPlacementKeys("scale"))) {
        Vec3 read;
        read.x = cursor->NextFloat(true, 50.0f);
        read.y = cursor->NextFloat(true, 50.0f);
        read.z = cursor->NextFloat(true, 50.0f);
        SetScale(read);
    } else if (IsKey(key, kPlacementKeys("name"))) {
        SetOwnName(cursor->NextString(true, nullptr));
    } else if (IsKey(key, kPlacementKeys("off"))) {
        disabled = cursor->NextInt(true, 0) != 0 ? 1 : 0;
    } else {
        return false;
    }
    return true;
}

void DynamicObject::ReadInstanceNodes(ParconCursor& entry) {
    ParconCursor keys(entry.list, entry.index);
    while (SkipToNextList(keys)) {
        ParconCursor key(keys.CurrentList());
        ReadInstance(&key);
    }
}

void DynamicObject::WriteInstance(Stream& out) {
    StreamPrintf(out, "  (id %d)\n", id);
    StreamPrintf(out, "  (pos %.3f %.3f %.3f)\n", position.x, position.y, position.z);
    StreamPrintf(out, "  (ang %.3f)\n", yaw);
    if (scale.x != 50.0f || scale.y != 50.0f || scale.z != 50.0f)
        StreamPrintf(out, "  (scale %.3f %.3f %.3f)\n", scale.x, scale.y, scale.z);
    if (disabled) StreamPrintf(out, "  (off 1)\n");
    if (!ownName.empty()) StreamPrintf(out, "  (name \"%s\")\n", ParconEscapeQuoted(ownName).c_str());
}
