// datatool bin PATH: the tree of a BIN file as JSON, one object per element:
//   {"tag": T, "type": Y, "children": [...]} for a list, {"tag": T, "type": Y, "values": [...]} for
//   numbers; letters outside the type table have neither key.
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "datatool.h"
#include "foundation/formats/bin_file.h"
#include "platform/path_resolver.h"

namespace {
// Reads element i of a packed array, where i counts elements, not bytes: for int16_t, i = 3 copies
// bytes 6 and 7. Copying with memcpy avoids a misaligned read, as the data need not be aligned for
// T. There is no bounds check, so the caller keeps i below the count.
template <class T>
T ValueAt(const void* values, uint32_t i) {
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(values) + i * sizeof(T), sizeof(T));
    return value;
}

// The letter picks both the width and the signedness: for integers upper case is signed and lower
// case unsigned, so the byte 0xFF prints as -1 under 'C' and 255 under 'c'. 'F' is a full float
// and 'f' a 16-bit half that is widened first. An unlisted letter appends nothing.
void AppendValue(std::string& out, char type, const void* values, uint32_t i) {
    switch (type) {
        case 'C': out += std::to_string(ValueAt<int8_t>(values, i)); break;
        case 'c': out += std::to_string(ValueAt<uint8_t>(values, i)); break;
        case 'W': out += std::to_string(ValueAt<int16_t>(values, i)); break;
        case 'w': out += std::to_string(ValueAt<uint16_t>(values, i)); break;
        case 'I': out += std::to_string(ValueAt<int32_t>(values, i)); break;
        case 'i': out += std::to_string(ValueAt<uint32_t>(values, i)); break;
        case 'F': AppendJsonFloat(out, ValueAt<float>(values, i)); break;
        case 'f': AppendJsonFloat(out, HalfFloatValue(ValueAt<uint16_t>(values, i))); break;
        default: break;
    }
}

// Writes the element and then, depth first, its children by calling itself, so the stack depth
// follows the nesting of the file.
void AppendElement(std::string& out, const Chunk& chunk) {
    char type = static_cast<char>(chunk.type);
    // A zero type gives an empty string here instead of an escaped NUL character.
    out += "{\"tag\": \"" + JsonEscapeLatin1(chunk.NameString()) + "\", \"type\": \"" +
           JsonEscapeLatin1(std::string_view(&type, chunk.type ? 1 : 0)) + "\"";
    // Lists are tested first because their data holds child chunks, not numbers.
    if (chunk.type == 'L') {
        out += ", \"children\": [";
        for (uint32_t i = 0; i < chunk.count; ++i) {
            if (i) out += ", ";
            AppendElement(out, chunk.data.children[i]);
        }
        out += "]";
    } else if (const void* values = chunk.Data(nullptr, nullptr)) {
        out += ", \"values\": [";
        for (uint32_t i = 0; i < chunk.count; ++i) {
            if (i) out += ", ";
            AppendValue(out, type, values, i);
        }
        out += "]";
    }
    out += "}";
}

int BinCommand(DatatoolContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: datatool [--root DIR] bin PATH\n";
        return kDatatoolUsageError;
    }
    SetDataRoot(context.root);
    const std::string& path = context.args[0];
    Chunk root;
    std::string error;
    bool loaded = BinFile::Load(&root, path.c_str(), &error);
    if (!loaded) {
        // The tree is freed on failure too, as well as after a successful dump.
        root.Free();
        context.err << "datatool bin: " << error << "\n";
        return 2;
    }
    std::string json;
    // The text is completed before the tree is freed, since it is built from the chunks' own
    // storage.
    AppendElement(json, root);
    root.Free();
    context.out << json << "\n";
    return 0;
}
}  // namespace

DATATOOL_COMMAND("bin", "PATH", BinCommand);
