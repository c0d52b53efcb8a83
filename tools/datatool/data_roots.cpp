/*
 * Replaces the process-wide roots, path cache and archive list, storing a root of "." as empty.
 */
#include "data_roots.h"

#include "foundation/files/pak_file_system.h"
#include "platform/path_resolver.h"

void ApplyDataRoots(const DatatoolContext& context) {
    SetDataRoot(context.root == "." ? std::string() : context.root);
    ClearPathCache();
    fileSystem.archives.clear();
    fileSystem.cdPath = context.cd;
}
