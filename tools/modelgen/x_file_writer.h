#pragma once
// Writes .x files in the text or the binary form from one sequence of calls, so one description
// gives both forms. The calls follow the members of the templates: each call writes one member (or
// one array with its elements); BeginObject / EndObject bracket a data object.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class XFileWriter {
public:
    enum class Form { Text, Binary };

    // floatBits is 32 or 64: the width of the floats of the binary form (and the header's figure).
    explicit XFileWriter(Form form, int floatBits = 32);

    void BeginObject(std::string_view templateName, std::string_view name = {});
    void EndObject();
    void Dword(uint32_t value);
    void Dwords(std::span<const uint32_t> values);           // array of DWORD
    void Float(float value);
    void Struct(std::span<const float> values);              // one structure of floats (a colour)
    void Floats(std::span<const float> values, size_t each);  // array of structures of `each` floats
    void Matrix(std::span<const float, 16> values);          // Matrix4x4
    // A face count and the faces: each a vertex count followed by that many indices.
    void Faces(std::span<const uint32_t> faceWords);
    void String(std::string_view text);
    void Reference(std::string_view name);

    // The whole file, header first.
    std::string Finish() const;

private:
    void Token(uint16_t code);
    void Word(uint32_t value);
    void FloatList(std::span<const float> values);
    void IntegerList(std::span<const uint32_t> values);
    void TextFloat(float value);
    void Indent();

    Form form_;
    int floatBits_;
    int depth_ = 0;
    std::string out_;
};

struct XMaterialDesc {
    std::string name;  // written inline when empty; else declared at the top and referenced
    float colour[4] = {1, 1, 1, 1};
    float power = 0;
    float specular[3] = {};
    float emissive[3] = {};
    std::string texture;  // no TextureFilename when empty
};

struct XMeshDesc {
    std::string name;
    std::vector<float> positions;      // 3 per vertex
    std::vector<uint32_t> faces;       // vertex count then indices, per face
    std::vector<float> normals;        // none, or 3 per vertex (faces index them like the vertices)
    std::vector<float> texCoords;      // none, or 2 per vertex
    std::vector<uint32_t> faceMaterials;  // none, or a material number per face
    std::vector<XMaterialDesc> materials;
};

// Named materials of the mesh as top-level objects, to be written before the mesh that refers to them.
void WriteXNamedMaterials(XFileWriter& writer, const XMeshDesc& mesh);
// The Mesh object with its normals, texture coordinates and material list.
void WriteXMesh(XFileWriter& writer, const XMeshDesc& mesh);
