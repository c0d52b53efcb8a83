/*
 * Turns a parsed .x document into a tree of XFileNode objects. Load parses the whole buffer first,
 * then hands the top-level frames and meshes to ReadXFrame and ReadXMesh; frames recurse into
 * their own children, and meshes pass their material lists on to ReadXMaterialList. A frame or
 * mesh node is built detached and joins its parent as the last step, so an early return drops it
 * with everything below it. The callers here ignore the readers' result codes, so a dropped mesh
 * leaves a gap in the tree while Load still reports success.
 */
#include "models/xfile/xfile_scene.h"

#include <algorithm>
#include <bit>
#include <span>

#include "foundation/math/polygon_list.h"
#include "models/xfile/xfile_document.h"

namespace {

// Reads a record from the front, checking every count against what the record holds.
class RecordReader {
public:
    explicit RecordReader(const std::vector<uint32_t>& words) : words_(words) {}

    // At the end of the record this answers false and leaves both value and the position alone.
    bool Dword(uint32_t& value) {
        if (at_ >= words_.size()) return false;
        value = words_[at_++];
        return true;
    }
    // The next count x each words.
    bool Words(uint64_t count, uint64_t each, std::span<const uint32_t>& out) {
        // Dividing what is left avoids multiplying an unchecked count. With 10 words left and 3
        // per item, 10 / 3 allows 3 items, so a count of 4 is refused.
        if (count > (words_.size() - at_) / each) return false;
        out = std::span<const uint32_t>(words_).subspan(at_, static_cast<size_t>(count * each));
        at_ += out.size();
        return true;
    }
    // A face list of count faces.
    bool Faces(uint32_t count, std::span<const uint32_t>& out) {
        const std::span<const uint32_t> rest = std::span<const uint32_t>(words_).subspan(at_);
        const uint32_t* end = PolygonListAdvance(rest, count);
        // A null end means the list does not hold count faces; the position then stays where it
        // was.
        if (!end) return false;
        out = rest.first(static_cast<size_t>(end - rest.data()));
        at_ += out.size();
        return true;
    }

private:
    // A reference, and the spans handed out point into the same vector, so the data object must
    // outlive both.
    const std::vector<uint32_t>& words_;
    size_t at_ = 0;
};

// Records keep floats as raw 32-bit patterns, so this reinterprets the bits and converts no value.
float FloatBits(uint32_t bits) { return std::bit_cast<float>(bits); }

// The transform as the game's z runs: row 1 and 2 column 3, row 3 columns 1 and 2 and row 4 column 3
// change sign.
void MirrorZ(float* m) {
    // Index = row * 4 + column, counted from 0. Element 10, row 3 column 3, is left out because
    // mirroring both its row and its column negates it twice.
    for (int i : {2, 6, 8, 9, 14}) m[i] = -m[i];
}

}  // namespace

int32_t XFileScene::Load(const void* buffer, size_t size) {
    // Clearing first means a failed parse leaves no tree from an earlier load.
    Clear();
    XFileDocument document;
    const int32_t result = document.Parse(buffer, size);
    if (result != kXFileOk) {
        // The document is local to this call, so its message has to be taken over before
        // returning.
        error = document.Error();
        return result;
    }
    root = std::make_unique<XFileNode>("D3DFile_Root");
    for (const XDataObject* object : document.TopLevel()) {
        if (object->kind == XTemplateKind::Frame) {
            ReadXFrame(*object, *root);
        } else if (object->kind == XTemplateKind::Mesh) {
            ReadXMesh(*object, *root);
        }
    }
    return kXFileOk;
}

void XFileScene::Clear() {
    root.reset();
    error.clear();
}

// Answers 0 on every path, also when an unreadable transform drops the frame. The recursion goes
// as deep as the frames are nested in the file.
int32_t ReadXFrame(const XDataObject& data, XFileNode& parent) {
    auto node = std::make_unique<XFileNode>(data.name);
    for (const XChild& child : data.children) {
        // Only objects nested in place are followed; a reference to a frame or mesh adds nothing
        // to the tree.
        if (child.isReference || !child.object) continue;
        const XDataObject& object = *child.object;
        switch (object.kind) {
            case XTemplateKind::Frame: ReadXFrame(object, *node); break;
            case XTemplateKind::Mesh: ReadXMesh(object, *node); break;
            case XTemplateKind::FrameTransformMatrix:
                // A transform that cannot be read takes its frame and everything under it along.
                if (!object.hasRecord) return kXFileOk;
                // A record of any other length is skipped and the node keeps the matrix it had. If
                // a frame holds several transforms, the last usable one wins.
                if (object.words.size() == 16) {
                    for (int i = 0; i < 16; ++i) node->matrix[i] = FloatBits(object.words[i]);
                    MirrorZ(node->matrix);
                }
                break;
            default: break;
        }
    }
    parent.AppendChild(std::move(node));
    return kXFileOk;
}

int32_t ReadXMesh(const XDataObject& data, XFileNode& parent) {
    if (!data.hasRecord) return kXFileFail;
    RecordReader record(data.words);
    uint32_t vertexCount = 0, faceCount = 0;
    // Both are views into data.words; nothing is copied while the record is checked.
    std::span<const uint32_t> positions, faces;
    if (!record.Dword(vertexCount) || !record.Words(vertexCount, 3, positions) || !record.Dword(faceCount) ||
        !record.Faces(faceCount, faces)) {
        return kXFileFail;
    }
    auto node = std::make_unique<XFileNode>(data.name);
    node->InitGeometry(positions, faces, faceCount);

    // These two flags record what the children supplied, so that the fallbacks after the loop fill
    // in only what is missing.
    bool listed = false;
    bool hasNormals = false;
    for (const XChild& child : data.children) {
        if (child.isReference || !child.object) continue;
        const XDataObject& object = *child.object;
        // A child whose record cannot be read takes the mesh along.
        if (!object.hasRecord) return kXFileOk;
        RecordReader part(object.words);
        switch (object.kind) {
            case XTemplateKind::MeshMaterialList: {
                uint32_t materialCount = 0, indexCount = 0;
                std::span<const uint32_t> materialOf;
                if (!part.Dword(materialCount) || !part.Dword(indexCount) || !part.Words(indexCount, 1, materialOf)) {
                    return kXFileOk;
                }
                listed = true;
                // With a single material, or an index list that does not match the faces one to
                // one, every face goes to slot 0. For example, 3 indices for 4 faces cannot be
                // assigned. Past this test materialOf[f] is valid for each face.
                if (materialCount == 1 || indexCount != faceCount) {
                    node->AppendTriangles(0, faces, faceCount);
                } else {
                    // Slot by slot in ascending order, each slot's faces in file order. Slots past
                    // the last one a node has would take nothing, so they are not visited.
                    const uint32_t slots = std::min(materialCount, XFileNode::kSlotCount);
                    for (uint32_t m = 0; m < slots; ++m) {
                        // Faces vary in length, so each slot's pass walks the list from its start,
                        // one face at a time.
                        const uint32_t* face = faces.data();
                        for (uint32_t f = 0; f < faceCount; ++f) {
                            const std::span<const uint32_t> rest(face, faces.data() + faces.size());
                            if (materialOf[f] == m) node->AppendTriangles(m, rest, 1);
                            // Faces() has already walked this whole list, so the step finds a
                            // complete face here and does not return null.
                            face = PolygonListAdvance(rest, 1);
                        }
                    }
                }
                ReadXMaterialList(object, *node);
                break;
            }
            case XTemplateKind::MeshNormals: {
                uint32_t count = 0;
                std::span<const uint32_t> normals;
                if (!part.Dword(count) || !part.Words(count, 3, normals)) return kXFileOk;
                // Normals are matched to vertices by position, so a set of another size is ignored
                // and BuildNormals takes over below. Words after the vectors are not read.
                if (count == vertexCount) {
                    node->CopyNormals(normals);
                    hasNormals = true;
                }
                break;
            }
            case XTemplateKind::MeshTextureCoords: {
                uint32_t count = 0;
                std::span<const uint32_t> coordinates;
                if (!part.Dword(count) || !part.Words(count, 2, coordinates)) return kXFileOk;
                // Coordinates that do not pair up with the vertices are left out, but the mesh is
                // kept.
                if (count == vertexCount) node->CopyTexCoords(coordinates);
                break;
            }
            default: break;
        }
    }
    // Without a material list all faces still need a slot, and they take slot 0.
    if (!listed) node->AppendTriangles(0, faces, faceCount);
    if (!hasNormals) node->BuildNormals();
    parent.AppendChild(std::move(node));
    return kXFileOk;
}

void ReadXMaterialList(const XDataObject& list, XFileNode& node) {
    uint32_t number = 0;
    for (const XChild& child : list.children) {
        // References count here, unlike in frames and meshes, so meshes can share a material. The
        // number rises even when ReadXMaterial rejects the entry: if the second of three is
        // unreadable, the third still lands in slot 2, where the face indices expect it.
        if (child.object && child.object->kind == XTemplateKind::Material) ReadXMaterial(*child.object, node, number++);
    }
}

void ReadXMaterial(const XDataObject& data, XFileNode& node, uint32_t number) {
    // Eleven words are needed: diffuse in 0 to 3, power in 4, specular in 5 to 7 and emissive in 8
    // to 10.
    if (!data.hasRecord || data.words.size() < 11) return;
    XMaterialSlot material;
    const uint32_t* w = data.words.data();
    // The record has no ambient colour of its own; the diffuse one serves for both.
    for (int i = 0; i < 4; ++i) material.diffuse[i] = material.ambient[i] = FloatBits(w[i]);
    material.power = FloatBits(w[4]);
    for (int i = 0; i < 3; ++i) {
        material.specular[i] = FloatBits(w[5 + i]);
        material.emissive[i] = FloatBits(w[8 + i]);
    }
    // Only the first child is looked at, and only when it is nested in place.
    if (!data.children.empty() && !data.children[0].isReference && data.children[0].object &&
        data.children[0].object->kind == XTemplateKind::TextureFilename) {
        const XDataObject& texture = *data.children[0].object;
        // An unreadable file name drops the whole material, since nothing has been stored in the
        // node yet.
        if (!texture.hasRecord) return;
        // Names are cut to 127 characters.
        material.texture = texture.text.substr(0, 127);
    }
    node.StoreMaterial(number, material);
}
