// The MODEL keys of a level file's object entry: the model file, the materials picked per
// sub-mesh, the scale and the hidden flag.

#include <charconv>
#include <cstring>

#include "foundation/formats/parcon.h"
#include "foundation/formats/parcon_place.h"
#include "game/session/game_session.h"
#include "models/placed/animated_model.h"
#include "models/mesh/material_state.h"
#include "models/definitions/model_definition.h"
#include "models/definitions/model_definition_file.h"
#include "models/placed/placed_model.h"
#include "models/mesh/sub_mesh_materials.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a placed model's text form.
constexpr auto kPlacedModelKeys = MakeKeyTable("location model", "levels/*",
    "file",
    "scale",
    "vis",
    "mats",
    "mat",
    "matN");
const KeyTableRegistration kPlacedModelKeysRegistered(kPlacedModelKeys);

}  // namespace

namespace {
// "%.3f" in the "C" locale, whatever locale the process runs in.
std::string Fixed3(float value) {
    // The longest float, about 3.4e38, takes a sign, 39 digits, the point and 3 decimals, 44
    // characters, so the buffer always suffices. to_chars writes no terminator, hence the string
    // built from the range.
    char text[64];
    auto r = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 3);
    return std::string(text, r.ptr);
}
}  // namespace

// The file key goes out before mats because ReadKey skips the materials while there is no
// instance. Without an instance only the base keys are written.
void PlacedModel::WriteText(FILE* file, int colourFile) {
    LevelObject::WriteText(file, colourFile);
    if (!instance) return;
    if (definition && definition->file) {
        // The cast makes a stored 255 print as -1, the value ReadKey falls back on when the number
        // is absent.
        std::fprintf(file, "  (file \"%s\" %d)\n", ParconEscapeQuoted(definition->file->name).c_str(),
                     static_cast<int8_t>(definition->index));
        bool any = false;
        int32_t place = 0;
        // place advances for skipped sub-meshes too, since ReadMaterials hands it to GetAt as a
        // position: with states on the first and third only, the entries are mat 0 and mat 2.
        for (SubMesh* piece = instance->First(); piece; piece = piece->next, ++place) {
            if (!piece->materialState) continue;
            // The list is opened at the first entry, so a model without material states leaves no
            // empty mats list.
            if (!any) std::fputs("  (mats\n", file);
            any = true;
            const ModelMaterial* material = piece->materialState->material;
            const std::string materialName = ParconEscapeQuoted(material ? material->name : std::string());
            const char* own = piece->material.name;
            // A sub-mesh without a name of its own falls back to its position even when names are
            // asked for, so one list can mix both kinds.
            if (gameSession.saveMaterialNames && own && own[0]) {
                std::fprintf(file, "   (matN \"%s\" \"%s\")\n", ParconEscapeQuoted(own).c_str(), materialName.c_str());
            } else {
                std::fprintf(file, "   (mat %d \"%s\")\n", place, materialName.c_str());
            }
        }
        if (any) std::fputs("  )\n", file);
    } else {
        const char* name = instance->ModelName();
        std::fprintf(file, "  (file \"%s\")\n", ParconEscapeQuoted(name ? name : "").c_str());
    }
    Vec3 s;
    GetScale(s);
    std::fprintf(file, "  (scale %s %s %s)\n", Fixed3(s.x).c_str(), Fixed3(s.y).c_str(), Fixed3(s.z).c_str());
    // Only the hidden state is written; a missing vis key leaves queryable as it was.
    if (!queryable) std::fputs("  (vis 0)\n", file);
}

bool PlacedModel::ReadKey(ParconCursor& key, Stream* colours) {
    const char* k = key.CurrentText();
    if (!k) return false;
    if (std::strcmp(k, kPlacedModelKeys("file")) == 0) {
        const std::string fileName = key.NextString(true, "");
        const int32_t index = key.NextInt(false, -1);
        // Without a model the reader drops the object: the log says which and why.
        if (!Load(fileName.c_str(), index) && !instance)
            ReportAt(key.list, "MODEL object %d dropped: \"%s\" %s", fileId, fileName.c_str(),
                     loadProblem ? loadProblem : "gives no model");
        // The new instance takes the placement read before it.
        SetShiftY(shiftY);
        SetPosition(position);
        SetAngles(angles);
        return true;
    }
    if (std::strcmp(k, kPlacedModelKeys("scale")) == 0) {
        Vec3 s;
        // Separate statements fix the order of the reads, as each one moves the cursor on.
        s.x = key.NextFloat(true, 0);
        s.y = key.NextFloat(true, 0);
        s.z = key.NextFloat(true, 0);
        SetScale(s);
        return true;
    }
    if (std::strcmp(k, kPlacedModelKeys("vis")) == 0) {
        queryable = key.NextInt(true, 0) != 0 ? 1 : 0;
        return true;
    }
    if (std::strcmp(k, kPlacedModelKeys("mats")) == 0) {
        // Without an instance the list is passed over but still counts as handled, so it doesn't
        // reach the base class.
        if (instance) ReadMaterials(key);
        return true;
    }
    return LevelObject::ReadKey(key, colours);
}

void PlacedModel::ReadMaterials(ParconCursor& key) {
    while (SkipToNextList(key)) {
        ParconCursor item(key.CurrentList());
        const char* kind = item.CurrentText();
        if (!kind || !instance->First()) continue;
        SubMesh* piece = nullptr;
        if (std::strcmp(kind, kPlacedModelKeys("mat")) == 0) {
            piece = instance->GetAt(item.NextInt(true, 0));
        } else if (std::strcmp(kind, kPlacedModelKeys("matN")) == 0) {
            const char* subMeshName = item.NextString(true, nullptr);
            piece = subMeshName ? instance->FindByName(subMeshName, nullptr) : nullptr;
        } else {
            continue;
        }
        // An entry that matches no sub-mesh is dropped alone, and the loop goes on with the next.
        if (!definition || !piece || !piece->materialSet) continue;
        const char* materialName = item.NextString(true, "");
        // release gives up the unique_ptr's ownership, so the new state outlives this statement.
        piece->SetMaterialState(piece->materialSet->CreateInstance(materialName).release());
    }
    // Runs once after all entries rather than per sub-mesh.
    RefreshContentFlags(false);
}
