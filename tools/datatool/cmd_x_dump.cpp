// datatool x-dump PATH: the node tree of an .x mesh file, from the root, as JSON on one line:
//   {"name":N,"matrix":[16 values, row by row],"vertices":V,"indices":I,"materialCount":M,
//    "materials":[{"texture":T,"indexCount":C,"diffuse":[r,g,b,a]}, ... the first M slots],
//    "hasAlpha":b,"children":[...]}
// Exit 2 with a message naming the file when it cannot be opened or read.

#include <ostream>
#include <string>
#include <vector>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/files/pak_stream.h"
#include "models/xfile/xfile_scene.h"

namespace {

// The nesting of the output follows the recursion: a node writes its own fields, then calls this
// for each child before closing its bracket. Siblings are walked by the loop below rather than by
// recursion, so stack depth grows with the depth of the tree, not with the number of children.
void AppendNode(std::string& out, const XFileNode& node) {
    out += "{\"name\":\"" + JsonEscapeLatin1(node.name) + "\",\"matrix\":";
    AppendJsonFloats(out, node.matrix, 16);
    out += ",\"vertices\":" + std::to_string(node.vertices.size());
    out += ",\"indices\":" + std::to_string(node.indices.size());
    out += ",\"materialCount\":" + std::to_string(node.materialCount);
    out += ",\"materials\":[";
    for (uint32_t i = 0; i < node.materialCount; ++i) {
        const XMaterialSlot& slot = node.materials[i];
        if (i) out += ',';
        out += "{\"texture\":\"" + JsonEscapeLatin1(slot.texture) + "\",\"indexCount\":" +
               std::to_string(slot.indexCount) + ",\"diffuse\":";
        AppendJsonFloats(out, slot.diffuse, 4);
        out += '}';
    }
    out += "],\"hasAlpha\":";
    out += node.hasAlpha ? "true" : "false";
    out += ",\"children\":[";
    // The children form a linked list that starts at child and continues through next. A node
    // never follows its own next; its parent does that, so siblings of the node first passed in
    // would not be printed.
    for (const XFileNode* child = node.child.get(); child; child = child->next.get()) {
        if (child != node.child.get()) out += ',';
        AppendNode(out, *child);
    }
    out += "]}";
}

// The file is read whole into memory, parsed there and printed last. Each failure returns before
// anything reaches context.out, which gets either one complete line or nothing.
int XDump(DatatoolContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: datatool [--root DIR] [--cd DIR] x-dump PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    const std::string& path = context.args[0];
    PakStream stream;
    if (stream.Open(path.c_str(), 'r') != 0) {
        context.err << "datatool x-dump: cannot open \"" << path << "\"\n";
        return kDatatoolUnreadable;
    }
    std::vector<char> bytes(static_cast<size_t>(stream.Size()));
    stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    // A failed read shows in the stream's status, so it has to be tested before the bytes are
    // parsed.
    if (stream.status != 0) {
        context.err << "datatool x-dump: cannot read \"" << path << "\"\n";
        return kDatatoolUnreadable;
    }
    XFileScene scene;
    if (scene.Load(bytes.data(), bytes.size()) != kXFileOk) {
        context.err << "datatool x-dump: \"" << path << "\": " << scene.error << "\n";
        return kDatatoolUnreadable;
    }
    std::string json;
    // The root is dereferenced only after Load has returned kXFileOk.
    AppendNode(json, *scene.root);
    context.out << json << "\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("x-dump", "PATH", XDump);
