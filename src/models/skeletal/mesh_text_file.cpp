// The mesh text file: one "SubMesh" block per submesh with its texture, vertices and triangles; the
// vertices take their skin influences from what the skeleton text file left.
#include <cal3d/corematerial.h>
#include <cal3d/coresubmesh.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/formats/parcon.h"
#include "models/mesh/material_flags.h"
#include "models/skeletal/cal_file_check.h"
#include "models/skeletal/core_model_record.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "models/skeletal/skeletal_text.h"
#include "foundation/formats/key_table.h"

namespace {

// The blocks and keys of a mesh text file.
constexpr auto kMeshTextKeys = MakeKeyTable("mesh text", "*.raw",
    "blendFunc",
    "vertex",
    "face",
    "id",
    "VertexCount",
    "FacesCount",
    "TextureCoordinateCount",
    "TextureName",
    "OryginalId",
    "position",
    "normal",
    "uv",
    "vertices",
    "SubMeshCount",
    "SubMesh");
const KeyTableRegistration kMeshTextKeysRegistered(kMeshTextKeys);

}  // namespace

namespace {

// Faces hold 16-bit vertex indices.
constexpr int32_t kMaxSubmeshVertices = 65536;

// The influence table's records ordered by (object, vertex), table order kept among equals, so each
// vertex finds its own without a walk over the whole table.
class InfluenceLookup {
public:
    explicit InfluenceLookup(const std::vector<InfluenceRecord>& table) : table_(table) {
        order_.resize(table.size());
        for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<uint32_t>(i);
        std::stable_sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) { return Key(a) < Key(b); });
    }

    // Every record of the vertex, in table order, each weighing weight ÷ their number.
    void Fill(int32_t objectId, int32_t vertexId, std::vector<CalCoreSubmesh::Influence>& out) const {
        const std::pair<int32_t, int32_t> key(objectId, vertexId);
        auto first = std::lower_bound(order_.begin(), order_.end(), key,
                                      [&](uint32_t i, const std::pair<int32_t, int32_t>& k) { return Key(i) < k; });
        auto last = first;
        while (last != order_.end() && Key(*last) == key) ++last;
        const float count = static_cast<float>(last - first);
        out.clear();
        for (auto i = first; i != last; ++i) {
            const InfluenceRecord& record = table_[*i];
            out.push_back({record.boneId, record.weight / count});
        }
    }

private:
    std::pair<int32_t, int32_t> Key(uint32_t i) const { return {table_[i].objectId, table_[i].vertexId}; }

    const std::vector<InfluenceRecord>& table_;
    std::vector<uint32_t> order_;
};

// Applies the option words of the list after a texture name to the material's flags. A
// parenthesised list's first word counts as well: writers put "twosided" there.
void ApplyOptionList(ParconList* options, MaterialFlags& flags) {
    ParconCursor c(options, -1);
    while (c.Next()) {
        const char* word = c.CurrentText();
        if (!word) continue;
        if (std::strcmp(word, kMeshTextKeys("blendFunc")) == 0) {
            const char* source = c.NextString(true, "");
            const char* destination = c.NextString(true, "");
            // A factor name outside the table changes nothing (it cannot fit the word's fields).
            ApplyMaterialOption(flags, word, source, destination);
        } else {
            ApplyMaterialOption(flags, word);
        }
    }
}

class SubmeshReader {
public:
    SubmeshReader(const std::string& path, CoreModelRecord& core, const InfluenceLookup& influences)
        : path_(path), core_(core), influences_(influences) {}

    // The submesh of one "SubMesh" list, or null with *error set.
    std::unique_ptr<CalCoreSubmesh> Read(ParconList* block, std::string* error) {
        block_ = block;
        submesh_ = std::make_unique<CalCoreSubmesh>();
        ParconCursor c(block);
        while (c.Next()) {
            if (ParconList* list = c.CurrentList()) {
                const char* name = list->Name();
                if (name && std::strcmp(name, kMeshTextKeys("vertex")) == 0) {
                    ReadVertex(list);
                } else if (name && std::strcmp(name, kMeshTextKeys("face")) == 0) {
                    ReadFace(list);
                }
                continue;
            }
            const char* word = c.CurrentText();
            if (!word) continue;
            if (std::strcmp(word, kMeshTextKeys("id")) == 0) {
                id_ = c.NextInt(true, 0);
            } else if (std::strcmp(word, kMeshTextKeys("VertexCount")) == 0) {
                vertexCount_ = c.NextInt(true, 0);
            } else if (std::strcmp(word, kMeshTextKeys("FacesCount")) == 0) {
                faceCount_ = c.NextInt(true, 0);
            } else if (std::strcmp(word, kMeshTextKeys("TextureCoordinateCount")) == 0) {
                setCount_ = c.NextInt(true, 0);
                if (!Reserve(error)) return nullptr;
            } else if (std::strcmp(word, kMeshTextKeys("TextureName")) == 0) {
                if (!ReadMaterial(c, error)) return nullptr;
            }
        }
        submesh_->setLodCount(0);
        return std::move(submesh_);
    }

private:
    // Counts are checked against what the list can hold, so a few bytes cannot reserve gigabytes.
    // Faces that no list fills stay (0, 0, 0), which needs a vertex 0; and a second reservation
    // could drop vertices that faces already name.
    bool Reserve(std::string* error) {
        const int32_t items = block_->count;
        std::string reason;
        if (reserved_) {
            reason = "TextureCoordinateCount is given twice";
        } else if (vertexCount_ < 0 || vertexCount_ > std::min(items, kMaxSubmeshVertices)) {
            reason = "VertexCount " + std::to_string(vertexCount_) + " is outside 0.." +
                     std::to_string(std::min(items, kMaxSubmeshVertices)) + " (the vertices the SubMesh list can hold)";
        } else if (faceCount_ < 0 || faceCount_ > items) {
            reason = "FacesCount " + std::to_string(faceCount_) + " is outside 0.." + std::to_string(items) +
                     " (the faces the SubMesh list can hold)";
        } else if (faceCount_ > 0 && vertexCount_ == 0) {
            reason = "FacesCount " + std::to_string(faceCount_) + " with no vertices";
        } else if (setCount_ < 0 || setCount_ > kMaxTextureCoordinateSets) {
            reason = "TextureCoordinateCount " + std::to_string(setCount_) + " is outside 0.." +
                     std::to_string(kMaxTextureCoordinateSets);
        }
        if (!reason.empty()) {
            SetTextFileError(error, path_, block_, "submesh " + std::to_string(id_) + ": " + reason);
            return false;
        }
        submesh_->reserve(vertexCount_, setCount_, faceCount_, 0);
        reserved_ = true;
        return true;
    }

    bool ReadMaterial(ParconCursor& c, std::string* error) {
        std::string reason;
        const char* texture = NextNameWord(c, kMaxTextWord, "TextureName", &reason);
        if (!texture) {
            SetTextFileError(error, path_, block_, "submesh " + std::to_string(id_) + ": " + reason);
            return false;
        }
        CalCoreMaterialPtr material(new CalCoreMaterial());
        const CalCoreMaterial::Color grey = {128, 128, 128, 255};
        material->setAmbientColor(grey);
        material->setDiffuseColor(grey);
        material->reserve(1);
        MaterialFlags flags = kMaterialFlagsDefault;
        // The item after the name is always taken; only a list carries options.
        if (c.Next()) {
            if (ParconList* options = c.CurrentList()) ApplyOptionList(options, flags);
        }
        material->setMap(0, {texture, nullptr});
        submesh_->setCoreMaterialThreadId(core_.MaterialCount());
        core_.AddCoreMaterial(material.get(), flags);
        return true;
    }

    void ReadVertex(ParconList* list) {
        ParconCursor c(list);
        c.Next();  // label
        const int32_t index = c.NextInt(true, 0);
        CalCoreSubmesh::Vertex vertex;
        vertex.collapseId = -1;
        vertex.faceCollapseCount = 0;
        int32_t originalId = -1;
        while (c.Next()) {
            const char* word = c.CurrentText();
            if (!word) continue;
            if (std::strcmp(word, kMeshTextKeys("OryginalId")) == 0) {
                originalId = c.NextInt(true, 0);
            } else if (std::strcmp(word, kMeshTextKeys("position")) == 0 ||
                       std::strcmp(word, kMeshTextKeys("normal")) == 0) {
                CalVector& v = word[0] == 'p' ? vertex.position : vertex.normal;
                v.x = NextDecimal(c);
                v.y = NextDecimal(c);
                v.z = NextDecimal(c);
            } else if (std::strcmp(word, kMeshTextKeys("uv")) == 0) {
                for (int set = 0; set < setCount_; ++set) {
                    CalCoreSubmesh::TextureCoordinate uv;
                    uv.u = NextDecimal(c);
                    uv.v = NextDecimal(c);
                    submesh_->setTextureCoordinate(index, set, uv);
                }
            }
        }
        influences_.Fill(id_, originalId, vertex.vectorInfluence);
        submesh_->setVertex(index, vertex);  // refused outside the reserved vertices
    }

    void ReadFace(ParconList* list) {
        if (list->count < 2 || !list->items[1].Text() ||
            std::strcmp(list->items[1].Text(), kMeshTextKeys("vertices")) != 0)
            return;
        ParconCursor c(list, 1);
        CalCoreSubmesh::Face face;
        bool inside = true;
        for (CalIndex& corner : face.vertexId) {
            const uint16_t index = static_cast<uint16_t>(c.NextInt(true, 0));
            // The library draws whatever a face names; a vertex past the submesh's would be read
            // from outside its buffers.
            inside = inside && index < submesh_->getVertexCount();
            corner = index;
        }
        if (inside) submesh_->setFace(nextFace_, face);  // refused outside the reserved faces
        ++nextFace_;
    }

    const std::string& path_;
    CoreModelRecord& core_;
    const InfluenceLookup& influences_;
    ParconList* block_ = nullptr;
    std::unique_ptr<CalCoreSubmesh> submesh_;
    int32_t id_ = -1;
    int32_t vertexCount_ = 0;
    int32_t faceCount_ = 0;
    int32_t setCount_ = 0;
    int32_t nextFace_ = 0;
    bool reserved_ = false;
};

}  // namespace

CalCoreMeshPtr SkeletalModelManager::ReadMeshFile(const std::string& path, CoreModelRecord& core,
                                                  std::string* error) {
    Parcon parcon;
    parcon.Load(path.c_str(), true);
    CalCoreMeshPtr mesh(new CalCoreMesh());
    const InfluenceLookup lookup(influences);
    ParconCursor root(parcon.root);
    while (root.Next()) {
        if (const char* word = root.CurrentText()) {
            // The count is not needed: the lists are read as they come.
            if (std::strcmp(word, kMeshTextKeys("SubMeshCount")) == 0) root.NextInt(true, 0);
            continue;
        }
        ParconList* block = root.CurrentList();
        if (!block || !block->Name() || std::strcmp(block->Name(), kMeshTextKeys("SubMesh")) != 0) continue;
        std::unique_ptr<CalCoreSubmesh> submesh = SubmeshReader(path, core, lookup).Read(block, error);
        if (!submesh) return nullptr;
        mesh->addCoreSubmesh(submesh.release());
    }
    influences.clear();
    return mesh;
}
