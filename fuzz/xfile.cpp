// Importing an .x file from arbitrary bytes: no crash, no unbounded allocation, and a tree whose
// meshes hold only triangles over their own vertices, grouped into slots that add up.
#include <cstdint>
#include <cstdlib>

#include "models/xfile/xfile_scene.h"

namespace fuzz_xfile {

namespace {
void Check(const XFileNode& node) {
    for (const XFileNode* n = &node; n; n = n->next.get()) {
        if (n->indices.size() % 3 != 0 || n->materialCount > XFileNode::kSlotCount) std::abort();
        size_t total = 0;
        for (const XMaterialSlot& slot : n->materials) total += slot.indexCount;
        if (total != n->indices.size()) std::abort();
        for (uint16_t index : n->indices) {
            if (index >= n->vertices.size()) std::abort();
        }
        if (n->name.size() > XFileNode::kNameLimit) std::abort();
        if (n->child) Check(*n->child);
    }
}
}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    XFileScene scene;
    const int32_t result = scene.Load(data, size);
    if ((result == kXFileOk) != (scene.root != nullptr)) std::abort();
    if (result != kXFileOk && scene.error.empty()) std::abort();
    if (scene.root) Check(*scene.root);
    return 0;
}

}  // namespace fuzz_xfile
