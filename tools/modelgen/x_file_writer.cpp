/*
 * Builds an .x file in memory by appending to out_, either as indented text or as binary tokens
 * with little-endian numbers. In binary form, numeric values go through IntegerList or FloatList,
 * which rest on Token and Word; in text form each call writes its own separators and line ends.
 * Output keeps the order of the calls, so callers must follow the member order of the template
 * they are filling. For a mesh with named materials, WriteXNamedMaterials runs before WriteXMesh
 * on the same writer, and Finish then puts the header in front of the result.
 */
#include "x_file_writer.h"

#include <charconv>
#include <cstring>

#include "models/xfile/xfile_tokens.h"

namespace {

// Hops from one vertex count to the next without reading the indices between. For
// 3,0,1,2,4,0,1,2,3 the position goes 0, 4, 9, which gives two faces.
size_t FaceCount(std::span<const uint32_t> words) {
    size_t count = 0;
    for (size_t at = 0; at < words.size(); at += size_t{1} + words[at]) ++count;
    return count;
}
}  // namespace

// Any width other than 64 becomes 32, so later code has just two cases to tell apart.
XFileWriter::XFileWriter(Form form, int floatBits) : form_(form), floatBits_(floatBits == 64 ? 64 : 32) {}

// Leaves out_ untouched, so it can be called again after more output. The header is 16 characters;
// text adds a line break, while binary tokens must follow directly.
std::string XFileWriter::Finish() const {
    std::string header = "xof 0303";
    header += form_ == Form::Text ? "txt " : "bin ";
    header += floatBits_ == 64 ? "0064" : "0032";
    if (form_ == Form::Text) header += "\n";
    return header + out_;
}

void XFileWriter::Token(uint16_t code) {
    out_ += static_cast<char>(code & 0xFF);
    out_ += static_cast<char>(code >> 8);
}

void XFileWriter::Word(uint32_t value) {
    // Shifting sends the low byte first whatever the host's byte order: 0x12345678 becomes 78 56
    // 34 12.
    for (int i = 0; i < 4; ++i) out_ += static_cast<char>(value >> (8 * i));
}

void XFileWriter::IntegerList(std::span<const uint32_t> values) {
    Token(kXTokenIntegerList);
    Word(static_cast<uint32_t>(values.size()));
    for (uint32_t v : values) Word(v);
}

void XFileWriter::FloatList(std::span<const float> values) {
    Token(kXTokenFloatList);
    // The count is of floats, not bytes, so it is the same for both widths.
    Word(static_cast<uint32_t>(values.size()));
    for (float v : values) {
        if (floatBits_ == 32) {
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            Word(bits);
        } else {
            const double wide = v;
            uint64_t bits;
            std::memcpy(&bits, &wide, 8);
            // Low half first, which together with Word's order makes one little-endian 64-bit
            // value.
            Word(static_cast<uint32_t>(bits));
            Word(static_cast<uint32_t>(bits >> 32));
        }
    }
}

// Shortest form that reads back to the same float, always with a decimal point or an exponent.
void XFileWriter::TextFloat(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string_view text(buffer, static_cast<size_t>(end - buffer));
    out_ += text;
    // A whole number such as 1 prints as "1" and becomes "1.0". The 'e' keeps 1e+20 as it is, and
    // the 'n' does the same for inf and nan.
    if (text.find_first_of(".en") == std::string_view::npos) out_ += ".0";
}

void XFileWriter::Indent() { out_.append(static_cast<size_t>(depth_) * 2, ' '); }

void XFileWriter::BeginObject(std::string_view templateName, std::string_view name) {
    if (form_ == Form::Binary) {
        Token(kXTokenName);
        Word(static_cast<uint32_t>(templateName.size()));
        out_ += templateName;
        // An unnamed object gets no second name token at all, rather than one of length zero.
        if (!name.empty()) {
            Token(kXTokenName);
            Word(static_cast<uint32_t>(name.size()));
            out_ += name;
        }
        Token(kXTokenOpenBrace);
    } else {
        Indent();
        out_ += templateName;
        if (!name.empty()) (out_ += ' ') += name;
        out_ += " {\n";
    }
    ++depth_;
}

void XFileWriter::EndObject() {
    // Lowered before Indent so the closing brace lines up with the template name. Every call needs
    // an earlier BeginObject, because Indent casts depth_ to an unsigned count.
    --depth_;
    if (form_ == Form::Binary) {
        Token(kXTokenCloseBrace);
    } else {
        Indent();
        out_ += "}\n";
    }
}

void XFileWriter::Dword(uint32_t value) {
    if (form_ == Form::Binary) return IntegerList({&value, 1});
    Indent();
    out_ += std::to_string(value) + ";\n";
}

void XFileWriter::Dwords(std::span<const uint32_t> values) {
    if (form_ == Form::Binary) return IntegerList(values);
    Indent();
    // Commas stand between the values only: 0,1,1 becomes "0,1,1;". An empty array still gets its
    // closing semicolon.
    for (size_t i = 0; i < values.size(); ++i) out_ += std::to_string(values[i]) + (i + 1 < values.size() ? "," : "");
    out_ += ";\n";
}

void XFileWriter::Float(float value) {
    if (form_ == Form::Binary) return FloatList({&value, 1});
    Indent();
    TextFloat(value);
    out_ += ";\n";
}

// Each float ends with its own semicolon and the structure adds one more, so 1,0,0 becomes
// "1.0;0.0;0.0;;".
void XFileWriter::Struct(std::span<const float> values) {
    if (form_ == Form::Binary) return FloatList(values);
    Indent();
    for (float v : values) {
        TextFloat(v);
        out_ += ';';
    }
    out_ += ";\n";
}

// Binary form drops the grouping and writes one flat list. Text form puts one structure on a line
// and steps by each, which must not be zero.
void XFileWriter::Floats(std::span<const float> values, size_t each) {
    if (form_ == Form::Binary) return FloatList(values);
    for (size_t i = 0; i < values.size(); i += each) {
        Indent();
        for (size_t j = 0; j < each && i + j < values.size(); ++j) {
            TextFloat(values[i + j]);
            out_ += ';';
        }
        // With six values in threes, the first line ends in a comma (3 < 6) and the second in the
        // semicolon that closes the array (6 < 6 fails).
        out_ += i + each < values.size() ? ",\n" : ";\n";
    }
    // The loop writes nothing for an empty array, but the member still needs its terminator.
    if (values.empty()) {
        Indent();
        out_ += ";\n";
    }
}

void XFileWriter::Matrix(std::span<const float, 16> values) {
    if (form_ == Form::Binary) return FloatList(values);
    Indent();
    for (size_t i = 0; i < 16; ++i) {
        TextFloat(values[i]);
        // The first of the two last semicolons closes the array of 16, the second the matrix
        // around it.
        out_ += i < 15 ? "," : ";;\n";
    }
}

void XFileWriter::Faces(std::span<const uint32_t> faceWords) {
    const uint32_t count = static_cast<uint32_t>(FaceCount(faceWords));
    if (form_ == Form::Binary) {
        // The face count and the faces share one integer list here, so the count is put in front
        // of a copy of the words.
        std::vector<uint32_t> words;
        words.reserve(faceWords.size() + 1);
        words.push_back(count);
        words.insert(words.end(), faceWords.begin(), faceWords.end());
        return IntegerList(words);
    }
    Dword(count);
    for (size_t at = 0; at < faceWords.size();) {
        const uint32_t k = faceWords[at];
        Indent();
        out_ += std::to_string(k) + ";";
        // The second test keeps the read inside the span if the last face has fewer indices than
        // its count says.
        for (uint32_t i = 0; i < k && at + 1 + i < faceWords.size(); ++i) {
            out_ += std::to_string(faceWords[at + 1 + i]) + (i + 1 < k ? "," : "");
        }
        at += size_t{1} + k;
        // A triangle 0,1,2 gives "3;0,1,2;" and then a comma if another face follows, or a
        // semicolon after the last.
        out_ += at < faceWords.size() ? ";,\n" : ";;\n";
    }
    if (faceWords.empty()) {
        Indent();
        out_ += ";\n";
    }
}

void XFileWriter::String(std::string_view text) {
    if (form_ == Form::Binary) {
        Token(kXTokenString);
        Word(static_cast<uint32_t>(text.size()));
        out_ += text;
        // The terminator after a string takes four bytes, unlike the two-byte tokens elsewhere,
        // hence Word and not Token.
        Word(kXTokenSemicolon);
        return;
    }
    Indent();
    ((out_ += '"') += text) += "\";\n";
}

// Writes its braces directly instead of through BeginObject, so depth_ does not change and the
// reference stays on one line.
void XFileWriter::Reference(std::string_view name) {
    if (form_ == Form::Binary) {
        Token(kXTokenOpenBrace);
        Token(kXTokenName);
        Word(static_cast<uint32_t>(name.size()));
        out_ += name;
        Token(kXTokenCloseBrace);
        return;
    }
    Indent();
    ((out_ += "{ ") += name) += " }\n";
}

namespace {
// The order of colour, power, specular and emissive is that of the Material template, and readers
// tell these members apart by position alone. The optional texture is a nested object and comes
// after them.
void WriteMaterial(XFileWriter& writer, const XMaterialDesc& material) {
    writer.BeginObject("Material", material.name);
    writer.Struct(material.colour);
    writer.Float(material.power);
    writer.Struct(material.specular);
    writer.Struct(material.emissive);
    if (!material.texture.empty()) {
        writer.BeginObject("TextureFilename");
        writer.String(material.texture);
        writer.EndObject();
    }
    writer.EndObject();
}
}  // namespace

void WriteXNamedMaterials(XFileWriter& writer, const XMeshDesc& mesh) {
    for (const XMaterialDesc& material : mesh.materials) {
        // WriteXMesh makes the same test on the name and writes the unnamed ones inline, so the
        // two functions together write each material in full once.
        if (!material.name.empty()) WriteMaterial(writer, material);
    }
}

void WriteXMesh(XFileWriter& writer, const XMeshDesc& mesh) {
    writer.BeginObject("Mesh", mesh.name);
    // Floats writes all the values while this count rounds down, so the array must hold whole
    // vertices for the two to agree.
    writer.Dword(static_cast<uint32_t>(mesh.positions.size() / 3));
    writer.Floats(mesh.positions, 3);
    writer.Faces(mesh.faces);
    if (!mesh.normals.empty()) {
        writer.BeginObject("MeshNormals");
        writer.Dword(static_cast<uint32_t>(mesh.normals.size() / 3));
        writer.Floats(mesh.normals, 3);
        // MeshNormals carries its own face list; repeating the mesh's faces pairs normal i with
        // vertex i.
        writer.Faces(mesh.faces);
        writer.EndObject();
    }
    if (!mesh.texCoords.empty()) {
        writer.BeginObject("MeshTextureCoords");
        writer.Dword(static_cast<uint32_t>(mesh.texCoords.size() / 2));
        writer.Floats(mesh.texCoords, 2);
        writer.EndObject();
    }
    if (!mesh.materials.empty()) {
        writer.BeginObject("MeshMaterialList");
        writer.Dword(static_cast<uint32_t>(mesh.materials.size()));
        // Both counts come before the indices. With no faceMaterials this writes 0 and then an
        // empty array.
        writer.Dword(static_cast<uint32_t>(mesh.faceMaterials.size()));
        writer.Dwords(mesh.faceMaterials);
        for (const XMaterialDesc& material : mesh.materials) {
            if (material.name.empty()) {
                WriteMaterial(writer, material);
            } else {
                writer.Reference(material.name);
            }
        }
        writer.EndObject();
    }
    writer.EndObject();
}
