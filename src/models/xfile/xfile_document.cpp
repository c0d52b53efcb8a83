/*
 * Turns the bytes of an .x file into linked data objects by recursive descent with one token of
 * lookahead. Parse checks the 16-byte header, picks the text or binary tokeniser and runs the same
 * parser over either. Objects of known kinds go into the document's deque, while their parents and
 * the top-level list hold plain pointers into it. Names used as references are collected on the
 * way and resolved after the last token. A syntax error ends the parse with a message, whereas a
 * record that does not fit its template only marks its object.
 */
#include "models/xfile/xfile_document.h"

#include <bit>
#include <cstring>
#include <unordered_map>

#include "models/xfile/xfile_tokens.h"
#include "foundation/formats/key_table.h"

namespace {

// The last two arguments are split from the highest byte down, so the table can show identifiers
// in their usual written order: 0xAB39 and 0x0020AF71E433 become the bytes AB 39 00 20 AF 71 E4
// 33.
constexpr XGuid MakeGuid(uint32_t data1, uint16_t data2, uint16_t data3, uint16_t data4High, uint64_t data4Low) {
    XGuid guid;
    guid.data1 = data1;
    guid.data2 = data2;
    guid.data3 = data3;
    guid.data4[0] = static_cast<uint8_t>(data4High >> 8);
    guid.data4[1] = static_cast<uint8_t>(data4High);
    for (int i = 0; i < 6; ++i) guid.data4[2 + i] = static_cast<uint8_t>(data4Low >> (8 * (5 - i)));
    return guid;
}

// A row is searched in two ways: KindOf goes from name to kind, and SkipTemplate goes from
// identifier to kind when a file declares a standard template under another name.
struct StandardTemplate {
    std::string_view name;
    XGuid guid;
    XTemplateKind kind;
};

// The identifiers under which the standard templates are known to every .x reader and writer.
const StandardTemplate kStandardTemplates[] = {
    {"Frame", MakeGuid(0x3D82AB46, 0x62DA, 0x11CF, 0xAB39, 0x0020AF71E433), XTemplateKind::Frame},
    {"Mesh", MakeGuid(0x3D82AB44, 0x62DA, 0x11CF, 0xAB39, 0x0020AF71E433), XTemplateKind::Mesh},
    {"FrameTransformMatrix", MakeGuid(0xF6F23F41, 0x7686, 0x11CF, 0x8F52, 0x0040333594A3),
     XTemplateKind::FrameTransformMatrix},
    {"MeshMaterialList", MakeGuid(0xF6F23F42, 0x7686, 0x11CF, 0x8F52, 0x0040333594A3), XTemplateKind::MeshMaterialList},
    {"MeshNormals", MakeGuid(0xF6F23F43, 0x7686, 0x11CF, 0x8F52, 0x0040333594A3), XTemplateKind::MeshNormals},
    {"MeshTextureCoords", MakeGuid(0xF6F23F40, 0x7686, 0x11CF, 0x8F52, 0x0040333594A3),
     XTemplateKind::MeshTextureCoords},
    {"Material", MakeGuid(0x3D82AB4D, 0x62DA, 0x11CF, 0xAB39, 0x0020AF71E433), XTemplateKind::Material},
    {"TextureFilename", MakeGuid(0xA42790E1, 0x7810, 0x11CF, 0x8F52, 0x0040333594A3), XTemplateKind::TextureFilename},
};

// The standard templates' names, as the demo's word check reads them: from the rows the reader tries.
const KeyTableRegistration kXTemplateWordsRegistered("X file template", "*.x", [] {
    // The views point at string literals, so they stay valid after this function returns. The
    // table has to stay above this object, because both are set up in file order.
    std::vector<std::string_view> words;
    for (const StandardTemplate& row : kStandardTemplates) words.push_back(row.name);
    return words;
}());

// Header bytes for a message: anything unprintable shown as '?'.
std::string Printable(const char* bytes, size_t n) {
    // The length is passed explicitly, so a zero byte becomes '?' like other control characters
    // instead of ending the text early.
    std::string text(bytes, n);
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    }
    return text;
}

}  // namespace

// Between calls, token_ holds the next token not yet consumed. Each parsing method starts on the
// token that selected it and, on success, leaves token_ just past what it read.
template <class Tokens>
class XParser {
public:
    XParser(XFileDocument& document, Tokens& tokens) : document_(document), tokens_(tokens) {}

    // Loops over the top level until the tokens end. Only here are references resolved, so a parse
    // that fails leaves them open, and Parse then discards the objects.
    int32_t Run() {
        Advance();
        for (;;) {
            switch (token_.kind) {
                case XTokenKind::End: ResolveReferences(); return kXFileOk;
                case XTokenKind::Template:
                    if (!SkipTemplate()) return kXFileParseError;
                    break;
                case XTokenKind::Name: {
                    const XDataObject* object = nullptr;
                    if (!ParseObject(1, true, &object)) return kXFileParseError;
                    // An object of a kind that is not read comes back as null and is left out of
                    // the top-level list.
                    if (object) document_.topLevel_.push_back(object);
                    break;
                }
                case XTokenKind::Error: Fail(tokens_.Error()); return kXFileParseError;
                default: Fail("a template or a data object was expected"); return kXFileParseError;
            }
        }
    }

private:
    // The child is kept as an index because the owner's children vector may reallocate as it
    // grows. The owner can be a pointer, since appending to the deque does not move its elements.
    struct PendingReference {
        XDataObject* owner;
        size_t child;
        std::string name;
    };

    void Advance() { tokens_.Next(token_); }

    // Returns false so that callers can fail in one statement. They pass that false up without
    // calling Fail again, which keeps the message and position of the first error.
    bool Fail(const std::string& message) {
        document_.error_ = tokens_.Where() + ": " + message;
        return false;
    }

    // Names declared by the file are tried before the standard ones, so a declaration can give a
    // standard name another kind. Among repeated declarations of a name the first one counts.
    XTemplateKind KindOf(std::string_view name) const {
        for (const auto& [declared, kind] : declared_) {
            if (declared == name) return kind;
        }
        for (const StandardTemplate& t : kStandardTemplates) {
            if (t.name == name) return t.kind;
        }
        return XTemplateKind::Unknown;
    }

    // At "template": the declaration is skipped; only its name and identifier are noted.
    bool SkipTemplate() {
        Advance();
        if (token_.kind != XTokenKind::Name) return Fail("a template needs a name");
        const std::string name(token_.text);
        Advance();
        if (token_.kind != XTokenKind::OpenBrace) return Fail("'{' expected after template " + name);
        Advance();
        if (token_.kind == XTokenKind::Guid) {
            for (const StandardTemplate& t : kStandardTemplates) {
                // For example, a template MyMesh carrying the identifier of Mesh makes later
                // MyMesh objects parse as Mesh. A template that keeps its standard name needs no
                // entry, as KindOf finds it in the table.
                if (t.guid == token_.guid && t.name != name) declared_.emplace_back(name, t.kind);
            }
        }
        // Depth starts at 1 for the brace already consumed. The Advance after the switch also runs
        // for the last '}', so the caller continues with the token behind the template.
        for (int depth = 1; depth > 0;) {
            switch (token_.kind) {
                case XTokenKind::End: return Fail("template " + name + " is not closed with '}'");
                case XTokenKind::Error: return Fail(tokens_.Error());
                case XTokenKind::OpenBrace: ++depth; break;
                case XTokenKind::CloseBrace: --depth; break;
                default: break;
            }
            Advance();
        }
        return true;
    }

    // Separators carry no meaning for the records: values are taken in order.
    void SkipSeparators() {
        while (token_.kind == XTokenKind::Separator) Advance();
    }

    // Fails without consuming the token when it is not an integer, so ParseObject's loop can still
    // see a brace, a name or an error there.
    bool Dword(XDataObject& object, uint32_t* value = nullptr) {
        SkipSeparators();
        if (token_.kind != XTokenKind::Integer) return false;
        object.words.push_back(token_.integer);
        if (value) *value = token_.integer;
        Advance();
        return true;
    }

    // Integer tokens are accepted too, since a text file may write 1 for 1.0. The count is 64 bits
    // wide so that a vertex count times 3 cannot wrap. Nothing is allocated from the count up
    // front, so one that is too large fails at the first token that is not a number.
    bool Floats(XDataObject& object, uint64_t count) {
        for (uint64_t i = 0; i < count; ++i) {
            SkipSeparators();
            if (token_.kind != XTokenKind::Integer && token_.kind != XTokenKind::Float) return false;
            object.words.push_back(std::bit_cast<uint32_t>(token_.number));
            Advance();
        }
        return true;
    }

    // An array of MeshFace: a count, then per face its vertex count and indices.
    bool Faces(XDataObject& object) {
        // Counts are stored along with the indices, so one quad gives the words 1, 4, 0, 1, 2, 3.
        // Readers have to step from face to face by these counts.
        uint32_t faces = 0;
        if (!Dword(object, &faces)) return false;
        for (uint32_t f = 0; f < faces; ++f) {
            uint32_t indices = 0;
            if (!Dword(object, &indices)) return false;
            for (uint32_t i = 0; i < indices; ++i) {
                if (!Dword(object)) return false;
            }
        }
        return true;
    }

    // Fills the record in the layout of the kind's template; false when the values do not fit it.
    // Every value read is consumed, so a record that stops early leaves the rest as stray values.
    bool ReadMembers(XDataObject& object) {
        uint32_t count = 0;
        switch (object.kind) {
            case XTemplateKind::Mesh:
            case XTemplateKind::MeshNormals:
                // The && order matters: Dword sets count before Floats uses it. A mesh of one
                // triangle fills 15 words: the vertex count, 9 floats, the face count, then 3 and
                // its three indices.
                return Dword(object, &count) && Floats(object, uint64_t{count} * 3) && Faces(object);
            case XTemplateKind::FrameTransformMatrix: return Floats(object, 16);
            case XTemplateKind::MeshMaterialList: {
                // The first number, the material count, is only stored. The second is the number
                // of per-face entries that follow and drives the loop.
                if (!Dword(object) || !Dword(object, &count)) return false;
                for (uint32_t i = 0; i < count; ++i) {
                    if (!Dword(object)) return false;
                }
                return true;
            }
            case XTemplateKind::MeshTextureCoords: return Dword(object, &count) && Floats(object, uint64_t{count} * 2);
            case XTemplateKind::Material: return Floats(object, 11);  // colour rgba, power, specular, emissive
            case XTemplateKind::TextureFilename:
                SkipSeparators();
                if (token_.kind != XTokenKind::String) return false;
                // The string goes into text and words stays empty, so a reader of this kind must
                // not look for it in the record.
                object.text = token_.text;
                Advance();
                return true;
            default: return true;  // a Frame has no members
        }
    }

    // At the template name of a data object. keep is false inside objects of kinds that are not
    // read, whose contents are only checked.
    bool ParseObject(int depth, bool keep, const XDataObject** result) {
        *result = nullptr;
        // Top-level objects have depth 1, so 256 levels are accepted and the 257th fails.
        if (depth > XFileDocument::kMaxDepth) {
            return Fail("data objects are nested deeper than " + std::to_string(XFileDocument::kMaxDepth));
        }
        const std::string type(token_.text);
        // With keep false even a Mesh becomes Unknown, so nothing below a dropped object is
        // stored, however deep it lies.
        const XTemplateKind kind = keep ? KindOf(type) : XTemplateKind::Unknown;
        Advance();
        // This stays a view while more tokens are read, so it relies on the token's text remaining
        // readable after Advance. The object gets its own copy.
        std::string_view name;
        // Exporters write names such as "1" or "2.5" that read as numbers in the text form.
        if (!token_.text.empty() && (token_.kind == XTokenKind::Name || token_.kind == XTokenKind::Integer ||
                                     token_.kind == XTokenKind::Float)) {
            name = token_.text;
            Advance();
        }
        if (token_.kind != XTokenKind::OpenBrace) {
            return Fail(token_.kind == XTokenKind::Error ? tokens_.Error() : "'{' expected after " + type);
        }
        Advance();
        if (token_.kind == XTokenKind::Guid) Advance();  // the object's own identifier

        XDataObject* object = nullptr;
        if (kind != XTemplateKind::Unknown) {
            // The object is added before its members and nested objects are parsed, so objects_
            // follows the order in which objects open in the file. The pointer stays valid while
            // the recursion adds more.
            object = &document_.objects_.emplace_back();
            object->kind = kind;
            object->name = name;
            object->hasRecord = ReadMembers(*object);
            // A bad record does not fail the parse. Its partial values are dropped, so words and
            // text are empty whenever hasRecord is false, and the loop below goes on from the
            // token that did not fit. If that was an error token, the loop reports it.
            if (!object->hasRecord) {
                object->words.clear();
                object->text.clear();
            }
        }
        for (;;) {
            switch (token_.kind) {
                case XTokenKind::CloseBrace:
                    Advance();
                    *result = object;
                    return true;
                case XTokenKind::End: return Fail("'}' missing at the end of " + type + (name.empty() ? "" : " ") +
                                                  std::string(name));
                case XTokenKind::Error: return Fail(tokens_.Error());
                case XTokenKind::Template: return Fail("a template cannot be declared inside a data object");
                case XTokenKind::Punctuation: return Fail("unexpected punctuation inside " + type);
                case XTokenKind::Name: {
                    const XDataObject* child = nullptr;
                    if (!ParseObject(depth + 1, object != nullptr, &child)) return false;
                    // A nested object that was dropped still gets an entry, with a null pointer,
                    // so code walking the children has to test for null.
                    if (object) object->children.push_back({child, false});
                    break;
                }
                case XTokenKind::OpenBrace:
                    if (!ParseReference(object)) return false;
                    break;
                // Guid and string tokens also end up here and are passed over.
                default: Advance(); break;  // values beyond the template's members, separators
            }
        }
    }

    // At the '{' of a reference: { name }, { name <id> } or { <id> }.
    bool ParseReference(XDataObject* owner) {
        Advance();
        std::string_view name;
        if (token_.kind == XTokenKind::Name) {
            name = token_.text;
            Advance();
        }
        if (token_.kind == XTokenKind::Guid) Advance();
        if (token_.kind != XTokenKind::CloseBrace) {
            return Fail(token_.kind == XTokenKind::Error ? tokens_.Error() : "'}' expected to close a reference");
        }
        Advance();
        // Inside a dropped object there is no owner, and the reference is only checked for syntax.
        // A reference by identifier alone gets an entry too, but it is not queued and stays null.
        if (owner) {
            owner->children.push_back({nullptr, true});
            if (!name.empty()) pending_.push_back({owner, owner->children.size() - 1, std::string(name)});
        }
        return true;
    }

    // References may point forward, so they are resolved once every object is known; the first
    // object of a name wins.
    void ResolveReferences() {
        // The map's keys view the names inside objects_, which no longer changes at this point.
        // emplace leaves an existing key alone, which is what makes the first object win. Names
        // that are not found leave the child null.
        if (pending_.empty()) return;
        std::unordered_map<std::string_view, const XDataObject*> byName;
        for (const XDataObject& object : document_.objects_) {
            if (!object.name.empty()) byName.emplace(object.name, &object);
        }
        for (const PendingReference& reference : pending_) {
            auto found = byName.find(reference.name);
            if (found != byName.end()) reference.owner->children[reference.child].object = found->second;
        }
    }

    XFileDocument& document_;
    Tokens& tokens_;
    XToken token_;
    // Extra template names from this file, each with the kind its identifier stands for.
    std::vector<std::pair<std::string, XTemplateKind>> declared_;
    std::vector<PendingReference> pending_;
};

// Earlier results are cleared first, so a document can be parsed into again, but pointers taken
// from the previous parse become invalid.
int32_t XFileDocument::Parse(const void* buffer, size_t size) {
    objects_.clear();
    topLevel_.clear();
    error_.clear();
    const char* bytes = static_cast<const char*>(buffer);
    // The header is four fields of four characters, for example "xof 0303txt 0032": signature,
    // version, format and float size. They are checked in that order, which decides the code
    // returned when several are wrong.
    if (!buffer || size < 16) {
        error_ = "the file is too short for an .x header";
        return kXFileBadFile;
    }
    if (std::memcmp(bytes, "xof ", 4) != 0) {
        error_ = "not an .x file: the header starts \"" + Printable(bytes, 4) + "\", not \"xof \"";
        return kXFileBadFileType;
    }
    if (std::memcmp(bytes + 4, "0302", 4) != 0 && std::memcmp(bytes + 4, "0303", 4) != 0) {
        error_ = "unsupported .x version \"" + Printable(bytes + 4, 4) + "\" (0302 and 0303 are read)";
        return kXFileBadFileVersion;
    }
    const bool text = std::memcmp(bytes + 8, "txt ", 4) == 0;
    if (!text && std::memcmp(bytes + 8, "bin ", 4) != 0) {
        if (std::memcmp(bytes + 8, "tzip", 4) == 0 || std::memcmp(bytes + 8, "bzip", 4) == 0) {
            error_ = "compressed .x files (\"" + Printable(bytes + 8, 4) +
                     "\") are not supported; save it as text or binary";
            return kXFileBadCompressionType;
        }
        error_ = "unknown .x format \"" + Printable(bytes + 8, 4) + "\" (\"txt \" or \"bin \" expected)";
        return kXFileBadFileType;
    }
    // The size matters only to the binary tokeniser. A text file must still name one of the two
    // sizes, or it is refused.
    int floatBytes = 0;
    if (std::memcmp(bytes + 12, "0032", 4) == 0) floatBytes = 4;
    if (std::memcmp(bytes + 12, "0064", 4) == 0) floatBytes = 8;
    if (!floatBytes) {
        error_ = "unsupported float size \"" + Printable(bytes + 12, 4) + "\" (0032 or 0064 expected)";
        return kXFileBadFileFloatSize;
    }

    int32_t result;
    if (text) {
        XTextTokens tokens(bytes + 16, bytes + size);
        result = XParser<XTextTokens>(*this, tokens).Run();
    } else {
        const auto* data = reinterpret_cast<const uint8_t*>(bytes);
        XBinaryTokens tokens(data + 16, data + size, floatBytes);
        result = XParser<XBinaryTokens>(*this, tokens).Run();
    }
    // The top-level pointers lead into objects_, so both are emptied together and a failed parse
    // leaves no half-built tree. The message in error_ is kept.
    if (result != kXFileOk) {
        objects_.clear();
        topLevel_.clear();
    }
    return result;
}
